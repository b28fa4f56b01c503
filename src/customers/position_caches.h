#pragma once

namespace vt {

struct Session;

// The caches that name customers by record number: the search indexes "zhk1" and "zhk2" and the
// village-tree cache "sxk". A change that moves records or adds or removes one removes them,
// durably, before the change commits: a crash after the commit then finds no cache pointing at
// the wrong customer, and the next start builds them again from the ledger.
void dropPositionCaches(Session& session);

} // namespace vt
