#pragma once

#include "store/program_files.h"

#include <QList>
#include <QString>
#include <optional>

namespace vt {

// The search-index caches of the main window's two search lists: "zhk1" (customer names) and
// "zhk2" (customer numbers), one entry per ledger record in record order.

struct SearchEntry {
    QString text;
    qint32 recordNumber = 0;

    friend bool operator==(const SearchEntry&, const SearchEntry&) = default;
};

// File layout, all integers little-endian:
//   count    16-bit signed integer n
//   texts    n times: 32-bit length L, then the L GB18030 bytes of the text (no terminator)
//   gap      ten zero bytes
//   numbers  n times: 32-bit record number, in the order of the texts
// The count field holds at most kMaxSearchEntries entries.
inline constexpr int kMaxSearchEntries = 32767;

// Replaces the file at `path` atomically. A list longer than kMaxSearchEntries cannot be
// written in this layout: false, and nothing is written (the file is only a cache; the search
// then works from the ledger itself).
bool writeSearchIndex(const QString& path, const QList<SearchEntry>& entries);

// The entries of the file. The record numbers are found by counting the entries, so empty texts
// (even many in a row) read back as they were written. A missing file, or one that does not have
// exactly this layout (too short, a length running past the end, no ten zero bytes where they
// belong, bytes left over), gives nullopt: the caller rebuilds the list.
std::optional<QList<SearchEntry>> readSearchIndex(const QString& path);

} // namespace vt
