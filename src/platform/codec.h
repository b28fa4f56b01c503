#pragma once

#include <QByteArray>
#include <QString>

namespace vt {

// Every stored or exchanged text is GB18030, a superset of GBK: a GBK reader reads it and no
// character is ever lost.
QByteArray toGbk(const QString& text);
QString fromGbk(const QByteArray& bytes);
// The whole text of the file `path`; empty when it is missing or cannot be read.
QString readGbkTextFile(const QString& path);

// True when every byte is below 0x80: such bytes are the same text in ASCII and GB18030.
bool isAscii(const char* data, qsizetype size);

// Width of a text in GB18030 bytes (a common Chinese character takes two).
int gbkWidth(const QString& text);

// The longest leading part of `text` whose GB18030 form fits in `maxBytes`, cut at a character
// boundary, never inside a character.
QString cutToGbkWidth(const QString& text, int maxBytes);

} // namespace vt
