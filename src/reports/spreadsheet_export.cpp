/*
 * Exports a grid of texts as a spreadsheet file, either as an HTML table under the name .xls,
 * written here in GB18030, or as a workbook through writeWorkbook. exportSpreadsheet asks for a
 * name, turns it into a path and a format, runs the matching writer and tells the user how it
 * ended. In writeSpreadsheet the calling thread reads the rows, while the consumer of pipeRows
 * encodes them into one shared buffer that is flushed whenever it is large enough. The output goes
 * through a QSaveFile, so a file already at the path is replaced only when the final commit
 * succeeds.
 */
#include "reports/spreadsheet_export.h"

#include "platform/codec.h"
#include "platform/files.h"
#include "platform/gbk_encoder.h"
#include "platform/write_behind.h"
#include "reports/row_pipe.h"
#include "reports/workbook_export.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <charconv>

namespace vt {

namespace {

const QString kNamePrompt =
    QStringLiteral("注意:请记清文件的全路径如果已存在相同名称的电子表格将可能会被覆盖");
const QString kNameTitle = QStringLiteral("请输入:欲保存的电子表格名称");
// Carries no extension, so accepting it as typed text leaves the extension to spreadsheetTarget.
const QString kDefaultName = QStringLiteral("电子表格1");

// The prologue, up to the column declaration's span count.
const char* const kPrologue[] = {
    "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"",
    "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"",
    "xmlns=\"http://www.w3.org/TR/REC-html40\">",
    "",
    "<head>",
    "<meta http-equiv=Content-Type content=\"text/html; charset=GB18030\">",
    "<meta name=ProgId content=Excel.Sheet>",
    "<meta name=Generator content=\"Microsoft Excel 9\">",
    "<!--[if gte mso 9]><xml>",
    " <o:DocumentProperties>",
    "  <o:Version>9.2812</o:Version>",
    " </o:DocumentProperties>",
    " <o:OfficeDocumentSettings>",
    "  <o:DownloadComponents/>",
    " </o:OfficeDocumentSettings>",
    "</xml><![endif]-->",
    "<style>",
    "<!--table",
    "\t{mso-displayed-decimal-separator:\"\\.\";",
    "\tmso-displayed-thousand-separator:\"\\,\";}",
    "@page",
    "\t{margin:1.0in .75in 1.0in .75in;",
    "\tmso-header-margin:.5in;",
    "\tmso-footer-margin:.5in;}",
    "tr",
    "\t{mso-height-source:auto;}",
    "col",
    "\t{mso-width-source:auto;}",
    "br",
    "\t{mso-data-placement:same-cell;}",
    ".style0",
    "\t{mso-number-format:General;",
    "\ttext-align:general;",
    "\tvertical-align:bottom;",
    "\twhite-space:nowrap;",
    "\tmso-rotate:0;",
    "\tmso-background-source:auto;",
    "\tmso-pattern:auto;",
    "\tcolor:windowtext;",
    "\tfont-size:12.0pt;",
    "\tfont-weight:400;",
    "\tfont-style:normal;",
    "\ttext-decoration:none;",
    "\tfont-family:宋体;",
    "\tmso-generic-font-family:auto;",
    "\tmso-font-charset:134;",
    "\tborder:none;",
    "\tmso-protection:locked visible;",
    "\tmso-style-name:常规;",
    "\tmso-style-id:0;}",
    "td",
    "\t{mso-style-parent:style0;",
    "\tpadding-top:1px;",
    "\tpadding-right:1px;",
    "\tpadding-left:1px;",
    "\tmso-ignore:padding;",
    "\tcolor:windowtext;",
    "\tfont-size:12.0pt;",
    "\tfont-weight:400;",
    "\tfont-style:normal;",
    "\ttext-decoration:none;",
    "\tfont-family:宋体;",
    "\tmso-generic-font-family:auto;",
    "\tmso-font-charset:134;",
    "\tmso-number-format:General;",
    "\ttext-align:general;",
    "\tvertical-align:bottom;",
    "\tborder:none;",
    "\tmso-background-source:auto;",
    "\tmso-pattern:auto;",
    "\tmso-protection:locked visible;",
    "\twhite-space:nowrap;",
    "\tmso-rotate:0;}",
    ".xl24",
    "\t{mso-style-parent:style0;",
    "\tfont-family:\"Times New Roman\", serif;",
    "\tmso-font-charset:0;}",
    ".xl25",
    "\t{mso-style-parent:style0;",
    "\tfont-family:\"Times New Roman\", serif;",
    "\tmso-font-charset:0;",
    "\tmso-number-format:\"\\@\";}",
    ".xl26",
    "\t{mso-style-parent:style0;",
    "\tfont-family:\"Times New Roman\", serif;",
    "\tmso-font-charset:0;",
    "\tmso-number-format:\"yyyy\\0022年\\0022m\\0022月\\0022d\\0022日\\0022\";}",
    "ruby",
    "\t{ruby-align:left;}",
    "rt",
    "\t{color:windowtext;",
    "\tfont-size:9.0pt;",
    "\tfont-weight:400;",
    "\tfont-style:normal;",
    "\ttext-decoration:none;",
    "\tfont-family:宋体;",
    "\tmso-generic-font-family:auto;",
    "\tmso-font-charset:134;",
    "\tmso-char-type:none;",
    "\tdisplay:none;}",
    "-->",
    "</style>",
    "<!--[if gte mso 9]><xml>",
    " <x:ExcelWorkbook>",
    "  <x:ExcelWorksheets>",
    "   <x:ExcelWorksheet>",
    "    <x:Name>Sheet1</x:Name>",
    "    <x:WorksheetOptions>",
    "     <x:DefaultRowHeight>285</x:DefaultRowHeight>",
    "     <x:Selected/>",
    "     <x:ProtectContents>False</x:ProtectContents>",
    "     <x:ProtectObjects>False</x:ProtectObjects>",
    "     <x:ProtectScenarios>False</x:ProtectScenarios>",
    "    </x:WorksheetOptions>",
    "   </x:ExcelWorksheet>",
    "   <x:ExcelWorksheet>",
    "    <x:Name>Sheet2</x:Name>",
    "    <x:WorksheetOptions>",
    "     <x:DefaultRowHeight>285</x:DefaultRowHeight>",
    "     <x:ProtectContents>False</x:ProtectContents>",
    "     <x:ProtectObjects>False</x:ProtectObjects>",
    "     <x:ProtectScenarios>False</x:ProtectScenarios>",
    "    </x:WorksheetOptions>",
    "   </x:ExcelWorksheet>",
    "   <x:ExcelWorksheet>",
    "    <x:Name>Sheet3</x:Name>",
    "    <x:WorksheetOptions>",
    "     <x:DefaultRowHeight>285</x:DefaultRowHeight>",
    "     <x:ProtectContents>False</x:ProtectContents>",
    "     <x:ProtectObjects>False</x:ProtectObjects>",
    "     <x:ProtectScenarios>False</x:ProtectScenarios>",
    "    </x:WorksheetOptions>",
    "   </x:ExcelWorksheet>",
    "  </x:ExcelWorksheets>",
    "  <x:WindowHeight>6750</x:WindowHeight>",
    "  <x:WindowWidth>11700</x:WindowWidth>",
    "  <x:WindowTopX>120</x:WindowTopX>",
    "  <x:WindowTopY>90</x:WindowTopY>",
    "  <x:ProtectStructure>False</x:ProtectStructure>",
    "  <x:ProtectWindows>False</x:ProtectWindows>",
    " </x:ExcelWorkbook>",
    "</xml><![endif]-->",
    "</head>",
    "",
    "<body link=blue vlink=purple>",
    "",
    "<table x:str border=0 cellpadding=0 cellspacing=0 width=288 style='border-collapse:",
    " collapse;table-layout:fixed;width:216pt'>",
};

// Bytes of the file are gathered into one buffer and written this many at a time.
constexpr qsizetype kWriteSize = 4 << 20;

// The encoded form of texts that are the same in every row, made once.
struct RowBytes {
    explicit RowBytes(GbkEncoder& encoder) {
        const auto encoded = [&](const QString& text) {
            QByteArray bytes;
            encoder.append(bytes, text);
            return bytes;
        };
        // Starts with the quote that closes the sdval attribute, which appendCellOpening leaves
        // open after the serial number. The encoder is needed because the date pattern holds
        // Chinese characters.
        dateTail = encoded(QStringLiteral("\" sdnum=\"2052;0;YYYY年M月D日\">"));
    }
    QByteArray dateTail;
};

// Appends `text` escaped as HTML text, in GB18030. A line end becomes the character reference of
// a line feed, which keeps the line break inside the cell (a <br> makes a new row in some
// spreadsheet programs, and a bare line end is blank space to all of them).
void appendEscaped(QByteArray& out, GbkEncoder& encoder, QStringView text) {
    const char16_t* data = text.utf16();
    const qsizetype size = text.size();
    // Start of the run of plain characters not yet written. Runs go to the encoder whole: "a<b" is
    // written as "a", then "&lt;", then "b". Surrogates count as plain, so a pair is never split
    // between two calls.
    qsizetype plainFrom = 0;
    const auto flushPlain = [&](qsizetype to) {
        if (to > plainFrom)
            encoder.append(out, text.sliced(plainFrom, to - plainFrom));
    };
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t ch = data[i];
        // '>' has the highest code of the characters that need escaping, so the first comparison
        // alone lets letters and Chinese text pass. A new escape for a character above it would
        // need this test changed as well as the switch.
        if (ch > u'>' || (ch != u'<' && ch != u'>' && ch != u'&' && ch != u'"' && ch != u'\'' &&
                          ch != u'\r' && ch != u'\n'))
            continue;
        flushPlain(i);
        plainFrom = i + 1;
        switch (ch) {
        case u'<':
            out += "&lt;";
            break;
        case u'>':
            out += "&gt;";
            break;
        case u'&':
            out += "&amp;";
            break;
        case u'"':
            out += "&quot;";
            break;
        case u'\'':
            out += "&#39;";
            break;
        case u'\r':
            // The carriage return of a CR LF pair writes nothing and leaves the reference to the
            // line feed, so "x\r\ny" becomes "x&#10;y" with one break. A carriage return standing
            // alone gets a reference of its own.
            if (i + 1 < size && data[i + 1] == u'\n')
                break;
            out += "&#10;";
            break;
        case u'\n':
            out += "&#10;";
            break;
        }
    }
    // Writes what follows the last escaped character, or the whole text when nothing needed
    // escaping.
    flushPlain(size);
}

// The opening of a cell: a number cell is x:num, a date cell carries its day as a serial number
// (x:num for the office program, sdval and sdnum for the free one), a text cell the text class.
void appendCellOpening(QByteArray& out, const RowBytes& fixed, bool firstField, CellKind kind,
                       const QDate& date) {
    // The first cell of a row also carries the row's height, here and again in its style. The
    // classes xl24, xl25 and xl26 used below are defined in the style block of kPrologue and must
    // keep their names in both places.
    out += firstField ? "  <td height=21 " : "  <td ";
    if (kind == CellKind::Number) {
        out += "class=xl24 align=right";
        // x:num stands without a value here, so the number is taken from the cell's own text,
        // which the caller appends next.
        out += firstField ? " style='height:15.75pt' x:num>" : " x:num>";
        return;
    }
    // A date cell whose text gave no valid date falls through to the text class at the end, so its
    // text is kept as it stands.
    if (kind == CellKind::Date && date.isValid()) {
        // A 64-bit integer takes at most 20 characters with its sign. std::to_chars adds no
        // terminating zero, which is why the length is passed along with the buffer.
        char serial[24];
        const auto end =
            std::to_chars(serial, serial + sizeof serial, qint64(spreadsheetSerial(date))).ptr;
        const qsizetype length = end - serial;
        out += "class=xl26 align=right";
        if (firstField)
            out += " style='height:15.75pt'";
        // The serial goes in twice, once for each attribute: 39699 gives x:num="39699"
        // sdval="39699", followed by the display pattern from dateTail.
        out += " x:num=\"";
        out.append(serial, length);
        out += "\" sdval=\"";
        out.append(serial, length);
        out += fixed.dateTail;
        return;
    }
    out += firstField ? "class=xl25 style='height:15.75pt'>" : "class=xl25>";
}

bool endsWithCi(const QString& text, const QString& end) {
    return text.endsWith(end, Qt::CaseInsensitive);
}

} // namespace

SpreadsheetTarget spreadsheetTarget(const QString& enteredName) {
    const QString xlsx = QStringLiteral(".xlsx");
    const QString xls = QStringLiteral(".xls");
    SpreadsheetTarget target;
    QString name = enteredName;
    // A known extension is cut off in any letter case and put back in lower case, so "bill.XLS"
    // becomes "bill.xls". Any other ending counts as part of the name: "bill.txt" keeps it and
    // gets the extension of the format after it.
    if (endsWithCi(name, xlsx)) {
        target.format = SpreadsheetFormat::Workbook;
        name.chop(xlsx.size());
    } else if (endsWithCi(name, xls)) {
        name.chop(xls.size());
    }
    const QString extension = target.format == SpreadsheetFormat::Workbook ? xlsx : xls;
    target.path = name + extension;
    // The number goes before the extension, so when "bill.xls" exists the path becomes
    // "bill(2).xls" and the file keeps its type.
    if (fileExists(target.path))
        target.path = name + QStringLiteral("(2)") + extension;
    return target;
}

SpreadsheetTarget chosenSpreadsheetTarget(const QString& path) {
    SpreadsheetTarget target;
    // A path picked in the save dialog is used exactly as it came: no extension is added and no
    // "(2)" put in, unlike with a typed name.
    target.path = path;
    if (endsWithCi(path, QStringLiteral(".xlsx")))
        target.format = SpreadsheetFormat::Workbook;
    return target;
}

ExportResult writeSpreadsheet(const QString& path, const SheetSource& texts,
                              const QList<CellKind>& kinds, const ExportProgress& progress) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return ExportResult::Failed;
    const int columns = texts.columns();
    const int rows = texts.rows();
    GbkEncoder encoder;
    const RowBytes fixed(encoder);
    QByteArray bytes;
    // The buffer is flushed only after a whole row, so it can run past kWriteSize. The second half
    // leaves room for that row without a new allocation.
    bytes.reserve(2 * kWriteSize);
    WriteBehind behind(file);
    // Once false it stays false: later flushes write nothing more, and the commit at the end is
    // not reached.
    bool ok = true;
    const auto flush = [&] {
        ok = ok && file.write(bytes) == bytes.size();
        if (ok)
            behind.written(bytes.size());
        // Emptied even after a failed write, so the buffer cannot keep growing. resize(0) keeps
        // the reserved memory for the next rows, which clear() would give back.
        bytes.resize(0);
        return ok;
    };
    const auto line = [&](QStringView text) {
        encoder.append(bytes, text);
        bytes += "\r\n";
    };
    // The source strings are UTF-8 and are encoded again as GB18030, to agree with the charset
    // that the prologue declares. The prologue ends inside the open table tag's content; the
    // closing tags follow after the rows.
    for (const char* text : kPrologue)
        line(QString::fromUtf8(text));
    bytes += " <col width=72 span=" + QByteArray::number(columns) + " style='width:54pt'>\r\n";
    line(u"");
    line(u" <tr height=21 style='mso-height-source:userset;height:15.75pt'>");
    // Columns count from 1 in SheetSource, while the list of texts that a row arrives in counts
    // from 0, hence the c - 1 further down.
    for (int c = 1; c <= columns; ++c) {
        bytes += c == 1 ? "  <td height=21 width=72 style='height:15.75pt;width:54pt'>"
                        : "  <td width=72 style='width:54pt'>";
        appendEscaped(bytes, encoder, texts.heading(c));
        bytes += "</td>\r\n";
    }
    line(u" </tr>");
    // The rows are read on this thread and encoded and written on another.
    const PipeEnd end = pipeRows(
        texts, 1, rows,
        [&](int, const QList<QString>& row) {
            // Runs on the consuming thread. The buffer, the encoder, `ok` and the file belong to
            // that thread until pipeRows returns, so the calling thread must not touch them in the
            // meantime.
            bytes += " <tr height=21 style='height:15.75pt'>\r\n";
            for (int c = 1; c <= columns; ++c) {
                const QString& text = row.at(c - 1);
                const CellKind kind = kindOf(kinds, c);
                appendCellOpening(bytes, fixed, c == 1, kind,
                                  kind == CellKind::Date ? cellDate(text) : QDate());
                appendEscaped(bytes, encoder, text);
                bytes += "</td>\r\n";
            }
            bytes += " </tr>\r\n";
            // Below kWriteSize the walk simply goes on. Otherwise the result of the flush decides,
            // and a failed write returns false, which ends the walk as Failed instead of reading
            // the remaining rows for nothing.
            return bytes.size() < kWriteSize || flush();
        },
        [&](int r) { return !progress || progress(r, rows); });
    // Stopping is told apart from failing, because exportSpreadsheet shows a message for a failure
    // and stays silent on a cancel. The rows written so far are dropped with the temporary file.
    if (end == PipeEnd::Stopped) {
        file.cancelWriting();
        return ExportResult::Cancelled;
    }
    ok = ok && end == PipeEnd::Done;
    line(u"</table>");
    line(u"</body>");
    line(u"</html>");
    // Writes the remainder that never reached kWriteSize, which for a short list is the whole
    // file. It has to come before `ok` is tested, since this write can fail too.
    flush();
    // The order matters: commit comes last and is skipped after a failed write or an encoding
    // error, so the unfinished output never takes the place of an existing file.
    if (!ok || encoder.hasError() || !file.commit())
        return ExportResult::Failed;
    syncFolder(QFileInfo(path).absolutePath());
    return ExportResult::Written;
}

ExportResult exportSpreadsheet(Dialogs& dialogs, const QString& programFolder,
                               const SheetSource* texts, const QList<CellKind>& kinds,
                               const QList<int>& columnWidths, const ExportProgress& progress) {
    const std::optional<Dialogs::FileName> name = dialogs.inputFileName(
        kNamePrompt, kNameTitle, QDir(programFolder).filePath(kDefaultName), kSpreadsheetFilter);
    // Trimming serves only to detect a blank name; the name itself is passed on with its spaces.
    if (!name || name->text.trimmed().isEmpty())
        return ExportResult::Cancelled;
    const SpreadsheetTarget target =
        name->fromSaveDialog ? chosenSpreadsheetTarget(name->text) : spreadsheetTarget(name->text);
    // Tested after the question, so a user who cancels gets Cancelled without a message even when
    // there is no list to export.
    if (!texts) {
        dialogs.inform(kExportFailed);
        return ExportResult::Failed;
    }
    // Only the workbook takes the column widths; the HTML table gives every column the same fixed
    // width.
    const ExportResult result =
        target.format == SpreadsheetFormat::Workbook
            ? writeWorkbook(target.path, *texts, kinds, columnWidths, progress)
            : writeSpreadsheet(target.path, *texts, kinds, progress);
    if (result == ExportResult::Written)
        dialogs.inform(kExportDone);
    else if (result == ExportResult::Failed)
        dialogs.inform(kExportFailed);
    return result;
}

} // namespace vt
