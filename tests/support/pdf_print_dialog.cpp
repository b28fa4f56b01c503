/*
 * Hands out print-dialog callbacks that share one counter, so only the first request across them
 * all is declined.
 */
#include "support/pdf_print_dialog.h"

#include <QPrinter>

namespace vt::test {

std::function<bool(QPrinter&)> PdfPrintDialog::dialog() {
    return [this](QPrinter& printer) {
        if (++asked_ == 1)
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf_);
        return true;
    };
}

} // namespace vt::test
