#include "platform/codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace vt {

QByteArray toGbk(const QString& text) {
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

QString fromGbk(const QByteArray& bytes) {
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}

int gbkWidth(const QString& text) {
    return int(toGbk(text).size());
}

QString cutToGbkWidth(const QString& text, int maxBytes) {
    if (maxBytes <= 0)
        return {};
    QStringEncoder encoder("GB18030");
    int used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // one character: a surrogate pair counts as one
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const int width = int(QByteArray(encoder.encode(QStringView(text).mid(i, len))).size());
        if (used + width > maxBytes)
            break;
        used += width;
        i += len;
    }
    return text.left(i);
}

} // namespace vt
