/*
 * Carries print settings over to a QPrinter and runs a job through the preview, the page setup
 * dialog or a PDF file. The drawing is handed in as a function taking the printer, so one paint
 * routine serves both screen preview and file. A PDF job sets up its printer, paints into a
 * temporary file, checks the result and renames it. The preview functions leave the printer's page
 * as the caller set it, so configurePrinter() has to come before them.
 */
#include "ui/print_support.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>
#include <filesystem>

namespace vt {

QPageSize::PageSizeId pageSizeOfPaperKind(int paperKind) {
    switch (paperKind) {
    case 1:
        return QPageSize::A3;
    case 3:
        return QPageSize::A5;
    // B4 and B5 are the JIS sizes, larger than the ISO ones: JIS B5 is 182 x 257 mm, ISO B5 176 x
    // 250.
    case 4:
        return QPageSize::JisB4;
    case 5:
        return QPageSize::JisB5;
    case 6:
        return QPageSize::Letter;
    case 7:
        return QPageSize::Legal;
    default:
        return QPageSize::A4;
    }
}

void configurePrinter(QPrinter& printer, const PrintSettings& settings) {
    printer.setFullPage(false);
    printer.setPageSize(QPageSize(pageSizeOfPaperKind(settings.paperKind)));
    printer.setPageOrientation(settings.orientation == 1 ? QPageLayout::Landscape
                                                         : QPageLayout::Portrait);
    // Negative margins count as 0. Dividing by 10.0 keeps the fraction: 55 gives 5.5 mm.
    const auto mm = [](int tenths) { return qMax(0, tenths) / 10.0; };
    printer.setPageMargins(QMarginsF(mm(settings.leftMargin), mm(settings.topMargin),
                                     mm(settings.rightMargin), mm(settings.bottomMargin)),
                           QPageLayout::Millimeter);
    // A first page of 0 counts as 1: 0 to 3 prints pages 1 to 3, while 5 to 3 prints everything.
    const int first = qMax(1, settings.firstPage);
    if (settings.lastPage >= first) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(first, settings.lastPage);
    } else {
        printer.setPrintRange(QPrinter::AllPages);
        // Clears a range left on the printer by an earlier job.
        printer.setFromTo(0, 0);
    }
}

SheetPrintOptions sheetPrintOptions(const PrintSettings& settings, bool fitToWidth) {
    SheetPrintOptions options;
    options.fitToWidth = fitToWidth;
    options.scalePercent = settings.scalePercent > 0 ? settings.scalePercent : 100;
    options.pageNumberPosition = qBound(0, settings.pageNumberPosition, 6);
    return options;
}

bool printText(QPrinter& printer, const QString& text, const QFont& font) {
    QTextDocument document;
    document.setDefaultFont(font);
    document.setPlainText(text);
    // Laid out on the printer's own page: the printer's margins and nothing added to them.
    document.documentLayout()->setPaintDevice(&printer);
    document.setDocumentMargin(0);
    // A page height makes the document paginated, and print() then takes those pages as they are.
    // The size is in printer pixels, so the layout must measure on the printer too.
    document.setPageSize(printer.pageRect(QPrinter::DevicePixel).size());
    document.print(&printer);
    return printer.printerState() != QPrinter::Error;
}

bool PrintSupport::printWithPreview(QWidget* parent, QPrinter& printer, const Paint& paint) {
    QPrintPreviewDialog dialog(&printer, parent);
    // The preview can ask for the pages again, for instance after a change of page, so `paint`
    // must draw the whole job each time. Capturing it by reference holds because exec() blocks
    // until the dialog closes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&paint](QPrinter* p) { paint(*p); });
    return dialog.exec() == QDialog::Accepted;
}

bool PrintSupport::printWithPreview(QWidget* parent, const Paint& paint) {
    QPrinter printer(QPrinter::HighResolution);
    return printWithPreview(parent, printer, paint);
}

bool PrintSupport::pageSetup(QWidget* parent, QPrinter& printer) {
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool PrintSupport::printToPdf(const QString& path, const Paint& paint) {
    return printToPdf(path, PrintSettings{}, paint);
}

bool PrintSupport::printToPdf(const QString& path, const PrintSettings& settings,
                              const Paint& paint) {
    // Written beside the target first, then moved over it in one step.
    const QString partial = path + QStringLiteral(".part");
    {
        // The inner block destroys the printer before the file is read back and moved.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(partial);
        configurePrinter(printer, settings);
        paint(printer);
        if (printer.printerState() == QPrinter::Error) {
            QFile::remove(partial);
            return false;
        }
    }
    QFile written(partial);
    // Catches a missing or empty file that the printer state did not report. Only the first four
    // bytes are checked.
    if (!written.open(QIODevice::ReadOnly) || written.read(4) != QByteArrayLiteral("%PDF")) {
        written.close();
        QFile::remove(partial);
        return false;
    }
    // On Windows an open handle can block the rename.
    written.close();
    std::error_code error;
    // Replaces an existing target, which QFile::rename() refuses to do; with `error` passed, a
    // failure is returned instead of thrown.
    std::filesystem::rename(QFileInfo(partial).filesystemFilePath(),
                            QFileInfo(path).filesystemFilePath(), error);
    if (error) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

} // namespace vt
