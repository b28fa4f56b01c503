#pragma once

#include "platform/dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

namespace vt {

// Dialogs for tests: answers are scripted beforehand and consumed in order by the questions
// (messages take no answer); every call is recorded. A question with no answer left, or whose
// next answer does not fit it, is noted in unexpected() and gets No / Cancel / nothing.
class ScriptedDialogs : public Dialogs {
public:
    enum class Kind {
        Inform,
        Warn,
        AskYesNo,
        AskYesNoCancel,
        InputText,
        InputNumber,
        InputInteger,
        OpenFile,
        SaveFile,
        AskYesNoWarning,
        AskYesNoDefaultNo
    };
    struct Call {
        Kind kind;
        QString text; // the message, question or prompt; the caption of a file dialog
        QString title;
    };

    // Yes and No fit every kind of Yes/No question; cancel fits every question that has a cancel
    // button (Yes/No/Cancel, the input boxes, the file dialogs).
    ScriptedDialogs& answerYes();
    ScriptedDialogs& answerNo();
    ScriptedDialogs& answerCancel();
    ScriptedDialogs& answerText(const QString& text);
    ScriptedDialogs& answerNumber(double value);
    ScriptedDialogs& answerInteger(int value);
    ScriptedDialogs& answerFile(const QString& path); // for open and save dialogs

    const QList<Call>& calls() const { return calls_; }
    // The texts of the recorded calls of one kind, in order.
    QStringList texts(Kind kind) const;
    const QStringList& unexpected() const { return unexpected_; }
    qsizetype pendingAnswers() const { return qsizetype(answers_.size()); }

    void inform(const QString& text, const QString& title = {}) override;
    void warn(const QString& text, const QString& title = QStringLiteral("警告：")) override;
    bool askYesNo(const QString& text,
                  const QString& title = QStringLiteral("提醒询问：")) override;
    bool askYesNoWarning(const QString& text, const QString& title) override;
    bool askYesNoDefaultNo(const QString& text,
                           const QString& title = QStringLiteral("提醒询问：")) override;
    Answer askYesNoCancel(const QString& text,
                          const QString& title = QStringLiteral("提醒询问：")) override;
    std::optional<QString> inputText(const QString& prompt, const QString& title,
                                     const QString& defaultText) override;
    std::optional<double> inputNumber(const QString& prompt, const QString& title,
                                      double defaultValue, int decimals) override;
    std::optional<int> inputInteger(const QString& prompt, const QString& title, int defaultValue,
                                    int minimum, int maximum) override;
    QString openFile(const QString& caption, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& filter,
                     const QString& suggestedName) override;

private:
    struct Scripted {
        enum Type { YesNo, Cancel, Text, Number, Integer, File } type = Cancel;
        bool yes = false;
        QString text; // the input text or the file path
        double number = 0;
        int integer = 0;
    };

    ScriptedDialogs& add(Scripted answer);
    // Records the call and takes the next answer if it fits `kind`.
    std::optional<Scripted> next(Kind kind, const QString& text, const QString& title);

    QList<Call> calls_;
    std::deque<Scripted> answers_;
    QStringList unexpected_;
};

} // namespace vt
