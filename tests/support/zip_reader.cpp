/*
 * Reads a ZIP archive in memory from its end backwards: the end record leads to the central
 * directory, and each directory entry leads to a local header and its deflated data. readZip()
 * hands over the members only when all of them pass, and the first failure ends the reading with
 * its reason. zipMember() then searches the resulting list by name.
 */
#include "support/zip_reader.h"

#include <zlib.h>

namespace vt::test {

namespace {

// ZIP numbers are little-endian: the bytes 34 12 give 0x1234. The cast to uchar keeps bytes from
// 0x80 up from turning negative. Callers check the range beforehand.
quint32 at16(const QByteArray& bytes, qsizetype at) {
    return quint32(uchar(bytes[at])) | quint32(uchar(bytes[at + 1])) << 8;
}

quint32 at32(const QByteArray& bytes, qsizetype at) {
    return at16(bytes, at) | at16(bytes, at + 2) << 16;
}

std::optional<QByteArray> inflated(const QByteArray& packed, quint32 size) {
    z_stream stream = {};
    // Negative window bits mean raw deflate data without the zlib header and trailer, which is the
    // form a ZIP member has.
    if (inflateInit2(&stream, -15) != Z_OK)
        return std::nullopt;
    QByteArray out(qsizetype(size) + 1, '\0'); // one more: data beyond the size shows
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = inflate(&stream, Z_FINISH);
    // The stream must end by itself, use up its input and give exactly `size` bytes. For a size of
    // 10 the buffer holds 11, so an eleventh byte shows up in total_out.
    const bool whole = status == Z_STREAM_END && stream.avail_in == 0 && stream.total_out == size;
    inflateEnd(&stream);
    if (!whole)
        return std::nullopt;
    out.resize(size);
    return out;
}

} // namespace

std::optional<QList<ZipMember>> readZip(const QByteArray& archive, QString* error) {
    const auto failed = [&](const QString& why) -> std::optional<QList<ZipMember>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // 22 bytes is an end record without an archive comment, so an archive with such a comment is
    // refused here.
    const qsizetype end = archive.size() - 22;
    if (end < 0 || at32(archive, end) != 0x06054b50)
        return failed(QStringLiteral("no end record at the end"));
    const quint32 count = at16(archive, end + 10);
    const quint32 directorySize = at32(archive, end + 12);
    const quint32 directoryStart = at32(archive, end + 16);
    // Both entry counts must agree, and the directory must end exactly where the end record
    // starts, with no gap.
    if (at16(archive, end + 8) != count || qsizetype(directoryStart) + directorySize != end)
        return failed(QStringLiteral("the end record does not match the directory"));
    QList<ZipMember> members;
    qsizetype at = directoryStart;
    for (quint32 i = 0; i < count; ++i) {
        if (at + 46 > end || at32(archive, at) != 0x02014b50)
            return failed(QStringLiteral("bad directory entry %1").arg(i));
        ZipMember member;
        member.flags = quint16(at16(archive, at + 8));
        const quint32 method = at16(archive, at + 10);
        const quint32 crc = at32(archive, at + 16);
        const quint32 packed = at32(archive, at + 20);
        const quint32 size = at32(archive, at + 24);
        const quint32 nameSize = at16(archive, at + 28);
        // The lengths of the extra field and the entry comment, which are passed over unread.
        const quint32 skip = at16(archive, at + 30) + at16(archive, at + 32);
        const quint32 local = at32(archive, at + 42);
        const QByteArray name = archive.mid(at + 46, nameSize);
        member.name = QString::fromUtf8(name);
        at += 46 + nameSize + skip;
        // Method 8 is deflate; a member that is merely stored is refused too.
        if (method != 8)
            return failed(member.name + QStringLiteral(": not deflated"));
        // The range check stands first, so at32() and at16() are not reached for a header beyond
        // the end. Widening `local` before adding 30 keeps the sum from wrapping at 32 bits.
        if (qsizetype(local) + 30 > end || at32(archive, local) != 0x04034b50 ||
            at16(archive, local + 6) != member.flags || at16(archive, local + 8) != method ||
            at32(archive, local + 14) != crc || at32(archive, local + 18) != packed ||
            at32(archive, local + 22) != size || at16(archive, local + 26) != nameSize ||
            archive.mid(local + 30, nameSize) != name)
            return failed(member.name + QStringLiteral(": local header differs"));
        // The extra field's length is taken from the local header, as it may differ from the one
        // in the directory.
        const qsizetype data = local + 30 + nameSize + at16(archive, local + 28);
        if (data + packed > directoryStart)
            return failed(member.name + QStringLiteral(": data beyond the directory"));
        const std::optional<QByteArray> bytes = inflated(archive.mid(data, packed), size);
        if (!bytes)
            return failed(member.name + QStringLiteral(": does not inflate to its size"));
        if (quint32(crc32(0, reinterpret_cast<const Bytef*>(bytes->constData()),
                          uInt(bytes->size()))) != crc)
            return failed(member.name + QStringLiteral(": CRC differs"));
        member.data = *bytes;
        members << member;
    }
    return members;
}

// With duplicate names the first member in directory order wins.
std::optional<QByteArray> zipMember(const QList<ZipMember>& members, const QString& name) {
    for (const ZipMember& member : members)
        if (member.name == name)
            return member.data;
    return std::nullopt;
}

} // namespace vt::test
