/*
 * Builds the style sheet for balloon tooltips and puts tip texts on widgets, turning "\r\n" into
 * "\n" in a copy first, so the caller's text stays as it was.
 */
#include "ui/balloon_tips.h"

namespace vt {

QString balloonTipStyle(const QString& fontFamily, int pointSize) {
    return QStringLiteral("QToolTip { font-family: \"%1\"; font-size: %2pt; color: #000000; "
                          "background-color: #ffffe1; border: 1px solid #767676; "
                          "padding: 4px 8px; }")
        .arg(fontFamily)
        .arg(pointSize);
}

void setBalloonTip(QWidget* widget, const QString& text) {
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    widget->setToolTip(plain);
}

} // namespace vt
