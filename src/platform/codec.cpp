#include "platform/codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace vt {

namespace {

// Opening a converter looks GB18030 up in the conversion library each time, which costs more
// than converting a short text; each thread keeps one of each and resets it before use.
QStringEncoder& gbkEncoder() {
    thread_local QStringEncoder encoder("GB18030");
    encoder.resetState();
    return encoder;
}

QStringDecoder& gbkDecoder() {
    thread_local QStringDecoder decoder("GB18030");
    decoder.resetState();
    return decoder;
}

bool isAscii(QStringView text) {
    for (QChar ch : text) {
        if (ch.unicode() >= 0x80)
            return false;
    }
    return true;
}

bool isAscii(const QByteArray& bytes) {
    for (char byte : bytes) {
        if (static_cast<unsigned char>(byte) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

QByteArray toGbk(const QString& text) {
    if (isAscii(text))
        return text.toLatin1(); // GB18030 keeps ASCII as it is
    return gbkEncoder().encode(text);
}

QString fromGbk(const QByteArray& bytes) {
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    return gbkDecoder().decode(bytes);
}

int gbkWidth(const QString& text) {
    return int(toGbk(text).size());
}

QString cutToGbkWidth(const QString& text, int maxBytes) {
    if (maxBytes <= 0)
        return {};
    QStringEncoder& encoder = gbkEncoder();
    int used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // one character: a surrogate pair counts as one
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QChar ch = text.at(i);
        const int width = len == 1 && ch.unicode() < 0x80
                              ? 1
                              : int(QByteArray(encoder.encode(QStringView(text).mid(i, len))).size());
        if (used + width > maxBytes)
            break;
        used += width;
        i += len;
    }
    return text.left(i);
}

} // namespace vt
