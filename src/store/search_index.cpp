/*
 * Turns a list of texts and record numbers into one byte buffer and back. Writing builds the whole
 * buffer before handing it to writeFileAtomic; reading loads the whole file and walks it once
 * through Reader, whose position moves only after a successful length check. Texts and numbers lie
 * in separate runs, so both directions go over the entries twice and pair them by order alone.
 */
#include "store/search_index.h"

#include "platform/codec.h"
#include "platform/files.h"

#include <QtEndian>

namespace vt {

namespace {

constexpr int kGapSize = 10;

void putUint32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Reads the file front to back; every read checks that the bytes are there.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : bytes_(bytes) {}
    qsizetype remaining() const { return bytes_.size() - pos_; }

    bool int16(qint16* value) {
        if (remaining() < 2)
            return false;
        *value = qFromLittleEndian<qint16>(bytes_.constData() + pos_);
        pos_ += 2;
        return true;
    }
    bool uint32(quint32* value) {
        if (remaining() < 4)
            return false;
        *value = qFromLittleEndian<quint32>(bytes_.constData() + pos_);
        pos_ += 4;
        return true;
    }
    bool bytes(qsizetype count, QByteArray* value) {
        if (count < 0 || remaining() < count)
            return false;
        *value = bytes_.mid(pos_, count);
        pos_ += count;
        return true;
    }

private:
    // Held by reference, so the byte array must outlive the reader.
    const QByteArray& bytes_;
    qsizetype pos_ = 0;
};

} // namespace

bool writeSearchIndex(const QString& path, const QList<SearchEntry>& entries) {
    // Checked before the cast to qint16 below: 32768 entries would be stored as -32768, a count
    // the reader refuses.
    if (entries.size() > kMaxSearchEntries)
        return false;
    QByteArray out;
    char count[2];
    qToLittleEndian(qint16(entries.size()), count);
    out.append(count, 2);
    for (const SearchEntry& entry : entries) {
        const QByteArray text = toGbk(entry.text);
        // The length counts encoded bytes, not characters: two Chinese characters of two bytes
        // each give 4.
        putUint32(out, quint32(text.size()));
        out.append(text);
    }
    out.append(QByteArray(kGapSize, '\0'));
    for (const SearchEntry& entry : entries)
        putUint32(out, quint32(entry.recordNumber));
    return writeFileAtomic(path, out);
}

std::optional<QList<SearchEntry>> readSearchIndex(const QString& path) {
    const auto file = readWholeFile(path);
    if (!file)
        return std::nullopt;
    Reader reader(*file);

    qint16 count = 0;
    if (!reader.int16(&count) || count < 0)
        return std::nullopt;
    QList<SearchEntry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        quint32 length = 0;
        QByteArray text;
        if (!reader.uint32(&length) || !reader.bytes(qsizetype(length), &text))
            return std::nullopt;
        entries.append({fromGbk(text), 0});
    }
    QByteArray gap;
    if (!reader.bytes(kGapSize, &gap) || gap != QByteArray(kGapSize, '\0'))
        return std::nullopt;
    // With exactly four bytes left per entry (12 for 3 entries), the reads in the loop below
    // cannot fail, so their results go unchecked.
    if (reader.remaining() != qsizetype(count) * 4)
        return std::nullopt;
    for (SearchEntry& entry : entries) {
        quint32 number = 0;
        reader.uint32(&number);
        entry.recordNumber = qint32(number);
    }
    return entries;
}

} // namespace vt
