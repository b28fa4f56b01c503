/*
 * Exports small in-memory grids to HTML tables under .xls names and checks what reaches the disk.
 * The tests build a MemorySheetSource, pass it with a list of column kinds to writeSpreadsheet, or
 * to exportSpreadsheet with scripted dialog answers, and then look at the file. readBack turns the
 * bytes into rows of cells again, so a test can compare texts and attributes without depending on
 * the layout, while the fixture test compares whole files byte for byte. Each test works in a
 * TempFolder of its own, so the names and leftovers of one cannot affect another.
 */
#include "platform/codec.h"
#include "platform/files.h"
#include "reports/spreadsheet_export.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>
#include <gtest/gtest.h>

namespace vt::test {
namespace {

// The literal &amp; exposes a missing escape: written raw it would read back as a bare &, whereas
// <b> would come back unchanged either way. The last character takes two UTF-16 units.
const QString kTricky = QStringLiteral("<b>A&B</b> \"引号\" 'x' &amp; 𠀀");

// Rows and columns of setText count from 1, and the headings go to the constructor. One heading
// holds angle brackets, so heading cells need escaping as well.
MemorySheetSource sample() {
    MemorySheetSource s(
        2, {QStringLiteral("用户编号"), QStringLiteral("用户<名称>"), QStringLiteral("用户欠费")});
    s.setText(1, 1, QStringLiteral("0101001"));
    s.setText(1, 2, kTricky);
    s.setText(1, 3, QStringLiteral("12.5"));
    s.setText(2, 1, QStringLiteral("0101002"));
    s.setText(2, 2, QStringLiteral("李四"));
    s.setText(2, 3, QStringLiteral("-3"));
    return s;
}

// One kind per column of sample(), in column order.
const QList<CellKind> kKinds = {CellKind::Text, CellKind::Text, CellKind::Number};

// The attributes stay as raw tag text, to be searched with contains(); the text has its entities
// resolved.
struct Cell {
    QString attributes;
    QString text;
};

// &amp; must be replaced last. The export of a literal "&lt;" is "&amp;lt;"; resolving &amp; first
// would make it "&lt;" and the next step would turn that into "<".
QString unescaped(QString text) {
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

// Reads the export back as a spreadsheet program would: the declared charset, then the table's
// rows of cells with their entities resolved.
QList<QList<Cell>> readBack(const QString& path, QString* charset) {
    // An unreadable file counts as empty and yields no rows, so the caller's row count check
    // fails.
    const QByteArray bytes = readWholeFile(path).value_or(QByteArray());
    // The charset has to be found before the text can be decoded, so the start of the file is
    // searched as Latin-1, which maps every byte to a character and leaves the ASCII declaration
    // readable.
    const QRegularExpression meta(QStringLiteral("charset=([A-Za-z0-9_-]+)"));
    *charset = meta.match(QString::fromLatin1(bytes.left(2000))).captured(1);
    QStringDecoder decode(charset->toUtf8().constData());
    // The decoder works lazily: converting its result to a QString does the decoding. With auto
    // here, hasError() below would be asked before any byte was decoded.
    const QString html = decode(bytes);
    EXPECT_FALSE(decode.hasError());
    QList<QList<Cell>> rows;
    // The lazy .*? ends at the nearest closing tag, so one match is one row, and the dot option
    // lets a row span several lines.
    const QRegularExpression tr(QStringLiteral("<tr[^>]*>(.*?)</tr>"),
                                QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression td(QStringLiteral("<td([^>]*)>(.*?)</td>"),
                                QRegularExpression::DotMatchesEverythingOption);
    for (auto r = tr.globalMatch(html); r.hasNext();) {
        QList<Cell> cells;
        const QString row = r.next().captured(1);
        for (auto c = td.globalMatch(row); c.hasNext();) {
            const auto m = c.next();
            cells << Cell{m.captured(1), unescaped(m.captured(2))};
        }
        rows << cells;
    }
    return rows;
}

TEST(SpreadsheetExport, CellsReadBackAsTypedWithTextKeptAsText) {
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("表.xls"));
    ASSERT_EQ(writeSpreadsheet(path, sample(), kKinds), ExportResult::Written);
    QString charset;
    const QList<QList<Cell>> rows = readBack(path, &charset);
    EXPECT_EQ(charset, QStringLiteral("GB18030"));
    // The heading row and two data rows. Indexes count from 0 here, so rows[1][2] is what
    // setText(1, 3) stored.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0][1].text, QStringLiteral("用户<名称>"));
    EXPECT_EQ(rows[1][0].text, QStringLiteral("0101001"));
    EXPECT_EQ(rows[1][1].text, kTricky);
    EXPECT_EQ(rows[1][2].text, QStringLiteral("12.5"));
    EXPECT_EQ(rows[2][2].text, QStringLiteral("-3"));
    // Text cells carry the class whose number format is text; numbers stay x:num.
    EXPECT_TRUE(rows[1][0].attributes.contains(QStringLiteral("class=xl25")));
    // As a number, 0101001 would lose its leading zero.
    EXPECT_FALSE(rows[1][0].attributes.contains(QStringLiteral("x:num")));
    EXPECT_TRUE(rows[1][2].attributes.contains(QStringLiteral("x:num")));

    const QString text = fromGbk(readWholeFile(path).value());
    EXPECT_TRUE(text.contains(QStringLiteral(".xl25\r\n\t{mso-style-parent:style0;")));
    EXPECT_TRUE(text.contains(QStringLiteral("mso-number-format:\"\\@\";}")));
    EXPECT_TRUE(text.contains(QStringLiteral(" <col width=72 span=3 style='width:54pt'>\r\n\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("</table>\r\n</body>\r\n</html>\r\n")));
}

TEST(SpreadsheetExport, AnExistingNameGetsTheSecondNameWhichIsOverwritten) {
    TempFolder folder;
    const QString name = folder.file(QStringLiteral("电子表格1"));
    EXPECT_EQ(spreadsheetTarget(name).path, name + QStringLiteral(".xls"));
    ASSERT_TRUE(writeFileAtomic(name + QStringLiteral(".xls"), "old"));
    // With both names taken the target is still "(2)"; no third name is tried.
    ASSERT_TRUE(writeFileAtomic(name + QStringLiteral("(2).xls"), "older"));

    ScriptedDialogs dialogs;
    dialogs.answerText(name);
    const MemorySheetSource texts = sample();
    EXPECT_EQ(exportSpreadsheet(dialogs, folder.path(), &texts, kKinds, {}), ExportResult::Written);
    EXPECT_EQ(readWholeFile(name + QStringLiteral(".xls")), QByteArray("old"));
    EXPECT_NE(readWholeFile(name + QStringLiteral("(2).xls")), QByteArray("older"));
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Inform), QStringList{kExportDone});
    // The name box, then the closing message.
    ASSERT_EQ(dialogs.calls().size(), 2);
    EXPECT_EQ(dialogs.calls().first().title, QStringLiteral("请输入:欲保存的电子表格名称"));
}

TEST(SpreadsheetExport, CancelledOrFailedExportsLeaveNoFile) {
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("a.xls"));
    int calls = 0;
    // Returning false from the progress callback stops the export: one call for a grid of two
    // rows.
    EXPECT_EQ(writeSpreadsheet(path, sample(), kKinds,
                               [&](int, int total) {
                                   EXPECT_EQ(total, 2);
                                   ++calls;
                                   return false;
                               }),
              ExportResult::Cancelled);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(fileExists(path));
    // Hidden files are listed too, so a leftover temporary file would also be noticed.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // An older file of that name survives a cancelled export.
    ASSERT_TRUE(writeFileAtomic(path, "keep"));
    EXPECT_EQ(writeSpreadsheet(path, sample(), kKinds, [](int, int) { return false; }),
              ExportResult::Cancelled);
    EXPECT_EQ(readWholeFile(path), QByteArray("keep"));

    // Without a list table: "转换失败" and no file.
    ScriptedDialogs dialogs;
    dialogs.answerText(folder.file(QStringLiteral("b")));
    EXPECT_EQ(exportSpreadsheet(dialogs, folder.path(), nullptr, {}, {}), ExportResult::Failed);
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Inform), QStringList{kExportFailed});
    EXPECT_FALSE(fileExists(folder.file(QStringLiteral("b.xls"))));

    // Cancelling the name box does nothing.
    ScriptedDialogs cancelled;
    cancelled.answerCancel();
    // The source is null here as well, yet the result is Cancelled without a message: a cancelled
    // name box outranks the missing table.
    EXPECT_EQ(exportSpreadsheet(cancelled, folder.path(), nullptr, {}, {}),
              ExportResult::Cancelled);
    EXPECT_TRUE(cancelled.texts(ScriptedDialogs::Kind::Inform).isEmpty());
}

// Cells of every kind in first and later columns, with what must be escaped, line ends alone
// and in pairs, characters beyond the BMP, blanks around texts.
MemorySheetSource goldenSample() {
    MemorySheetSource s(4, {QStringLiteral("用户编号"), QStringLiteral("用户<名称>&\"'"),
                            QStringLiteral("用户欠费"), QStringLiteral("最后交款日"),
                            QStringLiteral("备")});
    const QStringList rows[] = {
        {QStringLiteral("0101001"), QStringLiteral("<b>A&B</b> \"引号\" 'x' 䶮"),
         QStringLiteral("12.5"), QStringLiteral("2008年9月8日"),
         QStringLiteral("第一行\r\n第二行\r末\n尾")},
        {QString(), QStringLiteral("𠀀王"), QStringLiteral("-3"), QString(), QString()},
        {QStringLiteral("合     计"), QStringLiteral("a"), QStringLiteral("合计"),
         QStringLiteral("未交"), QStringLiteral("&amp; \t")},
        {QStringLiteral("2009年1月31日"), QStringLiteral("x"), QStringLiteral("0"),
         QStringLiteral("2009年1月31日"), QStringLiteral("  空格  ")},
    };
    // The array counts from 0, setText from 1.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            s.setText(r + 1, c + 1, rows[r].at(c));
    return s;
}

// The files in fixtures/export were written by the first version of the export, which built the
// text as one string and encoded it afterwards; the export must keep giving the same bytes.
TEST(SpreadsheetExport, WritesTheSameBytesAsTheFirstVersion) {
    const struct {
        const char* fixture;
        // The three lists differ in the kind of the first column, so the same texts are written
        // there as text, number and date.
        QList<CellKind> kinds;
    } cases[] = {
        {"text_first.xls",
         {CellKind::Text, CellKind::Text, CellKind::Number, CellKind::Date, CellKind::Text}},
        {"number_first.xls",
         {CellKind::Number, CellKind::Text, CellKind::Number, CellKind::Date, CellKind::Text}},
        // the fifth column has no kind: text
        {"date_first.xls", {CellKind::Date, CellKind::Text, CellKind::Number, CellKind::Date}},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QString path = folder.file(QString::fromUtf8(c.fixture));
        ASSERT_EQ(writeSpreadsheet(path, goldenSample(), c.kinds), ExportResult::Written);
        const auto expected = readWholeFile(QString::fromUtf8(VELTRANE_FIXTURES "/export/") +
                                            QString::fromUtf8(c.fixture));
        // Two missing files would compare equal as empty optionals, so the fixture must be known
        // to exist first.
        ASSERT_TRUE(expected);
        EXPECT_EQ(readWholeFile(path), expected);
    }
}

// Many rows go through the reading and the writing threads in order, and the file ends whole.
TEST(SpreadsheetExport, ManyRowsComeOutInOrder) {
    constexpr int kRows = 3000;
    MemorySheetSource many(kRows, {QStringLiteral("序号"), QStringLiteral("备")});
    for (int r = 1; r <= kRows; ++r) {
        many.setText(r, 1, QString::number(r));
        // Lengths run from 1 to 699, drop to 0 at row 700 and start again, so short and long rows
        // alternate; together they hold 998,700 characters.
        many.setText(r, 2, QString(r % 700, u'气'));
    }
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("many.xls"));
    int lastProgress = 0;
    ASSERT_EQ(writeSpreadsheet(path, many, {CellKind::Number, CellKind::Text},
                               [&](int done, int total) {
                                   // Progress must rise by exactly one per call, so a skipped,
                                   // repeated or reordered row count fails.
                                   EXPECT_EQ(done, lastProgress + 1);
                                   EXPECT_EQ(total, kRows);
                                   lastProgress = done;
                                   return true;
                               }),
              ExportResult::Written);
    EXPECT_EQ(lastProgress, kRows);
    QString charset;
    const QList<QList<Cell>> rows = readBack(path, &charset);
    ASSERT_EQ(rows.size(), kRows + 1);
    // Row 0 is the heading, so rows[r] is data row r. ASSERT stops at the first wrong row instead
    // of reporting thousands.
    for (int r = 1; r <= kRows; ++r) {
        ASSERT_EQ(rows[r].size(), 2);
        ASSERT_EQ(rows[r][0].text, QString::number(r));
        ASSERT_EQ(rows[r][1].text.size(), r % 700);
    }
}

} // namespace
} // namespace vt::test
