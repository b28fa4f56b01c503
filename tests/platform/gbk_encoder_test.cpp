#include "platform/codec.h"
#include "platform/gbk_encoder.h"

#include <gtest/gtest.h>

namespace vt::test {
namespace {

TEST(GbkEncoder, GivesTheBytesOfTheCodecAndAppends) {
    // ASCII, GB2312, beyond GB2312 (䶮, €) and beyond the BMP (𠀀, a four-byte code); each
    // character twice, the second time from memory.
    const QString text = QStringLiteral("A<&>\r\n用户名称 䶮€𠀀 ");
    GbkEncoder encoder;
    QByteArray out("x");
    encoder.append(out, text);
    encoder.append(out, text);
    EXPECT_EQ(out, QByteArray("x") + toGbk(text) + toGbk(text));
    EXPECT_EQ(fromGbk(out.mid(1)), text + text);
    EXPECT_FALSE(encoder.hasError());

    QByteArray empty;
    encoder.append(empty, QString());
    EXPECT_TRUE(empty.isEmpty());

    QByteArray lone;
    encoder.append(lone, QString(QChar(0xD840)) + QStringLiteral("a"));
    EXPECT_TRUE(encoder.hasError());
}

} // namespace
} // namespace vt::test
