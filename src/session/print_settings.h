#pragma once

#include <QString>

namespace vt {

// The page settings the grid prints with: the main window fills them from peizi.ini when it opens
// (the program never writes those keys; an operator may edit them in the file).
struct PrintSettings {
    int paperKind = 0;          // "dyzx"
    int orientation = 0;        // "dyfx": 0 portrait, 1 landscape
    int leftMargin = 50;        // "dyzb"
    int topMargin = 50;         // "dysb"
    int rightMargin = 50;       // "dyyb"
    int bottomMargin = 50;      // "dyxb"
    int pageNumberPosition = 0; // "dyfw": 0 none, 1–3 top left/centre/right, 4–6 bottom
    int firstPage = 1;          // "dyqs"
    int lastPage = 0;           // "dyjs"
    int afterLastPage = 0;      // "dyhs": the slot after the last page
    int scalePercent = 100;     // "dysf"

    bool operator==(const PrintSettings&) const = default;
};

// Reads the print keys of peizi.ini in `programFolder`; a missing file or key gives its default,
// and every value is held within the range its use allows.
PrintSettings readPrintSettings(const QString& programFolder);

} // namespace vt
