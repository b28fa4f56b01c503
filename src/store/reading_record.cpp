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

// A reading as numberToText writes it, a plain decimal ("1795", "-3", "12.5"; at most 12 digits
// before the point and 3 after it), in thousandths, read digit by digit; nullopt for any other
// text. It is what toDouble and thousandths make of such a text, at a fraction of the cost.
std::optional<qint64> plainThousandths(QStringView text) {
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text.front() == u'-';
    if (negative)
        ++i;
    const auto digitAt = [&text](qsizetype at) {
        return at < text.size() && text[at] >= u'0' && text[at] <= u'9';
    };
    qint64 value = 0;
    int whole = 0;
    for (; digitAt(i); ++i, ++whole) {
        if (whole == 12)
            return std::nullopt;
        value = value * 10 + (text[i].unicode() - u'0');
    }
    if (whole == 0)
        return std::nullopt;
    int decimals = 0;
    if (i < text.size() && text[i] == u'.') {
        for (++i; digitAt(i); ++i, ++decimals) {
            if (decimals == 3)
                return std::nullopt;
            value = value * 10 + (text[i].unicode() - u'0');
        }
        if (decimals == 0)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    for (; decimals < 3; ++decimals)
        value *= 10;
    return negative ? -value : value;
}

// The number after `label` at the start of `line`, in thousandths, and the rest after the blank
// that ends it.
std::optional<qint64> thousandthsAfter(QStringView& line, QStringView label) {
    if (!line.startsWith(label))
        return std::nullopt;
    line = line.mid(label.size());
    const qsizetype end = line.indexOf(u' ');
    if (end <= 0)
        return std::nullopt;
    const QStringView number = line.left(end);
    line = line.mid(end + 1);
    if (const std::optional<qint64> plain = plainThousandths(number))
        return plain;
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) >= 1e12)
        return std::nullopt;
    return thousandths(value);
}

// The volume of a reading line ("上次止码 A 本次止码 B ..."), in thousandths; nullopt for any
// other line (the header, a payment rule, a meter replacement).
std::optional<qint64> readingLineVolume(QStringView line) {
    const std::optional<qint64> previous = thousandthsAfter(line, u"上次止码 ");
    if (!previous)
        return std::nullopt;
    const std::optional<qint64> latest = thousandthsAfter(line, u"本次止码 ");
    if (!latest)
        return std::nullopt;
    const qint64 volume = *latest - *previous;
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
