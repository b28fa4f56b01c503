#include "backup/restore_swap.h"

#include "backup/backup_archive.h"
#include "platform/files.h"
#include "platform/parallel_tasks.h"
#include "store/program_files.h"
#include "store/record_table.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <numeric>
#include <optional>
#include <sodium.h>
#include <unistd.h>
#include <vector>

namespace vt {

namespace {

const QString kStagedSuffix = QStringLiteral(".vt-new");
const QString kKeptSuffix = QStringLiteral(".vt-old");
const QString kJournalSuffix = QStringLiteral("-journal");
const QByteArray kIntentHeader = QByteArrayLiteral("veltrane restore 1");

std::function<bool(int)>& restoreStepHook() {
    static std::function<bool(int)> hook;
    return hook;
}

// False when the test hook stops the swap after `step`.
bool carryOn(int step) {
    const auto& hook = restoreStepHook();
    return !hook || hook(step);
}

// The paths of one member in the folder.
struct MemberFiles {
    QString target;
    QString staged;
    QString kept;
    QString journal;     // the target's rollback journal (table files only)
    QString keptJournal; // where a journal is kept while the swap runs

    MemberFiles(const QDir& dir, const QString& name)
        : target(dir.filePath(name)), staged(target + kStagedSuffix), kept(target + kKeptSuffix),
          journal(target + kJournalSuffix), keptJournal(journal + kKeptSuffix) {}
};

struct IntentEntry {
    bool hadOld = false;
    QByteArray newHash; // hex SHA-256 of the new content
};

// libsodium's SHA-256, twice as fast as Qt's (the same digest): the ledger of a large office is
// hundreds of megabytes, and its hash is the longest part of the swap.
QByteArray hashOf(const QByteArray& bytes) {
    QByteArray digest(crypto_hash_sha256_BYTES, Qt::Uninitialized);
    if (sodium_init() < 0)
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    crypto_hash_sha256(reinterpret_cast<unsigned char*>(digest.data()),
                       reinterpret_cast<const unsigned char*>(bytes.constData()),
                       static_cast<unsigned long long>(bytes.size()));
    return digest.toHex();
}

// The hash of a file's content; empty when it cannot be read.
QByteArray hashOfFile(const QString& path) {
    const std::optional<QByteArray> bytes = readWholeFile(path);
    return bytes ? hashOf(*bytes) : QByteArray();
}

QList<MemberFiles> memberFiles(const QString& folder) {
    const QDir dir(folder);
    QList<MemberFiles> files;
    for (const QString& name : kArchiveMembers)
        files.append(MemberFiles(dir, name));
    return files;
}

QString intentPath(const QString& folder) {
    return QDir(folder).filePath(kRestoreIntentFile);
}

// Nothing of a folder whose tables are open here may be read or replaced: a second descriptor
// of an open table drops its locks when closed, and a table renamed over keeps being written to
// the old file.
bool tablesOpenIn(const QString& folder) {
    const QDir dir(folder);
    return TableEngine::isPairOpen(dir.filePath(kUsersFile)) ||
           TableEngine::isPairOpen(dir.filePath(kLedgerFile));
}

// A second name for `from` (a hard link, else a durable copy), so that it outlives a rename over
// `from`.
bool keepAs(const QString& from, const QString& to) {
    if (!removeFile(to))
        return false;
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    return copyFile(from, to);
}

QByteArray intentText(const QList<IntentEntry>& entries) {
    QByteArray text = kIntentHeader + '\n';
    for (qsizetype i = 0; i < entries.size(); ++i)
        text += kArchiveMembers[i].toUtf8() + '\t' + (entries[i].hadOld ? "1" : "0") + '\t' +
                entries[i].newHash + '\n';
    return text;
}

std::optional<QList<IntentEntry>> parseIntent(const QByteArray& text) {
    const QList<QByteArray> lines = text.split('\n');
    // header, nine members, the empty piece after the last line end
    if (lines.size() != kArchiveMembers.size() + 2 || lines.first() != kIntentHeader ||
        !lines.last().isEmpty())
        return std::nullopt;
    QList<IntentEntry> entries;
    for (qsizetype i = 0; i < kArchiveMembers.size(); ++i) {
        const QList<QByteArray> fields = lines[i + 1].split('\t');
        if (fields.size() != 3 || fields[0] != kArchiveMembers[i].toUtf8() ||
            (fields[1] != "0" && fields[1] != "1") || fields[2].size() != 64)
            return std::nullopt;
        entries.append(IntentEntry{fields[1] == "1", fields[2]});
    }
    return entries;
}

// Staged and kept files that no intent speaks for: the leftovers of a swap that never wrote its
// intent, or that removed it and was cut short before removing the kept files.
bool removeLeftovers(const QList<MemberFiles>& files) {
    bool ok = true;
    for (const MemberFiles& member : files) {
        ok = removeFile(member.staged) && ok;
        ok = removeFile(member.kept) && ok;
        ok = removeFile(member.keptJournal) && ok;
    }
    return ok;
}

// Moves the staged file over the target, unless it has been moved already. A journal beside the
// target belongs to the old file (it is kept) and must never be played back into the new one.
bool moveStagedIn(const MemberFiles& member) {
    if (!fileExists(member.staged))
        return true;
    return removeFile(member.journal) && moveReplacing(member.staged, member.target);
}

bool rollForward(const QList<MemberFiles>& files, const QString& folder) {
    for (const MemberFiles& member : files) {
        if (!moveStagedIn(member))
            return false;
    }
    return syncFolder(folder) && removeFile(intentPath(folder)) && syncFolder(folder) &&
           removeLeftovers(files);
}

bool rollBack(const QList<MemberFiles>& files, const QList<IntentEntry>& entries,
              const QString& folder) {
    bool ok = true;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const MemberFiles& member = files[i];
        if (!entries[i].hadOld) {
            ok = removeFile(member.target) && removeFile(member.journal) && ok;
        } else if (fileExists(member.kept)) {
            ok = removeFile(member.journal) && moveReplacing(member.kept, member.target) && ok;
        } else if (hashOfFile(member.target) == entries[i].newHash &&
                   !entries[i].newHash.isEmpty()) {
            ok = false; // the old file is lost: leave the intent for a later attempt
            continue;
        }
        if (fileExists(member.keptJournal))
            ok = moveReplacing(member.keptJournal, member.journal) && ok;
    }
    if (!ok)
        return false;
    return syncFolder(folder) && removeFile(intentPath(folder)) && syncFolder(folder) &&
           removeLeftovers(files);
}

// The new content of every member is at hand: in its staged file or already in place.
bool allNewAtHand(const QList<MemberFiles>& files, const QList<IntentEntry>& entries) {
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QByteArray& wanted = entries[i].newHash;
        const bool staged = fileExists(files[i].staged) && hashOfFile(files[i].staged) == wanted;
        if (!staged && !(fileExists(files[i].target) && hashOfFile(files[i].target) == wanted))
            return false;
    }
    return true;
}

// A rename of the swap failed at member `from`: the swap goes back, now or, when the disk lets
// nothing move now, at the next start. The staged files of the members not moved yet go first
// (removing needs no room), so that the next start cannot find every new member at hand and go
// forward, and the clerk, told that nothing changed, is told the truth.
void forgoForward(const QList<MemberFiles>& files, const QList<IntentEntry>& entries,
                  qsizetype from) {
    for (qsizetype i = from; i < files.size(); ++i)
        if (hashOfFile(files[i].target) != entries[i].newHash)
            removeFile(files[i].staged);
}

enum class Finished { NothingPending, Forward, Back, Failed };

Finished finishSwap(const QString& folder) {
    const QList<MemberFiles> files = memberFiles(folder);
    const QString intent = intentPath(folder);
    if (!fileExists(intent))
        return removeLeftovers(files) ? Finished::NothingPending : Finished::Failed;
    const std::optional<QByteArray> text = readWholeFile(intent);
    if (!text)
        return Finished::Failed;
    const std::optional<QList<IntentEntry>> entries = parseIntent(*text);
    // The intent is written atomically and only after everything it names is on disk, so a
    // damaged one was never ours to act on: it stays, and nothing is moved.
    if (!entries)
        return Finished::Failed;
    if (allNewAtHand(files, *entries) && rollForward(files, folder))
        return Finished::Forward;
    return rollBack(files, *entries, folder) ? Finished::Back : Finished::Failed;
}

} // namespace

void setRestoreStepHook(std::function<bool(int step)> hook) {
    restoreStepHook() = std::move(hook);
}

bool finishPendingRestore(const QString& folder) {
    if (folder.isEmpty() || tablesOpenIn(folder))
        return false;
    return finishSwap(folder) != Finished::Failed;
}

bool restorePending(const QString& folder) {
    return !folder.isEmpty() && fileExists(intentPath(folder));
}

bool swapInMembers(const QString& folder, const QList<QByteArray>& members) {
    if (folder.isEmpty() || members.size() != kArchiveMembers.size() || tablesOpenIn(folder) ||
        !finishPendingRestore(folder))
        return false;
    const QList<MemberFiles> files = memberFiles(folder);

    // 1. The new members, each in full and durable, before anything old is touched. Writing,
    // syncing and hashing the members side by side overlaps one member's sync with another's
    // hashing; the largest go first.
    QList<IntentEntry> entries(files.size());
    std::vector<int> order(size_t(files.size()), 0);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return members[a].size() > members[b].size(); });
    std::atomic<bool> stop{false};
    const auto stage = [&](int k) {
        const int i = order[size_t(k)];
        entries[i] = IntentEntry{fileExists(files[i].target), hashOf(members[i])};
        return writeFileAtomic(files[i].staged, members[i]);
    };
    if (!runParallel(int(files.size()), stage, {}, stop)) {
        removeLeftovers(files);
        return false;
    }
    if (!carryOn(1))
        return false;

    // 2. The old members under second names, so that a rollback can always bring them back.
    for (qsizetype i = 0; i < files.size(); ++i) {
        const MemberFiles& member = files[i];
        const bool kept =
            (!entries[i].hadOld || keepAs(member.target, member.kept)) &&
            (!fileExists(member.journal) || keepAs(member.journal, member.keptJournal));
        if (!kept) {
            removeLeftovers(files);
            return false;
        }
    }
    if (!syncFolder(folder) || !carryOn(2)) {
        removeLeftovers(files);
        return false;
    }

    // 3. From here on the swap is finished, forward or back, whatever happens.
    if (!writeFileAtomic(intentPath(folder), intentText(entries))) {
        removeLeftovers(files);
        return false;
    }
    if (!carryOn(3))
        return false;

    // 4. The renames.
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (!moveStagedIn(files[i])) {
            forgoForward(files, entries, i);
            return finishSwap(folder) == Finished::Forward;
        }
        if (!carryOn(4 + int(i)))
            return false;
    }

    // 5. Done: the intent goes, then the old files.
    if (!syncFolder(folder) || !removeFile(intentPath(folder)))
        return finishSwap(folder) == Finished::Forward;
    if (!syncFolder(folder) || !carryOn(13))
        return true;
    removeLeftovers(files);
    carryOn(14);
    return true;
}

} // namespace vt
