#pragma once

#include "platform/dialogs.h"

#include <QPointer>
#include <QWidget>

namespace vt {

// A path chosen in the Save dialog, with the first extension of the file type chosen there added
// when the name has none (the dialog itself adds none: "月报" saved as "Excel 工作簿 (*.xlsx)"
// is "月报.xlsx"). A name with an extension of its own, and a type of any file ("*"), keep it
// as typed; an empty path (cancelled) stays empty.
QString pathWithFilterSuffix(const QString& path, const QString& selectedFilter);

// The questions and messages of the operations as Qt dialogs over a parent window. An empty title
// shows the application's name, as message boxes with the default title do. The file dialogs are
// Qt's own and never change the process's working folder.
//
// A dialog opens over the modal window on top, else over the active window, else over the parent
// window given here (the main window registers itself), even while that one is hidden. A dialog
// that stood alone would be a window of its own: with the main window hidden (the new-year
// carry-over hides it while it works) closing that dialog would close the program's last window,
// and Qt would end the program in the middle of the command.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}

    // The window the dialogs open over when no window of the program is active (nullptr: none).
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
    std::optional<FileName> inputFileName(const QString& prompt, const QString& title,
                                          const QString& defaultText,
                                          const QString& filter) override;
    QString openFile(const QString& caption, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& filter,
                     const QString& suggestedName) override;

private:
    QWidget* owner() const;

    QPointer<QWidget> parent_;
    QString startFolder_;
};

} // namespace vt
