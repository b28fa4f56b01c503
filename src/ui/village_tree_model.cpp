/*
 * Holds a tree of items in memory and serves it to Qt's item views through a single column. The
 * nodes hang below a root that is itself never shown, and every valid index carries a pointer to
 * its node. setItems() replaces the whole tree and items() copies it out again, while addVillage()
 * and removeItem() change single rows between the begin and end calls that views rely on. Each
 * node stores its own row, so parent() and findValue() can make an index without searching the
 * siblings.
 */
#include "ui/village_tree_model.h"

#include "ui/pictures.h"

namespace vt {

// An item. Nodes live on the heap so that an index's pointer stays valid while rows around it
// come and go; `row` is kept up to date by every insertion and removal.
struct VillageTreeModel::Node {
    QString text;
    int picture = 0;
    int selectedPicture = 0;
    qint32 value = 0;
    // Not owning, and null only for the root; ownership runs downwards through `children`.
    Node* parent = nullptr;
    int row = 0;
    std::vector<std::unique_ptr<Node>> children;
};

namespace {

// The helpers below take the node type as a template parameter: it is private to the model.

template <typename NodeT> void renumberFrom(NodeT* parent, size_t first) {
    // Siblings before `first` keep their place, so only the later ones are renumbered.
    for (size_t i = first; i < parent->children.size(); ++i)
        parent->children[i]->row = int(i);
}

template <typename NodeT> void build(NodeT* parent, const QList<TreeCacheItem>& items) {
    parent->children.reserve(size_t(items.size()));
    for (const TreeCacheItem& item : items) {
        auto node = std::make_unique<NodeT>();
        node->text = item.text;
        node->picture = item.picture;
        node->selectedPicture = item.selectedPicture;
        node->value = item.value;
        node->parent = parent;
        // Read before the push_back below, so it equals the place the node is about to take.
        node->row = int(parent->children.size());
        build(node.get(), item.children);
        parent->children.push_back(std::move(node));
    }
}

// Keeps order and nesting, the reverse of build().
template <typename NodeT> QList<TreeCacheItem> collect(const NodeT* parent) {
    QList<TreeCacheItem> items;
    items.reserve(qsizetype(parent->children.size()));
    for (const auto& node : parent->children) {
        TreeCacheItem item;
        item.text = node->text;
        item.picture = node->picture;
        item.selectedPicture = node->selectedPicture;
        item.value = node->value;
        item.children = collect(node.get());
        items << std::move(item);
    }
    return items;
}

// Searches depth first: an item, then all below it, then its next sibling. Among equal values the
// one highest in the fully expanded tree is found.
template <typename NodeT> const NodeT* findFirst(const NodeT* parent, int value) {
    for (const auto& node : parent->children) {
        if (node->value == value)
            return node.get();
        if (const NodeT* found = findFirst(node.get(), value))
            return found;
    }
    return nullptr;
}

} // namespace

VillageTreeModel::VillageTreeModel(QObject* parent)
    : QAbstractItemModel(parent), root_(std::make_unique<Node>()) {}

VillageTreeModel::~VillageTreeModel() = default;

void VillageTreeModel::setItems(const QList<TreeCacheItem>& items) {
    beginResetModel();
    // The old nodes die here, inside the reset, so indexes taken earlier must not be used
    // afterwards.
    root_ = std::make_unique<Node>();
    build(root_.get(), items);
    endResetModel();
}

QList<TreeCacheItem> VillageTreeModel::items() const {
    return collect(root_.get());
}

bool VillageTreeModel::isEmpty() const {
    return root_->children.empty();
}

// The village is appended at the top level without sorting or a check for an equal name.
QModelIndex VillageTreeModel::addVillage(const QString& name) {
    const int row = int(root_->children.size());
    beginInsertRows(QModelIndex(), row, row);
    auto node = std::make_unique<Node>();
    node->text = name;
    node->picture = int(TreeIcon::VillageClosed);
    node->selectedPicture = int(TreeIcon::VillageOpen);
    // The same number value() gives for an invalid index, so -1 alone does not tell the two apart.
    node->value = -1;
    node->parent = root_.get();
    node->row = row;
    root_->children.push_back(std::move(node));
    endInsertRows();
    return index(row, 0);
}

bool VillageTreeModel::removeItem(const QModelIndex& index) {
    // An index of another model would carry a pointer that is not a Node.
    if (!index.isValid() || index.model() != this)
        return false;
    Node* node = nodeOf(index);
    Node* parent = node->parent;
    // Copied because the erase below destroys the node.
    const int row = node->row;
    beginRemoveRows(index.parent(), row, row);
    parent->children.erase(parent->children.begin() + row);
    // Must be done before endRemoveRows(), when views start asking again. Removing row 1 of 4
    // turns rows 2 and 3 into 1 and 2.
    renumberFrom(parent, size_t(row));
    endRemoveRows();
    return true;
}

QModelIndex VillageTreeModel::findValue(int value) const {
    const Node* found = findFirst(root_.get(), value);
    return found ? createIndex(found->row, 0, const_cast<Node*>(found)) : QModelIndex();
}

int VillageTreeModel::value(const QModelIndex& index) const {
    return index.isValid() ? nodeOf(index)->value : -1;
}

// An invalid index stands for the root, so index() and rowCount() handle the top level like any
// other.
VillageTreeModel::Node* VillageTreeModel::nodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : root_.get();
}

QModelIndex VillageTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const Node* node = nodeOf(parent);
    if (column != 0 || row < 0 || size_t(row) >= node->children.size())
        return {};
    return createIndex(row, 0, node->children[size_t(row)].get());
}

QModelIndex VillageTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    Node* parent = nodeOf(child)->parent;
    // The root has no index of its own, so top-level items report an invalid parent.
    if (!parent || parent == root_.get())
        return {};
    return createIndex(parent->row, 0, parent);
}

int VillageTreeModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children. An invalid index has column -1 and passes on to the root.
    if (parent.column() > 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

int VillageTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool VillageTreeModel::hasChildren(const QModelIndex& parent) const {
    return !nodeOf(parent)->children.empty();
}

QVariant VillageTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const Node* node = nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return node->text;
    case Qt::DecorationRole:
        return icon(node->picture, node->selectedPicture);
    case ValueRole:
        return node->value;
    default:
        return {};
    }
}

QVariant VillageTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("村组");
    return {};
}

Qt::ItemFlags VillageTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// The view draws a selected item with the icon's Selected mode: the item's second picture.
QIcon VillageTreeModel::icon(int picture, int selectedPicture) const {
    // One number for the pair: pictures 1 and 2 give 0x100000002. The casts to quint32 keep a
    // negative picture number from spilling into the other half.
    const quint64 key = (quint64(quint32(picture)) << 32) | quint32(selectedPicture);
    auto it = icons_.constFind(key);
    if (it != icons_.constEnd())
        return *it;
    const auto pixmap = [](int index) {
        // Numbers outside 0 to 3 are moved to the nearest end, so 7 draws picture 3.
        return treeIcon(TreeIcon(qBound(0, index, 3))).pixmap(16, 16);
    };
    QIcon icon;
    icon.addPixmap(pixmap(picture), QIcon::Normal);
    icon.addPixmap(pixmap(selectedPicture), QIcon::Selected);
    icons_.insert(key, icon);
    return icon;
}

} // namespace vt
