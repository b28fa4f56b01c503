#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

namespace vt {

// Day zero, 1899-12-30 00:00: the value of an unset date-time. Lists show it as an empty text.
QDateTime dayZero();
bool isDayZero(const QDateTime& value);

// The Chinese long date "2008年9月8日" (no leading zeros).
QString longDate(const QDate& date);
// The date-time text used everywhere: the long date and the time of day, "2008年9月8日14时5分9秒".
QString longDateTime(const QDateTime& value);

// Reads a long date, a date-time text as longDateTime writes it, or eight digits "20080808".
// Anything else, and any impossible date ("20081345", "2008年2月30日"), is no date.
std::optional<QDateTime> textToDate(const QString& text);
// The day of a text textToDate reads, without a regular expression or a local date-time for the
// two forms without a time of day (a long date, eight digits): the quick way for walks that read
// the days of many texts.
std::optional<QDate> textToDay(QStringView text);

// Interval from `from` to `to` in days, with the fraction of the day.
double daysBetween(const QDateTime& from, const QDateTime& to);
// Whole days from `from` to `to`: the integer part of daysBetween.
int wholeDaysBetween(const QDateTime& from, const QDateTime& to);

int yearOf(const QDateTime& value);
int monthOf(const QDateTime& value);
int dayOf(const QDateTime& value);

} // namespace vt
