#include "backup/backup_archive.h"

#include "backup/restore_swap.h"
#include "platform/compression.h"
#include "platform/files.h"
#include "store/record_table.h"

#include <QDir>
#include <QFileInfo>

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

} // namespace

QByteArray packArchive(const QList<QByteArray>& members) {
    QByteArray archive;
    for (qsizetype i = 0; i < kArchiveMembers.size(); ++i) {
        archive += compressBytes(i < members.size() ? members[i] : QByteArray());
        archive += kArchiveSeparator;
    }
    return archive;
}

std::optional<QList<QByteArray>> unpackArchive(const QByteArray& archive) {
    QList<QByteArray> members;
    qsizetype offset = 0;
    for (qsizetype i = 0; i < kArchiveMembers.size(); ++i) {
        if (separatorAt(archive, offset)) {
            // Zero compressed bytes: an empty member.
            members.append(QByteArray());
        } else {
            std::optional<CompressedMember> member = readCompressedMember(archive, offset);
            if (!member)
                return std::nullopt;
            offset += member->consumed;
            if (!separatorAt(archive, offset))
                return std::nullopt;
            members.append(std::move(member->data));
        }
        offset += kArchiveSeparator.size();
    }
    if (offset != archive.size())
        return std::nullopt;
    return members;
}

bool writeBackupArchive(const QString& programFolder, const QString& targetPath) {
    // Reading an open table's files through another descriptor would drop its locks.
    const QDir dir(programFolder);
    if (programFolder.isEmpty() || targetPath.isEmpty() ||
        TableEngine::isPairOpen(dir.filePath(QStringLiteral("daik.kvr"))) ||
        TableEngine::isPairOpen(dir.filePath(QStringLiteral("xdgj.kvr"))))
        return false;
    const std::optional<QList<QByteArray>> members = readMemberFiles(programFolder);
    if (!members)
        return false;
    const QByteArray archive = packArchive(*members);
    if (unpackArchive(archive) != members)
        return false;
    return writeFileAtomic(QDir(programFolder).filePath(targetPath), archive);
}

bool readBackupArchive(const QString& archivePath, const QString& programFolder,
                       const QString& subfolder) {
    if (programFolder.isEmpty() || !isPlainFolderName(subfolder))
        return false;
    const QString folder =
        subfolder.isEmpty() ? programFolder : QDir(programFolder).filePath(subfolder);
    // A swap of an earlier read that was cut short is finished before anything else.
    if (QFileInfo(folder).isDir() && !finishPendingRestore(folder))
        return false;
    const std::optional<QByteArray> archive = readWholeFile(archivePath);
    if (!archive)
        return false;
    const std::optional<QList<QByteArray>> members = unpackArchive(*archive);
    if (!members)
        return false;

    if (!QDir().mkpath(folder))
        return false;
    // All nine members are swapped in as one change (see restore_swap.h).
    return swapInMembers(folder, *members);
}

} // namespace vt
