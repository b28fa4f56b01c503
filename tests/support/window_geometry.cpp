/*
 * Gives geometry tests the stored value of a window and the rectangle expected after scaling.
 */
#include "support/window_geometry.h"

#include "platform/ini_file.h"

#include <QDir>

namespace vt::test {

QString storedGeometry(const QString& programFolder, int window, const char* letter) {
    const QString name = QStringLiteral("窗口%1").arg(window);
    const QString l = QString::fromLatin1(letter);
    return iniRead(QDir(programFolder).filePath(QStringLiteral("peizi.ini")), name + l,
                   name + QLatin1Char('.') + l, QStringLiteral("none"));
}

// Each side is scaled alone and cut toward zero: x = 15 from width 800 to 1000 gives 18.75, so 18.
// `from` must not be zero in either direction.
QRect scaledRect(const QRect& rect, QSize from, QSize to) {
    return QRect(int(rect.x() * double(to.width()) / from.width()),
                 int(rect.y() * double(to.height()) / from.height()),
                 int(rect.width() * double(to.width()) / from.width()),
                 int(rect.height() * double(to.height()) / from.height()));
}

} // namespace vt::test
