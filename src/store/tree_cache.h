#pragma once

#include "store/program_files.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace vt {

// The village-tree cache "sxk": the whole content of the main window's village tree, so that the
// tree need not be rebuilt from the ledger at every start.

struct TreeCacheItem {
    QString text;
    int picture = 0;
    int selectedPicture = 0;
    qint32 value = 0; // the record number kept with the item
    QList<TreeCacheItem> children;

    // Equal texts, pictures, values and children (compared the whole way down).
    friend bool operator==(const TreeCacheItem& a, const TreeCacheItem& b);
};

// Items nested deeper than this are not stored (the village tree has three levels).
inline constexpr int kMaxTreeDepth = 64;

// Format, little-endian: magic "VTSX", 16-bit version 2, the item list, CRC-32 of everything
// before it. An item list is a 32-bit count and the items; an item is its text (32-bit length,
// UTF-8 bytes), picture, selected picture and value (32-bit each) and its child list.
QByteArray serializeTree(const QList<TreeCacheItem>& items);

// The items of bytes made by serializeTree; nullopt for anything else (wrong magic, any other
// version, version 1 of older builds included, damage, truncation, bytes left over, nesting beyond
// kMaxTreeDepth).
std::optional<QList<TreeCacheItem>> deserializeTree(const QByteArray& bytes);

// Replaces the file at `path` atomically. False (nothing written) for a tree nested deeper than
// kMaxTreeDepth.
bool writeTreeCache(const QString& path, const QList<TreeCacheItem>& items);

// The cached tree; nullopt when the file is missing, shorter than 2 bytes or not a valid cache.
std::optional<QList<TreeCacheItem>> readTreeCache(const QString& path);

} // namespace vt
