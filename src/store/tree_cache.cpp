/*
 * Packs a tree of items into a byte string guarded by a checksum, and unpacks it again with strict
 * checks. Writing walks the tree recursively, parent before children, and appends the checksum
 * last. Reading verifies size, magic, checksum and version before a bounds-checked reader rebuilds
 * the tree in the same field order. The writing and reading recursions must stay in step: a field
 * added to one needs the other, the minimum item size and the version changed too.
 */
#include "store/tree_cache.h"

#include "platform/files.h"

#include <QtEndian>
#include <algorithm>
#include <zlib.h>

namespace vt {

namespace {

const QByteArray kMagic = QByteArrayLiteral("VTSX");
// Version 1 files hold the village names only (written before the tree held its customers); a
// reader of this build takes none of them, so that such a tree is rebuilt rather than shown.
constexpr quint16 kVersion = 2;
constexpr qsizetype kHeaderSize = 6;   // magic + version
constexpr qsizetype kTrailerSize = 4;  // CRC-32
constexpr qsizetype kMinItemSize = 20; // text length, three numbers, child count

quint32 crcOf(const char* data, qsizetype size) {
    return quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data), uInt(size)));
}

// The width on disk is that of T, so callers name T explicitly instead of letting an int or
// qsizetype decide it.
template <typename T> void put(QByteArray& out, T value) {
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

void putItems(QByteArray& out, const QList<TreeCacheItem>& items) {
    put<quint32>(out, quint32(items.size()));
    for (const TreeCacheItem& item : items) {
        const QByteArray text = item.text.toUtf8();
        put<quint32>(out, quint32(text.size()));
        out.append(text);
        put<qint32>(out, qint32(item.picture));
        put<qint32>(out, qint32(item.selectedPicture));
        put<qint32>(out, item.value);
        putItems(out, item.children);
    }
}

// An empty list has depth 0 and a flat one depth 1, which matches the reader: it accepts items at
// depths 0 to 63 and at depth 64 just an empty list.
int depthOf(const QList<TreeCacheItem>& items) {
    int deepest = 0;
    for (const TreeCacheItem& item : items)
        deepest = std::max(deepest, depthOf(item.children));
    return items.isEmpty() ? 0 : deepest + 1;
}

class Reader {
public:
    Reader(const char* data, qsizetype size) : data_(data), size_(size) {}
    qsizetype remaining() const { return size_ - pos_; }

    // On a short read the position and the target stay as they were.
    template <typename T> bool get(T* value) {
        if (remaining() < qsizetype(sizeof(T)))
            return false;
        *value = qFromLittleEndian<T>(data_ + pos_);
        pos_ += sizeof(T);
        return true;
    }
    bool text(QString* value) {
        quint32 length = 0;
        if (!get(&length) || remaining() < qsizetype(length))
            return false;
        const QByteArray bytes(data_ + pos_, qsizetype(length));
        pos_ += length;
        *value = QString::fromUtf8(bytes);
        // Decoding replaces malformed sequences, so encoding the result again gives different
        // bytes.
        return value->toUtf8() == bytes; // invalid UTF-8 is damage
    }
    bool items(QList<TreeCacheItem>* out, int depth) {
        quint32 count = 0;
        // Bounding the count by the bytes left keeps a damaged count from reserving huge memory:
        // with 100 bytes left, at most 5 items are believed.
        if (!get(&count) || qsizetype(count) > remaining() / kMinItemSize)
            return false;
        // Checked before descending, so that crafted nesting cannot exhaust the stack.
        if (count > 0 && depth >= kMaxTreeDepth)
            return false;
        out->reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            TreeCacheItem item;
            qint32 picture = 0;
            qint32 selected = 0;
            if (!text(&item.text) || !get(&picture) || !get(&selected) || !get(&item.value) ||
                !items(&item.children, depth + 1))
                return false;
            item.picture = picture;
            item.selectedPicture = selected;
            out->append(std::move(item));
        }
        return true;
    }

private:
    const char* data_;
    qsizetype size_;
    qsizetype pos_ = 0;
};

} // namespace

bool operator==(const TreeCacheItem& a, const TreeCacheItem& b) {
    // The four-iterator form of std::equal also compares the lengths, and it recurs through this
    // operator for the children.
    return a.text == b.text && a.picture == b.picture && a.selectedPicture == b.selectedPicture &&
           a.value == b.value &&
           std::equal(a.children.begin(), a.children.end(), b.children.begin(), b.children.end());
}

QByteArray serializeTree(const QList<TreeCacheItem>& items) {
    QByteArray out = kMagic;
    put<quint16>(out, kVersion);
    putItems(out, items);
    put<quint32>(out, crcOf(out.constData(), out.size()));
    return out;
}

std::optional<QList<TreeCacheItem>> deserializeTree(const QByteArray& bytes) {
    // The least size is 14 bytes, an empty list; it also keeps the fixed-offset reads below inside
    // the data.
    if (bytes.size() < kHeaderSize + 4 + kTrailerSize || !bytes.startsWith(kMagic))
        return std::nullopt;
    const qsizetype bodyEnd = bytes.size() - kTrailerSize;
    if (qFromLittleEndian<quint32>(bytes.constData() + bodyEnd) !=
        crcOf(bytes.constData(), bodyEnd))
        return std::nullopt;
    if (qFromLittleEndian<quint16>(bytes.constData() + kMagic.size()) != kVersion)
        return std::nullopt;

    Reader reader(bytes.constData() + kHeaderSize, bodyEnd - kHeaderSize);
    QList<TreeCacheItem> items;
    if (!reader.items(&items, 0) || reader.remaining() != 0)
        return std::nullopt;
    return items;
}

bool writeTreeCache(const QString& path, const QList<TreeCacheItem>& items) {
    // Such a file would be refused by deserializeTree, so it is not written at all.
    if (depthOf(items) > kMaxTreeDepth)
        return false;
    return writeFileAtomic(path, serializeTree(items));
}

std::optional<QList<TreeCacheItem>> readTreeCache(const QString& path) {
    const auto bytes = readWholeFile(path);
    if (!bytes || bytes->size() < 2)
        return std::nullopt;
    return deserializeTree(*bytes);
}

} // namespace vt
