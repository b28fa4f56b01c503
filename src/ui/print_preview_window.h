#pragma once

#include "reports/print_table.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QToolButton;

namespace vt {

struct Session;
class Clock;
class PrintPageView;
class TableBrowser;

// The print preview: the print table of a list as its printed pages, with the buttons to print,
// to see the pages in the printer's preview and to zoom, the title's font and size and the
// page-number position. Modeless, as wide as the screen, on top of the other windows.
//
// The page setup record lives in the session (it outlives the window); closing the window sets
// its page-number position back to 0.
class PrintPreviewWindow : public QWidget {
    Q_OBJECT
public:
    PrintPreviewWindow(Session& session, QWidget* parent = nullptr);
    ~PrintPreviewWindow() override;

    // Shows `table` (filling the window anew when it already shows one).
    void setTable(std::unique_ptr<PrintTable> table);
    const PrintTable* table() const { return table_.get(); }
    PrintPageView* pageView() const { return view_; }
    QComboBox* titleFontBox() const { return fontBox_; }
    QComboBox* titleSizeBox() const { return sizeBox_; }
    QComboBox* pageNumberBox() const { return pageNumberBox_; }

    // The operations of the controls.
    void printTable();
    void previewPages();
    void zoomIn();
    void zoomOut();
    void setTitleFont(const QString& family);
    void chooseTitleFont();
    void setTitleSize(int size);
    void setPageNumberPosition(int position);
    void closePreview();

    // Prints every page into a PDF file (replaced only by a complete new one). False on failure.
    bool printToPdf(const QString& path) const;

    // What the printer dialog does: true to print on the printer as it leaves it. The default is
    // the system's print dialog.
    void setPrintDialog(std::function<bool(QPrinter&)> dialog);
    // What "打印预览" shows: the default is the system's print preview of the pages.
    void
    setPagePreview(std::function<void(QPrinter&, const std::function<void(QPrinter&)>&)> preview);
    // The font dialog of the small button: the chosen family, or nothing. The default is the
    // system's font dialog.
    void setFontChooser(std::function<std::optional<QString>(const QString& current)> chooser);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void placeOnScreen();
    void showTitleFont();
    void refresh();

    Session& session_;
    std::unique_ptr<PrintTable> table_;
    PrintPageView* view_ = nullptr;
    QComboBox* fontBox_ = nullptr;
    QComboBox* sizeBox_ = nullptr;
    QComboBox* pageNumberBox_ = nullptr;
    std::function<bool(QPrinter&)> printDialog_;
    std::function<void(QPrinter&, const std::function<void(QPrinter&)>&)> pagePreview_;
    std::function<std::optional<QString>(const QString&)> fontChooser_;
};

// "&V.生成打印表格" of the table browser: lays out the list the browser shows as a print table,
// with today's date, and shows it in the browser's print preview (the one already open, or a new
// one). The preview closes with the browser, whose list it reads.
PrintPreviewWindow* buildPrintTable(TableBrowser& browser, Session& session, const Clock& clock);

} // namespace vt
