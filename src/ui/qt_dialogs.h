#pragma once

#include "platform/dialogs.h"

#include <QPointer>
#include <QWidget>

namespace vt {

// The questions and messages of the operations as Qt dialogs over a parent window. An empty title
// shows the application's name, as message boxes with the default title do. The file dialogs are
// Qt's own and never change the process's working folder.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}

    // The window the dialogs open over (nullptr: none).
    void setParent(QWidget* parent) { parent_ = parent; }
    QWidget* parent() const { return parent_; }
    // The folder the file dialogs start in (normally the program folder).
    void setStartFolder(const QString& folder) { startFolder_ = folder; }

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
    QWidget* owner() const;

    QPointer<QWidget> parent_;
    QString startFolder_;
};

} // namespace vt
