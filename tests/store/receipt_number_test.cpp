/*
 * Checks the receipt number kept as plain digits in a text file of the data folder, and its
 * eight-digit display form. Reading is lenient, with 0 standing for a missing, empty or
 * non-numeric file, while writing refuses a negative number.
 */
#include "platform/files.h"
#include "store/receipt_number.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::TempFolder;

TEST(ReceiptNumber, DisplayIsEightDigitsFromTheRight) {
    // Short texts are filled with zeros on the left and long ones lose digits on the left:
    // "123456789" is shown as 23456789.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("5"), QStringLiteral("00000005")},
        {QString(), QStringLiteral("00000000")},
        {QStringLiteral("123456789"), QStringLiteral("23456789")},
        {QStringLiteral("00000012"), QStringLiteral("00000012")},
        {QStringLiteral("12345678"), QStringLiteral("12345678")},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(receiptNumberDisplay(text), shown) << text.toStdString();
}

TEST(ReceiptNumber, MissingOrEmptyFileIsZero) {
    TempFolder folder;
    EXPECT_EQ(readReceiptNumberText(folder.path()), QString());
    EXPECT_EQ(readReceiptNumber(folder.path()), 0);
    ASSERT_TRUE(writeFileAtomic(folder.file(QStringLiteral("编号.txt")), QByteArray()));
    EXPECT_EQ(readReceiptNumber(folder.path()), 0);
}

TEST(ReceiptNumber, FileTextIsReadAsANumber) {
    // A line end after the digits does not disturb the number. 9999999999 is beyond 32 bits, so
    // the value has to stay a qint64 all the way.
    const std::pair<QByteArray, qint64> cases[] = {
        {"17", 17}, {"00000012", 12}, {"42\r\n", 42}, {"abc", 0}, {"9999999999", 9999999999},
    };
    TempFolder folder;
    for (const auto& [bytes, number] : cases) {
        ASSERT_TRUE(writeFileAtomic(folder.file(QStringLiteral("编号.txt")), bytes));
        // The text form is handed out unchanged, line end included; only the numeric form
        // interprets it.
        EXPECT_EQ(readReceiptNumberText(folder.path()), QString::fromLatin1(bytes));
        EXPECT_EQ(readReceiptNumber(folder.path()), number) << bytes.constData();
    }
}

TEST(ReceiptNumber, WriteStoresDigitsWithoutLineEnd) {
    TempFolder folder;
    ASSERT_TRUE(writeReceiptNumber(folder.path(), 123));
    EXPECT_EQ(readWholeFile(folder.file(QStringLiteral("编号.txt"))), QByteArray("123"));
    EXPECT_EQ(readReceiptNumber(folder.path()), 123);

    // A refused write leaves the file alone, so the earlier 123 is still read.
    EXPECT_FALSE(writeReceiptNumber(folder.path(), -1));
    EXPECT_EQ(readReceiptNumber(folder.path()), 123);
}

} // namespace
} // namespace vt
