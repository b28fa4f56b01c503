#pragma once

#include "platform/dialogs.h"
#include "support/scripted_dialogs.h"

namespace vt::test {

// Scripted answers that also count the progress dialogs that already existed when a question
// was asked: one made before the work it reports on would pop up over the question and take its
// keys.
class WatchingDialogs : public ScriptedDialogs {
public:
    bool askYesNo(const QString& text, const QString& title) override;
    std::optional<QString> inputText(const QString& prompt, const QString& title,
                                     const QString& defaultText) override;
    std::optional<double> inputNumber(const QString& prompt, const QString& title,
                                      double defaultValue, int decimals) override;
    std::optional<int> inputInteger(const QString& prompt, const QString& title, int defaultValue,
                                    int minimum, int maximum) override;

    int progressAtQuestions = 0;

private:
    void look();
};

} // namespace vt::test
