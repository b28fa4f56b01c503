/*
 * Writes a zip archive whose file data is cut into 1 MiB chunks, deflated on worker threads and
 * joined again in order. For each file the calls run beginFile, write as often as needed, endFile;
 * finish comes last and writes the directory from entries_. Data goes from chunk_ through dispatch
 * to Deflater, and drain takes the packed chunks back and puts them on the device. The calling
 * thread alone touches the device and the entries. After a failure failed_ makes the later calls
 * fail too.
 */
#include "platform/zip_writer.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>
#include <zlib.h>

namespace vt {

namespace {

constexpr qsizetype kChunk = 1 << 20;
constexpr qsizetype kWindow = 32768;
constexpr quint16 kVersionNeeded = 20;
constexpr quint16 kUtf8Names = 0x0800;
constexpr quint16 kDeflated = 8;
constexpr quint16 kDosDate = (0 << 9) | (1 << 5) | 1; // 1980-01-01, the epoch of zip times

// Numbers in a zip are little-endian: the signature 0x04034b50 goes out as the bytes 50 4B 03 04.
void put16(QByteArray& out, quint32 value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void put32(QByteArray& out, quint32 value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

bool isAscii(const QByteArray& bytes) {
    for (const char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

} // namespace

// Deflates chunks on worker threads (or on the caller's when there are none) and hands the results
// back in the order the chunks came.
class ZipWriter::Deflater {
public:
    struct Job {
        std::shared_ptr<const QByteArray> input;
        std::shared_ptr<const QByteArray> dictionary; // the chunk before, or null
        bool last = false;
    };
    struct Result {
        QByteArray packed;
        quint32 crc = 0;
        qsizetype size = 0;
        bool ok = false;
    };

    Deflater(int level, int threads) : level_(level) {
        // Threads start in the body, once the mutex, queues and counters declared after threads_
        // exist, since work uses them at once.
        for (int i = 0; i < threads; ++i)
            threads_.emplace_back([this] { work(); });
    }
    ~Deflater() {
        {
            std::lock_guard lock(mutex_);
            // Jobs still queued are dropped, while one already running is finished before its
            // thread joins.
            stop_ = true;
        }
        jobsReady_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }

    void submit(Job job) {
        // submitted_ and taken_ are used by the calling thread alone and so need no lock.
        const quint64 number = submitted_++;
        if (threads_.empty()) {
            done_[number] = run(job);
            return;
        }
        {
            std::lock_guard lock(mutex_);
            jobs_.emplace_back(number, std::move(job));
        }
        jobsReady_.notify_one();
    }
    qsizetype pending() const { return qsizetype(submitted_ - taken_); }
    // The result of the oldest chunk not taken yet; waits for it.
    Result take() {
        // Workers may finish out of order, so the wait is for this very number: if chunk 1 is done
        // first, it stays in done_ until chunk 0 is taken. With nothing pending the wait would not
        // end, so drain checks pending first.
        const quint64 number = taken_++;
        std::unique_lock lock(mutex_);
        resultReady_.wait(lock, [&] { return done_.count(number) > 0; });
        Result result = std::move(done_[number]);
        done_.erase(number);
        return result;
    }

private:
    void work() {
        z_stream stream = {};
        // Window bits of -15 give raw deflate without the zlib header and checksum, as a zip entry
        // needs. The stream lives as long as the thread and is reset for each chunk, which saves
        // allocating it again.
        const bool ready =
            deflateInit2(&stream, level_, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        for (;;) {
            std::pair<quint64, Job> job;
            {
                std::unique_lock lock(mutex_);
                jobsReady_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
                if (stop_)
                    break;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // A thread whose stream could not be set up still answers its jobs, with ok false, so
            // that take does not wait forever.
            Result result = ready ? run(stream, job.second) : Result();
            {
                std::lock_guard lock(mutex_);
                done_[job.first] = std::move(result);
            }
            resultReady_.notify_all();
        }
        if (ready)
            deflateEnd(&stream);
    }

    Result run(const Job& job) {
        z_stream stream = {};
        if (deflateInit2(&stream, level_, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return {};
        Result result = run(stream, job);
        deflateEnd(&stream);
        return result;
    }

    // One chunk as raw deflate blocks: ended by an empty stored block (a sync flush) so that the
    // next chunk's blocks follow on a byte boundary, or by the final block for the last chunk.
    static Result run(z_stream& stream, const Job& job) {
        Result result;
        if (deflateReset(&stream) != Z_OK)
            return result;
        // The end of the preceding chunk serves as dictionary, so matches can reach back across
        // the cut. The reader needs no hint of it: when inflating, those bytes are already its
        // latest output.
        if (job.dictionary && !job.dictionary->isEmpty()) {
            const QByteArray& before = *job.dictionary;
            const qsizetype from = qMax<qsizetype>(0, before.size() - kWindow);
            if (deflateSetDictionary(&stream,
                                     reinterpret_cast<const Bytef*>(before.constData() + from),
                                     uInt(before.size() - from)) != Z_OK)
                return result;
        }
        const QByteArray& input = *job.input;
        result.size = input.size();
        result.crc = quint32(
            crc32(0, reinterpret_cast<const Bytef*>(input.constData()), uInt(input.size())));
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
        stream.avail_in = uInt(input.size());
        result.packed.resize(qsizetype(deflateBound(&stream, uLong(input.size()))) + 64);
        qsizetype used = 0;
        for (;;) {
            stream.next_out = reinterpret_cast<Bytef*>(result.packed.data() + used);
            stream.avail_out = uInt(result.packed.size() - used);
            const int status = deflate(&stream, job.last ? Z_FINISH : Z_SYNC_FLUSH);
            used = result.packed.size() - qsizetype(stream.avail_out);
            if (status == Z_STREAM_ERROR)
                return {};
            // A sync flush is complete only when all input is used and room is left in the buffer;
            // a full buffer may mean that output is still held back. The buffer then doubles and
            // deflate goes on from `used`.
            if (job.last ? status == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out > 0)
                break;
            result.packed.resize(result.packed.size() * 2);
        }
        result.packed.resize(used);
        result.ok = true;
        return result;
    }

    const int level_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable jobsReady_;
    std::condition_variable resultReady_;
    std::deque<std::pair<quint64, Job>> jobs_;
    std::map<quint64, Result> done_;
    quint64 submitted_ = 0;
    quint64 taken_ = 0;
    bool stop_ = false;
};

ZipWriter::ZipWriter(QIODevice& out, Options options)
    : out_(out), options_(options),
      deflater_(std::make_unique<Deflater>(qBound(0, options.level, 9), qMax(0, options.threads))) {
}

ZipWriter::ZipWriter(QIODevice& out) : ZipWriter(out, Options()) {}

ZipWriter::~ZipWriter() = default;

bool ZipWriter::fail() {
    failed_ = true;
    return false;
}

bool ZipWriter::put(const QByteArray& bytes) {
    if (written_ + quint64(bytes.size()) > kLimit)
        return fail();
    if (out_.write(bytes) != bytes.size())
        return fail();
    written_ += quint64(bytes.size());
    return true;
}

bool ZipWriter::addFile(const QString& name, const QByteArray& bytes) {
    return beginFile(name) && write(bytes) && endFile();
}

bool ZipWriter::beginFile(const QString& name) {
    if (failed_ || open_ || entries_.size() >= 0xFFFF)
        return fail();
    Entry entry;
    entry.name = name.toUtf8();
    entry.offset = written_;
    QByteArray header;
    put32(header, 0x04034b50);
    put16(header, kVersionNeeded);
    put16(header, isAscii(entry.name) ? 0 : kUtf8Names);
    put16(header, kDeflated);
    put16(header, 0); // time
    put16(header, kDosDate);
    put32(header, 0); // CRC, packed and unpacked size: filled in by endFile
    put32(header, 0);
    put32(header, 0);
    put16(header, quint32(entry.name.size()));
    put16(header, 0); // no extra field
    header += entry.name;
    entries_.append(entry);
    open_ = true;
    chunk_.clear();
    chunk_.reserve(kChunk);
    // Each entry is inflated on its own, so its first chunk gets no dictionary from the file
    // before.
    previous_.reset();
    return put(header);
}

bool ZipWriter::write(const char* data, qsizetype size) {
    if (failed_ || !open_)
        return fail();
    Entry& entry = entries_.last();
    if (entry.size + quint64(size) > kLimit)
        return fail();
    entry.size += quint64(size);
    // Starting from an empty chunk_, 2.5 MiB dispatches two chunks and leaves half a MiB for the
    // next write or endFile.
    while (size > 0) {
        const qsizetype take = qMin(size, kChunk - chunk_.size());
        chunk_.append(data, take);
        data += take;
        size -= take;
        if (chunk_.size() == kChunk && !dispatch(false))
            return false;
    }
    return true;
}

bool ZipWriter::dispatch(bool last) {
    auto input = std::make_shared<const QByteArray>(std::move(chunk_));
    deflater_->submit({input, previous_, last});
    // The same bytes are now this job's input and the next job's dictionary; shared ownership
    // keeps them alive until both are done.
    previous_ = input;
    chunk_ = QByteArray();
    if (!last)
        chunk_.reserve(kChunk);
    return drain(last);
}

// Writes the deflated chunks that are done, waiting for the oldest while too many are in flight
// (or for every one when `all`).
bool ZipWriter::drain(bool all) {
    // With 4 threads up to 9 chunks may be in flight, which keeps the workers supplied and bounds
    // the memory held.
    const qsizetype inFlight = all ? 0 : 2 * qsizetype(options_.threads) + 1;
    while (deflater_->pending() > inFlight) {
        const Deflater::Result result = deflater_->take();
        if (!result.ok)
            return fail();
        Entry& entry = entries_.last();
        // Each chunk's CRC was counted from 0, so joining it needs the chunk's unpacked length.
        entry.crc = quint32(crc32_combine(entry.crc, result.crc, z_off_t(result.size)));
        entry.packed += quint64(result.packed.size());
        if (entry.packed > kLimit || !put(result.packed))
            return fail();
    }
    return true;
}

bool ZipWriter::endFile() {
    if (failed_ || !open_)
        return fail();
    // The last chunk may be empty, for an empty file or a size that is a multiple of 1 MiB, but it
    // still carries deflate's final block. Dispatching it also drains every result, so the sizes
    // below are complete and no chunk is booked on the next entry.
    if (!dispatch(true))
        return false;
    open_ = false;
    previous_.reset();
    const Entry& entry = entries_.last();
    QByteArray sizes;
    put32(sizes, entry.crc);
    put32(sizes, quint32(entry.packed));
    put32(sizes, quint32(entry.size));
    // The CRC field lies 14 bytes into the local header, after the 4-byte signature and five
    // 2-byte fields. The offset is used as a device position, so the device must be seekable and
    // the archive must start at position 0. Going back to the end lets the next put append.
    const qint64 end = out_.pos();
    if (!out_.seek(qint64(entry.offset) + 14) || out_.write(sizes) != sizes.size() ||
        !out_.seek(end))
        return fail();
    return true;
}

bool ZipWriter::finish() {
    if (failed_ || open_)
        return fail();
    const quint64 start = written_;
    QByteArray directory;
    for (const Entry& entry : entries_) {
        put32(directory, 0x02014b50);
        put16(directory, kVersionNeeded); // made by: MS-DOS attributes, version 2.0
        put16(directory, kVersionNeeded);
        put16(directory, isAscii(entry.name) ? 0 : kUtf8Names);
        put16(directory, kDeflated);
        put16(directory, 0);
        put16(directory, kDosDate);
        put32(directory, entry.crc);
        put32(directory, quint32(entry.packed));
        put32(directory, quint32(entry.size));
        put16(directory, quint32(entry.name.size()));
        put16(directory, 0); // extra field
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, quint32(entry.offset));
        directory += entry.name;
    }
    if (!put(directory))
        return false;
    QByteArray end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    // The count stands twice, for this disk and for the whole archive; beginFile keeps it within
    // 16 bits.
    put16(end, quint32(entries_.size()));
    put16(end, quint32(entries_.size()));
    put32(end, quint32(directory.size()));
    put32(end, quint32(start));
    put16(end, 0); // comment
    return put(end);
}

} // namespace vt
