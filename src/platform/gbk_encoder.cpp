/*
 * Appends UTF-16 text to a byte array as GB18030, by a route chosen per unit. ASCII is copied,
 * other BMP characters come from two tables filled on first use, and surrogates go through the
 * encoder each time, uncached. Tables and error flag outlive a call, so an error stays set.
 */
#include "platform/gbk_encoder.h"

#include <cstring>

namespace vt {

GbkEncoder::GbkEncoder()
    : codes_(0x10000, 0), lengths_(0x10000, 0),
      encoder_("GB18030", QStringConverter::Flag::Stateless) {}

void GbkEncoder::lookUp(char16_t ch) {
    const QChar c(ch);
    const QByteArray bytes = encoder_.encode(QStringView(&c, 1));
    if (encoder_.hasError() || bytes.isEmpty() || bytes.size() > 4) {
        error_ = true;
        encoder_.resetState();
        return;
    }
    // 中 (U+4E2D) encodes to D6 D0, kept as 0xD6D0 with length 2.
    quint32 code = 0;
    for (const char b : bytes)
        code = (code << 8) | quint8(b);
    codes_[ch] = code;
    lengths_[ch] = quint8(bytes.size());
}

void GbkEncoder::appendRare(char*& at, QStringView text) {
    const QByteArray bytes = encoder_.encode(text);
    if (encoder_.hasError()) {
        error_ = true;
        encoder_.resetState();
    }
    std::memcpy(at, bytes.constData(), size_t(bytes.size()));
    at += bytes.size();
}

void GbkEncoder::append(QByteArray& out, QStringView text) {
    const qsizetype start = out.size();
    // at most four bytes for every UTF-16 unit (a surrogate pair takes four for two)
    out.resize(start + text.size() * 4);
    // Taken after the resize, which may move the buffer.
    char* at = out.data() + start;
    const char16_t* data = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t ch = data[i];
        if (ch < 0x80) {
            *at++ = char(ch);
            continue;
        }
        if (QChar::isSurrogate(ch)) {
            const bool pair =
                QChar::isHighSurrogate(ch) && i + 1 < size && QChar::isLowSurrogate(data[i + 1]);
            appendRare(at, text.mid(i, pair ? 2 : 1));
            i += pair ? 1 : 0;
            continue;
        }
        if (lengths_[ch] == 0) {
            lookUp(ch);
            // Still 0 after a failed lookup: the character is left out, and looked up again when
            // it next occurs.
            if (lengths_[ch] == 0)
                continue;
        }
        const quint32 code = codes_[ch];
        // Enters at the stored length and falls through: length 2 writes code >> 8, then the low
        // byte.
        switch (lengths_[ch]) {
        case 4:
            *at++ = char(code >> 24);
            [[fallthrough]];
        case 3:
            *at++ = char(code >> 16);
            [[fallthrough]];
        case 2:
            *at++ = char(code >> 8);
            [[fallthrough]];
        default:
            *at++ = char(code);
        }
    }
    // Drops the unused tail of the worst-case size.
    out.resize(at - out.constData());
}

} // namespace vt
