#include "backup/backup_archive.h"

#include "backup/restore_swap.h"
#include "platform/compression.h"
#include "platform/files.h"
#include "platform/parallel_tasks.h"
#include "store/program_files.h"
#include "store/record_table.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <limits>
#include <numeric>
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
    const auto pack = [&](int k) {
        const int i = order[size_t(k)];
        packed[size_t(i)] = compressChecked(members[i], taken, stop);
        return packed[size_t(i)].has_value();
    };
    std::function<bool()> poll;
    if (progress)
        poll = [&] { return progress(kib(taken), kib(total)); };
    runParallel(count, pack, poll, stop);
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

namespace {

// Kilobytes, so that an int holds any archive.
int kibOf(qsizetype bytes) {
    return int(std::min<qsizetype>(bytes / 1024, std::numeric_limits<int>::max()));
}

// Below this size an archive is read member after member on the calling thread.
constexpr qsizetype kParallelUnpackFrom = qsizetype(1) << 20;
// More places that look like member starts than this, and the archive is read in order.
constexpr size_t kMaxSpeculativeStarts = 32;

// The members read one after another: each stream's end, found by inflating it, is where the
// separator and the next member must be.
std::optional<QList<QByteArray>> unpackInOrder(const QByteArray& archive,
                                               const ProgressCallback& progress) {
    const int total = kibOf(archive.size());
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
                told = [&](qsizetype consumed) {
                    return progress(kibOf(offset + consumed), total);
                };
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
        if (progress && !progress(kibOf(offset), total))
            return std::nullopt;
    }
    if (offset != archive.size())
        return std::nullopt;
    return members;
}

// Every member but the first starts right after a separator, so the places after separators
// are where the members start, bar the rare separator that deflate's output holds by chance.
// Each such place is inflated on a thread of its own, the largest stretch first; then the
// members are chained as unpackInOrder does: the stream at 0, the separator where it ends, the
// stream after it, and so on. A stream inflated from a place that is no member's start is
// dropped. The streams share one inflate limit, so a hostile archive cannot make them together
// take more memory than it may take in order.
std::optional<QList<QByteArray>> unpackSideBySide(const QByteArray& archive,
                                                  const ProgressCallback& progress) {
    std::vector<qsizetype> starts{0};
    for (qsizetype at = archive.indexOf(kArchiveSeparator); at >= 0;
         at = archive.indexOf(kArchiveSeparator, at + 1)) {
        const qsizetype start = at + kArchiveSeparator.size();
        if (start < archive.size() && !separatorAt(archive, start))
            starts.push_back(start);
        if (starts.size() > kMaxSpeculativeStarts)
            return unpackInOrder(archive, progress);
    }
    std::vector<int> order(starts.size(), 0);
    std::iota(order.begin(), order.end(), 0);
    const auto stretch = [&](int k) {
        return (size_t(k) + 1 < starts.size() ? starts[size_t(k) + 1] : archive.size()) -
               starts[size_t(k)];
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return stretch(a) > stretch(b); });

    const qsizetype limit = archiveInflateLimit(archive.size());
    std::atomic<qsizetype> budget{limit};
    std::atomic<qsizetype> taken{0};
    std::atomic<bool> stop{false};
    std::vector<std::optional<CompressedMember>> streams(starts.size());
    const auto inflateAt = [&](int k) {
        const int i = order[size_t(k)];
        const qsizetype start = starts[size_t(i)];
        qsizetype told = 0;
        const InflateProgress count = [&](qsizetype consumed) {
            taken += consumed - told;
            told = consumed;
            return !stop.load();
        };
        streams[size_t(i)] = readCompressedMember(archive, start, limit, count, &budget);
        taken += stretch(i) - told;
        // A place that holds no stream is no fault of the archive: it may be no member's start.
        return true;
    };
    const int total = kibOf(archive.size());
    std::function<bool()> poll;
    if (progress) {
        if (!progress(0, total))
            return std::nullopt;
        poll = [&] { return progress(kibOf(std::min(taken.load(), archive.size())), total); };
    }
    if (!runParallel(int(starts.size()), inflateAt, poll, stop))
        return std::nullopt;

    QList<QByteArray> members;
    qsizetype offset = 0;
    qsizetype inflated = 0;
    for (qsizetype i = 0; i < kArchiveMembers.size(); ++i) {
        if (separatorAt(archive, offset)) {
            members.append(QByteArray());
        } else {
            const auto found = std::lower_bound(starts.begin(), starts.end(), offset);
            if (found == starts.end() || *found != offset)
                return std::nullopt;
            std::optional<CompressedMember>& member = streams[size_t(found - starts.begin())];
            if (!member)
                return std::nullopt;
            inflated += member->data.size();
            offset += member->consumed;
            if (inflated > limit || !separatorAt(archive, offset))
                return std::nullopt;
            members.append(std::move(member->data));
        }
        offset += kArchiveSeparator.size();
    }
    if (offset != archive.size())
        return std::nullopt;
    if (progress && !progress(total, total))
        return std::nullopt;
    return members;
}

} // namespace

std::optional<QList<QByteArray>> unpackArchive(const QByteArray& archive,
                                               const ProgressCallback& progress, UnpackWay way) {
    if (way == UnpackWay::Automatic)
        way = archive.size() < kParallelUnpackFrom ? UnpackWay::InOrder : UnpackWay::SideBySide;
    if (way == UnpackWay::InOrder) {
        if (progress && !progress(0, kibOf(archive.size())))
            return std::nullopt;
        return unpackInOrder(archive, progress);
    }
    return unpackSideBySide(archive, progress);
}

bool writeBackupArchive(const QString& programFolder, const QString& targetPath,
                        const ProgressCallback& progress) {
    // Reading an open table's files through another descriptor would drop its locks.
    const QDir dir(programFolder);
    if (programFolder.isEmpty() || targetPath.isEmpty() ||
        TableEngine::isPairOpen(dir.filePath(kUsersFile)) ||
        TableEngine::isPairOpen(dir.filePath(kLedgerFile)))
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
