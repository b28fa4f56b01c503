/*
 * Takes a count of the existing progress dialogs before passing a question on to ScriptedDialogs,
 * whose answer is returned unchanged. Only the plain Yes/No question and the three input boxes do
 * this; the other dialogs go straight to the base class.
 */
#include "support/watching_dialogs.h"

#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QProgressDialog>

namespace vt::test {

bool WatchingDialogs::askYesNo(const QString& text, const QString& title) {
    look();
    return ScriptedDialogs::askYesNo(text, title);
}

std::optional<QString> WatchingDialogs::inputText(const QString& prompt, const QString& title,
                                                  const QString& defaultText) {
    look();
    return ScriptedDialogs::inputText(prompt, title, defaultText);
}

std::optional<double> WatchingDialogs::inputNumber(const QString& prompt, const QString& title,
                                                   double defaultValue, int decimals) {
    look();
    return ScriptedDialogs::inputNumber(prompt, title, defaultValue, decimals);
}

std::optional<int> WatchingDialogs::inputInteger(const QString& prompt, const QString& title,
                                                 int defaultValue, int minimum, int maximum) {
    look();
    return ScriptedDialogs::inputInteger(prompt, title, defaultValue, minimum, maximum);
}

// allWidgets() lists hidden widgets too, so a progress dialog that is made but not yet shown
// counts. The sum runs over all questions: one dialog alive during three questions gives 3.
void WatchingDialogs::look() {
    for (QWidget* widget : QApplication::allWidgets())
        progressAtQuestions += qobject_cast<QProgressDialog*>(widget) != nullptr ? 1 : 0;
}

} // namespace vt::test
