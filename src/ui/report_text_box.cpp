#include "ui/report_text_box.h"

namespace vt {

namespace {

QString shown(const QString& text) {
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    return lines;
}

} // namespace

ReportTextBox::ReportTextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setFont(reportFont());
    // The box scrolls only up and down, so long lines wrap at its edge instead of running out of
    // sight.
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setAccessibleName(QStringLiteral("报表"));
}

QFont ReportTextBox::reportFont() {
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(12);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

void ReportTextBox::setReportText(const QString& text) {
    text_ = text;
    setPlainText(shown(text));
}

void ReportTextBox::appendReportText(const QString& text) {
    text_ += text;
    setPlainText(shown(text_));
}

void ReportTextBox::clearReport() {
    text_.clear();
    clear();
}

} // namespace vt
