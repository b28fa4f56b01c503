#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <zlib.h>

// Small helpers shared by the fuzz targets.
namespace vt::fuzz {

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A folder that lives as long as the fuzzing process, for the readers that take a path; in
// memory where the machine has /dev/shm, so that the writers' syncs cost nothing.
inline QString scratchFile(const QString& name) {
    static QTemporaryDir folder(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                    ? QStringLiteral("/dev/shm/veltrane-fuzz-XXXXXX")
                                    : QString());
    return folder.path() + u'/' + name;
}

// The input with its CRC-32 appended, so that the readers that check one get past the check.
inline QByteArray withCrc(QByteArray body) {
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(body.constData()),
                            uInt(body.size()));
    for (int i = 0; i < 4; ++i)
        body.append(char((crc >> (8 * i)) & 0xff));
    return body;
}

// `read` given the input as it is and with its CRC-32 appended, for the readers that check a CRC:
// the first finds what the check refuses, the second what lies behind it.
template <typename Read>
void readAsGivenAndWithCrc(const uint8_t* data, size_t size, const Read& read) {
    const QByteArray bytes = bytesOf(data, size);
    read(bytes);
    read(withCrc(bytes));
}

// A broken promise of the code under test: stops the run so that the fuzzer keeps the input.
inline void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace vt::fuzz
