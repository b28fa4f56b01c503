#pragma once

#include <QString>
#include <functional>

class QPrinter;

namespace vt::test {

// A stand-in for a chart's print dialog: the first time it is declined, after that it prints
// into the PDF file `pdf`. It counts how often it was asked.
class PdfPrintDialog {
public:
    explicit PdfPrintDialog(QString pdf) : pdf_(std::move(pdf)) {}

    // The dialog to hand the chart (setPrintDialog); it refers to this stand-in.
    std::function<bool(QPrinter&)> dialog();
    int asked() const { return asked_; }

private:
    QString pdf_;
    int asked_ = 0;
};

} // namespace vt::test
