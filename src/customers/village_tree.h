#pragma once

#include "store/search_index.h"
#include "store/tree_cache.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace vt {

struct Session;

// The village tree: one item per village group of "pz.ini" in file order, under it every
// customer whose address contains the group's name, in ledger order, valued with the record
// number. Writes the tree to "sxk" when it has any item. The ledger is left at its first record.
QList<TreeCacheItem> buildVillageTree(Session& session);

// The tree to show at start: the cache "sxk" when it holds a tree, else built.
QList<TreeCacheItem> loadOrBuildVillageTree(Session& session);

// The main window's two search lists, by customer name and by customer number.
class CustomerSearchLists {
public:
    bool isEmpty() const { return names_.isEmpty() || numbers_.isEmpty(); }
    // Loads both from "zhk1" and "zhk2" when both exist and read, else builds them from the ledger
    // and writes both files. The ledger is left at its first record.
    void fill(Session& session);
    void clear();
    // The record number of the first entry whose text equals `text` exactly.
    std::optional<int> findName(const QString& text) const;
    std::optional<int> findNumber(const QString& text) const;

private:
    // Made from the lists: each text with the record number of its first entry.
    void index();

    QList<SearchEntry> names_;
    QList<SearchEntry> numbers_;
    QHash<QString, qint32> firstByName_;
    QHash<QString, qint32> firstByNumber_;
};

} // namespace vt
