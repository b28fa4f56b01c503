#pragma once

#include "store/tree_cache.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <memory>
#include <vector>

namespace vt {

// The village tree's items for a QTreeView: village groups at the top, their customers under
// them. Each item keeps its text, its two picture numbers (normal and selected, from the tree's
// picture list) and its value: the customer's record number, −1 for a village. Built for a ledger
// of 100,000 customers: one small node per item and no widget per item; the view asks only for
// the rows it shows.
class VillageTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The item's value (int) under this role.
    static constexpr int ValueRole = Qt::UserRole;

    explicit VillageTreeModel(QObject* parent = nullptr);
    ~VillageTreeModel() override;

    // Replaces every item.
    void setItems(const QList<TreeCacheItem>& items);
    // Every item, as the cache "sxk" stores them.
    QList<TreeCacheItem> items() const;
    bool isEmpty() const;

    // Appends a village item (value −1, the village pictures) at the end of the top level.
    QModelIndex addVillage(const QString& name);
    // Removes the item with its children; false for an invalid index.
    bool removeItem(const QModelIndex& index);
    // The first item, in display order, whose value is `value`; invalid when none has it.
    QModelIndex findValue(int value) const;
    // The value of the item at `index`; −1 for an invalid index.
    int value(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The one column is named "村组" (the view hides its header; screen readers read it).
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Node;

    Node* nodeOf(const QModelIndex& index) const;
    QIcon icon(int picture, int selectedPicture) const;

    std::unique_ptr<Node> root_;
    mutable QHash<quint64, QIcon> icons_;
};

} // namespace vt
