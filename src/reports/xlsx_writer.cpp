/*
 * Builds a one-sheet workbook as a zip of XML parts, written to the device in a single pass. begin
 * puts out the small fixed parts and leaves the sheet's entry open in the archive. From then on
 * beginRow, text, number and endRow append XML to one shared buffer, which flush hands to the zip
 * when a row's end finds it large enough. finish closes the sheet, sends the rest and ends the
 * archive. A failure stays in ok_, so callers may test only begin, endRow and finish.
 */
#include "reports/xlsx_writer.h"

#include <charconv>
#include <cmath>

namespace vt {

namespace {

// The sheet's XML goes to the zip this many bytes at a time.
constexpr qsizetype kFlushSize = 1 << 20;
// The most bytes one UTF-16 unit of a text becomes: "_x001F_".
constexpr qsizetype kMostBytesPerUnit = 7;

const char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
const char kMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char kRelationships[] = "http://schemas.openxmlformats.org/package/2006/relationships";
const char kOfficeRelationships[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The two defaults settle a part's type by its extension, and the overrides name the three parts
// that need a more exact one. A part added in begin needs its entry here too.
QByteArray contentTypes() {
    return QByteArray(kXmlDeclaration) +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" "
           "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
           "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
           "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
           "</Types>";
}

// A reader starts from this part: it leads to xl/workbook.xml, so the target must match the name
// given to the zip in begin.
QByteArray packageRelationships() {
    return QByteArray(kXmlDeclaration) + "<Relationships xmlns=\"" + kRelationships +
           "\"><Relationship Id=\"rId1\" Type=\"" + kOfficeRelationships +
           "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
}

// The sheet's r:id "rId1" is looked up in workbookRelationships, which ties it to the sheet's
// part; the two must agree.
QByteArray workbook() {
    return QByteArray(kXmlDeclaration) + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" +
           kOfficeRelationships +
           "\"><bookViews><workbookView/></bookViews><sheets>"
           "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
}

// Targets are relative to the folder of the workbook part, so "styles.xml" means xl/styles.xml.
QByteArray workbookRelationships() {
    return QByteArray(kXmlDeclaration) + "<Relationships xmlns=\"" + kRelationships +
           "\"><Relationship Id=\"rId1\" Type=\"" + kOfficeRelationships +
           "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
           kOfficeRelationships + "/styles\" Target=\"styles.xml\"/></Relationships>";
}

// The cell formats in the order of XlsxWriter::Style; 49 is the built-in text format "@".
QByteArray styles() {
    // A cell's s="n" counts the entries of cellXfs from 0, so their order may not change without
    // cellStart. Entry 1 takes font 1, the bold one, and entry 3 takes number format 164, the date
    // format defined at the top. Each count attribute has to follow when an entry is added.
    return QByteArray(kXmlDeclaration) + "<styleSheet xmlns=\"" + kMain + "\">" +
           QByteArrayLiteral("<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy"
                             "&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/></numFmts>") +
           "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/>"
           "</font><font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
           "</fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill>"
           "<patternFill patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border>"
           "<left/><right/><top/><bottom/><diagonal/></border></borders>"
           "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
           "borderId=\"0\"/></cellStyleXfs><cellXfs count=\"4\">"
           "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
           "<xf numFmtId=\"49\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
           "applyNumberFormat=\"1\" applyFont=\"1\"/>"
           "<xf numFmtId=\"49\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
           "applyNumberFormat=\"1\"/>"
           "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
           "applyNumberFormat=\"1\"/></cellXfs>"
           "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
           "</cellStyles><dxfs count=\"0\"/><tableStyles count=\"0\"/></styleSheet>";
}

// The column letters of a 1-based column: A … Z, AA …
QByteArray columnName(int column) {
    QByteArray name;
    // There is no digit for zero in this numbering, hence the column - 1 in both places. For 28,
    // 27 % 26 = 1 gives "B" and 27 / 26 = 1 goes round again for "A", so the name is "AB".
    for (; column > 0; column = (column - 1) / 26)
        name.prepend(char('A' + (column - 1) % 26));
    return name;
}

// A column width in the sheet's unit (widths of the digit "0", 7 pixels in the default font),
// padding included, in 1/256ths as the format stores them.
QByteArray columnWidth(int pixels) {
    // 120 pixels: 120 / 7 * 256 = 4388.57, cut to 4388, and 4388 / 256 = 17.140625.
    const double width = std::floor(double(qMax(0, pixels)) / 7.0 * 256.0) / 256.0;
    return QByteArray::number(width, 'g', 12);
}

bool isBlank(char16_t ch) {
    return ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r';
}

bool isHex(char16_t ch) {
    return (ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'F') || (ch >= u'a' && ch <= u'f');
}

// "_xHHHH_" at `at`: a reader would take it for an escape.
bool looksEscaped(const char16_t* data, qsizetype at, qsizetype size) {
    // The length test comes first, as it keeps the reads up to data[at + 6] inside the text. The
    // caller has already seen the underscore at `at`.
    if (at + 7 > size || data[at + 1] != u'x' || data[at + 6] != u'_')
        return false;
    for (qsizetype i = at + 2; i < at + 6; ++i)
        if (!isHex(data[i]))
            return false;
    return true;
}

// Writes exactly seven bytes, four hex digits from the highest down: 0x1F becomes "_x001F_".
// Returns the place after them.
char* putEscape(char* at, unsigned code) {
    static const char hex[] = "0123456789ABCDEF";
    *at++ = '_';
    *at++ = 'x';
    for (int shift = 12; shift >= 0; shift -= 4)
        *at++ = hex[(code >> shift) & 0xF];
    *at++ = '_';
    return at;
}

// Copies without the closing zero and without a bounds check; appendText has made the room
// beforehand.
char* putLiteral(char* at, const char* text) {
    while (*text)
        *at++ = *text++;
    return at;
}

} // namespace

XlsxWriter::XlsxWriter(QIODevice& out, ZipWriter::Options options) : zip_(out, options) {}

bool XlsxWriter::begin(const QList<int>& columnPixels, int frozenRows) {
    // The && chain stops at the first part that fails. The sheet must come last, because its entry
    // stays open for the rows until finish ends it.
    ok_ = columnPixels.size() <= kMaxColumns && frozenRows >= 0 && frozenRows < kMaxRows &&
          zip_.addFile(QStringLiteral("[Content_Types].xml"), contentTypes()) &&
          zip_.addFile(QStringLiteral("_rels/.rels"), packageRelationships()) &&
          zip_.addFile(QStringLiteral("xl/workbook.xml"), workbook()) &&
          zip_.addFile(QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRelationships()) &&
          zip_.addFile(QStringLiteral("xl/styles.xml"), styles()) &&
          zip_.beginFile(QStringLiteral("xl/worksheets/sheet1.xml"));
    if (!ok_)
        return false;
    columnNames_.clear();
    for (int c = 1; c <= columnPixels.size(); ++c)
        columnNames_ << columnName(c);
    xml_ = QByteArray(kXmlDeclaration) + "<worksheet xmlns=\"" + kMain + "\" xmlns:r=\"" +
           kOfficeRelationships +
           "\"><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\">";
    if (frozenRows > 0) {
        const QByteArray split = QByteArray::number(frozenRows);
        // With one frozen row the pane below starts at "A2". frozenRows < kMaxRows guarantees that
        // such a row exists.
        const QByteArray topLeft = "A" + QByteArray::number(frozenRows + 1);
        xml_ += "<pane ySplit=\"" + split + "\" topLeftCell=\"" + topLeft +
                "\" activePane=\"bottomLeft\" state=\"frozen\"/><selection pane=\"bottomLeft\" "
                "activeCell=\"" +
                topLeft + "\" sqref=\"" + topLeft + "\"/>";
    }
    xml_ += "</sheetView></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
    // The format wants at least one col inside cols, so the element is left out when there are no
    // widths.
    if (!columnPixels.isEmpty()) {
        xml_ += "<cols>";
        for (int c = 1; c <= columnPixels.size(); ++c) {
            const QByteArray number = QByteArray::number(c);
            xml_ += "<col min=\"" + number + "\" max=\"" + number + "\" width=\"" +
                    columnWidth(columnPixels.at(c - 1)) + "\" customWidth=\"1\"/>";
        }
        xml_ += "</cols>";
    }
    xml_ += "<sheetData>";
    // endRow looks at the size only after a whole row, so the buffer runs past kFlushSize by part
    // of a row; the extra 64 KiB usually takes that up without a reallocation.
    xml_.reserve(kFlushSize + (1 << 16));
    return true;
}

void XlsxWriter::beginRow(int row) {
    // Kept as text because each cell of the row repeats it in its reference, as the 7 in "B7".
    row_ = QByteArray::number(row);
    xml_ += "<row r=\"" + row_ + "\">";
}

// Leaves the <c tag open, so that the caller can add a type attribute or close it at once.
void XlsxWriter::cellStart(int column, Style style) {
    xml_ += "<c r=\"";
    // Names are made once in begin; a column beyond the widths given there has its name worked out
    // on the spot.
    xml_ += column >= 1 && column <= columnNames_.size() ? columnNames_.at(column - 1)
                                                         : columnName(column);
    xml_ += row_;
    xml_ += '"';
    switch (style) {
    case Style::General:
        break;
    case Style::Heading:
        xml_ += " s=\"1\"";
        break;
    case Style::Text:
        xml_ += " s=\"2\"";
        break;
    case Style::Date:
        xml_ += " s=\"3\"";
        break;
    }
}

void XlsxWriter::text(int column, QStringView text, Style style) {
    // This return also protects front() and back() below, which need a text that is not empty.
    if (text.isEmpty()) {
        if (style == Style::Heading) {
            cellStart(column, style);
            xml_ += "/>";
        }
        return;
    }
    cellStart(column, style);
    // Without xml:space a reader may drop blanks at the ends. A text over the limit gets it too,
    // since the cut may fall right after a blank.
    const bool preserve = isBlank(text.front().unicode()) || isBlank(text.back().unicode()) ||
                          text.size() > kCellCharacters;
    xml_ +=
        preserve ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">" : " t=\"inlineStr\"><is><t>";
    appendText(text);
    xml_ += "</t></is></c>";
}

void XlsxWriter::number(int column, double value, Style style) {
    cellStart(column, style);
    char digits[32];
    // to_chars gives the shortest digits that read back as the same double, with a point in every
    // locale. At most 24 characters are needed, so 32 always suffice.
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    xml_ += "><v>";
    xml_.append(digits, end - digits);
    xml_ += "</v></c>";
}

// The text as UTF-8 XML character data, line ends as line feeds, cut to what a cell holds.
void XlsxWriter::appendText(QStringView text) {
    const char16_t* data = text.utf16();
    const qsizetype size = text.size();
    const qsizetype start = xml_.size();
    // Room for the worst case is taken first, so the loop can write through a bare pointer without
    // checks. A character uses at most two units, which is why 2 * kCellCharacters bounds the
    // units read. Nothing may touch xml_ until the loop ends, or the pointers could go stale.
    xml_.resize(start + qMin(size, 2 * kCellCharacters) * kMostBytesPerUnit);
    char* const first = xml_.data() + start;
    char* at = first;
    qsizetype characters = 0;
    for (qsizetype i = 0; i < size && characters < kCellCharacters; ++i, ++characters) {
        const char16_t ch = data[i];
        if (ch < 0x80) {
            if (ch >= 0x20 && ch != u'&' && ch != u'<' && ch != u'>' && ch != u'_') {
                *at++ = char(ch);
                continue;
            }
            switch (ch) {
            case u'&':
                at = putLiteral(at, "&amp;");
                break;
            case u'<':
                at = putLiteral(at, "&lt;");
                break;
            case u'>':
                at = putLiteral(at, "&gt;");
                break;
            case u'_':
                // A literal "_x0041_" goes out as "_x005F_x0041_", which reads back as typed;
                // other underscores stay as they are.
                at = looksEscaped(data, i, size) ? putEscape(at, u'_') : putLiteral(at, "_");
                break;
            case u'\r':
                if (i + 1 < size && data[i + 1] == u'\n') {
                    // The loop's own step adds the one back, so the carriage return counts for
                    // nothing and the line feed after it is written and counted.
                    --characters; // the pair is one line end
                    break;
                }
                *at++ = '\n';
                break;
            case u'\n':
            case u'\t':
                *at++ = char(ch);
                break;
            default:
                // XML 1.0 does not allow these control characters even as character references,
                // hence the format's own escape.
                at = putEscape(at, ch);
                break;
            }
            continue;
        }
        if (ch < 0x800) {
            *at++ = char(0xC0 | (ch >> 6));
            *at++ = char(0x80 | (ch & 0x3F));
            continue;
        }
        if (QChar::isSurrogate(ch)) {
            if (QChar::isHighSurrogate(ch) && i + 1 < size && QChar::isLowSurrogate(data[i + 1])) {
                const char32_t code = QChar::surrogateToUcs4(ch, data[i + 1]);
                // Skips the low half; the pair thus counts as one character and the cut cannot
                // fall between its halves.
                ++i;
                *at++ = char(0xF0 | (code >> 18));
                *at++ = char(0x80 | ((code >> 12) & 0x3F));
                *at++ = char(0x80 | ((code >> 6) & 0x3F));
                *at++ = char(0x80 | (code & 0x3F));
                continue;
            }
            at = putLiteral(at, "\xEF\xBF\xBD"); // U+FFFD
            continue;
        }
        if (ch >= 0xFFFE) { // not characters of XML
            at = putLiteral(at, "\xEF\xBF\xBD");
            continue;
        }
        *at++ = char(0xE0 | (ch >> 12));
        *at++ = char(0x80 | ((ch >> 6) & 0x3F));
        *at++ = char(0x80 | (ch & 0x3F));
    }
    // Gives back the room not used, so that the next append follows directly on the text.
    xml_.resize(start + (at - first));
}

bool XlsxWriter::flush() {
    // After a failure nothing more is written, yet the buffer is still emptied, so memory stays
    // bounded if the caller goes on.
    ok_ = ok_ && zip_.write(xml_);
    xml_.resize(0);
    return ok_;
}

bool XlsxWriter::endRow() {
    xml_ += "</row>";
    // A failed write shows at the row that caused the flush, not at the rows buffered before it;
    // each later endRow returns false as well.
    return xml_.size() < kFlushSize ? ok_ : flush();
}

bool XlsxWriter::finish() {
    xml_ += "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
            "header=\"0.3\" footer=\"0.3\"/></worksheet>";
    // The remaining XML must be out before the entry is closed, and the entry closed before the
    // archive is ended.
    return flush() && zip_.endFile() && zip_.finish();
}

} // namespace vt
