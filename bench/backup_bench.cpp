// Reading a backup archive against bare zlib, and the whole restore of an archive as the main
// window runs it, on a program folder made from the counter folder's ledger. See README.md
// ("Backup figures").

#include "backup/backup_archive.h"
#include "backup/restore_data.h"
#include "bench_report.h"
#include "counter_folder.h"
#include "customers/village_tree.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/record_table.h"
#include "store/users_table.h"
#include "support/fixed_clock.h"
#include "support/must.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <zlib.h>

namespace vt::bench {

namespace {

constexpr int kSizes[] = {10000, 100000};
const QString kArchiveName = QStringLiteral("bench.bf");

// A program folder with all nine members (the counter folder's ledger, "pz.ini", "编号.txt", a
// sealed users table, the tree cache "sxk") and their archive "bench.bf" beside them.
struct BackupFolder {
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
    QString file(const QString& name) const { return QDir(path).filePath(name); }
};

bool makeBackupFolder(const CounterFolder& counter, BackupFolder& folder) {
    for (const QString& name : {kLedgerFile, TableEngine::companionPath(kLedgerFile),
                                QStringLiteral("pz.ini"), QStringLiteral("编号.txt")}) {
        if (!copyFile(counter.file(name), folder.file(name)))
            return false;
    }
    if (!writeFileAtomic(folder.file(QStringLiteral("日志.txt")), QByteArray(200000, 'x')))
        return false;
    TableEngine users;
    if (!createUsersTable(users, folder.path) || !sealUsersTable(users, folder.path))
        return false;
    Session session;
    session.programFolder = folder.path;
    if (!openLedger(session.engine, folder.path))
        return false;
    buildVillageTree(session); // writes "sxk"
    session.engine.closeAll();
    return writeBackupArchive(folder.path, kArchiveName);
}

const BackupFolder& backupFolder(int customers) {
    static std::map<int, BackupFolder> cache;
    auto found = cache.find(customers);
    if (found != cache.end())
        return found->second;
    const CounterFolder& counter = counterFolder(customers);
    BackupFolder folder;
    folder.dir = std::make_unique<QTemporaryDir>();
    folder.path = folder.dir->path();
    std::fprintf(stderr, "making the backup folder of %d customers and its archive ...", customers);
    std::fflush(stderr);
    QElapsedTimer timer;
    timer.start();
    const bool ok = folder.dir->isValid() && makeBackupFolder(counter, folder);
    std::fprintf(stderr, " %s: %.1f s, archive %.1f MB\n", ok ? "done" : "FAILED",
                 timer.elapsed() / 1000.0, fileSize(folder.file(kArchiveName)) / 1e6);
    if (!ok)
        std::abort();
    return cache.emplace(customers, std::move(folder)).first->second;
}

// --- reading an archive
// ------------------------------------------------------------------------------

// readBackupArchive into the subfolder "temp" (as view history does): the archive read, the nine
// members inflated (each stream found by zlib, the separators checked), and swapped in as one
// change (staged, synced, the old members kept, the intent written, renamed).
void engineReadArchive(benchmark::State& state, int customers) {
    const BackupFolder& folder = backupFolder(customers);
    for (auto _ : state) {
        if (!readBackupArchive(folder.file(kArchiveName), folder.path, QStringLiteral("temp"))) {
            state.SkipWithError("the archive was not read");
            break;
        }
    }
    removeTree(folder.file(QStringLiteral("temp")));
}

// One zlib stream inflated from `offset`; its end in `offset`.
bool inflateMember(const QByteArray& archive, qsizetype& offset, QByteArray& out) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(archive.constData() + offset));
    stream.avail_in = uInt(archive.size() - offset);
    out.resize(qsizetype(1) << 20);
    qsizetype written = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        if (written == out.size())
            out.resize(out.size() * 2);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + written);
        stream.avail_out = uInt(out.size() - written);
        const qsizetype room = out.size() - written;
        status = inflate(&stream, Z_NO_FLUSH);
        written += room - qsizetype(stream.avail_out);
    }
    offset = archive.size() - qsizetype(stream.avail_in);
    inflateEnd(&stream);
    out.truncate(written);
    return status == Z_STREAM_END;
}

// The baseline: the archive read, each member inflated by zlib one after another, written to its
// file and synced.
void zlibReadArchive(benchmark::State& state, int customers) {
    const BackupFolder& folder = backupFolder(customers);
    const QString target = folder.file(QStringLiteral("zlib"));
    QDir().mkpath(target);
    for (auto _ : state) {
        const QByteArray archive = readWholeFile(folder.file(kArchiveName)).value_or(QByteArray());
        qsizetype offset = 0;
        for (const QString& name : kArchiveMembers) {
            QByteArray member;
            if (archive.mid(offset, kArchiveSeparator.size()) != kArchiveSeparator &&
                !inflateMember(archive, offset, member)) {
                state.SkipWithError("the zlib read failed");
                return;
            }
            offset += kArchiveSeparator.size();
            QFile file(QDir(target).filePath(name));
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                file.write(member) != member.size() || !file.flush() ||
                ::fsync(file.handle()) != 0) {
                state.SkipWithError("the zlib member was not written");
                return;
            }
        }
    }
    removeTree(target);
}

// --- the whole restore
// -------------------------------------------------------------------------------

// From the Yes to the question to the ledger open again at its record with the window's core
// calls after it: restoreFromBackup (the archive checked in a scratch folder, the safety archive
// of the current data, the nine members swapped in, the undo folders and search files removed,
// the session's log and settings read again, the ledger reopened at the record), then the tree
// (loadOrBuildVillageTree: "sxk" of the archive) and the search lists built from the ledger.
void engineRestore(benchmark::State& state, int customers) {
    const BackupFolder& folder = backupFolder(customers);
    Session session;
    session.programFolder = folder.path;
    FixedClock clock(QDateTime(QDate(2026, 12, 13), QTime(15, 30)));
    if (!openLedger(session.engine, folder.path)) {
        state.SkipWithError("the ledger cannot be opened");
        return;
    }
    const int record = customers / 2;
    for (auto _ : state) {
        state.PauseTiming();
        must(session.engine.setCurrent(kLedgerAlias));
        session.engine.goTo(record);
        ScriptedDialogs dialogs;
        dialogs.answerYes().answerFile(folder.file(kArchiveName));
        state.ResumeTiming();

        const RestoreResult result = restoreFromBackup(session, dialogs, clock);
        // The window remembers the record, rebuilds the tree and lists (walks of the ledger) and
        // goes back to it.
        const int reopenedAt = session.engine.recordNumber();
        const QList<TreeCacheItem> tree = loadOrBuildVillageTree(session);
        CustomerSearchLists lists;
        lists.fill(session);
        must(session.engine.setCurrent(kLedgerAlias));
        session.engine.goTo(reopenedAt);

        state.PauseTiming();
        const char* fault = result != RestoreResult::Restored ? "the restore failed"
                            : reopenedAt != record            ? "not at the record"
                            : tree.isEmpty()                  ? "no tree"
                            : lists.isEmpty()                 ? "no search lists"
                                                              : nullptr;
        if (fault) {
            state.SkipWithError(fault);
            break;
        }
        // The safety archives of the run would fill the disk.
        removeTree(folder.file(QStringLiteral("12")));
        clock.advanceSeconds(1);
        state.ResumeTiming();
    }
    session.engine.closeAll();
}

// The restore's first part alone: the archive read, inflated and its tables tried in a scratch
// folder (checkBackupArchive), to show where the restore's time goes.
void engineRestoreCheck(benchmark::State& state, int customers) {
    const BackupFolder& folder = backupFolder(customers);
    for (auto _ : state) {
        const CheckedArchive checked = checkBackupArchive(folder.file(kArchiveName), folder.path);
        if (checked.check != ArchiveCheck::Sound) {
            state.SkipWithError("the archive was not sound");
            break;
        }
    }
}

// --- registration
// ------------------------------------------------------------------------------------

using BenchFunction = void (*)(benchmark::State&, int);

void add(const char* operation, const char* implementation, BenchFunction function, int n,
         int iterations) {
    const std::string name =
        std::string(operation) + "/" + implementation + "/" + std::to_string(n);
    benchmark::RegisterBenchmark(name.c_str(), function, n)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(iterations);
}

bool registerBackupBenchmarks() {
    setRatioTarget("BM_ReadArchive", 1.2);
    setTimeLimit("BM_Restore", 3.0);
    setTimeLimit("BM_RestoreCheck", 3.0);
    for (const int n : kSizes) {
        const int runs = n >= 100000 ? 1 : 3;
        add("BM_ReadArchive", "engine", engineReadArchive, n, runs);
        add("BM_ReadArchive", "zlib", zlibReadArchive, n, runs);
        add("BM_RestoreCheck", "engine", engineRestoreCheck, n, runs);
        add("BM_Restore", "engine", engineRestore, n, runs);
    }
    return true;
}

const bool registered = registerBackupBenchmarks();

} // namespace

} // namespace vt::bench
