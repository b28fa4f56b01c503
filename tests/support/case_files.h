#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace vt::test {

// The text files of data-driven cases: UTF-8, one item a line, grouped in sections.
//
//   # a comment
//   [section]
//   key=value
//
// The key is trimmed; the value is the rest of the line after the first "=" as it stands, with
// \r, \n, \t and \\ for what a line cannot hold. Blank lines and "#" lines are skipped.

struct CaseLine {
    QString key;
    QString value;
    int line = 0; // 1-based, for messages that point into the file
};

struct CaseSection {
    QString name;
    int line = 0;
    QList<CaseLine> lines;
};

struct CaseFile {
    QString path;
    QList<CaseSection> sections;
    QString error; // why the file could not be read, with its line; empty when it was
};

CaseFile readCaseFile(const QString& path);

// A date-time of a case file: "2008-10-01" or "2008-10-01 09:30".
std::optional<QDateTime> caseDateTime(const QString& text);

// Ledger values in the words of a case file, by the names of the ledger's layout.

// The 1-based position of the ledger field `name`; 0 when the ledger has no such field.
int ledgerFieldPosition(const QString& name);
// `text` as a value of ledger field `field`: numbers as decimals, date-times as caseDateTime
// (empty: unset), texts and memos as they stand; an empty number is 0. nullopt when the text
// is no value of the field (the byte field `hd` takes none).
std::optional<QVariant> ledgerValue(int field, const QString& text);
// A value of ledger field `field` as a case file writes it, escapes included, for messages.
QString ledgerValueText(int field, const QVariant& value);
// Whether `actual` is `expected`: numbers to a millionth (money is kept to the fen), date-times
// and texts exactly.
bool sameLedgerValue(int field, const QVariant& expected, const QVariant& actual);

} // namespace vt::test
