/*
 * Keeps a receipt number as decimal text in one file; numeric reads go through receiptNumberOf and
 * writes through receiptNumberContent.
 */
#include "store/receipt_number.h"

#include "platform/codec.h"
#include "platform/files.h"

#include <QDir>

namespace vt {

namespace {

QString numberPath(const QString& folder) {
    return QDir(folder).filePath(kReceiptNumberFile);
}

} // namespace

QString readReceiptNumberText(const QString& programFolder) {
    return readGbkTextFile(numberPath(programFolder));
}

qint64 readReceiptNumber(const QString& programFolder) {
    return receiptNumberOf(readWholeFile(numberPath(programFolder)).value_or(QByteArray()));
}

qint64 receiptNumberOf(const QByteArray& content) {
    const QString text = fromGbk(content).trimmed();
    qsizetype digits = 0;
    // Stops at 18 digits, which always fit a qint64, so toLongLong cannot overflow. isDigit also
    // accepts the digits of other scripts, hence the ASCII test. "12a3" gives 12.
    while (digits < text.size() && digits < 18 && text.at(digits).isDigit() &&
           text.at(digits).unicode() < 0x80)
        ++digits;
    return digits == 0 ? 0 : text.left(digits).toLongLong();
}

bool writeReceiptNumber(const QString& programFolder, qint64 number) {
    if (number < 0)
        return false;
    return writeFileAtomic(numberPath(programFolder), receiptNumberContent(number));
}

QByteArray receiptNumberContent(qint64 number) {
    return QByteArray::number(number);
}

QString receiptNumberDisplay(const QString& text) {
    // "123" gives "00000123" and "1234567890" gives "34567890".
    return (QStringLiteral("00000000") + text).right(8);
}

} // namespace vt
