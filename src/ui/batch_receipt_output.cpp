/*
 * Sends each receipt of a run to the target held in target_, which choose() sets when send() is
 * first called. A failed print or PDF file moves target_ to ScreenOnly, so the clerk is warned
 * once and the rest of the run is not tried again.
 */
#include "ui/batch_receipt_output.h"

#include "ui/grid/sheet_printing.h"
#include "ui/print_support.h"

#include <QFileInfo>
#include <QPrinter>

namespace vt {

BatchReceiptOutput::BatchReceiptOutput(Dialogs& dialogs, QPrinter& printer,
                                       const PrintSettings& settings)
    : dialogs_(dialogs), printer_(printer), settings_(settings) {}

void BatchReceiptOutput::choose() {
    switch (dialogs_.askYesNoCancel(kReceiptOutputQuestion, kReceiptOutputTitle)) {
    case Dialogs::Answer::Yes:
        target_ = Target::Printer;
        return;
    case Dialogs::Answer::No:
        pdfBase_ =
            dialogs_.saveFile(QStringLiteral("票据存为PDF文件"), QStringLiteral("PDF 文件 (*.pdf)"),
                              QStringLiteral("票据.pdf"));
        // An empty path means no file was chosen, which counts as an answer: the question does not
        // come back.
        target_ = pdfBase_.isEmpty() ? Target::ScreenOnly : Target::Pdf;
        return;
    case Dialogs::Answer::Cancel:
        target_ = Target::ScreenOnly;
        return;
    }
}

// completeBaseName() drops just the last suffix: "a.b.pdf" with number 7 gives "a.b-007.pdf".
// Three digits are a minimum, so number 1000 gives "-1000".
QString BatchReceiptOutput::pdfPath(int number) const {
    const QFileInfo base(pdfBase_);
    return base.path() + QStringLiteral("/") + base.completeBaseName() + QStringLiteral("-") +
           QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0')) + QStringLiteral(".pdf");
}

void BatchReceiptOutput::send(const Sheet& receipt, int number) {
    if (target_ == Target::Undecided)
        choose();
    const SheetPrintOptions options = sheetPrintOptions(settings_, true);
    if (target_ == Target::Printer && !printSheet(printer_, receipt, options)) {
        dialogs_.warn(kReceiptPrinterFailed);
        target_ = Target::ScreenOnly;
    } else if (target_ == Target::Pdf &&
               !PrintSupport::printToPdf(pdfPath(number), settings_, [&](QPrinter& printer) {
                   printSheet(printer, receipt, options);
               })) {
        dialogs_.warn(kReceiptPdfFailed);
        target_ = Target::ScreenOnly;
    }
}

} // namespace vt
