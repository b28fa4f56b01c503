/*
 * Reads animated cursor files, builds them from images, and plays them on widgets. Parsing splits
 * the RIFF container into chunks, decodes each frame to a cursor, then lays the frames out step by
 * step with a duration for each. The builder writes the same container with one step per frame.
 * The player takes the parsed steps and runs a timer that moves one shared step index, so its
 * widgets change together.
 */
#include "ui/ani_cursor.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QtEndian>
#include <algorithm>

namespace vt {

namespace {

constexpr quint32 iconFlag = 0x1;     // the frames are icon or cursor files
constexpr quint32 sequenceFlag = 0x2; // a "seq " chunk gives the order of the steps
constexpr quint32 maxFrames = 4096;
constexpr quint32 maxSteps = 4096;
constexpr int anihSize = 36;

// Does no bounds check, nor does readU16; callers make sure beforehand that the bytes are there.
quint32 readU32(const QByteArray& data, qsizetype at) {
    return qFromLittleEndian<quint32>(data.constData() + at);
}

quint16 readU16(const QByteArray& data, qsizetype at) {
    return qFromLittleEndian<quint16>(data.constData() + at);
}

void appendU32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendU16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

// The size field leaves out the padding byte that keeps chunks on even offsets: a body of 5 bytes
// is stored with size 5 and takes 14 bytes in total.
void appendChunk(QByteArray& out, const char* id, const QByteArray& body) {
    out.append(id, 4);
    appendU32(out, quint32(body.size()));
    out.append(body);
    if (body.size() % 2)
        out.append('\0');
}

struct Chunk {
    QByteArray id;
    QByteArray body;
};

// The chunks between `from` and `to`; nullopt when one runs past the end.
std::optional<QList<Chunk>> readChunks(const QByteArray& data, qsizetype from, qsizetype to) {
    QList<Chunk> chunks;
    qsizetype at = from;
    // Fewer than 8 bytes at the end cannot hold a chunk header and are ignored.
    while (at + 8 <= to) {
        const quint32 size = readU32(data, at + 4);
        if (size > quint64(to - at - 8))
            return std::nullopt;
        chunks.append({data.mid(at, 4), data.mid(at + 8, size)});
        // A chunk at 12 with size 5 is followed by one at 26. If the last padding byte is missing,
        // the position just passes the end and the loop stops.
        at += 8 + qsizetype(size) + (size % 2);
    }
    return chunks;
}

// One frame: an icon or cursor file. The hotspot comes from the cursor directory; an icon
// frame points at its middle.
std::optional<QCursor> decodeFrame(const QByteArray& file) {
    // The directory header takes 6 bytes and its first entry 16, which the hotspot read below
    // relies on.
    if (file.size() < 6 + 16)
        return std::nullopt;
    const quint16 reserved = readU16(file, 0);
    const quint16 type = readU16(file, 2);
    const quint16 count = readU16(file, 4);
    if (reserved != 0 || (type != 1 && type != 2) || count == 0 ||
        file.size() < 6 + 16 * qsizetype(count))
        return std::nullopt;

    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;

    QPoint hotspot(image.width() / 2, image.height() / 2);
    // These two fields hold the hotspot in a cursor entry but planes and bit depth in an icon
    // entry, hence the test of the type. The limit keeps the point inside the image.
    if (type == 2)
        hotspot = QPoint(std::min<int>(readU16(file, 6 + 4), image.width() - 1),
                         std::min<int>(readU16(file, 6 + 6), image.height() - 1));
    return QCursor(QPixmap::fromImage(image), hotspot.x(), hotspot.y());
}

// A 32-bit cursor file holding one image.
QByteArray buildCursorFile(const QImage& frame, QPoint hotspot) {
    // Directory entries cannot express more than 256 pixels a side. A 512 by 256 frame becomes 256
    // by 128, while smaller frames keep their size. ARGB32 is not premultiplied, so the colours
    // can be copied as they are.
    const QImage image = frame.scaled(frame.size().boundedTo(QSize(256, 256)), Qt::KeepAspectRatio)
                             .convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    // Mask rows have one bit per pixel, padded to 32 bits: 32 pixels take 4 bytes, 33 take 8.
    // Colour rows need no padding at 4 bytes per pixel.
    const int maskStride = ((w + 31) / 32) * 4;

    QByteArray dib;
    appendU32(dib, 40);
    appendU32(dib, quint32(w));
    appendU32(dib, quint32(h * 2)); // colour rows and mask rows
    appendU16(dib, 1);
    appendU16(dib, 32);
    appendU32(dib, 0);
    appendU32(dib, quint32(w * h * 4 + maskStride * h));
    appendU32(dib, 0);
    appendU32(dib, 0);
    appendU32(dib, 0);
    appendU32(dib, 0);
    // Rows of a bitmap with positive height are stored from the bottom up, in the mask as well.
    for (int y = h - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const char bgra[4] = {char(qBlue(row[x])), char(qGreen(row[x])), char(qRed(row[x])),
                                  char(qAlpha(row[x]))};
            dib.append(bgra, 4);
        }
    }
    // A set mask bit means transparent, with the leftmost pixel in the highest bit: pixel 10 is
    // 0x20 in byte 1. Alpha has to be cut to one bit here, at 128.
    for (int y = h - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QByteArray bits(maskStride, '\0');
        for (int x = 0; x < w; ++x)
            if (qAlpha(row[x]) < 128)
                bits[x / 8] = char(bits[x / 8] | (0x80 >> (x % 8)));
        dib.append(bits);
    }

    QByteArray file;
    appendU16(file, 0);
    appendU16(file, 2); // a cursor
    appendU16(file, 1);
    // The size fields are single bytes, in which 0 stands for 256.
    file.append(char(w >= 256 ? 0 : w));
    file.append(char(h >= 256 ? 0 : h));
    file.append('\0'); // no palette
    file.append('\0');
    appendU16(file, quint16(std::clamp(hotspot.x(), 0, w - 1)));
    appendU16(file, quint16(std::clamp(hotspot.y(), 0, h - 1)));
    appendU32(file, quint32(dib.size()));
    // The image data follows directly after the header and the single entry.
    appendU32(file, 6 + 16);
    file.append(dib);
    return file;
}

} // namespace

std::optional<AnimatedCursor> loadAnimatedCursor(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseAnimatedCursor(file.readAll());
}

std::optional<AnimatedCursor> parseAnimatedCursor(const QByteArray& data) {
    if (data.size() < 12 || !data.startsWith("RIFF") || data.mid(8, 4) != "ACON")
        return std::nullopt;
    // The RIFF size counts from offset 8 and so includes the 4 bytes of "ACON". A file of 100
    // bytes may state at most 92; bytes beyond the stated size are ignored.
    const quint32 riffSize = readU32(data, 4);
    if (riffSize < 4 || riffSize > quint64(data.size() - 8))
        return std::nullopt;
    const auto chunks = readChunks(data, 12, 8 + qsizetype(riffSize));
    if (!chunks)
        return std::nullopt;

    QByteArray header, rate, sequence;
    QList<QByteArray> icons;
    // Chunks may come in any order, so they are collected first and checked against each other
    // afterwards. A repeated header, rate or sequence replaces the earlier one, while icons from
    // several frame lists add up.
    for (const Chunk& chunk : *chunks) {
        if (chunk.id == "anih") {
            header = chunk.body;
        } else if (chunk.id == "rate") {
            rate = chunk.body;
        } else if (chunk.id == "seq ") {
            sequence = chunk.body;
        } else if (chunk.id == "LIST" && chunk.body.startsWith("fram")) {
            // The list body starts with its 4-byte type, so its chunks begin at offset 4.
            const auto frames = readChunks(chunk.body, 4, chunk.body.size());
            if (!frames)
                return std::nullopt;
            for (const Chunk& frame : *frames)
                if (frame.id == "icon")
                    icons.append(frame.body);
        }
    }
    // Both the real length and the length the header states must cover the flags, the last field
    // read, at offset 32.
    if (header.size() < anihSize || readU32(header, 0) < quint32(anihSize))
        return std::nullopt;
    const quint32 frameCount = readU32(header, 4);
    quint32 stepCount = readU32(header, 8);
    const quint32 displayRate = readU32(header, 28);
    const quint32 flags = readU32(header, 32);
    // Frames stored as raw bitmaps are refused. Surplus icons are tolerated, but too few would
    // leave a frame without an image.
    if (!(flags & iconFlag) || frameCount == 0 || frameCount > maxFrames || stepCount > maxSteps ||
        quint32(icons.size()) < frameCount)
        return std::nullopt;
    if (stepCount == 0)
        stepCount = frameCount;
    // With the flag set but no sequence chunk, the frames simply play in file order.
    const bool ordered = (flags & sequenceFlag) && !sequence.isEmpty();
    if (ordered && quint64(sequence.size()) < 4ull * stepCount)
        return std::nullopt;
    // Without a sequence the step number is itself the frame number, so there cannot be more steps
    // than frames.
    if (!ordered && stepCount > frameCount)
        return std::nullopt;
    if (!rate.isEmpty() && quint64(rate.size()) < 4ull * stepCount)
        return std::nullopt;

    // Each frame is decoded once, however many steps show it.
    QList<QCursor> decoded;
    for (quint32 i = 0; i < frameCount; ++i) {
        auto cursor = decodeFrame(icons.at(i));
        if (!cursor)
            return std::nullopt;
        decoded.append(*cursor);
    }

    AnimatedCursor result;
    for (quint32 step = 0; step < stepCount; ++step) {
        const quint32 frame = ordered ? readU32(sequence, 4 * step) : step;
        // Sequence entries come straight from the file and must be checked before they index the
        // decoded frames.
        if (frame >= frameCount)
            return std::nullopt;
        const quint32 length = rate.isEmpty() ? displayRate : readU32(rate, 4 * step);
        result.frames.append(decoded.at(frame));
        // Durations are in sixtieths of a second, held between 1 and 3600, that is one minute; a
        // stored 0 becomes 1.
        result.jiffies.append(int(std::clamp<quint32>(length, 1, 60 * 60)));
    }
    return result;
}

// With no rate or sequence chunk, the one duration in the header applies to each step. An empty
// frame list gives a file that parseAnimatedCursor refuses, since its frame count is 0.
QByteArray buildAniFile(const QList<QImage>& frames, QPoint hotspot, int jiffies) {
    QByteArray icons = "fram";
    int width = 0, height = 0;
    for (const QImage& frame : frames) {
        // The chunk is named "icon" but holds a cursor file, which is what lets decodeFrame
        // recover the hotspot.
        appendChunk(icons, "icon", buildCursorFile(frame, hotspot));
        width = std::max(width, frame.width());
        height = std::max(height, frame.height());
    }

    QByteArray header;
    appendU32(header, anihSize);
    appendU32(header, quint32(frames.size())); // frames
    appendU32(header, quint32(frames.size())); // steps
    appendU32(header, quint32(width));
    appendU32(header, quint32(height));
    appendU32(header, 32); // bits per pixel
    appendU32(header, 1);  // planes
    appendU32(header, quint32(std::max(jiffies, 1)));
    appendU32(header, iconFlag);

    QByteArray body = "ACON";
    appendChunk(body, "anih", header);
    appendChunk(body, "LIST", icons);
    QByteArray file;
    appendChunk(file, "RIFF", body);
    return file;
}

AnimatedCursorPlayer::AnimatedCursorPlayer(AnimatedCursor cursor, QObject* parent)
    : QObject(parent), cursor_(std::move(cursor)) {
    // Steps can differ in length, so show() arms the timer anew for each one.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &AnimatedCursorPlayer::advance);
}

// A widget added during play gets the current frame at once; adding one does not start the timer.
void AnimatedCursorPlayer::addWidget(QWidget* widget) {
    if (!widget)
        return;
    widgets_.append(widget);
    if (!cursor_.frames.isEmpty())
        widget->setCursor(cursor_.frames.at(step_));
}

// Calling this during play goes back to the first step, and the restarted timer replaces the
// pending one.
void AnimatedCursorPlayer::start() {
    step_ = 0;
    show();
}

// The widgets keep the frame they last received.
void AnimatedCursorPlayer::stop() {
    timer_.stop();
}

void AnimatedCursorPlayer::show() {
    if (cursor_.frames.isEmpty())
        return;
    // Widgets deleted since the last step have left null pointers, which must go before the loop
    // dereferences the list.
    widgets_.removeIf([](const QPointer<QWidget>& widget) { return widget.isNull(); });
    for (const auto& widget : std::as_const(widgets_))
        widget->setCursor(cursor_.frames.at(step_));
    // Converts sixtieths to milliseconds, rounding down: 10 give 166 and 1 gives 16. A cursor with
    // a single frame needs no timer.
    if (cursor_.frames.size() > 1)
        timer_.start(std::max(1, cursor_.jiffies.value(step_, 1) * 1000 / 60));
}

void AnimatedCursorPlayer::advance() {
    if (cursor_.frames.isEmpty())
        return;
    // Wraps to the start after the last step: with 3 steps, 2 is followed by 0.
    step_ = (step_ + 1) % int(cursor_.frames.size());
    show();
}

} // namespace vt
