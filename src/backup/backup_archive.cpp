#include "backup/backup_archive.h"

#include "backup/restore_swap.h"
#include "platform/compression.h"
#include "platform/files.h"
#include "store/record_table.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace vt {

namespace {

bool separatorAt(const QByteArray& bytes, qsizetype offset) {
    return bytes.size() - offset >= kArchiveSeparator.size() &&
           QByteArrayView(bytes).sliced(offset, kArchiveSeparator.size()) == kArchiveSeparator;
}

// A subfolder is one plain folder name inside the program folder.
bool isPlainFolderName(const QString& name) {
    return !name.contains(u'/') && !name.contains(u'\\') && name != QStringLiteral(".") &&
           name != QStringLiteral("..");
}

// The contents of the member files of `folder`; nullopt when one exists but cannot be read.
std::optional<QList<QByteArray>> readMemberFiles(const QString& folder) {
    QList<QByteArray> members;
    const QDir dir(folder);
    for (const QString& name : kArchiveMembers) {
        const QString path = dir.filePath(name);
        if (!QFileInfo::exists(path)) {
            members.append(QByteArray());
            continue;
        }
        std::optional<QByteArray> bytes = readWholeFile(path);
        if (!bytes)
            return std::nullopt;
        members.append(std::move(*bytes));
    }
    return members;
}

// The members compressed and checked side by side, the largest first, on as many threads as the
// machine has cores (at most four). While they work, `progress` is told the kilobytes taken of
// all; a false answer stops them. Nullopt when one failed or the work was stopped.
std::optional<std::vector<QByteArray>> compressMembers(const QList<QByteArray>& members,
                                                       const ProgressCallback& progress) {
    const int count = int(members.size());
    std::vector<int> order(size_t(count), 0);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return members[a].size() > members[b].size(); });
    qint64 total = 0;
    for (const QByteArray& member : members)
        total += member.size();

    // Kilobytes, so that an int holds any archive.
    const auto kib = [](qint64 bytes) {
        return int(std::min<qint64>(bytes / 1024, std::numeric_limits<int>::max()));
    };
    if (progress && !progress(0, kib(total)))
        return std::nullopt;

    std::vector<std::optional<QByteArray>> packed;
    packed.resize(size_t(count));
    std::atomic<qint64> taken{0};
    std::atomic<bool> stop{false};
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    int running = 0;
    const auto work = [&] {
        for (int k = next++; k < count && !stop; k = next++) {
            const int i = order[size_t(k)];
            try {
                packed[size_t(i)] = compressChecked(members[i], taken, stop);
            } catch (...) { // out of memory
                packed[size_t(i)].reset();
            }
            if (!packed[size_t(i)])
                stop = true;
        }
        const std::lock_guard lock(mutex);
        --running;
        finished.notify_all();
    };
    const int threads = std::clamp(QThread::idealThreadCount(), 1, 4);
    std::vector<std::thread> pool;
    running = threads;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(work);
    {
        std::unique_lock lock(mutex);
        while (running > 0) {
            finished.wait_for(lock, std::chrono::milliseconds(50));
            if (progress && running > 0) {
                lock.unlock();
                if (!progress(kib(taken), kib(total)))
                    stop = true;
                lock.lock();
            }
        }
    }
    for (std::thread& thread : pool)
        thread.join();
    if (stop)
        return std::nullopt;
    if (progress)
        progress(kib(total), kib(total));
    std::vector<QByteArray> result;
    result.reserve(size_t(count));
    for (std::optional<QByteArray>& member : packed)
        result.push_back(std::move(*member));
    return result;
}

} // namespace

QByteArray packArchive(const QList<QByteArray>& members) {
    QByteArray archive;
    for (qsizetype i = 0; i < kArchiveMembers.size(); ++i) {
        archive += compressBytes(i < members.size() ? members[i] : QByteArray());
        archive += kArchiveSeparator;
    }
    return archive;
}

qsizetype archiveInflateLimit(qsizetype archiveSize) {
    constexpr qsizetype kFloor = qsizetype(256) * 1024 * 1024;
    constexpr qsizetype kCeiling = qsizetype(2) * 1024 * 1024 * 1024;
    constexpr qsizetype kRatio = 64;
    if (archiveSize >= kCeiling / kRatio)
        return kCeiling;
    return std::clamp(archiveSize * kRatio, kFloor, kCeiling);
}

std::optional<QList<QByteArray>> unpackArchive(const QByteArray& archive,
                                               const ProgressCallback& progress) {
    const auto kib = [](qsizetype bytes) {
        return int(std::min<qsizetype>(bytes / 1024, std::numeric_limits<int>::max()));
    };
    const int total = kib(archive.size());
    if (progress && !progress(0, total))
        return std::nullopt;
    QList<QByteArray> members;
    qsizetype offset = 0;
    qsizetype budget = archiveInflateLimit(archive.size());
    for (qsizetype i = 0; i < kArchiveMembers.size(); ++i) {
        if (separatorAt(archive, offset)) {
            // Zero compressed bytes: an empty member.
            members.append(QByteArray());
        } else {
            InflateProgress told;
            if (progress)
                told = [&](qsizetype consumed) { return progress(kib(offset + consumed), total); };
            std::optional<CompressedMember> member =
                readCompressedMember(archive, offset, budget, told);
            if (!member)
                return std::nullopt;
            budget -= member->data.size();
            offset += member->consumed;
            if (!separatorAt(archive, offset))
                return std::nullopt;
            members.append(std::move(member->data));
        }
        offset += kArchiveSeparator.size();
        if (progress && !progress(kib(offset), total))
            return std::nullopt;
    }
    if (offset != archive.size())
        return std::nullopt;
    return members;
}

bool writeBackupArchive(const QString& programFolder, const QString& targetPath,
                        const ProgressCallback& progress) {
    // Reading an open table's files through another descriptor would drop its locks.
    const QDir dir(programFolder);
    if (programFolder.isEmpty() || targetPath.isEmpty() ||
        TableEngine::isPairOpen(dir.filePath(QStringLiteral("daik.kvr"))) ||
        TableEngine::isPairOpen(dir.filePath(QStringLiteral("xdgj.kvr"))))
        return false;
    const std::optional<QList<QByteArray>> members = readMemberFiles(programFolder);
    if (!members)
        return false;
    // Each member's stream is checked against the member as it is made (compressChecked), so the
    // archive restores exactly what was read.
    const std::optional<std::vector<QByteArray>> packed = compressMembers(*members, progress);
    if (!packed)
        return false;
    qsizetype size = 0;
    for (const QByteArray& member : *packed)
        size += member.size() + kArchiveSeparator.size();
    QByteArray archive;
    archive.reserve(size);
    for (const QByteArray& member : *packed) {
        archive += member;
        archive += kArchiveSeparator;
    }
    return writeFileAtomic(QDir(programFolder).filePath(targetPath), archive);
}

bool readBackupArchive(const QString& archivePath, const QString& programFolder,
                       const QString& subfolder, const ProgressCallback& progress) {
    if (programFolder.isEmpty() || !isPlainFolderName(subfolder))
        return false;
    // A swap of an earlier read that was cut short is finished before anything else, whatever
    // this archive turns out to be.
    const QString folder =
        subfolder.isEmpty() ? programFolder : QDir(programFolder).filePath(subfolder);
    if (QFileInfo(folder).isDir() && !finishPendingRestore(folder))
        return false;
    const std::optional<QByteArray> archive = readWholeFile(archivePath);
    if (!archive)
        return false;
    const std::optional<QList<QByteArray>> members = unpackArchive(*archive, progress);
    if (!members)
        return false;
    return placeArchiveMembers(*members, programFolder, subfolder);
}

bool placeArchiveMembers(const QList<QByteArray>& members, const QString& programFolder,
                         const QString& subfolder) {
    if (programFolder.isEmpty() || !isPlainFolderName(subfolder) ||
        members.size() != kArchiveMembers.size())
        return false;
    const QString folder =
        subfolder.isEmpty() ? programFolder : QDir(programFolder).filePath(subfolder);
    // A swap of an earlier read that was cut short is finished before anything else.
    if (QFileInfo(folder).isDir() && !finishPendingRestore(folder))
        return false;
    if (!QDir().mkpath(folder))
        return false;
    // All nine members are swapped in as one change (see restore_swap.h).
    return swapInMembers(folder, members);
}

} // namespace vt
