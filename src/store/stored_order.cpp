#include "store/stored_order.h"

#include "store/table_file.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace vt::store {

namespace {

// Keys stay within ±2^61, so the distance of two keys always fits.
constexpr qint64 kKeyLimit = qint64(1) << 61;
// The row ids of records without a key of their own stay below this (a table would need more
// than 10^12 appends to pass it); beyond it a first insert renumbers instead.
constexpr qint64 kRowIdLimit = kKeyLimit / kKeyStep;
// A renumbered window leaves at least this much between two keys: some fourteen more inserts at
// one place before the next renumbering there.
constexpr qint64 kMinGap = kKeyStep >> 6;

qint64 keyAt(const OpenTable& table, int index) {
    return table.hasKeys ? table.keys.at(index) : table.rids.at(index) * kKeyStep;
}

// A key that puts a record at `index` of the stored order; nullopt when none is free.
std::optional<qint64> freeKey(const OpenTable& table, int index) {
    const int count = table.count();
    if (count == 0)
        return kKeyStep;
    if (index == count) {
        const qint64 last = keyAt(table, count - 1);
        return last < kKeyLimit - kKeyStep ? std::optional(last + kKeyStep) : std::nullopt;
    }
    const qint64 next = keyAt(table, index);
    if (index == 0)
        return next > kKeyStep - kKeyLimit ? std::optional(next - kKeyStep) : std::nullopt;
    const qint64 previous = keyAt(table, index - 1);
    if (next - previous < 2)
        return std::nullopt;
    return previous + (next - previous) / 2;
}

} // namespace

bool loadStoredOrder(OpenTable& table) {
    table.rids.clear();
    table.deleted.clear();
    table.keys.clear();
    Statement rows(table.db.get(), table.hasKeys
                                       ? "SELECT rid, del, ord FROM main.records ORDER BY rid"
                                       : "SELECT rid, del FROM main.records ORDER BY rid");
    if (!rows.isValid())
        return false;
    int rc = SQLITE_ROW;
    while ((rc = rows.step()) == SQLITE_ROW) {
        const qint64 rid = rows.intAt(0);
        table.rids.append(rid);
        table.deleted.append(rows.intAt(1) != 0);
        if (table.hasKeys)
            table.keys.append(rows.isNullAt(2) ? rid * kKeyStep : rows.intAt(2));
    }
    if (rc != SQLITE_DONE)
        return false;
    if (std::is_sorted(table.keys.cbegin(), table.keys.cend()))
        return true;                           // stored order is row-id order
    std::vector<std::pair<qint64, int>> order; // key, index in row-id order
    order.reserve(table.keys.size());
    for (int i = 0; i < table.keys.size(); ++i)
        order.emplace_back(table.keys.at(i), i);
    std::sort(order.begin(), order.end());
    QList<qint64> rids, keys;
    QList<bool> deleted;
    rids.reserve(qsizetype(order.size()));
    keys.reserve(qsizetype(order.size()));
    deleted.reserve(qsizetype(order.size()));
    for (const auto& [key, index] : order) {
        rids.append(table.rids.at(index));
        keys.append(key);
        deleted.append(table.deleted.at(index));
    }
    table.rids = std::move(rids);
    table.keys = std::move(keys);
    table.deleted = std::move(deleted);
    return true;
}

KeyPlan planKey(const OpenTable& table, int index) {
    KeyPlan plan;
    plan.addColumn = !table.hasKeys;
    const bool rowIdsFit = table.hasKeys || table.rids.isEmpty() || table.rids.last() < kRowIdLimit;
    if (const auto key = rowIdsFit ? freeKey(table, index) : std::nullopt) {
        plan.key = *key;
        return plan;
    }
    // No key is free between the neighbours: the records of a window around the place get keys
    // spaced evenly, with one free at the place. The window grows until its keys lie far enough
    // apart (or it is the whole table), so a place crowded by many inserts costs a renumbering of
    // a few records now and then, not of the table.
    const int count = table.count();
    for (qint64 half = 16;; half *= 2) {
        const int lo = rowIdsFit ? int(std::max<qint64>(0, index - half)) : 0;
        const int hi = rowIdsFit ? int(std::min<qint64>(count, index + half)) : count;
        const qint64 size = hi - lo + 1; // the window's records and the new one
        qint64 first = kKeyStep, gap = kKeyStep;
        if (lo > 0 && hi < count) {
            const qint64 lower = keyAt(table, lo - 1);
            gap = (keyAt(table, hi) - lower) / (size + 1);
            first = lower + gap;
            if (gap < kMinGap)
                continue;
        } else if (lo > 0) {
            first = keyAt(table, lo - 1) + kKeyStep;
            if (first > kKeyLimit - size * kKeyStep)
                continue;
        } else if (hi < count) {
            first = keyAt(table, hi) - size * kKeyStep;
            if (first < -kKeyLimit)
                continue;
        }
        plan.firstMoved = lo;
        for (qint64 j = 0; j < size; ++j) {
            const qint64 key = first + j * gap;
            if (lo + j == index)
                plan.key = key;
            else
                plan.moved.append(key);
        }
        return plan;
    }
}

bool writeKeyPlan(OpenTable& table, const KeyPlan& plan) {
    if (plan.addColumn && !addOrderKey(table.db))
        return false;
    if (plan.moved.isEmpty())
        return true;
    Statement* update = table.statement("UPDATE main.records SET ord = ?1 WHERE rid = ?2");
    if (!update)
        return false;
    for (int j = 0; j < plan.moved.size(); ++j) {
        if (!update->bindInt(1, plan.moved.at(j)) ||
            !update->bindInt(2, table.rids.at(plan.firstMoved + j)) || !update->run())
            return false;
    }
    return true;
}

void adoptKeyPlan(OpenTable& table, const KeyPlan& plan, int index, qint64 rid) {
    if (plan.addColumn) {
        table.keys.clear();
        table.keys.reserve(table.count() + 1);
        for (qint64 old : table.rids)
            table.keys.append(old * kKeyStep);
    }
    for (int j = 0; j < plan.moved.size(); ++j)
        table.keys[plan.firstMoved + j] = plan.moved.at(j);
    table.hasKeys = true;
    table.keys.insert(index, plan.key);
    table.rids.insert(index, rid);
    table.deleted.insert(index, false);
}

OrderedScan::OrderedScan(OpenTable& table)
    : OrderedScan(table, columnList(int(table.fields.size()))) {}

OrderedScan::OrderedScan(OpenTable& table, const QByteArray& columns)
    : table_(table), follow_(!std::is_sorted(table.rids.cbegin(), table.rids.cend())) {
    const QByteArray select = "SELECT rid, del" +
                              (columns.isEmpty() ? QByteArray() : ", " + columns) +
                              " FROM main.records ";
    statement_ = Statement(table.db.get(), select + (follow_ ? "WHERE rid >= ?1 ORDER BY rid"
                                                             : "WHERE del = 0 ORDER BY rid"));
}

int OrderedScan::step() {
    if (!follow_)
        return statement_.step();
    while (next_ < table_.count() && table_.deleted.at(next_))
        ++next_;
    if (next_ >= table_.count())
        return SQLITE_DONE;
    const qint64 rid = table_.rids.at(next_++);
    if (stepping_) {
        const int rc = statement_.step();
        if (rc == SQLITE_ROW && statement_.intAt(0) == rid)
            return SQLITE_ROW;
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return rc;
    }
    return seek(rid);
}

int OrderedScan::seek(qint64 rid) {
    statement_.reset();
    stepping_ = false;
    if (!statement_.bindInt(1, rid))
        return SQLITE_ERROR;
    const int rc = statement_.step();
    if (rc == SQLITE_DONE || (rc == SQLITE_ROW && statement_.intAt(0) != rid))
        return SQLITE_CORRUPT; // a record of the stored order is not in the file
    stepping_ = rc == SQLITE_ROW;
    return rc;
}

} // namespace vt::store
