#pragma once

#include <QByteArray>
#include <optional>

namespace vt {

// General-purpose lossless compression: zlib streams at level 6. Empty input compresses to zero
// bytes, and zero bytes decompress to empty output.
QByteArray compressBytes(const QByteArray& plain);

// The bytes given to compressBytes; nullopt when the input is damaged, cut short or followed by
// other bytes.
std::optional<QByteArray> decompressBytes(const QByteArray& compressed);

// One zlib stream read from the middle of a buffer that holds several one after another.
struct CompressedMember {
    QByteArray data;    // the decompressed bytes
    qsizetype consumed; // how many bytes of the buffer, from the offset, the stream took
};

// Inflates the zlib stream that starts at `offset` and stops at its end; nullopt when there is no
// whole, undamaged stream there. An empty member (zero bytes, see compressBytes) is not a stream:
// the caller recognises it by what follows it.
std::optional<CompressedMember> readCompressedMember(const QByteArray& buffer, qsizetype offset);

} // namespace vt
