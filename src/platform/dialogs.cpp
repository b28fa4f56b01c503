/*
 * Both yes/no variants forward to askYesNo by default, so implementations need not override them.
 */
#include "platform/dialogs.h"

namespace vt {

bool Dialogs::askYesNoWarning(const QString& text, const QString& title) {
    return askYesNo(text, title);
}

bool Dialogs::askYesNoDefaultNo(const QString& text, const QString& title) {
    return askYesNo(text, title);
}

} // namespace vt
