#pragma once

#include <QFont>
#include <QPlainTextEdit>
#include <QString>

namespace vt {

// The main window's report text box: the multi-line, read-only text of the reports (daily
// summary, general ledger, payment and reading records, notices) that takes the grid's place.
// It keeps the text as the reports make it ("\r\n" line ends) for printing and shows it with
// plain line breaks; its colours are the window's background and text colours.
class ReportTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ReportTextBox(QWidget* parent = nullptr);

    // The box's font: "宋体", so that the blank-padded lines of the reports stay in line.
    static QFont reportFont();

    // Replaces the text; appends to it; empties it.
    void setReportText(const QString& text);
    void appendReportText(const QString& text);
    void clearReport();
    // The text as set, line ends as the report made them.
    QString reportText() const { return text_; }

private:
    QString text_;
};

} // namespace vt
