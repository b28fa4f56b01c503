/*
 * Runs a producer and a consumer over a bounded queue of row batches. The calling thread reads
 * rows, collects them into a batch and pushes it; the second thread pops batches and calls consume
 * for each row. end() lets the consumer drain the queue and finish, while close() drops what is
 * queued and makes the next push fail. The consumer is joined before the result is worked out.
 */
#include "reports/row_pipe.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vt {

namespace {

// A batch ends after this many rows or characters, whichever comes first.
constexpr int kBatchRows = 64;
// 262144 UTF-16 units. The limit is tested after a row is added, so a batch can pass it by part of
// one row.
constexpr qsizetype kBatchCharacters = 1 << 18;
// With 64 rows to a batch, at most 512 rows wait in the queue.
constexpr size_t kQueuedBatches = 8;

using Batch = std::vector<std::pair<int, QList<QString>>>;

class BatchQueue {
public:
    // Waits while the queue is full; false once the consumer has given up.
    bool push(Batch batch) {
        std::unique_lock lock(mutex_);
        // closed_ is part of the condition so that a producer waiting on a full queue wakes when
        // the consumer fails.
        notFull_.wait(lock, [&] { return batches_.size() < kQueuedBatches || closed_; });
        if (closed_)
            return false;
        batches_.push_back(std::move(batch));
        notEmpty_.notify_one();
        return true;
    }
    // The next batch; an empty one once the producer has ended and the queue is empty.
    Batch pop() {
        std::unique_lock lock(mutex_);
        notEmpty_.wait(lock, [&] { return !batches_.empty() || ended_; });
        // Batches left in the queue are still handed out after end(). The empty batch is the end
        // mark, so an empty one must never be pushed.
        if (batches_.empty())
            return {};
        Batch batch = std::move(batches_.front());
        batches_.pop_front();
        notFull_.notify_one();
        return batch;
    }
    void end() {
        std::lock_guard lock(mutex_);
        ended_ = true;
        notEmpty_.notify_one();
    }
    // The consumer stops taking batches; the producer's next push fails.
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        batches_.clear();
        notFull_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable notFull_;
    std::condition_variable notEmpty_;
    std::deque<Batch> batches_;
    bool ended_ = false;
    bool closed_ = false;
};

} // namespace

PipeEnd pipeRows(const SheetSource& texts, int fromRow, int toRow,
                 const std::function<bool(int row, const QList<QString>& texts)>& consume,
                 const std::function<bool(int row)>& afterRead) {
    BatchQueue queue;
    std::atomic<bool> consumerFailed = false;
    std::thread consumer([&] {
        for (Batch batch = queue.pop(); !batch.empty(); batch = queue.pop()) {
            for (const auto& [row, cells] : batch) {
                if (!consume(row, cells)) {
                    // Set before close(), so a producer whose push fails already sees the flag.
                    consumerFailed = true;
                    queue.close();
                    return;
                }
            }
        }
    });
    const int first = qMax(1, fromRow);
    const int last = qMin(toRow, texts.rows());
    Batch batch;
    qsizetype characters = 0;
    // For an empty list first is 1 and last is 0, so read starts at 0, equals last and the walk
    // counts as Done.
    int read = first - 1;
    bool stopped = false;
    bool handedOn = true;
    const auto handOn = [&] {
        handedOn = batch.empty() || queue.push(std::move(batch));
        // The moved-from batch is replaced so that the next one starts out empty.
        batch = Batch();
        characters = 0;
        return handedOn;
    };
    texts.readRows(first, last, [&](int row, const QList<QString>& cells) {
        read = row;
        batch.emplace_back(row, cells);
        for (const QString& cell : cells)
            characters += cell.size();
        if ((batch.size() >= size_t(kBatchRows) || characters >= kBatchCharacters) && !handOn())
            return false;
        if (afterRead && !afterRead(row)) {
            stopped = true;
            return false;
        }
        return !consumerFailed;
    });
    if (stopped || consumerFailed)
        queue.close();
    else
        handOn();
    // Needed after close() too: the consumer may be waiting on the emptied queue, and join() would
    // then never return.
    queue.end();
    consumer.join();
    // Tested before stopped, so a failed consumer outweighs a stop asked for by afterRead.
    if (consumerFailed || !handedOn)
        return PipeEnd::Failed;
    if (stopped)
        return PipeEnd::Stopped;
    return read == last ? PipeEnd::Done : PipeEnd::Failed;
}

} // namespace vt
