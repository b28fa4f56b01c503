#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace vt::test {

struct ZipMember {
    QString name;
    quint16 flags = 0;
    QByteArray data; // inflated
};

// A strict reader for the archives the program writes: the end record, the central directory, and
// for every member its local header (which must agree with the directory: no data descriptors),
// its deflated data inflated to exactly its size, and its CRC. nullopt, with the reason in
// `error`, on anything amiss.
std::optional<QList<ZipMember>> readZip(const QByteArray& archive, QString* error = nullptr);

// The member of that name, or nullopt.
std::optional<QByteArray> zipMember(const QList<ZipMember>& members, const QString& name);

} // namespace vt::test
