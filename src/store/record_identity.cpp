/*
 * Finds and adds the identity column of the records, and draws the random values stored in it.
 */
#include "store/record_identity.h"

#include <QRandomGenerator>

namespace vt::store {

bool hasIdentityColumn(Connection& connection, const QByteArray& schema) {
    Statement column(connection.get(),
                     "SELECT 1 FROM pragma_table_info('records', ?1) WHERE name = ?2");
    return column.isValid() && column.bindText(1, QString::fromLatin1(schema)) &&
           column.bindText(2, QString::fromLatin1(kIdentityColumn)) && column.step() == SQLITE_ROW;
}

bool addIdentityColumn(Connection& connection, const QByteArray& schema) {
    // A schema name cannot be bound as a parameter in ALTER TABLE, so it is joined into the text.
    return connection.exec("ALTER TABLE " + schema + ".records ADD COLUMN " +
                           QByteArray(kIdentityColumn) + " INTEGER");
}

qint64 newIdentity() {
    qint64 identity = 0;
    // The shift clears the sign bit, so the value is never negative; a zero is drawn again.
    while (identity == 0)
        identity = qint64(QRandomGenerator::system()->generate64() >> 1);
    return identity;
}

} // namespace vt::store
