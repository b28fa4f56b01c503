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

namespace {

// The ASCII digits at the start of `text` (at most `most`), moved past them; -1 without any.
int leadingNumber(QStringView& text, int most) {
    int value = 0;
    int digits = 0;
    while (digits < text.size() && digits < most && text[digits] >= u'0' && text[digits] <= u'9')
        value = value * 10 + (text[digits++].unicode() - u'0');
    if (digits == 0)
        return -1;
    text = text.mid(digits);
    return value;
}

// "2008年9月8日" or "20080808" read by hand; nullopt for any other form (or an impossible day).
std::optional<std::optional<QDate>> quickDay(QStringView t) {
    if (t.size() == 8) {
        QStringView digits = t;
        if (leadingNumber(digits, 8) >= 0 && digits.isEmpty()) {
            const QDate date(t.left(4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt());
            return date.isValid() ? std::optional(date) : std::nullopt;
        }
    }
    QStringView rest = t;
    const int year = leadingNumber(rest, 4);
    if (year < 0 || !rest.startsWith(u'年'))
        return std::nullopt;
    rest = rest.mid(1);
    const int month = leadingNumber(rest, 2);
    if (month < 0 || !rest.startsWith(u'月'))
        return std::nullopt;
    rest = rest.mid(1);
    const int day = leadingNumber(rest, 2);
    if (day < 0 || rest != u"日")
        return std::nullopt;
    const QDate date(year, month, day);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

} // namespace

std::optional<QDate> textToDay(QStringView text) {
    const QStringView t = text.trimmed();
    if (const std::optional<std::optional<QDate>> day = quickDay(t))
        return *day;
    const std::optional<QDateTime> value = textToDate(t.toString());
    return value ? std::optional(value->date()) : std::nullopt;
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
