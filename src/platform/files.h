#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace vt {

// Reads a whole file; nullopt when it cannot be read.
std::optional<QByteArray> readWholeFile(const QString& path);

// Replaces `path` with `bytes` atomically: a temporary file beside it is written and synced,
// renamed over the target and the folder synced, so that a crash leaves the old or the new file
// whole, never half of one. On false errno tells why (ENOSPC for a full disk).
bool writeFileAtomic(const QString& path, const QByteArray& bytes);

bool fileExists(const QString& path);
qint64 fileSize(const QString& path);           // -1 when missing
QDateTime fileModified(const QString& path);     // invalid when missing
bool copyFile(const QString& from, const QString& to); // replaces `to`, durably
bool moveReplacing(const QString& from, const QString& to); // rename, replacing `to`, durably
// Rename within one file system, replacing `to`; durable only once the folder is synced.
bool renameReplacing(const QString& from, const QString& to);
bool removeFile(const QString& path);           // true when the file is gone afterwards
bool removeTree(const QString& folder);         // true when the folder is gone afterwards
// Moving a folder out of the way as one step, so that a crash leaves it whole, never with part
// of its files: moveTreeAside renames `folder` to asideName(folder), durably, after deleting what
// an earlier move left there; true when `folder` is no longer there (or never was). putTreeBack
// renames it back; true when nothing is left aside. What stays aside is deleted with removeTree.
bool moveTreeAside(const QString& folder);
bool putTreeBack(const QString& folder);
QString asideName(const QString& folder);
bool syncFolder(const QString& folder);         // makes renames inside the folder durable
bool syncFile(const QString& path);             // makes a file's bytes durable

} // namespace vt
