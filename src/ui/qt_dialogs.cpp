/*
 * Puts the program's questions, messages, input prompts and file choices on screen as Qt dialogs.
 * The message boxes go through two local helpers, ask() for questions and message() for notices,
 * while input and file paths come from Qt's ready-made dialogs or FileNameBox. Each dialog gets
 * its parent from owner() at the moment it opens, and filters pass through qtFilter() first. The
 * calls block until the user answers; a cancelled input comes back as nullopt and a cancelled file
 * choice as an empty path.
 */
#include "ui/qt_dialogs.h"

#include "ui/file_name_box.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace vt {

namespace {

QString titleOrAppName(const QString& title) {
    return title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
}

// Yes/No (and Cancel) buttons with their Chinese captions; the clicked one. Yes is the default
// button unless `noByDefault`. Y answers 是 and N 否; Enter takes the default button and Esc
// No, or Cancel where there is one.
QMessageBox::StandardButton ask(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                const QString& title, bool withCancel, bool noByDefault = false) {
    // Starts with no buttons, so the box holds just the ones added below.
    QMessageBox box(icon, titleOrAppName(title), text, QMessageBox::NoButton, parent);
    // Adding a standard button keeps its Yes or No identity whatever its caption, which is what
    // lets the last line turn the clicked button back into an enum value.
    QPushButton* yes = box.addButton(QMessageBox::Yes);
    QPushButton* no = box.addButton(QMessageBox::No);
    yes->setText(QStringLiteral("是"));
    no->setText(QStringLiteral("否"));
    yes->setAccessibleName(yes->text());
    no->setAccessibleName(no->text());
    // Must follow setText(): setting a button's text resets its shortcut to the mnemonic in the
    // text, and these captions have none.
    yes->setShortcut(Qt::Key_Y);
    no->setShortcut(Qt::Key_N);
    if (withCancel) {
        QPushButton* cancel = box.addButton(QMessageBox::Cancel);
        cancel->setText(QStringLiteral("取消"));
        cancel->setAccessibleName(cancel->text());
        // Closing the box from its title bar counts as Esc too, so it gives the same answer.
        box.setEscapeButton(cancel);
    } else {
        box.setEscapeButton(no);
    }
    box.setDefaultButton(noByDefault ? no : yes);
    box.exec();
    return box.standardButton(box.clickedButton());
}

void message(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& title) {
    QMessageBox box(icon, titleOrAppName(title), text, QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.button(QMessageBox::Ok)->setAccessibleName(QStringLiteral("确定"));
    box.exec();
}

// File filters may come in the "description|pattern|description|pattern|" form; Qt wants
// "description (pattern);;description (pattern)".
QString qtFilter(const QString& filter) {
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Takes the parts in pairs; a part without a partner is dropped, such as the empty one after a
    // closing bar. "Excel|*.xls;*.xlsx|" splits into three parts and gives "Excel (*.xls *.xlsx)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString pattern = parts[i + 1].trimmed();
        if (pattern.isEmpty())
            continue;
        QString patterns = pattern;
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts[i].trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace

// Looked up anew for each dialog, so one opened from within another lands on top of it. parent_ is
// a QPointer: once that window is destroyed it reads as null, and the dialog then has no parent.
QWidget* QtDialogs::owner() const {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return parent_;
}

void QtDialogs::inform(const QString& text, const QString& title) {
    message(owner(), QMessageBox::Information, text, title);
}

void QtDialogs::warn(const QString& text, const QString& title) {
    message(owner(), QMessageBox::Warning, text, title);
}

bool QtDialogs::askYesNo(const QString& text, const QString& title) {
    return ask(owner(), QMessageBox::Question, text, title, false) == QMessageBox::Yes;
}

bool QtDialogs::askYesNoWarning(const QString& text, const QString& title) {
    return ask(owner(), QMessageBox::Warning, text, title, false) == QMessageBox::Yes;
}

// Enter and Esc both give false here; it takes a deliberate Yes to go on.
bool QtDialogs::askYesNoDefaultNo(const QString& text, const QString& title) {
    return ask(owner(), QMessageBox::Question, text, title, false, true) == QMessageBox::Yes;
}

Dialogs::Answer QtDialogs::askYesNoCancel(const QString& text, const QString& title) {
    switch (ask(owner(), QMessageBox::Question, text, title, true)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Whatever is neither Yes nor No counts as Cancel.
    default:
        return Answer::Cancel;
    }
}

std::optional<QString> QtDialogs::inputText(const QString& prompt, const QString& title,
                                            const QString& defaultText) {
    // ok tells a cancelled prompt from an empty text that was accepted; the latter is returned as
    // an empty string.
    bool ok = false;
    const QString text = QInputDialog::getText(owner(), titleOrAppName(title), prompt,
                                               QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<double> QtDialogs::inputNumber(const QString& prompt, const QString& title,
                                             double defaultValue, int decimals) {
    // On cancel Qt hands back the default value, so the number alone can't show whether it was
    // confirmed.
    bool ok = false;
    const double value = QInputDialog::getDouble(owner(), titleOrAppName(title), prompt,
                                                 defaultValue, -1e15, 1e15, decimals, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<int> QtDialogs::inputInteger(const QString& prompt, const QString& title,
                                           int defaultValue, int minimum, int maximum) {
    bool ok = false;
    const int value = QInputDialog::getInt(owner(), titleOrAppName(title), prompt, defaultValue,
                                           minimum, maximum, 1, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<Dialogs::FileName> QtDialogs::inputFileName(const QString& prompt,
                                                          const QString& title,
                                                          const QString& defaultText,
                                                          const QString& filter) {
    return FileNameBox::ask(owner(), *this, prompt, titleOrAppName(title), defaultText,
                            qtFilter(filter));
}

QString QtDialogs::openFile(const QString& caption, const QString& filter) {
    return QFileDialog::getOpenFileName(owner(), caption, startFolder_, qtFilter(filter));
}

QString QtDialogs::saveFile(const QString& caption, const QString& filter,
                            const QString& suggestedName) {
    // With no suggested name the dialog gets just the folder. With "D:/data" as the folder,
    // "a.xlsx" becomes "D:/data/a.xlsx".
    QString start = startFolder_;
    // A suggested full path is taken as it is; a bare name starts in the start folder.
    if (!suggestedName.isEmpty())
        start = startFolder_.isEmpty() ? suggestedName : QDir(startFolder_).filePath(suggestedName);
    QString selectedFilter;
    const QString path =
        QFileDialog::getSaveFileName(owner(), caption, start, qtFilter(filter), &selectedFilter);
    return pathWithFilterSuffix(path, selectedFilter);
}

QString pathWithFilterSuffix(const QString& path, const QString& selectedFilter) {
    // Whatever follows the last dot of the name counts as its extension, so "report.2" stays as it
    // is.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    // Captures the first "*.ext" of the filter, up to a space, semicolon, bracket or star: "Excel
    // (*.xls *.xlsx)" gives "xls". "*.*" doesn't match, since a star can't be part of the
    // extension.
    static const QRegularExpression firstPattern(QStringLiteral("\\*\\.([^\\s;)*]+)"));
    const QRegularExpressionMatch match = firstPattern.match(selectedFilter);
    return match.hasMatch() ? path + u'.' + match.captured(1) : path;
}

} // namespace vt
