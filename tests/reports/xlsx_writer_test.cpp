/*
 * Writes workbooks into a memory buffer with XlsxWriter and reads them back to see what a
 * spreadsheet program would find. A workbook goes through begin, then beginRow, the cells and
 * endRow for each row, then finish, and only after that does readBook unpack the buffer. readBook
 * parses each part of the archive as XML and hands the cells, column widths and pane to the test.
 * The cases cover escaping, numbers and styles, the archive's parts, and the cut at the cell
 * limit.
 */
#include "reports/sheet_xml.h"
#include "reports/xlsx_writer.h"
#include "support/zip_reader.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace vt::test {
namespace {

// The parsed sheet together with the archive it came from, so that a test can also look at other
// parts, such as the styles.
struct Book : SheetXml {
    QList<ZipMember> members;
};

// The escapes of control characters undone, as a spreadsheet program reads them.
QString unescaped(const QString& text) {
    // Takes exactly four upper-case hex digits, so a text like _x00_ passes through unchanged.
    // Matches do not overlap: in _x005F_x0041_ the first seven characters become an underscore,
    // the rest has lost its leading underscore, and the result is the literal _x0041_ and not the
    // letter A.
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-F]{4})_"));
    QString out;
    qsizetype from = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        out += text.mid(from, match.capturedStart() - from);
        // Four hex digits fit in 16 bits, so the conversion cannot overflow.
        out += QChar(char16_t(match.captured(1).toUShort(nullptr, 16)));
        from = match.capturedEnd();
    }
    return out + text.mid(from);
}

// Returns nothing when the archive or its sheet cannot be read, so callers must assert the result
// before using it. The checks in here are EXPECT because the ASSERT macros work only in functions
// that return void.
std::optional<Book> readBook(const QByteArray& archive) {
    QString error;
    std::optional<QList<ZipMember>> members = readZip(archive, &error);
    EXPECT_TRUE(members) << error.toStdString();
    if (!members)
        return std::nullopt;
    // Every part is well-formed XML.
    for (const ZipMember& member : *members) {
        QXmlStreamReader xml(member.data);
        // atEnd() also turns true on a parse error, so a malformed part ends the loop and is
        // reported by hasError() below.
        while (!xml.atEnd())
            xml.readNext();
        EXPECT_FALSE(xml.hasError())
            << member.name.toStdString() << ": " << xml.errorString().toStdString();
    }
    const std::optional<QByteArray> sheet =
        zipMember(*members, QStringLiteral("xl/worksheets/sheet1.xml"));
    if (!sheet)
        return std::nullopt;
    std::optional<SheetXml> cells = readSheetXml(*sheet, &error);
    EXPECT_TRUE(cells) << error.toStdString();
    if (!cells)
        return std::nullopt;
    // Book is an aggregate whose first element is its base, SheetXml. Giving it a constructor
    // would break this initialisation.
    return Book{std::move(*cells), *members};
}

// A high surrogate with no low one after it is not a character and has no UTF-8 form. The test
// expects U+FFFD in its place and the z after it untouched.
const QString kLoneSurrogate = QString(QChar(char16_t(0xD800))) + QStringLiteral("z");

TEST(XlsxWriter, TextsAreEscapedAndComeBackAsWritten) {
    // The control character literals are split because a hex escape swallows every hex digit after
    // it: "\x01b" would be the single character 0x1B. A CR LF pair and a lone CR are both expected
    // back as one LF.
    const struct {
        QString text;
        QString read; // after the XML reader and the _xHHHH_ escapes
        // True where the text begins or ends in white space. Blanks or line ends inside a text do
        // not ask for it.
        bool preserve;
    } cases[] = {
        {QStringLiteral("<b>A&B</b> \"引号\" 'x'"), QStringLiteral("<b>A&B</b> \"引号\" 'x'"),
         false},
        {QStringLiteral("䶮 王𠀀"), QStringLiteral("䶮 王𠀀"), false},
        {QStringLiteral("a\x01"
                        "b\x1F"
                        "c\x7F"),
         QStringLiteral("a\x01"
                        "b\x1F"
                        "c\x7F"),
         false},
        {QStringLiteral("_x0041_ _x00_"), QStringLiteral("_x0041_ _x00_"), false},
        {QStringLiteral("第一行\r\n第二行\r三\n四"), QStringLiteral("第一行\n第二行\n三\n四"),
         false},
        {kLoneSurrogate, QStringLiteral("\uFFFDz"), false},
        {QStringLiteral("  两边  "), QStringLiteral("  两边  "), true},
        {QStringLiteral("\t"), QStringLiteral("\t"), true},
    };
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    XlsxWriter writer(buffer, {1, 2});
    // One column of 100 pixels and no frozen rows.
    ASSERT_TRUE(writer.begin({100}, 0));
    int row = 0;
    for (const auto& c : cases) {
        writer.beginRow(++row);
        writer.text(1, c.text, XlsxWriter::Style::Text);
        ASSERT_TRUE(writer.endRow());
    }
    ASSERT_TRUE(writer.finish());
    const std::optional<Book> book = readBook(buffer.data());
    ASSERT_TRUE(book);
    // Rows count from 1 in the order of the cases, so the second loop finds case n in cell An.
    row = 0;
    for (const auto& c : cases) {
        const SheetCell cell = book->cells.value(QStringLiteral("A%1").arg(++row));
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(cell.type, QStringLiteral("inlineStr"));
        EXPECT_EQ(cell.style, QStringLiteral("2"));
        // The XML reader has already resolved entities such as &lt;, which leaves only the _xHHHH_
        // escapes to undo.
        EXPECT_EQ(unescaped(cell.value), c.read);
        EXPECT_EQ(cell.preserve, c.preserve);
    }
    // The sheet has no pane when nothing is frozen.
    EXPECT_TRUE(book->pane.isEmpty());
}

TEST(XlsxWriter, NumbersDatesHeadingsColumnsAndTheFrozenRow) {
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    XlsxWriter writer(buffer, {1, 0});
    // 28 columns reach past Z: column 26 is Z, 27 is AA and 28 is AB, where the last heading is
    // looked up. The one different width shows that each column keeps its own.
    QList<int> pixels(28, 120);
    pixels[1] = 241;
    ASSERT_TRUE(writer.begin(pixels, 1));
    writer.beginRow(1);
    writer.text(1, QStringLiteral("用户编号"), XlsxWriter::Style::Heading);
    writer.text(2, QString(), XlsxWriter::Style::Heading);
    writer.text(28, QStringLiteral("末"), XlsxWriter::Style::Heading);
    ASSERT_TRUE(writer.endRow());
    writer.beginRow(2);
    writer.number(1, 12.5);
    writer.number(2, -3);
    writer.number(3, 0);
    // The sum is not the double nearest to 0.3, so a writer that rounded to a few digits would
    // fail the comparison below.
    writer.number(4, 0.1 + 0.2);
    // A date is written as a plain number; its style is what sets it apart from the other numbers.
    writer.number(5, 39699, XlsxWriter::Style::Date);
    writer.text(6, QString(), XlsxWriter::Style::Text); // nothing
    ASSERT_TRUE(writer.endRow());
    ASSERT_TRUE(writer.finish());

    const std::optional<Book> book = readBook(buffer.data());
    ASSERT_TRUE(book);
    QStringList names;
    for (const ZipMember& member : book->members)
        names << member.name;
    // The lists are compared in order, so the sequence of the parts in the archive is checked as
    // well as their names.
    EXPECT_EQ(names, (QStringList{QStringLiteral("[Content_Types].xml"),
                                  QStringLiteral("_rels/.rels"), QStringLiteral("xl/workbook.xml"),
                                  QStringLiteral("xl/_rels/workbook.xml.rels"),
                                  QStringLiteral("xl/styles.xml"),
                                  QStringLiteral("xl/worksheets/sheet1.xml")}));
    const auto& cells = book->cells;
    EXPECT_EQ(cells.value(QStringLiteral("A1")).style, QStringLiteral("1"));
    EXPECT_EQ(cells.value(QStringLiteral("A1")).value, QStringLiteral("用户编号"));
    // A heading without text is a blank cell in the heading's style.
    ASSERT_TRUE(cells.contains(QStringLiteral("B1")));
    EXPECT_EQ(cells.value(QStringLiteral("B1")).style, QStringLiteral("1"));
    EXPECT_EQ(cells.value(QStringLiteral("AB1")).value, QStringLiteral("末"));
    EXPECT_EQ(cells.value(QStringLiteral("A2")).value, QStringLiteral("12.5"));
    EXPECT_EQ(cells.value(QStringLiteral("B2")).value, QStringLiteral("-3"));
    EXPECT_EQ(cells.value(QStringLiteral("C2")).value, QStringLiteral("0"));
    EXPECT_EQ(cells.value(QStringLiteral("D2")).value.toDouble(), 0.1 + 0.2); // round trip
    // Plain numbers carry neither a type nor a style attribute. The values of both cells were
    // checked above, so the empty strings here do not come from absent cells.
    for (const QString& ref : {QStringLiteral("A2"), QStringLiteral("D2")}) {
        EXPECT_EQ(cells.value(ref).type, QString());
        EXPECT_EQ(cells.value(ref).style, QString());
    }
    EXPECT_EQ(cells.value(QStringLiteral("E2")).value, QStringLiteral("39699"));
    EXPECT_EQ(cells.value(QStringLiteral("E2")).style, QStringLiteral("3"));
    EXPECT_FALSE(cells.contains(QStringLiteral("F2")));

    const QString styles =
        QString::fromUtf8(*zipMember(book->members, QStringLiteral("xl/styles.xml")));
    EXPECT_TRUE(styles.contains(QStringLiteral("<b/>")));
    // This searches the raw XML, where the quotes around the literal characters of the format are
    // still written as &quot;.
    EXPECT_TRUE(styles.contains(
        QStringLiteral("formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"")));
    EXPECT_EQ(book->pane.value(QStringLiteral("state")), QStringLiteral("frozen"));
    EXPECT_EQ(book->pane.value(QStringLiteral("ySplit")), QStringLiteral("1"));
    // The first cell below the one frozen row.
    EXPECT_EQ(book->pane.value(QStringLiteral("topLeftCell")), QStringLiteral("A2"));
    ASSERT_EQ(book->widths.size(), 28);
    // The width equals pixels / 7 cut down to a whole 256th: 120 / 7 = 17.1428…, and 4388 / 256 =
    // 17.140625.
    EXPECT_EQ(book->widths[0], QStringLiteral("17.140625"));   // 120 px
    EXPECT_EQ(book->widths[1], QStringLiteral("34.42578125")); // 241 px
}

// The limit of 32767 counts characters and not UTF-16 units. In the first case 32766 x's and one
// surrogate pair are kept, 32768 units in all, and the y's are dropped. In the second the line end
// takes one place and leaves 32766 for the y's.
TEST(XlsxWriter, ATextIsCutAtTheCellLimitNeverInsideACharacter) {
    const struct {
        QString text;
        QString kept;
    } cases[] = {
        {QString(32766, u'x') + QStringLiteral("𠀀yyy"),
         QString(32766, u'x') + QStringLiteral("𠀀")},
        // a line-end pair counts as one character
        {QStringLiteral("\r\n") + QString(32767, u'y'), u'\n' + QString(32766, u'y')},
    };
    for (const auto& c : cases) {
        QBuffer buffer;
        ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
        XlsxWriter writer(buffer, {1, 2});
        ASSERT_TRUE(writer.begin({100}, 0));
        writer.beginRow(1);
        writer.text(1, c.text, XlsxWriter::Style::Text);
        ASSERT_TRUE(writer.endRow());
        ASSERT_TRUE(writer.finish());
        const std::optional<Book> book = readBook(buffer.data());
        ASSERT_TRUE(book);
        // Compared inside EXPECT_TRUE, so a mismatch does not print two texts of this length.
        EXPECT_TRUE(book->cells.value(QStringLiteral("A1")).value == c.kept);
    }
}

} // namespace
} // namespace vt::test
