/*
 * Routes the optional questions through the pure virtual ones, so a subclass implementing only
 * those can answer them all.
 */
#include "platform/dialogs.h"

namespace vt {

bool Dialogs::askYesNoWarning(const QString& text, const QString& title) {
    return askYesNo(text, title);
}

bool Dialogs::askYesNoDefaultNo(const QString& text, const QString& title) {
    return askYesNo(text, title);
}

std::optional<Dialogs::FileName> Dialogs::inputFileName(const QString& prompt, const QString& title,
                                                        const QString& defaultText,
                                                        const QString& filter) {
    Q_UNUSED(filter);
    const std::optional<QString> text = inputText(prompt, title, defaultText);
    // An accepted empty text is not a cancel and is passed on.
    if (!text)
        return std::nullopt;
    // False, since no Save dialog has asked about replacing an existing file.
    return FileName{*text, false};
}

} // namespace vt
