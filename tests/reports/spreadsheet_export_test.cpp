#include "platform/codec.h"
#include "platform/files.h"
#include "reports/spreadsheet_export.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>
#include <gtest/gtest.h>

namespace vt::test {
namespace {

const QString kTricky = QStringLiteral("<b>A&B</b> \"引号\" 'x' &amp; 𠀀");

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

const QList<CellKind> kKinds = {CellKind::Text, CellKind::Text, CellKind::Number};

struct Cell {
    QString attributes;
    QString text;
};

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
    const QByteArray bytes = readWholeFile(path).value_or(QByteArray());
    const QRegularExpression meta(QStringLiteral("charset=([A-Za-z0-9_-]+)"));
    *charset = meta.match(QString::fromLatin1(bytes.left(2000))).captured(1);
    QStringDecoder decode(charset->toUtf8().constData());
    const QString html = decode(bytes);
    EXPECT_FALSE(decode.hasError());
    QList<QList<Cell>> rows;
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
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0][1].text, QStringLiteral("用户<名称>"));
    EXPECT_EQ(rows[1][0].text, QStringLiteral("0101001"));
    EXPECT_EQ(rows[1][1].text, kTricky);
    EXPECT_EQ(rows[1][2].text, QStringLiteral("12.5"));
    EXPECT_EQ(rows[2][2].text, QStringLiteral("-3"));
    // Text cells carry the class whose number format is text; numbers stay x:num.
    EXPECT_TRUE(rows[1][0].attributes.contains(QStringLiteral("class=xl25")));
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
    ASSERT_TRUE(writeFileAtomic(name + QStringLiteral("(2).xls"), "older"));

    ScriptedDialogs dialogs;
    dialogs.answerText(name);
    const MemorySheetSource texts = sample();
    EXPECT_EQ(exportSpreadsheet(dialogs, folder.path(), &texts, kKinds, {}), ExportResult::Written);
    EXPECT_EQ(readWholeFile(name + QStringLiteral(".xls")), QByteArray("old"));
    EXPECT_NE(readWholeFile(name + QStringLiteral("(2).xls")), QByteArray("older"));
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Inform), QStringList{kExportDone});
    ASSERT_EQ(dialogs.calls().size(), 2);
    EXPECT_EQ(dialogs.calls().first().title, QStringLiteral("请输入:欲保存的电子表格名称"));
}

TEST(SpreadsheetExport, CancelledOrFailedExportsLeaveNoFile) {
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("a.xls"));
    int calls = 0;
    EXPECT_EQ(writeSpreadsheet(path, sample(), kKinds,
                               [&](int, int total) {
                                   EXPECT_EQ(total, 2);
                                   ++calls;
                                   return false;
                               }),
              ExportResult::Cancelled);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(fileExists(path));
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
    EXPECT_EQ(exportSpreadsheet(cancelled, folder.path(), nullptr, {}, {}),
              ExportResult::Cancelled);
    EXPECT_TRUE(cancelled.texts(ScriptedDialogs::Kind::Inform).isEmpty());
}

} // namespace
} // namespace vt::test
