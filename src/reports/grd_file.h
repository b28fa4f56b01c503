#pragma once

#include "platform/dialogs.h"
#include "sheet/sheet_source.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace vt {

// Everything of a table browser's grid that a grid file (".grd") keeps besides the cell texts.
struct GridLayout {
    QList<int> columnWidths; // tenths of a millimetre, one per column
    int headerRows = 0;      // fixed rows at the top
    int headerColumns = 0;   // fixed columns at the left
    QString fontFamily;
    double fontPointSize = 0; // 0 = the grid's default
    bool fontBold = false;

    friend bool operator==(const GridLayout&, const GridLayout&) = default;
};

struct GridFile {
    GridLayout layout;
    std::shared_ptr<MemorySheetSource> texts; // headings and cells
};

// The grid file layout: the magic "VTGRID", a 16-bit format version, the counts, the layout, the
// headings and the cells row by row (texts as UTF-8 with a 32-bit length), then a CRC-32 of all
// that went before. Integers are little-endian.
QByteArray encodeGridFile(const SheetSource& texts, const GridLayout& layout);
// nullopt for anything that is not a whole grid file of a known version: no magic, another
// version, a count beyond what the bytes can hold, a cut or changed file. Every count is checked
// against the bytes left before anything is allocated for it.
std::optional<GridFile> decodeGridFile(const QByteArray& bytes);

// Reads a grid file; nullopt when it cannot be read or is not a grid file.
std::optional<GridFile> readGridFile(const QString& path);
// Writes a grid file atomically (a temporary file renamed into place); false on failure, when the
// old file (if any) is left as it was.
bool writeGridFile(const QString& path, const SheetSource& texts, const GridLayout& layout);

inline const QString kGridFileFilter = QStringLiteral("表格文件(*.grd)");
inline const QString kOpenGridFileFailed = QStringLiteral("打开文件失败！");
inline const QString kSaveGridFileFailed = QStringLiteral("保存文件失败！");
inline const QString kGridFileErrorTitle = QStringLiteral("错误");

// "&O.打开表格" after the browser's own question about unsaved changes: the open dialog, then the
// file. nullopt when cancelled or failed ("打开文件失败！" shown); `openedPath` gets the name.
std::optional<GridFile> openGridFile(Dialogs& dialogs, QString* openedPath);

enum class GridSaveResult { Saved, Cancelled, Failed };
// Saves to `target`, or, when that is empty, to the name the save dialog gives. On success
// `target` becomes the saved name; a failure shows "保存文件失败！".
GridSaveResult saveGridFile(Dialogs& dialogs, QString& target, const SheetSource& texts,
                            const GridLayout& layout);
// "&A.另存为表格": the save dialog, then saveGridFile to the chosen name.
GridSaveResult saveGridFileAs(Dialogs& dialogs, QString& currentName, const SheetSource& texts,
                              const GridLayout& layout);

} // namespace vt
