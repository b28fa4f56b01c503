/*
 * Checks the GB18030 conversion in both directions, the byte width of a text, and cutting a text
 * to a byte limit. Widths follow the encoding: one byte for ASCII, two for common Chinese, four
 * for the characters outside the BMP held in the two shared constants. The last test ties the
 * functions together by measuring each cut with gbkWidth.
 */
#include "platform/codec.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// U+20000, a CJK Extension B character: a surrogate pair in UTF-16, four bytes in GB18030.
const QString kExtB = QString::fromUcs4(U"\U00020000");
const QString kEmoji = QString::fromUcs4(U"\U0001F600");

TEST(Codec, RoundTripsChineseAsciiAndFourByteCharacters) {
    const QString texts[] = {QString(), QStringLiteral("abc 123"), QStringLiteral("用户名称"),
                             QStringLiteral("张三 No.12 付气费喽\r\n"),
                             QStringLiteral("a") + kExtB + QStringLiteral("汉") + kEmoji};
    for (const QString& text : texts)
        EXPECT_EQ(fromGbk(toGbk(text)), text) << text.toStdString();
}

TEST(Codec, WritesGbkBytesForCommonChinese) {
    // 汉字 in GBK is BA BA D7 D6.
    EXPECT_EQ(toGbk(QStringLiteral("汉字")), QByteArray("\xBA\xBA\xD7\xD6"));
    EXPECT_EQ(fromGbk(QByteArray("\xBA\xBA\xD7\xD6")), QStringLiteral("汉字"));
}

TEST(Codec, WidthCountsGb18030Bytes) {
    // Width is neither QString::size() nor a character count: 用户A1 is 2 + 2 + 1 + 1 = 6, while the
    // emoji has two UTF-16 units but four bytes.
    struct Case {
        QString text;
        int width;
    };
    const Case cases[] = {
        {QString(), 0},
        {QStringLiteral("abc"), 3},
        {QStringLiteral("汉字"), 4},
        {QStringLiteral("用户A1"), 6},
        {kExtB, 4},
        {kEmoji, 4},
        {QStringLiteral("a") + kExtB + QStringLiteral("汉"), 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gbkWidth(c.text), c.width) << c.text.toStdString();
}

TEST(Codec, CutToWidthStopsBeforeACharacterThatDoesNotFit) {
    const QString text = QStringLiteral("a汉") + kEmoji + QStringLiteral("b"); // 1 + 2 + 4 + 1
    struct Case {
        int maxBytes;
        QString expected;
    };
    // A limit inside a character falls back to the previous boundary. After a汉 three bytes are
    // used, so limits 4 to 6 can't hold the four-byte emoji and 7 is the first that can. A
    // negative limit acts like 0.
    const Case cases[] = {
        {-1, QString()},
        {0, QString()},
        {1, QStringLiteral("a")},
        {2, QStringLiteral("a")},
        {3, QStringLiteral("a汉")},
        {4, QStringLiteral("a汉")},
        {6, QStringLiteral("a汉")},
        {7, QStringLiteral("a汉") + kEmoji},
        {8, text},
        {100, text},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cutToGbkWidth(text, c.maxBytes), c.expected) << "maxBytes " << c.maxBytes;
}

TEST(Codec, CutToWidthIsTheLongestWholeCharacterPrefix) {
    const QString text =
        QStringLiteral("张") + kExtB + QStringLiteral("3李四") + kEmoji + QStringLiteral("x");
    const int full = gbkWidth(text);
    for (int max = 0; max <= full; ++max) {
        const QString cut = cutToGbkWidth(text, max);
        ASSERT_TRUE(text.startsWith(cut)) << max;
        EXPECT_LE(gbkWidth(cut), max) << max;
        // never ends on half a surrogate pair, and the next character would not fit
        EXPECT_FALSE(!cut.isEmpty() && cut.back().isHighSurrogate()) << max;
        // At max == full nothing follows the cut. Below that, adding one more character must
        // overflow: at max 5 the cut is 张 (2 bytes), and kExtB would make it 6.
        if (cut.size() < text.size()) {
            const qsizetype next = text.at(cut.size()).isHighSurrogate() ? 2 : 1;
            EXPECT_GT(gbkWidth(text.left(cut.size() + next)), max) << max;
        }
    }
}

} // namespace
} // namespace vt
