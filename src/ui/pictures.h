#pragma once

#include "app/toolbar_icon.h"

#include <QIcon>
#include <QImage>
#include <QList>

namespace vt {

// Every picture the program shows is drawn here, at run time, with QPainter.

enum class TreeIcon {
    VillageClosed,
    VillageOpen,
    Customer,
    CustomerSelected,
};

// The login window's picture (457 x 277) and the ripple effect's source.
QImage loginPicture();
// The main window's top banner, 48 pixels high, drawn for the given width.
QImage bannerPicture(int width);
QIcon toolbarIcon(ToolbarIcon which);
QIcon treeIcon(TreeIcon which);
// The picture beside the about text.
QImage aboutPicture();
// The picture window's shape: 173 x 172, transparent around a flame.
QImage shapedDecoration();
QIcon appIcon();
// The sizes the program's icon is drawn at, and the icon drawn at one size (square, transparent
// around the tile); the desktop's icon files are these pictures.
inline QList<int> appIconSizes() {
    return {16, 24, 32, 48, 64, 128, 256};
}
QImage appIconPicture(int size);
// The frames of the program's animated cursor: 32 x 32 arrows with a flickering flame,
// hotspot at (1, 1).
QList<QImage> cursorFrames();

// The font families used for Chinese captions drawn into pictures, best first.
QStringList pictureFontFamilies();

} // namespace vt
