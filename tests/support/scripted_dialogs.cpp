/*
 * Stands in for the user when code asks questions through Dialogs. A test first queues answers
 * with the answer methods. Each question then goes through next(), which records the call and
 * hands out the front answer if its type fits. The question method turns that result into its own
 * return type, with a missing answer becoming No, Cancel or nothing. A mismatch does not stop the
 * run but leaves a note in unexpected_, so a test has to look at unexpected(), and at
 * pendingAnswers() for answers nobody asked for.
 */
#include "support/scripted_dialogs.h"

namespace vt {

namespace {

using Kind = ScriptedDialogs::Kind;

// These names open the notes in unexpected_, so a test failure tells which Dialogs method was
// called.
QString kindName(Kind kind) {
    switch (kind) {
    case Kind::Inform:
        return QStringLiteral("inform");
    case Kind::Warn:
        return QStringLiteral("warn");
    case Kind::AskYesNo:
        return QStringLiteral("askYesNo");
    case Kind::AskYesNoCancel:
        return QStringLiteral("askYesNoCancel");
    case Kind::InputText:
        return QStringLiteral("inputText");
    case Kind::InputNumber:
        return QStringLiteral("inputNumber");
    case Kind::InputInteger:
        return QStringLiteral("inputInteger");
    case Kind::OpenFile:
        return QStringLiteral("openFile");
    case Kind::SaveFile:
        return QStringLiteral("saveFile");
    case Kind::AskYesNoWarning:
        return QStringLiteral("askYesNoWarning");
    case Kind::AskYesNoDefaultNo:
        return QStringLiteral("askYesNoDefaultNo");
    }
    // Reached only by a value that is none of the cases above; a note would then begin with an
    // empty name.
    return {};
}

} // namespace

// Returning *this lets a test chain its script: answerYes().answerText("x") queues the Yes in
// front of the text.
ScriptedDialogs& ScriptedDialogs::add(Scripted answer) {
    answers_.push_back(std::move(answer));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerYes() {
    Scripted answer;
    answer.type = Scripted::YesNo;
    answer.yes = true;
    return add(answer);
}

// `yes` keeps its default of false, so setting the type is enough.
ScriptedDialogs& ScriptedDialogs::answerNo() {
    Scripted answer;
    answer.type = Scripted::YesNo;
    return add(answer);
}

// A default Scripted already has the type Cancel.
ScriptedDialogs& ScriptedDialogs::answerCancel() {
    return add(Scripted{});
}

ScriptedDialogs& ScriptedDialogs::answerText(const QString& text) {
    Scripted answer;
    answer.type = Scripted::Text;
    answer.text = text;
    return add(answer);
}

ScriptedDialogs& ScriptedDialogs::answerNumber(double value) {
    Scripted answer;
    answer.type = Scripted::Number;
    answer.number = value;
    return add(answer);
}

ScriptedDialogs& ScriptedDialogs::answerInteger(int value) {
    Scripted answer;
    answer.type = Scripted::Integer;
    answer.integer = value;
    return add(answer);
}

// The path shares the `text` field with typed texts; the type File keeps an input box from taking
// it.
ScriptedDialogs& ScriptedDialogs::answerFile(const QString& path) {
    Scripted answer;
    answer.type = Scripted::File;
    answer.text = path;
    return add(answer);
}

QStringList ScriptedDialogs::texts(Kind kind) const {
    QStringList result;
    for (const Call& call : calls_)
        if (call.kind == kind)
            result.append(call.text);
    return result;
}

// Does the work shared by the question methods. The result is either an answer whose type suits
// `kind`, possibly Cancel where the question allows it, or nullopt with a note in unexpected_.
std::optional<ScriptedDialogs::Scripted> ScriptedDialogs::next(Kind kind, const QString& text,
                                                               const QString& title) {
    // Recorded before the checks, so calls() also lists the questions that got no fitting answer.
    calls_.append({kind, text, title});
    // This test has to come first, because front() of an empty deque is undefined.
    if (answers_.empty()) {
        unexpected_.append(QStringLiteral("%1 \"%2\": no answer left").arg(kindName(kind), text));
        return std::nullopt;
    }
    const Scripted::Type type = answers_.front().type;
    const bool cancel = type == Scripted::Cancel;
    bool fits = false;
    // A scripted Cancel is not taken as No: with answerCancel() in front, askYesNo() is noted and
    // gets false, the Cancel stays, and a following inputText() takes it.
    switch (kind) {
    case Kind::AskYesNo:
    case Kind::AskYesNoWarning:
    case Kind::AskYesNoDefaultNo:
        fits = type == Scripted::YesNo;
        break;
    case Kind::AskYesNoCancel:
        fits = type == Scripted::YesNo || cancel;
        break;
    case Kind::InputText:
        fits = type == Scripted::Text || cancel;
        break;
    case Kind::InputNumber:
        fits = type == Scripted::Number || cancel;
        break;
    case Kind::InputInteger:
        fits = type == Scripted::Integer || cancel;
        break;
    case Kind::OpenFile:
    case Kind::SaveFile:
        fits = type == Scripted::File || cancel;
        break;
    // inform() and warn() append to calls_ themselves and do not come here; a message kind would
    // leave `fits` false.
    case Kind::Inform:
    case Kind::Warn:
        break;
    }
    if (!fits) {
        // The answer stays for the question it was meant for.
        unexpected_.append(QStringLiteral("%1 \"%2\": the next answer is for another question")
                               .arg(kindName(kind), text));
        return std::nullopt;
    }
    // The answer is moved out before pop_front(), which destroys the element it came from.
    Scripted taken = std::move(answers_.front());
    answers_.pop_front();
    return taken;
}

void ScriptedDialogs::inform(const QString& text, const QString& title) {
    calls_.append({Kind::Inform, text, title});
}

void ScriptedDialogs::warn(const QString& text, const QString& title) {
    calls_.append({Kind::Warn, text, title});
}

// No answer and a scripted No both return false; unexpected() tells them apart.
bool ScriptedDialogs::askYesNo(const QString& text, const QString& title) {
    const std::optional<Scripted> answer = next(Kind::AskYesNo, text, title);
    return answer && answer->yes;
}

bool ScriptedDialogs::askYesNoWarning(const QString& text, const QString& title) {
    const std::optional<Scripted> answer = next(Kind::AskYesNoWarning, text, title);
    return answer && answer->yes;
}

bool ScriptedDialogs::askYesNoDefaultNo(const QString& text, const QString& title) {
    const std::optional<Scripted> answer = next(Kind::AskYesNoDefaultNo, text, title);
    return answer && answer->yes;
}

// Three outcomes: a Cancel or a missing answer gives Cancel, otherwise `yes` decides between Yes
// and No.
Dialogs::Answer ScriptedDialogs::askYesNoCancel(const QString& text, const QString& title) {
    const std::optional<Scripted> answer = next(Kind::AskYesNoCancel, text, title);
    if (!answer || answer->type == Scripted::Cancel)
        return Answer::Cancel;
    return answer->yes ? Answer::Yes : Answer::No;
}

// The default text plays no part: a test for a user who accepts it must script that same text with
// answerText().
std::optional<QString> ScriptedDialogs::inputText(const QString& prompt, const QString& title,
                                                  const QString& defaultText) {
    const std::optional<Scripted> answer = next(Kind::InputText, prompt, title);
    if (!answer || answer->type == Scripted::Cancel)
        return std::nullopt;
    return answer->text;
}

// The number comes back as scripted, without rounding to `decimals`: 1.234 stays 1.234 even when
// two decimals are asked for.
std::optional<double> ScriptedDialogs::inputNumber(const QString& prompt, const QString& title,
                                                   double defaultValue, int decimals) {
    const std::optional<Scripted> answer = next(Kind::InputNumber, prompt, title);
    if (!answer || answer->type == Scripted::Cancel)
        return std::nullopt;
    return answer->number;
}

std::optional<int> ScriptedDialogs::inputInteger(const QString& prompt, const QString& title,
                                                 int defaultValue, int minimum, int maximum) {
    const std::optional<Scripted> answer = next(Kind::InputInteger, prompt, title);
    if (!answer || answer->type == Scripted::Cancel)
        return std::nullopt;
    const int value = answer->integer;
    // Both limits belong to the range: with 1..12, a 12 passes and a 13 is noted. Unlike an answer
    // of the wrong type, this one has already left the queue, so the next question gets the answer
    // after it.
    if (value < minimum || value > maximum) {
        // A real input box cannot give a value outside its range.
        unexpected_.append(QStringLiteral("inputInteger \"%1\": %2 is outside %3..%4")
                               .arg(prompt)
                               .arg(value)
                               .arg(minimum)
                               .arg(maximum));
        return std::nullopt;
    }
    return value;
}

// An empty string means cancelled, as does a missing answer. The caption is recorded as the call's
// text, and the title stays empty because file dialogs are given none.
QString ScriptedDialogs::openFile(const QString& caption, const QString& filter) {
    const std::optional<Scripted> answer = next(Kind::OpenFile, caption, {});
    if (!answer || answer->type == Scripted::Cancel)
        return {};
    return answer->text;
}

QString ScriptedDialogs::saveFile(const QString& caption, const QString& filter,
                                  const QString& suggestedName) {
    const std::optional<Scripted> answer = next(Kind::SaveFile, caption, {});
    if (!answer || answer->type == Scripted::Cancel)
        return {};
    return answer->text;
}

} // namespace vt
