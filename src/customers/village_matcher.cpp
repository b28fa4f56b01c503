/*
 * Builds a character tree from the names and walks it from each start position of a text,
 * collecting the names that end along the way. Nodes sit in one vector and are linked by index,
 * with node 0 as the root.
 */
#include "customers/village_matcher.h"

#include <algorithm>

namespace vt {

VillageMatcher::VillageMatcher(const QStringList& names) : nodes_(1) {
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names.at(i);
        if (name.isEmpty())
            continue; // an empty name is in no address
        int node = 0;
        for (const QChar c : name) {
            const auto it = nodes_[node].next.constFind(c.unicode());
            if (it != nodes_[node].next.cend()) {
                node = *it;
                continue;
            }
            const int added = int(nodes_.size());
            nodes_[node].next.insert(c.unicode(), added);
            // Growing the vector may move the nodes, which indexes survive and references would
            // not.
            nodes_.emplace_back();
            node = added;
        }
        nodes_[node].names.push_back(int(i));
    }
}

void VillageMatcher::groupsIn(QStringView text, std::vector<int>& found) const {
    found.clear();
    for (qsizetype start = 0; start < text.size(); ++start) {
        int node = 0;
        for (qsizetype i = start; i < text.size(); ++i) {
            const auto& next = nodes_[node].next;
            const auto it = next.constFind(text.at(i).unicode());
            if (it == next.cend())
                break;
            node = *it;
            // With the names 东风村 and 东风村三组, the address 东风村三组12号 yields the first after three
            // characters and the second after five.
            found.insert(found.end(), nodes_[node].names.begin(), nodes_[node].names.end());
        }
    }
    // A name that occurs twice in the text was collected twice; sorting puts the copies side by
    // side for unique.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
}

} // namespace vt
