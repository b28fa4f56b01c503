/*
 * Packs byte arrays into zlib streams and unpacks them again. The loops share one pattern: hand
 * over input once zlib has used up the last piece, offer output room, call zlib, then count what
 * came out. compressChecked runs inflatesTo over its own result before returning it, while
 * decompressBytes is readCompressedMember from offset zero plus a check that nothing follows. The
 * only state shared between calls is the atomics that callers pass in.
 */
#include "platform/compression.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <zlib.h>

namespace vt {

namespace {

constexpr int kLevel = 6;
constexpr qsizetype kOutputStep = 64 * 1024;
// zlib counts in 32-bit units: feed and drain in pieces no larger than this.
constexpr qsizetype kMaxPiece = std::numeric_limits<uInt>::max() / 2;
constexpr qsizetype kProgressPiece = 1024 * 1024;

Bytef* bytesOf(const QByteArray& array) {
    // constData() does not detach a shared array, and the cast only satisfies zlib's non-const
    // input pointer: zlib does not write through next_in.
    return reinterpret_cast<Bytef*>(const_cast<char*>(array.constData()));
}

} // namespace

QByteArray compressBytes(const QByteArray& plain) {
    // For non-empty input an empty result means that zlib failed, since a finished stream has at
    // least a header and a checksum.
    if (plain.isEmpty())
        return {};
    z_stream stream{};
    if (deflateInit(&stream, kLevel) != Z_OK)
        return {};
    QByteArray out;
    out.resize(qsizetype(deflateBound(&stream, uLong(std::min(plain.size(), kMaxPiece)))));
    qsizetype fed = 0;
    qsizetype written = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (stream.avail_in == 0 && fed < plain.size()) {
            const qsizetype piece = std::min(plain.size() - fed, kMaxPiece);
            stream.next_in = bytesOf(plain) + fed;
            stream.avail_in = uInt(piece);
            fed += piece;
        }
        if (written == out.size())
            out.resize(out.size() + std::max(kOutputStep, out.size() / 2));
        const qsizetype room = std::min(out.size() - written, kMaxPiece);
        stream.next_out = reinterpret_cast<Bytef*>(out.data()) + written;
        stream.avail_out = uInt(room);
        // Z_FINISH is passed only once all input has been handed over, and then on each further
        // call until Z_STREAM_END, as zlib requires.
        status = deflate(&stream, fed == plain.size() ? Z_FINISH : Z_NO_FLUSH);
        written += room - qsizetype(stream.avail_out);
        // Z_BUF_ERROR only says that this call could make no progress; the next round brings fresh
        // input or more room.
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            deflateEnd(&stream);
            return {};
        }
    }
    deflateEnd(&stream);
    out.truncate(written);
    return out;
}

namespace {

// Pieces of input handed to deflate at a time, so that progress and a stop are seen often.
constexpr qsizetype kPiece = 1024 * 1024;

// True when `stream` inflates to exactly `plain` and ends where its bytes end.
bool inflatesTo(const QByteArray& stream, const QByteArray& plain) {
    z_stream inflater{};
    if (inflateInit(&inflater) != Z_OK)
        return false;
    QByteArray scratch(kPiece, Qt::Uninitialized);
    qsizetype fed = 0;
    qsizetype compared = 0;
    int status = Z_OK;
    bool same = true;
    while (same && status != Z_STREAM_END) {
        if (inflater.avail_in == 0) {
            if (fed == stream.size())
                break;
            const qsizetype piece = std::min(stream.size() - fed, kMaxPiece);
            inflater.next_in = bytesOf(stream) + fed;
            inflater.avail_in = uInt(piece);
            fed += piece;
        }
        inflater.next_out = reinterpret_cast<Bytef*>(scratch.data());
        inflater.avail_out = uInt(scratch.size());
        status = inflate(&inflater, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        const qsizetype produced = scratch.size() - qsizetype(inflater.avail_out);
        // The length is tested first so that memcmp cannot read past the end of `plain`: with 10
        // bytes left to compare and 12 produced, the result is already false.
        same =
            produced <= plain.size() - compared &&
            std::memcmp(scratch.constData(), plain.constData() + compared, size_t(produced)) == 0;
        compared += produced;
    }
    // Reaching the end of the stream is not enough: bytes unread in this piece or never fed would
    // mean that something follows it.
    const bool whole = status == Z_STREAM_END && inflater.avail_in == 0 && fed == stream.size();
    inflateEnd(&inflater);
    return same && whole && compared == plain.size();
}

} // namespace

std::optional<QByteArray> compressChecked(const QByteArray& plain, std::atomic<qint64>& taken,
                                          const std::atomic<bool>& stop) {
    if (plain.isEmpty())
        return QByteArray();
    z_stream stream{};
    if (deflateInit(&stream, kLevel) != Z_OK)
        return std::nullopt;
    // The bound of the whole input: the output never has to grow (pages never written are never
    // touched).
    QByteArray out(qsizetype(deflateBound(&stream, uLong(plain.size()))), Qt::Uninitialized);
    qsizetype fed = 0;
    qsizetype written = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        // Looked at before each deflate call, which takes at most 1 MiB of input; inflatesTo does
        // not look at `stop` and runs to its end.
        if (stop.load(std::memory_order_relaxed))
            break;
        if (stream.avail_in == 0 && fed < plain.size()) {
            const qsizetype piece = std::min(plain.size() - fed, kPiece);
            stream.next_in = bytesOf(plain) + fed;
            stream.avail_in = uInt(piece);
            fed += piece;
            // Counted when the piece is handed over, so `taken` reaches plain.size() before the
            // final check is done, and it is not taken back when the work fails.
            taken.fetch_add(piece, std::memory_order_relaxed);
        }
        const qsizetype room = std::min(out.size() - written, kMaxPiece);
        if (room == 0)
            break; // cannot happen within the bound
        stream.next_out = reinterpret_cast<Bytef*>(out.data()) + written;
        stream.avail_out = uInt(room);
        status = deflate(&stream, fed == plain.size() ? Z_FINISH : Z_NO_FLUSH);
        written += room - qsizetype(stream.avail_out);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            break;
    }
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    out.truncate(written);
    if (!inflatesTo(out, plain))
        return std::nullopt;
    return out;
}

std::optional<CompressedMember> readCompressedMember(const QByteArray& buffer, qsizetype offset,
                                                     qsizetype maxSize,
                                                     const InflateProgress& progress,
                                                     std::atomic<qsizetype>* sharedBudget) {
    if (offset < 0 || offset >= buffer.size() || maxSize < 0)
        return std::nullopt;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    QByteArray out;
    qsizetype fed = offset;
    qsizetype written = 0;
    int status = Z_OK;
    // With someone to tell, the input goes in pieces of a MiB.
    const qsizetype pieceSize = progress ? kProgressPiece : kMaxPiece;
    bool stopped = false;
    qsizetype taken = 0; // from the shared budget
    bool overBudget = false;
    while (status != Z_STREAM_END) {
        if (stream.avail_in == 0) {
            if (fed == buffer.size())
                break; // cut short
            // Not called before the first piece or after the last: a 2.5 MiB stream that ends the
            // buffer reports 1 MiB and 2 MiB.
            if (progress && fed > offset && !progress(fed - offset)) {
                stopped = true;
                break;
            }
            const qsizetype piece = std::min(buffer.size() - fed, pieceSize);
            stream.next_in = bytesOf(buffer) + fed;
            stream.avail_in = uInt(piece);
            fed += piece;
        }
        // The array grows from empty to 64, 128, 192, then 288 KiB and so on, up to the limit.
        // With maxSize 100 it stops at 101 bytes: a 100-byte member ends with one byte spare,
        // while a longer one fills the array and is refused.
        if (written == out.size()) {
            if (written > maxSize)
                break; // inflates beyond the limit
            // One byte beyond the limit tells a stream that reaches past it.
            const qsizetype limit =
                maxSize < std::numeric_limits<qsizetype>::max() ? maxSize + 1 : maxSize;
            out.resize(std::min(limit, out.size() + std::max(kOutputStep, out.size() / 2)));
        }
        const qsizetype room = std::min(out.size() - written, kMaxPiece);
        stream.next_out = reinterpret_cast<Bytef*>(out.data()) + written;
        stream.avail_out = uInt(room);
        status = inflate(&stream, Z_NO_FLUSH);
        const qsizetype produced = room - qsizetype(stream.avail_out);
        written += produced;
        if (sharedBudget) {
            taken += produced;
            // fetch_sub returns the value before the subtraction. With 100 left and 150 produced
            // the budget drops to -50, and giving back `taken` after the loop restores 100.
            if (sharedBudget->fetch_sub(produced) < produced) {
                overBudget = true; // the streams together inflate beyond the limit
                break;
            }
        }
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            break; // damaged data, or out of memory
    }
    // `fed` counts whole pieces, so what inflate left unread is taken off. With offset 10, a
    // buffer of 100 bytes and a 40-byte stream, `fed` is 100, avail_in 50 and the result 40.
    const qsizetype consumed = fed - qsizetype(stream.avail_in) - offset;
    inflateEnd(&stream);
    const bool whole = !stopped && !overBudget && status == Z_STREAM_END && written <= maxSize;
    // A whole stream keeps its share, so the budget limits the sum of the successful outputs.
    if (sharedBudget && !whole)
        sharedBudget->fetch_add(taken);
    if (!whole)
        return std::nullopt;
    out.truncate(written);
    return CompressedMember{std::move(out), consumed};
}

std::optional<QByteArray> decompressBytes(const QByteArray& compressed) {
    if (compressed.isEmpty())
        return QByteArray();
    std::optional<CompressedMember> member = readCompressedMember(compressed, 0);
    // Trailing bytes show up as `consumed` falling short of the input's size.
    if (!member || member->consumed != compressed.size())
        return std::nullopt;
    return std::move(member->data);
}

} // namespace vt
