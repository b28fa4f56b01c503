/*
 * Enciphers or deciphers the two files of a table in place and words the outcome as a Chinese
 * message. Both directions run through one shared routine that differs only in the cipher function
 * it is handed. Its checks come before the first file is transformed, and the first check or file
 * that fails decides the result. No state is kept between calls, so the message function needs the
 * same path and folder again to name the files.
 */
#include "store/table_cipher.h"

#include "platform/cipher.h"
#include "platform/files.h"
#include "store/at_rest_password.h"
#include "store/record_table.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

namespace vt {

namespace {

// WriteFailed leaves the switch by break, so the final return also covers a value outside the
// enumeration.
TableAccess accessOf(FileCipherResult result) {
    switch (result) {
    case FileCipherResult::Done:
        return TableAccess::Done;
    case FileCipherResult::Unreadable:
        return TableAccess::Unreadable;
    case FileCipherResult::Refused:
        return TableAccess::Refused;
    case FileCipherResult::DiskFull:
        return TableAccess::DiskFull;
    case FileCipherResult::WriteFailed:
        break;
    }
    return TableAccess::WriteFailed;
}

using FileCipher = FileCipherResult (*)(const QString&, const QString&);

TableAccess transformPair(const QString& kvrPath, const QString& programFolder,
                          FileCipher transform) {
    if (!fileExists(kvrPath))
        return TableAccess::Missing;
    // The transform rewrites files in place, which would change the content under a connection
    // this process still has open.
    if (TableEngine::isPairOpen(kvrPath))
        return TableAccess::InUse;
    // Fetched before the pending replacement is finished, so an unreadable configuration ends the
    // call with the pair untouched. Only an absent value stops here; an empty string would pass.
    const std::optional<QString> password = atRestPassword(programFolder);
    if (!password)
        return TableAccess::NoPassword;
    // A replacement that stopped halfway is finished first, so that both files are of one pair
    // and none is left behind in another state.
    if (!TableEngine::finishPendingReplace(kvrPath))
        return TableAccess::WriteFailed;
    // Nothing is rolled back: if the first file gives Done and the companion DiskFull, the result
    // is DiskFull with the first file already converted. A repeated call hands both files to the
    // transform again.
    for (const QString& file : {kvrPath, TableEngine::companionPath(kvrPath)}) {
        const TableAccess access = accessOf(transform(file, *password));
        if (access != TableAccess::Done)
            return access;
    }
    return TableAccess::Done;
}

} // namespace

TableAccess sealTableFiles(const QString& kvrPath, const QString& programFolder) {
    return transformPair(kvrPath, programFolder, encipherFileInPlace);
}

TableAccess unsealTableFiles(const QString& kvrPath, const QString& programFolder) {
    return transformPair(kvrPath, programFolder, decipherFileInPlace);
}

QString tableAccessProblem(TableAccess access, const QString& kvrPath,
                           const QString& programFolder) {
    // Either file of the pair may be the one that failed.
    const QString table = QDir::toNativeSeparators(kvrPath) + QStringLiteral(" 与 ") +
                          QFileInfo(TableEngine::companionPath(kvrPath)).fileName();
    switch (access) {
    case TableAccess::Done:
        return {};
    case TableAccess::Missing:
        return QStringLiteral("找不到数据文件 ") + QDir::toNativeSeparators(kvrPath);
    case TableAccess::InUse:
        return QStringLiteral("数据文件 ") + table + QStringLiteral(" 正被使用");
    case TableAccess::NoPassword:
        return QStringLiteral("配置文件 ") +
               QDir::toNativeSeparators(atRestPasswordFile(programFolder)) +
               QStringLiteral(" 无法读取(它应是一个普通的文本文件),数据的加密口令无从得知");
    case TableAccess::Unreadable:
        return QStringLiteral("无法读取数据文件 ") + table;
    case TableAccess::Refused:
        return QStringLiteral("数据文件 ") + table + QStringLiteral(" 无法解密:它不是用 ") +
               QDir::toNativeSeparators(atRestPasswordFile(programFolder)) +
               QStringLiteral(" 中 [jmkl] 的加密口令加密的,或者文件已损坏");
    case TableAccess::DiskFull:
        return QStringLiteral("磁盘已满,数据文件 ") + table +
               QStringLiteral(" 无法写入,请腾出磁盘空间后再试");
    case TableAccess::WriteFailed:
        return QStringLiteral("数据文件 ") + table + QStringLiteral(" 无法写入");
    // transformPair does not return this value; the text serves callers that got it from opening a
    // table.
    case TableAccess::NotATable:
        return QStringLiteral("数据文件 ") + table +
               QStringLiteral(" 无法打开:它已损坏,或正被另一个程序使用");
    }
    return {};
}

} // namespace vt
