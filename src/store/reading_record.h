#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace vt {

// A line of a customer's reading record (分月止码) that the readings and the meter replacement
// wrote: a reading ("上次止码 A 本次止码 B 本期气费(含气损费)… 抄表 <date>…") or a meter
// replacement ("<date>更换新气表").
struct RecordedReading {
    bool meterReplacement = false;
    // A reading's volume, its 本次止码 less its 上次止码 (gas loss left out), in thousandths of a
    // cubic metre; 0 for a meter replacement.
    qint64 volume = 0;
    // The day of the reading (the date after "抄表 ") or of the replacement; invalid when the line
    // holds no date textToDate reads.
    QDate date;
};

// One line of a reading record (without its line end) read as a reading or a meter replacement;
// nullopt for every other line (the header, a payment rule, a line that is not whole, a reading
// whose 本次止码 is below its 上次止码). A pure function.
std::optional<RecordedReading> recordedReading(QStringView line);

// The last (up to) `readings` reading lines of `readingRecord` and the meter replacement lines
// after the earliest of them, newest last; every other line is left out. A pure function.
QList<RecordedReading> recentReadings(const QString& readingRecord, int readings);

} // namespace vt
