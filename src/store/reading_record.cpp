#include "store/reading_record.h"

#include "platform/dates.h"

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

// A reading in thousandths of a cubic metre.
qint64 thousandths(double reading) {
    return std::llround(reading * 1000);
}

// The number after `label` at the start of `line`, and the rest after the blank that ends it.
std::optional<double> numberAfter(QStringView& line, QStringView label) {
    if (!line.startsWith(label))
        return std::nullopt;
    line = line.mid(label.size());
    const qsizetype end = line.indexOf(u' ');
    if (end <= 0)
        return std::nullopt;
    bool ok = false;
    const double value = line.left(end).toDouble(&ok);
    line = line.mid(end + 1);
    if (!ok || !std::isfinite(value) || std::fabs(value) >= 1e12)
        return std::nullopt;
    return value;
}

// The volume of a reading line ("上次止码 A 本次止码 B ..."), in thousandths; nullopt for any
// other line (the header, a payment rule, a meter replacement).
std::optional<qint64> readingLineVolume(QStringView line) {
    const std::optional<double> previous = numberAfter(line, u"上次止码 ");
    if (!previous)
        return std::nullopt;
    const std::optional<double> latest = numberAfter(line, u"本次止码 ");
    if (!latest)
        return std::nullopt;
    const qint64 volume = thousandths(*latest) - thousandths(*previous);
    if (volume < 0)
        return std::nullopt;
    return volume;
}

// The date after "抄表 " in a reading line: up to the blank or the "本次气费" that follows it.
QDate readingLineDate(QStringView line) {
    static constexpr QStringView kLabel = u" 抄表 ";
    const qsizetype at = line.indexOf(kLabel);
    if (at < 0)
        return {};
    QStringView date = line.mid(at + kLabel.size());
    const qsizetype blank = date.indexOf(u' ');
    const qsizetype next = date.indexOf(u"本次气费");
    qsizetype end = date.size();
    if (blank >= 0)
        end = blank;
    if (next >= 0 && next < end)
        end = next;
    return textToDay(date.left(end)).value_or(QDate());
}

constexpr QStringView kMeterReplacement = u"更换新气表";

QDate meterReplacementDate(QStringView line) {
    return textToDay(line.chopped(kMeterReplacement.size())).value_or(QDate());
}

} // namespace

std::optional<RecordedReading> recordedReading(QStringView line) {
    if (line.endsWith(kMeterReplacement))
        return RecordedReading{true, 0, meterReplacementDate(line)};
    if (const std::optional<qint64> volume = readingLineVolume(line))
        return RecordedReading{false, *volume, readingLineDate(line)};
    return std::nullopt;
}

QList<RecordedReading> recentReadings(const QString& readingRecord, int readings) {
    // The record is walked from its end, line by line, until enough readings are found.
    QList<RecordedReading> found;
    int count = 0;
    const QStringView text(readingRecord);
    qsizetype end = text.size();
    while (end > 0 && count < readings) {
        const qsizetype start = text.lastIndexOf(u'\n', end - 1) + 1;
        QStringView line = text.mid(start, end - start);
        if (line.endsWith(u'\r'))
            line.chop(1);
        end = start - 1;
        if (const std::optional<RecordedReading> reading = recordedReading(line)) {
            found.append(*reading);
            if (!reading->meterReplacement)
                ++count;
        }
    }
    std::reverse(found.begin(), found.end());
    return found;
}

} // namespace vt
