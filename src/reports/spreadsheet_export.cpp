#include "reports/spreadsheet_export.h"

#include "platform/codec.h"
#include "platform/files.h"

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

QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        switch (ch.unicode()) {
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        case u'\'':
            out += QStringLiteral("&#39;");
            break;
        case u'\r':
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                break;
            out += QStringLiteral("<br>");
            break;
        case u'\n':
            out += QStringLiteral("<br>");
            break;
        default:
            out += ch;
        }
    }
    return out;
}

QString cellOpening(bool firstField, bool numeric) {
    if (firstField)
        return numeric ? QStringLiteral(
                             "  <td height=21 class=xl24 align=right style='height:15.75pt' x:num>")
                       : QStringLiteral("  <td height=21 class=xl25 style='height:15.75pt'>");
    return numeric ? QStringLiteral("  <td class=xl24 align=right x:num>")
                   : QStringLiteral("  <td class=xl25>");
}

} // namespace

QString spreadsheetTarget(const QString& enteredName) {
    const QString plain = enteredName + QStringLiteral(".xls");
    return fileExists(plain) ? enteredName + QStringLiteral("(2).xls") : plain;
}

ExportResult writeSpreadsheet(const QString& path, const SheetSource& texts,
                              const QList<bool>& numeric, const ExportProgress& progress) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return ExportResult::Failed;
    const int columns = texts.columns();
    const int rows = texts.rows();
    const auto isNumeric = [&](int column) {
        return column <= numeric.size() && numeric.at(column - 1);
    };
    QString chunk;
    bool ok = true;
    const auto line = [&](const QString& text) { chunk += text + QStringLiteral("\r\n"); };
    const auto flush = [&] {
        const QByteArray bytes = toGbk(chunk);
        ok = ok && file.write(bytes) == bytes.size();
        chunk.clear();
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
    for (int r = 1; r <= rows && ok; ++r) {
        line(QStringLiteral(" <tr height=21 style='height:15.75pt'>"));
        for (int c = 1; c <= columns; ++c)
            line(cellOpening(c == 1, isNumeric(c)) + escaped(texts.text(r, c)) +
                 QStringLiteral("</td>"));
        line(QStringLiteral(" </tr>"));
        if (chunk.size() > 1 << 16)
            flush();
        if (progress && !progress(r, rows)) {
            file.cancelWriting();
            return ExportResult::Cancelled;
        }
    }
    line(QStringLiteral("</table>"));
    line(QStringLiteral("</body>"));
    line(QStringLiteral("</html>"));
    flush();
    if (!ok || !file.commit())
        return ExportResult::Failed;
    syncFolder(QFileInfo(path).absolutePath());
    return ExportResult::Written;
}

ExportResult exportSpreadsheet(Dialogs& dialogs, const QString& programFolder,
                               const SheetSource* texts, const QList<bool>& numeric,
                               const ExportProgress& progress) {
    const std::optional<QString> name =
        dialogs.inputText(kNamePrompt, kNameTitle, QDir(programFolder).filePath(kDefaultName));
    if (!name || name->trimmed().isEmpty())
        return ExportResult::Cancelled;
    const QString target = spreadsheetTarget(*name);
    if (!texts) {
        dialogs.inform(kExportFailed);
        return ExportResult::Failed;
    }
    const ExportResult result = writeSpreadsheet(target, *texts, numeric, progress);
    if (result == ExportResult::Written)
        dialogs.inform(kExportDone);
    else if (result == ExportResult::Failed)
        dialogs.inform(kExportFailed);
    return result;
}

} // namespace vt
