#include "platform/files.h"
#include "reports/sheet_xml.h"
#include "reports/spreadsheet_export.h"
#include "reports/workbook_export.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace vt::test {
namespace {

// Characters outside GB2312: 䶮 (in the BMP) and 𠀀 (beyond it), among the characters HTML and
// XML must escape.
const QString kName = QStringLiteral("<b>A&B</b> \"引号\" 'x' 䶮");
const QString kBeyondBmp = QStringLiteral("王𠀀");

MemorySheetSource sample() {
    MemorySheetSource s(4, {QStringLiteral("用户编号"), QStringLiteral("用户名称"),
                            QStringLiteral("用户欠费"), QStringLiteral("最后交款日"),
                            QStringLiteral("备")});
    const QStringList rows[] = {
        {QStringLiteral("0101001"), kName, QStringLiteral("12.5"), QStringLiteral("2008年9月8日"),
         kBeyondBmp},
        {QStringLiteral("0101002"), QStringLiteral("李四"), QStringLiteral("-3"), QString(),
         QString()},
        // A caption in a number column and a text in a date column go in as texts.
        {QString(), QStringLiteral("合     计"), QStringLiteral("合计"), QStringLiteral("未交"),
         QStringLiteral("第一行\r\n第二行")},
        {QStringLiteral("0101004"), QStringLiteral("赵六"), QStringLiteral("0"),
         QStringLiteral("2009年1月31日"), QString()},
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            s.setText(r + 1, c + 1, rows[r].at(c));
    return s;
}

const QList<CellKind> kKinds = {CellKind::Text, CellKind::Text, CellKind::Number, CellKind::Date,
                                CellKind::Text};

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// ---- the workbook read back through its sheet XML ----

struct Workbook : SheetXml {
    QString styles; // xl/styles.xml as text
};

std::optional<QByteArray> unzipMember(const QString& zip, const QString& member) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    if (!unzip.waitForFinished(60000) || unzip.exitCode() != 0)
        return std::nullopt;
    return unzip.readAllStandardOutput();
}

std::optional<Workbook> readWorkbook(const QString& path) {
    const auto sheet = unzipMember(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    const auto styles = unzipMember(path, QStringLiteral("xl/styles.xml"));
    if (!sheet || !styles)
        return std::nullopt;
    std::optional<SheetXml> cells = readSheetXml(*sheet);
    if (!cells)
        return std::nullopt;
    return Workbook{std::move(*cells), QString::fromUtf8(*styles)};
}

TEST(WorkbookExport, CellsKeepTheirKindsAndTheHeaderRowIsBoldAndFrozen) {
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("表.xlsx"));
    ASSERT_EQ(writeWorkbook(path, sample(), kKinds, {320, 640}), ExportResult::Written);
    EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("表.xlsx")});
    const std::optional<Workbook> book = readWorkbook(path);
    ASSERT_TRUE(book);
    const auto& cells = book->cells;

    EXPECT_EQ(cells.value(QStringLiteral("B1")).value, QStringLiteral("用户名称"));
    // Texts stay texts, exactly as written.
    EXPECT_EQ(cells.value(QStringLiteral("A2")).type, QStringLiteral("inlineStr"));
    EXPECT_EQ(cells.value(QStringLiteral("A2")).value, QStringLiteral("0101001"));
    EXPECT_EQ(cells.value(QStringLiteral("B2")).value, kName);
    EXPECT_EQ(cells.value(QStringLiteral("E2")).value, kBeyondBmp);
    // A line end is a line break of the cell.
    EXPECT_EQ(cells.value(QStringLiteral("E4")).value, QStringLiteral("第一行\n第二行"));
    // Numbers are numbers, dates are day numbers in a date format.
    EXPECT_EQ(cells.value(QStringLiteral("C2")).type, QString());
    EXPECT_EQ(cells.value(QStringLiteral("C2")).value, QStringLiteral("12.5"));
    EXPECT_EQ(cells.value(QStringLiteral("C3")).value, QStringLiteral("-3"));
    EXPECT_EQ(cells.value(QStringLiteral("C5")).value, QStringLiteral("0"));
    EXPECT_EQ(cells.value(QStringLiteral("D2")).type, QString());
    EXPECT_EQ(cells.value(QStringLiteral("D2")).value, QStringLiteral("39699"));
    EXPECT_EQ(cells.value(QStringLiteral("D5")).value, QStringLiteral("39844"));
    const QString dateStyle = cells.value(QStringLiteral("D2")).style;
    EXPECT_FALSE(dateStyle.isEmpty());
    EXPECT_NE(dateStyle, cells.value(QStringLiteral("A2")).style);
    EXPECT_TRUE(
        book->styles.contains(QStringLiteral("formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;"
                                             "d&quot;日&quot;\"")));
    // Empty cells stay empty; what does not read as a number or date goes in as its text.
    EXPECT_FALSE(cells.contains(QStringLiteral("D3")));
    EXPECT_FALSE(cells.contains(QStringLiteral("A4")));
    EXPECT_EQ(cells.value(QStringLiteral("C4")).type, QStringLiteral("inlineStr"));
    EXPECT_EQ(cells.value(QStringLiteral("C4")).value, QStringLiteral("合计"));
    EXPECT_EQ(cells.value(QStringLiteral("D4")).value, QStringLiteral("未交"));

    // The header row: bold, frozen; the columns as wide as the grid's (32 mm, 64 mm, then 32).
    EXPECT_TRUE(book->styles.contains(QStringLiteral("<b/>")));
    EXPECT_NE(cells.value(QStringLiteral("A1")).style, cells.value(QStringLiteral("A2")).style);
    EXPECT_EQ(book->pane.value(QStringLiteral("state")), QStringLiteral("frozen"));
    EXPECT_EQ(book->pane.value(QStringLiteral("ySplit")), QStringLiteral("1"));
    EXPECT_EQ(book->pane.value(QStringLiteral("topLeftCell")), QStringLiteral("A2"));
    ASSERT_EQ(book->widths.size(), 5);
    EXPECT_NEAR(book->widths[1].toDouble(), 2 * book->widths[0].toDouble(), 1.0);
    EXPECT_EQ(book->widths[4].toDouble(), book->widths[0].toDouble());
    EXPECT_GT(book->widths[0].toDouble(), 15.0);
}

TEST(WorkbookExport, ATextLongerThanACellHoldsIsCutAtACharacter) {
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    TempFolder folder;
    MemorySheetSource long_(1, {QStringLiteral("备")});
    // 32,766 characters, then one beyond the BMP (two UTF-16 units), then more.
    long_.setText(1, 1, QString(32766, u'x') + QStringLiteral("𠀀yyy"));
    const QString path = folder.file(QStringLiteral("长.xlsx"));
    ASSERT_EQ(writeWorkbook(path, long_, {CellKind::Text}, {}), ExportResult::Written);
    const std::optional<Workbook> book = readWorkbook(path);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->cells.value(QStringLiteral("A2")).value,
              QString(32766, u'x') + QStringLiteral("𠀀"));
}

TEST(WorkbookExport, CancelledOrFailedExportsLeaveNoFileAndTheOldOneWhole) {
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("a.xlsx"));
    ASSERT_TRUE(writeFileAtomic(path, "keep"));
    int calls = 0;
    EXPECT_EQ(writeWorkbook(path, sample(), kKinds, {},
                            [&](int done, int total) {
                                EXPECT_EQ(total, 4);
                                EXPECT_EQ(done, 1);
                                ++calls;
                                return false;
                            }),
              ExportResult::Cancelled);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(readWholeFile(path), QByteArray("keep"));
    EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("a.xlsx")});

    // The target cannot be replaced (it is a folder): the workbook written beside it goes.
    const QString blocked = folder.file(QStringLiteral("b.xlsx"));
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inside")));
    EXPECT_EQ(writeWorkbook(blocked, sample(), kKinds, {}), ExportResult::Failed);
    EXPECT_TRUE(QFileInfo(blocked + QStringLiteral("/inside")).isDir());
    EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("a.xlsx")});

    // A folder that does not exist.
    EXPECT_EQ(writeWorkbook(folder.file(QStringLiteral("无/c.xlsx")), sample(), kKinds, {}),
              ExportResult::Failed);
}

// ---- the command: which format a name asks for ----

TEST(WorkbookExport, TheEnteredNameChoosesTheFormatAndTheSecondNameRuleHoldsForBoth) {
    TempFolder folder;
    const QString base = folder.file(QStringLiteral("电子表格1"));
    const struct {
        QString entered;
        QString path;
        SpreadsheetFormat format;
    } fresh[] = {
        {base, base + QStringLiteral(".xls"), SpreadsheetFormat::Html},
        {base + QStringLiteral(".xls"), base + QStringLiteral(".xls"), SpreadsheetFormat::Html},
        {base + QStringLiteral(".XLS"), base + QStringLiteral(".xls"), SpreadsheetFormat::Html},
        {base + QStringLiteral(".xlsx"), base + QStringLiteral(".xlsx"),
         SpreadsheetFormat::Workbook},
        {base + QStringLiteral(".XLSX"), base + QStringLiteral(".xlsx"),
         SpreadsheetFormat::Workbook},
    };
    for (const auto& c : fresh) {
        const SpreadsheetTarget target = spreadsheetTarget(c.entered);
        EXPECT_EQ(target.path, c.path) << c.entered.toStdString();
        EXPECT_EQ(target.format, c.format) << c.entered.toStdString();
    }
    ASSERT_TRUE(writeFileAtomic(base + QStringLiteral(".xlsx"), "old"));
    EXPECT_EQ(spreadsheetTarget(base + QStringLiteral(".xlsx")).path,
              base + QStringLiteral("(2).xlsx"));
    EXPECT_EQ(spreadsheetTarget(base).path, base + QStringLiteral(".xls"));

    // The whole command writes the workbook and says so; a failure says what the .xls says.
    ScriptedDialogs dialogs;
    dialogs.answerText(base + QStringLiteral(".xlsx"));
    const MemorySheetSource texts = sample();
    EXPECT_EQ(exportSpreadsheet(dialogs, folder.path(), &texts, kKinds, {}), ExportResult::Written);
    EXPECT_EQ(readWholeFile(base + QStringLiteral(".xlsx")), QByteArray("old"));
    EXPECT_TRUE(readWholeFile(base + QStringLiteral("(2).xlsx")).value_or("").startsWith("PK"));
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Inform), QStringList{kExportDone});

    ScriptedDialogs failing;
    failing.answerText(folder.file(QStringLiteral("无/表.xlsx")));
    EXPECT_EQ(exportSpreadsheet(failing, folder.path(), &texts, kKinds, {}), ExportResult::Failed);
    EXPECT_EQ(failing.texts(ScriptedDialogs::Kind::Inform), QStringList{kExportFailed});
}

// ---- both exports opened by a real spreadsheet program ----

struct ProgramCell {
    QString type;  // office:value-type: "string", "float", "date", empty for an empty cell
    QString value; // office:value of a number, office:date-value of a date
    QString text;  // the cell's paragraphs, joined by "\n"
};

// The first sheet of a flat OpenDocument spreadsheet, rows of cells (only the first rows and
// columns: a sheet ends in repeats that stand for a million empty rows).
QList<QList<ProgramCell>> readFlatSheet(const QString& path, int maxRows, int maxColumns) {
    QList<QList<ProgramCell>> rows;
    const std::optional<QByteArray> bytes = readWholeFile(path);
    if (!bytes)
        return rows;
    QXmlStreamReader xml(*bytes);
    ProgramCell cell;
    int cellRepeat = 0;
    int paragraphs = 0;
    bool inParagraph = false;
    bool inTable = false;
    while (!xml.atEnd()) {
        xml.readNext();
        const auto name = xml.name();
        if (xml.isStartElement()) {
            const QXmlStreamAttributes a = xml.attributes();
            if (name == u"table" && xml.prefix() == u"table") {
                if (inTable)
                    break; // the first sheet only
                inTable = true;
            } else if (!inTable) {
                continue;
            } else if (name == u"table-row") {
                if (rows.size() >= maxRows)
                    break;
                rows.append(QList<ProgramCell>());
            } else if (name == u"table-cell" || name == u"covered-table-cell") {
                cell = {a.value(QLatin1StringView("office:value-type")).toString(),
                        a.value(QLatin1StringView("office:value")).toString() +
                            a.value(QLatin1StringView("office:date-value")).toString(),
                        QString()};
                cellRepeat =
                    qMax(1, a.value(QLatin1StringView("table:number-columns-repeated")).toInt());
                paragraphs = 0;
            } else if (name == u"p") {
                if (paragraphs++ > 0)
                    cell.text += u'\n';
                inParagraph = true;
            } else if (name == u"s" && inParagraph) {
                cell.text += QString(qMax(1, a.value(QLatin1StringView("text:c")).toInt()), u' ');
            } else if (name == u"line-break" && inParagraph) {
                cell.text += u'\n';
            }
        } else if (xml.isCharacters() && inParagraph) {
            cell.text += xml.text();
        } else if (xml.isEndElement() && inTable) {
            if (name == u"p") {
                inParagraph = false;
            } else if ((name == u"table-cell" || name == u"covered-table-cell") &&
                       !rows.isEmpty()) {
                for (int i = 0; i < cellRepeat && rows.last().size() < maxColumns; ++i)
                    rows.last().append(cell);
            }
        }
    }
    return rows;
}

ProgramCell at(const QList<QList<ProgramCell>>& rows, int row, int column) {
    return row <= rows.size() && column <= rows.at(row - 1).size() ? rows.at(row - 1).at(column - 1)
                                                                   : ProgramCell();
}

TEST(SpreadsheetProgram, BothExportsOpenWithTextsNumbersAndDatesAsWritten) {
    QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        soffice = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "no spreadsheet program (soffice) is installed";
    TempFolder folder;
    const MemorySheetSource texts = sample();
    const QString html = folder.file(QStringLiteral("list.xls"));
    const QString book = folder.file(QStringLiteral("book.xlsx"));
    ASSERT_EQ(writeSpreadsheet(html, texts, kKinds), ExportResult::Written);
    ASSERT_EQ(writeWorkbook(book, texts, kKinds, {}), ExportResult::Written);

    // One start of the program converts both, in a profile of its own.
    const QString out = folder.file(QStringLiteral("out"));
    QProcess program;
    program.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                            QStringLiteral("-env:UserInstallation=file://") +
                                folder.file(QStringLiteral("profile")),
                            QStringLiteral("--convert-to"), QStringLiteral("fods"),
                            QStringLiteral("--outdir"), out, html, book});
    ASSERT_TRUE(program.waitForFinished(300000)) << "the spreadsheet program did not finish";
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    for (const QString& name : {QStringLiteral("list"), QStringLiteral("book")}) {
        SCOPED_TRACE(name.toStdString());
        const auto rows =
            readFlatSheet(out + QStringLiteral("/") + name + QStringLiteral(".fods"), 6, 6);
        ASSERT_GE(rows.size(), 5);
        QString dump;
        for (const auto& row : rows) {
            for (const ProgramCell& c : row)
                dump += c.type + u':' + c.value + u':' + c.text + u'|';
            dump += u'\n';
        }
        SCOPED_TRACE(dump.toStdString());
        EXPECT_EQ(at(rows, 1, 2).text, QStringLiteral("用户名称"));
        // A leading-zero number stays the text it was.
        EXPECT_EQ(at(rows, 2, 1).type, QStringLiteral("string"));
        EXPECT_EQ(at(rows, 2, 1).text, QStringLiteral("0101001"));
        // < > & and quotes come out as that text, and so does 䶮.
        EXPECT_EQ(at(rows, 2, 2).type, QStringLiteral("string"));
        EXPECT_EQ(at(rows, 2, 2).text, kName);
        // Numbers are numbers.
        EXPECT_EQ(at(rows, 2, 3).type, QStringLiteral("float"));
        EXPECT_EQ(at(rows, 2, 3).value, QStringLiteral("12.5"));
        EXPECT_EQ(at(rows, 3, 3).type, QStringLiteral("float"));
        EXPECT_EQ(at(rows, 3, 3).value, QStringLiteral("-3"));
        // Dates are dates, shown as the list shows them.
        EXPECT_EQ(at(rows, 2, 4).type, QStringLiteral("date"));
        EXPECT_EQ(at(rows, 2, 4).value, QStringLiteral("2008-09-08"));
        EXPECT_EQ(at(rows, 2, 4).text, QStringLiteral("2008年9月8日"));
        EXPECT_EQ(at(rows, 5, 4).type, QStringLiteral("date"));
        EXPECT_EQ(at(rows, 5, 4).value, QStringLiteral("2009-01-31"));
        EXPECT_EQ(at(rows, 3, 4).type, QString());
        EXPECT_EQ(at(rows, 4, 4).text, QStringLiteral("未交"));
        EXPECT_EQ(at(rows, 4, 5).text, QStringLiteral("第一行\n第二行"));
    }
    // 𠀀 (beyond the BMP) survives the workbook. The program's HTML reader drops such characters
    // whatever the charset, so the .xls is checked for it through the GB18030 decoder instead
    // (SpreadsheetExport tests).
    const auto rows = readFlatSheet(out + QStringLiteral("/book.fods"), 6, 6);
    EXPECT_EQ(at(rows, 2, 5).text, kBeyondBmp);
}

} // namespace
} // namespace vt::test
