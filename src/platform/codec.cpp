#include "platform/codec.h"

#include "platform/files.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <cstring>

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

} // namespace

bool isAscii(const char* data, qsizetype size) {
    // eight bytes at a time: this runs over every text read from a file
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, sizeof word);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < size; ++i) {
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return false;
    }
    return true;
}

QByteArray toGbk(const QString& text) {
    if (isAscii(text))
        return text.toLatin1(); // GB18030 keeps ASCII as it is
    return gbkEncoder().encode(text);
}

QString fromGbk(const QByteArray& bytes) {
    if (isAscii(bytes.constData(), bytes.size()))
        return QString::fromLatin1(bytes);
    return gbkDecoder().decode(bytes);
}

QString readGbkTextFile(const QString& path) {
    const auto bytes = readWholeFile(path);
    return bytes ? fromGbk(*bytes) : QString();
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
        const int width =
            len == 1 && ch.unicode() < 0x80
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
