#include "store/table_schema.h"

#include "store/open_table.h"
#include "store/record_identity.h"
#include "store/sqlite_handle.h"
#include "store/table_file.h"

#include <QStringList>

namespace vt {

namespace {

using store::Connection;
using store::Statement;

// Every object of the attached database `schema` (sqlite_master without the page numbers), one
// line each in name order; nullopt when the schema cannot be read.
std::optional<QStringList> schemaObjects(Connection& connection, const QByteArray& schema) {
    Statement objects(connection.get(), "SELECT type, name, tbl_name, sql FROM " + schema +
                                            ".sqlite_master ORDER BY name, type");
    if (!objects.isValid())
        return std::nullopt;
    QStringList lines;
    int rc = SQLITE_ROW;
    while ((rc = objects.step()) == SQLITE_ROW) {
        const QString sql = objects.isNullAt(3) ? QStringLiteral("(none)") : objects.textAt(3);
        lines.append(QStringList{objects.textAt(0), objects.textAt(1), objects.textAt(2), sql}.join(
            QChar(u'\x1f')));
    }
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return lines;
}

struct PairObjects {
    QStringList table;
    QStringList memos;
    friend bool operator==(const PairObjects&, const PairObjects&) = default;
};

std::optional<PairObjects> pairObjects(Connection& connection) {
    const auto table = schemaObjects(connection, "main");
    const auto memos = schemaObjects(connection, "memo");
    if (!table || !memos)
        return std::nullopt;
    return PairObjects{*table, *memos};
}

// What the engine adds to a pair after making it: the order key and the identity column, in the
// order the pair got them, and the search indexes.
struct PairAdditions {
    QByteArrayList columns;
    QList<int> indexes;
};

// The additions of the open pair whose objects are `objects`, as far as the engine makes them;
// whatever else the pair holds shows when its objects are compared with what the engine makes.
PairAdditions additionsOf(Connection& pair, const PairObjects& objects, qsizetype fieldCount) {
    PairAdditions additions;
    Statement columns(pair.get(),
                      "SELECT name FROM pragma_table_info('records', 'main') ORDER BY cid");
    while (columns.isValid() && columns.step() == SQLITE_ROW) {
        const QByteArray name = columns.textAt(0).toLatin1();
        if ((name == "ord" && store::hasOrderKey(pair)) || name == store::kIdentityColumn)
            additions.columns.append(name);
    }
    for (int position = 1; position <= fieldCount; ++position) {
        const QString index = QString::fromLatin1(store::findIndexName(position));
        for (const QString& line : objects.table)
            if (line.startsWith(QStringLiteral("index") + QChar(u'\x1f') + index + QChar(u'\x1f')))
                additions.indexes.append(position);
    }
    return additions;
}

// The objects this engine makes for a pair with `fields` and `additions`, made by its own code
// in memory.
std::optional<PairObjects> madeObjects(const FieldList& fields, const PairAdditions& additions) {
    Connection made;
    if (!made.open(QStringLiteral(":memory:"), true) ||
        !made.exec("ATTACH DATABASE ':memory:' AS memo") || !made.exec("BEGIN") ||
        !store::createPairTables(made, fields, "reference"))
        return std::nullopt;
    for (const QByteArray& column : additions.columns)
        if (!(column == "ord" ? store::addOrderKey(made) : store::addIdentityColumn(made)))
            return std::nullopt;
    for (const int position : additions.indexes)
        if (!store::addFindIndex(made, position))
            return std::nullopt;
    if (!made.exec("COMMIT"))
        return std::nullopt;
    return pairObjects(made);
}

} // namespace

std::optional<FieldList> ownPairFields(const QString& kvrPath) {
    const QString kvr = store::absolutePath(kvrPath);
    const QString edt = store::companionOf(kvr);
    if (store::pairOpenInProcess(kvr) || !store::looksLikeTableFile(kvr) ||
        !store::looksLikeTableFile(edt))
        return std::nullopt;
    Connection pair;
    if (!pair.openReadOnly(kvr) || !store::attachCompanionReadOnly(pair, edt))
        return std::nullopt;
    const std::optional<FieldList> fields = store::readFieldList(pair);
    if (!fields)
        return std::nullopt;
    const std::optional<PairObjects> found = pairObjects(pair);
    if (!found)
        return std::nullopt;
    const std::optional<PairObjects> made =
        madeObjects(*fields, additionsOf(pair, *found, fields->size()));
    if (!made || *found != *made)
        return std::nullopt;
    return fields;
}

} // namespace vt
