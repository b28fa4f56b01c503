/*
 * Compares the volume of a new meter reading with the average of the customer's recent ones and
 * words a question when they lie far apart. The decision uses whole thousandths, and the
 * floating-point figures after it serve the wording only.
 */
#include "billing/reading_plausibility.h"

#include "platform/numbers.h"

#include <cmath>

namespace vt {

namespace {

constexpr int kReadingsAveraged = 12;

// A reading in thousandths of a cubic metre.
qint64 thousandths(double reading) {
    return std::llround(reading * 1000);
}

QString volumeText(qint64 thousandthsOfAMetre) {
    return numberToText(double(thousandthsOfAMetre) / 1000);
}

} // namespace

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
    // Past this point `sum` is above zero, so the ratio below has a usable divisor.
    if (count == 0 || sum <= qint64(1000) * count)
        return std::nullopt;

    const qint64 volume = thousandths(newReading) - thousandths(latestReading);
    // Multiplying by `count` avoids a division and its remainder: with a sum of 30000 over 12
    // readings, a volume of 7500 gives 90000 <= 90000 and passes, while 7501 asks.
    if (volume * count <= 3 * sum && 3 * volume * count >= sum)
        return std::nullopt;

    const double average = double(sum) / count;
    const double ratio = double(volume) * count / double(sum);
    const double shownRatio =
        ratio >= 1 ? std::round(ratio * 10) / 10 : std::round(ratio * 100) / 100;
    // An average of 2345.6 thousandths becomes 234.56, rounds to 235 and shows as 2.35.
    return QStringLiteral("本月用气量 ") + volumeText(volume) +
           QStringLiteral(" 方,是该户近期月均 ") + numberToText(std::round(average / 10) / 100) +
           QStringLiteral(" 方的 ") + numberToText(shownRatio) + QStringLiteral(" 倍,确认无误吗?");
}

} // namespace vt
