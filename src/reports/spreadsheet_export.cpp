#include "reports/spreadsheet_export.h"

#include "platform/codec.h"
#include "platform/files.h"
#include "platform/gbk_encoder.h"
#include "reports/workbook_export.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace vt {

namespace {

const QString kNamePrompt =
    QStringLiteral("注意:请记清文件的全路径如果已存在相同名称的电子表格将可能会被覆盖");
const QString kNameTitle = QStringLiteral("请输入:欲保存的电子表格名称");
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

// Appends `text` escaped as HTML text. A line end becomes the character reference of a line
// feed, which keeps the line break inside the cell (a <br> makes a new row in some spreadsheet
// programs, and a bare line end is blank space to all of them).
void appendEscaped(QString& out, const QString& text) {
    const QChar* data = text.constData();
    const qsizetype size = text.size();
    qsizetype plainFrom = 0;
    const auto flushPlain = [&](qsizetype to) {
        if (to > plainFrom)
            out.append(data + plainFrom, to - plainFrom);
    };
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t ch = data[i].unicode();
        if (ch > u'>' || (ch != u'<' && ch != u'>' && ch != u'&' && ch != u'"' && ch != u'\'' &&
                          ch != u'\r' && ch != u'\n'))
            continue;
        flushPlain(i);
        plainFrom = i + 1;
        switch (ch) {
        case u'<':
            out += QLatin1StringView("&lt;");
            break;
        case u'>':
            out += QLatin1StringView("&gt;");
            break;
        case u'&':
            out += QLatin1StringView("&amp;");
            break;
        case u'"':
            out += QLatin1StringView("&quot;");
            break;
        case u'\'':
            out += QLatin1StringView("&#39;");
            break;
        case u'\r':
            if (i + 1 < size && data[i + 1] == u'\n')
                break;
            out += QLatin1StringView("&#10;");
            break;
        case u'\n':
            out += QLatin1StringView("&#10;");
            break;
        }
    }
    flushPlain(size);
}

QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    appendEscaped(out, text);
    return out;
}

// The opening of a cell: a number cell is x:num, a date cell carries its day as a serial number
// (x:num for the office program, sdval and sdnum for the free one), a text cell the text class.
void appendCellOpening(QString& out, bool firstField, CellKind kind, const QDate& date) {
    out += firstField ? QLatin1StringView("  <td height=21 ") : QLatin1StringView("  <td ");
    if (kind == CellKind::Number) {
        out += QLatin1StringView("class=xl24 align=right");
        out += firstField ? QLatin1StringView(" style='height:15.75pt' x:num>")
                          : QLatin1StringView(" x:num>");
        return;
    }
    if (kind == CellKind::Date && date.isValid()) {
        const QString serial = QString::number(qint64(spreadsheetSerial(date)));
        out += QLatin1StringView("class=xl26 align=right");
        if (firstField)
            out += QLatin1StringView(" style='height:15.75pt'");
        out += QLatin1StringView(" x:num=\"") + serial + QLatin1StringView("\" sdval=\"") + serial +
               QStringLiteral("\" sdnum=\"2052;0;YYYY年M月D日\">");
        return;
    }
    out += firstField ? QLatin1StringView("class=xl25 style='height:15.75pt'>")
                      : QLatin1StringView("class=xl25>");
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
    if (endsWithCi(name, xlsx)) {
        target.format = SpreadsheetFormat::Workbook;
        name.chop(xlsx.size());
    } else if (endsWithCi(name, xls)) {
        name.chop(xls.size());
    }
    const QString extension = target.format == SpreadsheetFormat::Workbook ? xlsx : xls;
    target.path = name + extension;
    if (fileExists(target.path))
        target.path = name + QStringLiteral("(2)") + extension;
    return target;
}

ExportResult writeSpreadsheet(const QString& path, const SheetSource& texts,
                              const QList<CellKind>& kinds, const ExportProgress& progress) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return ExportResult::Failed;
    const int columns = texts.columns();
    const int rows = texts.rows();
    // The text is built a chunk at a time and encoded into one reused buffer.
    constexpr qsizetype kChunk = 1 << 20;
    GbkEncoder encoder;
    QString chunk;
    chunk.reserve(kChunk + (1 << 16));
    QByteArray bytes;
    bytes.reserve(4 * (kChunk + (1 << 16)));
    bool ok = true;
    const auto line = [&](const QString& text) { chunk += text + QStringLiteral("\r\n"); };
    const auto flush = [&] {
        encoder.append(bytes, chunk);
        ok = ok && file.write(bytes) == bytes.size();
        chunk.resize(0);
        bytes.resize(0);
    };
    for (const char* text : kPrologue)
        line(QString::fromUtf8(text));
    chunk += QStringLiteral(" <col width=72 span=") + QString::number(columns) +
             QStringLiteral(" style='width:54pt'>");
    line(QString());
    line(QString());
    line(QStringLiteral(" <tr height=21 style='mso-height-source:userset;height:15.75pt'>"));
    for (int c = 1; c <= columns; ++c)
        line((c == 1 ? QStringLiteral("  <td height=21 width=72 style='height:15.75pt;width:54pt'>")
                     : QStringLiteral("  <td width=72 style='width:54pt'>")) +
             escaped(texts.heading(c)) + QStringLiteral("</td>"));
    line(QStringLiteral(" </tr>"));
    int done = 0;
    bool cancelled = false;
    texts.readRows(1, rows, [&](int r, const QList<QString>& row) {
        chunk += QLatin1StringView(" <tr height=21 style='height:15.75pt'>\r\n");
        for (int c = 1; c <= columns; ++c) {
            const QString& text = row.at(c - 1);
            const CellKind kind = kindOf(kinds, c);
            appendCellOpening(chunk, c == 1, kind,
                              kind == CellKind::Date ? cellDate(text) : QDate());
            appendEscaped(chunk, text);
            chunk += QLatin1StringView("</td>\r\n");
        }
        chunk += QLatin1StringView(" </tr>\r\n");
        if (chunk.size() > kChunk)
            flush();
        done = r;
        if (ok && progress && !progress(r, rows))
            cancelled = true;
        return ok && !cancelled;
    });
    if (cancelled) {
        file.cancelWriting();
        return ExportResult::Cancelled;
    }
    ok = ok && done == rows;
    line(QStringLiteral("</table>"));
    line(QStringLiteral("</body>"));
    line(QStringLiteral("</html>"));
    flush();
    if (!ok || encoder.hasError() || !file.commit())
        return ExportResult::Failed;
    syncFolder(QFileInfo(path).absolutePath());
    return ExportResult::Written;
}

ExportResult exportSpreadsheet(Dialogs& dialogs, const QString& programFolder,
                               const SheetSource* texts, const QList<CellKind>& kinds,
                               const QList<int>& columnWidths, const ExportProgress& progress) {
    const std::optional<QString> name =
        dialogs.inputText(kNamePrompt, kNameTitle, QDir(programFolder).filePath(kDefaultName));
    if (!name || name->trimmed().isEmpty())
        return ExportResult::Cancelled;
    const SpreadsheetTarget target = spreadsheetTarget(*name);
    if (!texts) {
        dialogs.inform(kExportFailed);
        return ExportResult::Failed;
    }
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
