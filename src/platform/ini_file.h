#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace vt {

// INI configuration files in GB18030. Section and key names are compared without regard to case
// and to surrounding blanks; values are read without their surrounding blanks. Lines end in
// "\r\n" or "\n". Lines starting with ';' are comments. A file that starts with the UTF-8 mark
// (as Notepad saves one) is read and written as UTF-8 instead, the mark kept. Writes keep every
// other line of the file byte for byte and replace the file atomically; new lines end in "\r\n".

// The value, or `defaultValue` when the file, the section or the key is missing.
QString iniRead(const QString& file, const QString& section, const QString& key,
                const QString& defaultValue);

// iniRead for a value that must never be guessed: nullopt when something is at the path but
// cannot be read as settings text (a folder, a file that cannot be read, or one holding a NUL
// byte, which no text has: a file of zeros is what a crash can leave). Nothing at the path
// gives `defaultValue`, as with iniRead.
std::optional<QString> iniReadStrict(const QString& file, const QString& section,
                                     const QString& key, const QString& defaultValue);

// Sets the key, creating the file, the section (appended at the end of the file) or the key (after
// the section's last key) as needed; an existing key is replaced where it stands. False, with the
// file unchanged, when it cannot be read or written or when a name or value cannot be stored
// (empty name, line breaks, '=' in a key, ']' in a section name).
bool iniWrite(const QString& file, const QString& section, const QString& key,
              const QString& value);

// Removes the section with all its lines. True when the section is gone afterwards (also when the
// file or the section was missing).
bool iniDeleteSection(const QString& file, const QString& section);

// The section names in file order, each once; empty when the file is missing.
QStringList iniSections(const QString& file);

// Every section of iniSections with the value iniRead gives for `key` in it, reading the file
// once.
QList<std::pair<QString, QString>> iniSectionValues(const QString& file, const QString& key,
                                                    const QString& defaultValue);

} // namespace vt
