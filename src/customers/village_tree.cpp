#include "customers/village_tree.h"

#include "customers/village_matcher.h"
#include "platform/files.h"
#include "session/session.h"
#include "session/village_groups.h"
#include "store/customer_ledger.h"

#include <algorithm>
#include <vector>

namespace vt {

namespace {

// The pictures of the tree's picture list: village, selected village, customer, selected
// customer (the order of the main window's tree icons).
constexpr int kVillagePicture = 0;
constexpr int kVillageSelectedPicture = 1;
constexpr int kCustomerPicture = 2;
constexpr int kCustomerSelectedPicture = 3;
constexpr qint32 kVillageValue = -1;

struct Customer {
    QString name;
    qint32 recordNumber;
};

} // namespace

QList<TreeCacheItem> buildVillageTree(Session& session) {
    const QStringList groups = villageGroupNames(session.programFolder);
    const VillageMatcher matcher(groups);
    // Customers of each group, in ledger order; one pass over the ledger reads two fields.
    std::vector<std::vector<Customer>> members(groups.size());
    TableEngine& engine = session.engine;
    if (!groups.isEmpty() && engine.setCurrent(kLedgerAlias)) {
        std::vector<int> found;
        for (engine.first(); !engine.atEnd(); engine.skip()) {
            if (engine.isDeleted())
                continue;
            matcher.groupsIn(engine.read(ledger::用户地址).toString(), found);
            if (found.empty())
                continue;
            const Customer customer{engine.read(ledger::用户名称).toString(),
                                    engine.recordNumber()};
            for (int group : found)
                members[group].push_back(customer);
        }
        engine.first();
    }

    QList<TreeCacheItem> tree;
    tree.reserve(groups.size());
    for (qsizetype g = 0; g < groups.size(); ++g) {
        TreeCacheItem village{
            groups.at(g), kVillagePicture, kVillageSelectedPicture, kVillageValue, {}};
        village.children.reserve(qsizetype(members[g].size()));
        for (const Customer& customer : members[g])
            village.children.append(TreeCacheItem{customer.name,
                                                  kCustomerPicture,
                                                  kCustomerSelectedPicture,
                                                  customer.recordNumber,
                                                  {}});
        tree.append(std::move(village));
    }
    // The tree of a viewed backup is never cached over the program folder's.
    if (session.showingBackup)
        return tree;
    // An empty tree is not cached, and no older tree may stand in for it.
    const QString cache = session.file(kTreeCacheFile);
    if (tree.isEmpty())
        removeFile(cache);
    else
        writeTreeCache(cache, tree);
    return tree;
}

QList<TreeCacheItem> loadOrBuildVillageTree(Session& session) {
    const auto cached = readTreeCache(session.file(kTreeCacheFile));
    if (cached && !cached->isEmpty())
        return *cached;
    return buildVillageTree(session);
}

void CustomerSearchLists::fill(Session& session) {
    clear();
    const QString nameFile = session.file(kNameIndexFile);
    const QString numberFile = session.file(kNumberIndexFile);
    // The files belong to the program folder's ledger, not to a viewed backup's.
    const bool useFiles = !session.showingBackup;
    const auto names = useFiles ? readSearchIndex(nameFile) : std::nullopt;
    const auto numbers = useFiles ? readSearchIndex(numberFile) : std::nullopt;
    if (names && numbers && names->size() == numbers->size()) {
        names_ = *names;
        numbers_ = *numbers;
        index();
        return;
    }

    TableEngine& engine = session.engine;
    if (!engine.setCurrent(kLedgerAlias))
        return;
    names_.reserve(engine.recordCount());
    numbers_.reserve(engine.recordCount());
    for (engine.first(); !engine.atEnd(); engine.skip()) {
        if (engine.isDeleted())
            continue;
        const qint32 record = engine.recordNumber();
        names_.append(SearchEntry{engine.read(ledger::用户名称).toString(), record});
        numbers_.append(SearchEntry{engine.read(ledger::用户编号).toString(), record});
    }
    engine.first();
    // A ledger beyond the files' entry count keeps its lists in memory only; the two files
    // are written as a pair or not at all.
    if (useFiles &&
        (!writeSearchIndex(nameFile, names_) || !writeSearchIndex(numberFile, numbers_))) {
        removeFile(nameFile);
        removeFile(numberFile);
    }
    index();
}

void CustomerSearchLists::clear() {
    names_.clear();
    numbers_.clear();
    firstByName_.clear();
    firstByNumber_.clear();
}

void CustomerSearchLists::index() {
    const auto firstOf = [](const QList<SearchEntry>& entries, QHash<QString, qint32>& first) {
        first.clear();
        first.reserve(entries.size());
        // Walking backwards, the first entry of a text is the last one written.
        for (auto it = entries.crbegin(); it != entries.crend(); ++it)
            first.insert(it->text, it->recordNumber);
    };
    firstOf(names_, firstByName_);
    firstOf(numbers_, firstByNumber_);
}

std::optional<int> CustomerSearchLists::findName(const QString& text) const {
    const auto it = firstByName_.constFind(text);
    return it == firstByName_.cend() ? std::nullopt : std::optional<int>(*it);
}

std::optional<int> CustomerSearchLists::findNumber(const QString& text) const {
    const auto it = firstByNumber_.constFind(text);
    return it == firstByNumber_.cend() ? std::nullopt : std::optional<int>(*it);
}

} // namespace vt
