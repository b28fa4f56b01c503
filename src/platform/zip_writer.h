#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <memory>

namespace vt {

// Writes a zip archive to a seekable device, one member after another, each member deflated as
// it is written: the bytes of a member go in a chunk at a time (1 MiB), the chunks are deflated
// side by side on worker threads (each chunk primed with the 32 KiB before it, the way parallel
// gzip does it) and written in order, so a member of any size streams through in bounded memory.
// A member's local header is written first and its CRC and sizes filled in once it is complete.
//
// Members and the archive stay below 4 GiB (no zip64): a member or archive that would grow beyond
// that makes the writer fail rather than write a file readers misread. Names are UTF-8 (the
// language flag is set). After a failure every call returns false; the device is left as it is.
class ZipWriter {
public:
    struct Options {
        int level = 1;   // zlib's deflate level, 0 (stored in deflate blocks) to 9
        int threads = 2; // deflating threads; 0 deflates on the calling thread
    };

    ZipWriter(QIODevice& out, Options options);
    explicit ZipWriter(QIODevice& out);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // A whole member at once.
    bool addFile(const QString& name, const QByteArray& bytes);
    // A member written in pieces: begin, write any number of times, end.
    bool beginFile(const QString& name);
    bool write(const char* data, qsizetype size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    bool endFile();
    // Writes the central directory; the archive is complete when this returns true.
    bool finish();

    bool failed() const { return failed_; }

    // The largest size of a member or of the archive.
    static constexpr quint64 kLimit = 0xFFFFFFFEull;

private:
    class Deflater;
    struct Entry {
        QByteArray name;
        quint32 crc = 0;
        quint64 packed = 0;
        quint64 size = 0;
        quint64 offset = 0;
    };

    bool fail();
    bool put(const QByteArray& bytes);
    bool dispatch(bool last);
    bool drain(bool all);

    QIODevice& out_;
    Options options_;
    std::unique_ptr<Deflater> deflater_;
    QList<Entry> entries_;
    QByteArray chunk_;
    std::shared_ptr<const QByteArray> previous_;
    quint64 written_ = 0;
    bool open_ = false;
    bool failed_ = false;
};

} // namespace vt
