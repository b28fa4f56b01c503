#include "platform/dates.h"

#include <QRegularExpression>

namespace vt {

namespace {

constexpr qint64 kMsecsPerDay = 24 * 60 * 60 * 1000;

// An invalid date-time is an unset one and counts as day zero.
QDateTime orDayZero(const QDateTime& value) {
    return value.isValid() ? value : dayZero();
}

// Wall-clock milliseconds since the start of the Julian day count: the date and time of day as
// the value shows them, whatever the time zone and its daylight-saving changes.
qint64 wallClockMsecs(const QDateTime& value) {
    const QDateTime v = orDayZero(value);
    return v.date().toJulianDay() * kMsecsPerDay + v.time().msecsSinceStartOfDay();
}

int number(const QRegularExpressionMatch& match, int group) {
    return match.captured(group).toInt();
}

} // namespace

QDateTime dayZero() {
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

bool isDayZero(const QDateTime& value) {
    return !value.isValid() || value == dayZero();
}

namespace {

// Writes `value` in decimal at `at` and returns the end.
char16_t* putNumber(char16_t* at, int value) {
    if (value < 0) {
        *at++ = u'-';
        value = -value;
    }
    char16_t digits[12];
    int count = 0;
    do {
        digits[count++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count > 0)
        *at++ = digits[--count];
    return at;
}

} // namespace

QString longDate(const QDate& date) {
    if (!date.isValid())
        return {};
    // Written out by hand: lists and exports make one for every date cell, and three arg()
    // calls cost several times the rest of the cell.
    char16_t text[40];
    char16_t* at = putNumber(text, date.year());
    *at++ = u'年';
    at = putNumber(at, date.month());
    *at++ = u'月';
    at = putNumber(at, date.day());
    *at++ = u'日';
    return QString(reinterpret_cast<const QChar*>(text), at - text);
}

QString longDateTime(const QDateTime& value) {
    if (!value.isValid())
        return {};
    const QTime time = value.time();
    return longDate(value.date()) +
           QStringLiteral("%1时%2分%3秒").arg(time.hour()).arg(time.minute()).arg(time.second());
}

// Only ASCII digits are read; the time of day is optional in the long form.
std::optional<QDateTime> textToDate(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^([0-9]{4})([0-9]{2})([0-9]{2})$"));
    static const QRegularExpression chinese(
        QStringLiteral("^([0-9]{1,4})年([0-9]{1,2})月([0-9]{1,2})日"
                       "(?:([0-9]{1,2})时([0-9]{1,2})分([0-9]{1,2})秒)?$"));
    const QString t = text.trimmed();
    QRegularExpressionMatch match = digits.match(t);
    if (!match.hasMatch())
        match = chinese.match(t);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(number(match, 1), number(match, 2), number(match, 3));
    QTime time(0, 0);
    if (match.lastCapturedIndex() > 3)
        time = QTime(number(match, 4), number(match, 5), number(match, 6));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime value(date, time);
    if (!value.isValid())
        return std::nullopt; // a local time skipped by a daylight-saving change
    return value;
}

double daysBetween(const QDateTime& from, const QDateTime& to) {
    return double(wallClockMsecs(to) - wallClockMsecs(from)) / double(kMsecsPerDay);
}

int wholeDaysBetween(const QDateTime& from, const QDateTime& to) {
    return int((wallClockMsecs(to) - wallClockMsecs(from)) / kMsecsPerDay);
}

int yearOf(const QDateTime& value) {
    return orDayZero(value).date().year();
}

int monthOf(const QDateTime& value) {
    return orDayZero(value).date().month();
}

int dayOf(const QDateTime& value) {
    return orDayZero(value).date().day();
}

} // namespace vt
