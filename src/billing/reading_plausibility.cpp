#include "billing/reading_plausibility.h"

#include "platform/dates.h"
#include "platform/numbers.h"

#include <QStringView>
#include <algorithm>
#include <cmath>

namespace vt {

namespace {

constexpr int kReadingsAveraged = 12;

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
    const std::optional<QDateTime> day = textToDate(date.left(end).toString());
    return day ? day->date() : QDate();
}

constexpr QStringView kMeterReplacement = u"更换新气表";

bool meterReplacementLine(QStringView line) {
    return line.endsWith(kMeterReplacement);
}

QDate meterReplacementDate(QStringView line) {
    const std::optional<QDateTime> day =
        textToDate(line.chopped(kMeterReplacement.size()).trimmed().toString());
    return day ? day->date() : QDate();
}

QString volumeText(qint64 thousandthsOfAMetre) {
    return numberToText(double(thousandthsOfAMetre) / 1000);
}

} // namespace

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
        if (meterReplacementLine(line)) {
            found.append({true, 0, meterReplacementDate(line)});
        } else if (const std::optional<qint64> volume = readingLineVolume(line)) {
            found.append({false, *volume, readingLineDate(line)});
            ++count;
        }
    }
    std::reverse(found.begin(), found.end());
    return found;
}

std::optional<QString> implausibleReadingQuestion(const QString& readingRecord,
                                                  double latestReading, double newReading) {
    const QList<RecordedReading> recent = recentReadings(readingRecord, kReadingsAveraged);
    // No check for a first reading, nor for the first after a meter replacement.
    if (recent.isEmpty() || recent.back().meterReplacement)
        return std::nullopt;
    qint64 sum = 0;
    int count = 0;
    for (const RecordedReading& reading : recent) {
        if (!reading.meterReplacement) {
            sum += reading.volume;
            ++count;
        }
    }
    if (count == 0 || sum <= qint64(1000) * count)
        return std::nullopt;

    const qint64 volume = thousandths(newReading) - thousandths(latestReading);
    if (volume * count <= 3 * sum && 3 * volume * count >= sum)
        return std::nullopt;

    const double average = double(sum) / count;
    const double ratio = double(volume) * count / double(sum);
    const double shownRatio =
        ratio >= 1 ? std::round(ratio * 10) / 10 : std::round(ratio * 100) / 100;
    return QStringLiteral("本月用气量 ") + volumeText(volume) +
           QStringLiteral(" 方,是该户近期月均 ") + numberToText(std::round(average / 10) / 100) +
           QStringLiteral(" 方的 ") + numberToText(shownRatio) + QStringLiteral(" 倍,确认无误吗?");
}

} // namespace vt
