#pragma once

#include <QByteArray>
#include <atomic>
#include <functional>
#include <limits>
#include <optional>

namespace vt {

// General-purpose lossless compression: zlib streams at level 6. Empty input compresses to zero
// bytes, and zero bytes decompress to empty output.
QByteArray compressBytes(const QByteArray& plain);

// The bytes given to compressBytes; nullopt when the input is damaged, cut short or followed by
// other bytes.
std::optional<QByteArray> decompressBytes(const QByteArray& compressed);

// compressBytes that checks its own work: the stream is inflated again and compared with `plain`
// before it is returned, so a stream that would not give back exactly these bytes is never
// handed on. The input is taken in pieces; `taken` grows by each piece's size as it is deflated,
// and the work stops (nullopt) soon after `stop` is set. Nullopt also when zlib fails or the check
// does not hold. Safe to call from several threads at once on different inputs.
std::optional<QByteArray> compressChecked(const QByteArray& plain, std::atomic<qint64>& taken,
                                          const std::atomic<bool>& stop);

// One zlib stream read from the middle of a buffer that holds several one after another.
struct CompressedMember {
    QByteArray data;    // the decompressed bytes
    qsizetype consumed; // how many bytes of the buffer, from the offset, the stream took
};

// Inflates the zlib stream that starts at `offset` and stops at its end; nullopt when there is no
// whole, undamaged stream there, or when it would inflate to more than `maxSize` bytes (the
// output never grows far beyond that). An empty member (zero bytes, see compressBytes) is not a
// stream: the caller recognises it by what follows it.
//
// `progress`, when given, is told after every MiB of input how many bytes of the buffer, from the
// offset, have been taken; answering false stops the work (nullopt).
//
// `sharedBudget`, when given, is a number of bytes shared with other streams inflated at the same
// time: the output is taken from it as it comes, and the stream fails (nullopt) when it runs out.
// A stream that fails gives back what it took. Safe to call from several threads at once.
using InflateProgress = std::function<bool(qsizetype consumed)>;
std::optional<CompressedMember>
readCompressedMember(const QByteArray& buffer, qsizetype offset,
                     qsizetype maxSize = std::numeric_limits<qsizetype>::max(),
                     const InflateProgress& progress = {},
                     std::atomic<qsizetype>* sharedBudget = nullptr);

} // namespace vt
