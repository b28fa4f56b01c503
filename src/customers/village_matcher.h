#pragma once

#include <QHash>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace vt {

// Finds which village group names occur in an address, in one walk over the address instead of
// one search per group: the names are kept in a character tree.
class VillageMatcher {
public:
    explicit VillageMatcher(const QStringList& names);
    // The indexes (into `names`) of every name that occurs in `text` as a plain, case-sensitive
    // substring, each once, ascending. `found` is reused so that a scan allocates nothing.
    void groupsIn(QStringView text, std::vector<int>& found) const;

private:
    struct Node {
        QHash<char16_t, int> next;
        std::vector<int> names; // names ending here
    };
    std::vector<Node> nodes_;
};

} // namespace vt
