#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace vt {

// At-rest cipher for whole files, keyed by a password text. An enciphered file starts with a
// magic header; its content is authenticated, so damage or a wrong password is detected.

// True when the file starts with the cipher's magic header.
bool isEnciphered(const QString& path);

// How an in-place encipher or decipher of a file ended. On every result but Done the file is
// exactly as it was.
enum class FileCipherResult {
    Done,        // transformed, or already in the form asked for
    Unreadable,  // the file could not be read (missing, a folder, no permission)
    Refused,     // not deciphered: damaged, or enciphered with another password
    DiskFull,    // the new content could not be written: no space left on the disk
    WriteFailed, // the new content could not be written or made for another reason
};

// Enciphers the file in place (temporary file, sync, rename). An already enciphered file is left
// as it is and counts as success.
FileCipherResult encipherFileInPlace(const QString& path, const QString& password);
bool encipherFile(const QString& path, const QString& password); // Done or not

// Deciphers the file in place. A plain file is left as it is and counts as success. A damaged
// file or a wrong password is Refused and leaves the file exactly as it was.
FileCipherResult decipherFileInPlace(const QString& path, const QString& password);
bool decipherFile(const QString& path, const QString& password); // Done or not

// The same on byte blocks; decipherBytes gives false on damage or a wrong password.
QByteArray encipherBytes(const QByteArray& plain, const QString& password);
bool decipherBytes(const QByteArray& enciphered, const QString& password, QByteArray* plain);

// The 32-byte key for a block's 16-byte salt and the costs its header names. The functions above
// derive it from the password (Argon2id); the ones below take it from the caller, so that a test
// that deciphers many blocks can use a cheap stand-in and still go through every check.
using CipherKeySource = std::function<bool(const unsigned char* salt, quint64 opsLimit,
                                           quint64 memLimit, unsigned char* key)>;
QByteArray encipherBytesWith(const QByteArray& plain, const CipherKeySource& keySource);
bool decipherBytesWith(const QByteArray& enciphered, const CipherKeySource& keySource,
                       QByteArray* plain);

} // namespace vt
