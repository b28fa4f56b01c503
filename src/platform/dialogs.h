#pragma once

#include <QString>
#include <optional>

namespace vt {

// The questions and messages an operation puts to the user in the middle of its work. The windows
// pass the Qt implementation; tests pass scripted ones. Every question can be cancelled or
// answered No, and the caller then changes nothing.
class Dialogs {
public:
    enum class Answer { Yes, No, Cancel };
    // The answer of a file-name box: the text in the box, and whether it is the path the Save
    // dialog returned, left as it came (the Save dialog has then asked about replacing it).
    struct FileName {
        QString text;
        bool fromSaveDialog = false;
    };

    virtual ~Dialogs() = default;

    // An information box.
    virtual void inform(const QString& text, const QString& title = {}) = 0;
    // A refusal or warning, with the warning icon.
    virtual void warn(const QString& text, const QString& title = QStringLiteral("警告：")) = 0;
    // Yes/No with the question icon; true only for Yes.
    virtual bool askYesNo(const QString& text,
                          const QString& title = QStringLiteral("提醒询问：")) = 0;
    // Yes/No with the warning icon, for a question of consequence (the terms of use); true only
    // for Yes. Implementations without a warning-icon question ask it as askYesNo.
    virtual bool askYesNoWarning(const QString& text, const QString& title);
    // Yes/No with the question icon where No is the default answer, so that Enter alone never
    // says Yes; for a question whose Yes changes much at once. True only for Yes.
    // Implementations without such a question ask it as askYesNo.
    virtual bool askYesNoDefaultNo(const QString& text,
                                   const QString& title = QStringLiteral("提醒询问："));
    virtual Answer askYesNoCancel(const QString& text,
                                  const QString& title = QStringLiteral("提醒询问：")) = 0;
    // Input boxes; nullopt when cancelled.
    virtual std::optional<QString> inputText(const QString& prompt, const QString& title,
                                             const QString& defaultText) = 0;
    virtual std::optional<double> inputNumber(const QString& prompt, const QString& title,
                                              double defaultValue, int decimals) = 0;
    virtual std::optional<int> inputInteger(const QString& prompt, const QString& title,
                                            int defaultValue, int minimum, int maximum) = 0;
    // An input box for the name of a file to write, with a "浏览…" button beside the box that
    // opens the Save dialog (`filter`, suggesting what the box holds) and puts the chosen path in
    // the box; nullopt when cancelled. Implementations without such a box ask it as inputText.
    virtual std::optional<FileName> inputFileName(const QString& prompt, const QString& title,
                                                  const QString& defaultText,
                                                  const QString& filter);
    // File dialogs; the chosen path, or an empty text when cancelled.
    virtual QString openFile(const QString& caption, const QString& filter) = 0;
    virtual QString saveFile(const QString& caption, const QString& filter,
                             const QString& suggestedName) = 0;
};

} // namespace vt
