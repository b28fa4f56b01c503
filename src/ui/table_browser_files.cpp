// The table browser's files: grid files opened and saved, the spreadsheet export, and the
// closing steps with their question about unsaved changes.
#include "reports/list_table_source.h"
#include "reports/spreadsheet_export.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/program_files.h"
#include "ui/grid/grid_view.h"
#include "ui/operation_progress.h"
#include "ui/table_browser.h"

#include <QCloseEvent>

namespace vt {

namespace {

const QString kModifiedQuestion = QStringLiteral("文件已经被修改，是否保存？");
const QString kModifiedTitle = QStringLiteral("询问");
const QString kExportProgress = QStringLiteral("正在转换为电子表格……");

} // namespace

// ---- grid files ----

GridLayout TableBrowser::gridLayout() const {
    GridLayout layout;
    layout.columnWidths = grid_->sheet().columnWidths;
    layout.headerRows = headerRows_;
    layout.headerColumns = headerColumns_;
    layout.fontFamily = baseFont_.family();
    // A font sized in pixels reports a point size of -1. It is stored as 0, which
    // openGridFileCommand() reads as no size given.
    layout.fontPointSize = baseFont_.pointSizeF() > 0 ? baseFont_.pointSizeF() : 0;
    layout.fontBold = baseFont_.bold();
    return layout;
}

GridSaveResult TableBrowser::saveToCurrentName() {
    // Works on a copy of the name, so a save that did not happen leaves both the name and the
    // modified mark unchanged.
    QString target = gridFileName_;
    const GridSaveResult result = saveGridFile(dialogs_, target, *content_, gridLayout());
    if (result == GridSaveResult::Saved) {
        gridFileName_ = target;
        modified_ = false;
    }
    return result;
}

// True means the caller may go on: there were no changes, they were saved, or the answer was No
// and they are dropped. Choosing Yes without a completed save counts as staying.
bool TableBrowser::askToSaveChanges() {
    if (!modified_)
        return true;
    switch (dialogs_.askYesNoCancel(kModifiedQuestion, kModifiedTitle)) {
    case Dialogs::Answer::Cancel:
        return false;
    case Dialogs::Answer::No:
        return true;
    case Dialogs::Answer::Yes:
        return saveToCurrentName() == GridSaveResult::Saved;
    }
    return false;
}

void TableBrowser::openGridFileCommand() {
    if (!askToSaveChanges())
        return;
    QString path;
    std::optional<GridFile> file = openGridFile(dialogs_, &path);
    // Up to here no state has changed, so giving up on the file leaves the present content in
    // place.
    if (!file)
        return;
    // Set before showContent(), which applies them to the frozen panes.
    headerRows_ = file->layout.headerRows;
    headerColumns_ = file->layout.headerColumns;
    // A file naming neither family nor size keeps the present base font, its boldness included.
    if (!file->layout.fontFamily.isEmpty() || file->layout.fontPointSize > 0) {
        QFont font = baseFont_;
        if (!file->layout.fontFamily.isEmpty())
            font.setFamily(file->layout.fontFamily);
        if (file->layout.fontPointSize > 0)
            font.setPointSizeF(file->layout.fontPointSize);
        font.setBold(file->layout.fontBold);
        baseFont_ = font;
    }
    showsGridFile_ = true;
    showContent(file->texts, file->layout.columnWidths);
    // setZoom() puts the new base font on the grid, so it runs again with the zoom in use.
    setZoom(grid_->zoomPercent());
    gridFileName_ = path;
    modified_ = false;
}

void TableBrowser::saveGridFileAsCommand() {
    QString name = gridFileName_;
    if (saveGridFileAs(dialogs_, name, *content_, gridLayout()) == GridSaveResult::Saved) {
        gridFileName_ = name;
        modified_ = false;
    }
}

// ---- spreadsheet export ----

void TableBrowser::exportSpreadsheetCommand() {
    const QList<CellKind> kinds = list_ ? columnKinds(list_->fields()) : QList<CellKind>();
    OperationProgress progress(this, kExportProgress);
    const auto report = progress.callback();
    // With 130 rows the dialog hears of 64, 128 and 130; in between the lambda answers true
    // without asking it.
    exportSpreadsheet(dialogs_, session_.programFolder, list_.get(), kinds,
                      grid_->sheet().columnWidths, [&report](int done, int total) {
                          // a few reports per thousand rows keep the window responsive
                          if (done % 64 != 0 && done != total)
                              return true;
                          return report(done, total);
                      });
    ledger_.select();
}

// ---- closing ----

bool TableBrowser::closeBrowser() {
    // QDialog::closeEvent() calls reject() on a visible dialog, which comes back here; the second
    // pass must neither ask again nor repeat the clean-up.
    if (closed_)
        return true;
    if (!askToSaveChanges())
        return false;
    closed_ = true;
    // The grid is moved to an empty source first, so it does not read from the list table once
    // that is closed.
    content_ = std::make_shared<MemorySheetSource>();
    grid_->setSource(content_, SheetCell(), {});
    if (list_) {
        list_->close();
        list_.reset();
    }
    ledger_.select();
    // The list is made anew at its next use; one left behind is replaced then.
    std::ignore = TableEngine::removePair(session_.file(kListFile));
    return true;
}

void TableBrowser::closeEvent(QCloseEvent* event) {
    if (!closeBrowser()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TableBrowser::reject() {
    // Escape closes the window through the same steps as the close box.
    if (closeBrowser())
        QDialog::reject();
}

} // namespace vt
