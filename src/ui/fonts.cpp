/*
 * Gives several font family names one shared substitute list through QFont, sans before serif; Qt
 * turns to it only where the named family is missing.
 */
#include "ui/fonts.h"

#include <QFont>
#include <QStringList>

namespace vt {

void installFontSubstitutions() {
    const QStringList cjk = {QStringLiteral("Noto Sans CJK SC"),
                             QStringLiteral("Noto Serif CJK SC")};
    for (const QString& name :
         {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("新宋体"),
          QStringLiteral("NSimSun"), QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑")})
        QFont::insertSubstitutions(name, cjk);
}

} // namespace vt
