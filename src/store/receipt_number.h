#pragma once

#include "store/program_files.h"

#include <QString>

namespace vt {

// "编号.txt" of the program folder: the decimal text of the number the next receipt will carry,
// without a line end. Empty or missing means 0.

// The text of the file as it stands; empty when missing.
QString readReceiptNumberText(const QString& programFolder);

// The number: the leading decimal digits of the text (blanks around it ignored); 0 when the text
// is empty, missing or does not start with a number.
qint64 readReceiptNumber(const QString& programFolder);

// The number a content of the file holds, read as readReceiptNumber reads the file.
qint64 receiptNumberOf(const QByteArray& content);

// The content of the file for `number`: its decimal text.
QByteArray receiptNumberContent(qint64 number);

// Replaces the file atomically with the decimal text of `number`. A negative number is refused.
bool writeReceiptNumber(const QString& programFolder, qint64 number);

// The receipt number as shown: "00000000" followed by the text, cut to its last eight characters.
QString receiptNumberDisplay(const QString& text);

} // namespace vt
