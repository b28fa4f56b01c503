#pragma once

#include "platform/dialogs.h"
#include "session/print_settings.h"
#include "sheet/sheet.h"

#include <QString>

class QPrinter;

namespace vt {

// Where the receipts of a batch settlement go besides the screen: asked once, at the first
// receipt of a run: the printer (as set up with 打印设置), a PDF file per receipt, or the screen
// only.
class BatchReceiptOutput {
public:
    enum class Target { Undecided, Printer, Pdf, ScreenOnly };

    BatchReceiptOutput(Dialogs& dialogs, QPrinter& printer, const PrintSettings& settings);

    // Sends the receipt (the `number`th of the run) where the clerk chose.
    void send(const Sheet& receipt, int number);
    Target target() const { return target_; }
    // The PDF file of the `number`th receipt: "票据-001.pdf" beside the chosen "票据.pdf".
    QString pdfPath(int number) const;

private:
    void choose();

    Dialogs& dialogs_;
    QPrinter& printer_;
    PrintSettings settings_;
    Target target_ = Target::Undecided;
    QString pdfBase_;
};

inline const QString kReceiptOutputQuestion = QStringLiteral(
    "票据是否送往打印机?\r\n选“是”送打印机,选“否”每张票据存为一个PDF文件,选“取消”只在屏幕上显示");
inline const QString kReceiptOutputTitle = QStringLiteral("打印票据");
inline const QString kReceiptPrinterFailed =
    QStringLiteral("打印机无法使用,以下票据只在屏幕上显示");
inline const QString kReceiptPdfFailed = QStringLiteral("PDF文件无法写入,以下票据只在屏幕上显示");

} // namespace vt
