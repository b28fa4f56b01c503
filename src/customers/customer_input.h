#pragma once

#include "customers/customer_records.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace vt {

// The customer window's box texts turned into the values the ledger stores. An empty number box
// (or one holding only blanks) counts as 0; an empty date box is no date (day zero). What cannot
// be stored as typed is refused with a message naming the box instead: a text wider than its
// field or holding characters GB18030 cannot write; a number box whose whole text is not a plain
// decimal number (readTypedNumber: "12abc", "1,234", "1e2", "+5" are no numbers), a "-" in any
// number box but 上期欠费 and 当前欠费, more decimals than the box holds (two for money and the
// share, three for meter values and gas loss, four for prices), a number too large for its field;
// a date that does not exist; a share outside 0 to 100 percent.
struct CustomerInput {
    QString name;
    QString number;
    QString address;
    QString reader;
    QString remark;
    double previousReading = 0; // 上期止码 / 当前止码
    double previousArrears = 0; // 上期欠费
    double currentBalance = 0;  // 当前欠费
    float share = 0;            // 民用占比 as a fraction 0 … 1
    float monthlyMinimum = 0;
    float residentialPrice = 0;
    float commercialPrice = 0;
    float monthlyGasLoss = 0;
    QDateTime readingDate; // 抄表日期
    QDateTime recordDate;  // 抄录日期
};

// Which boxes an operation reads: adding reads 当前止码 and not the three boxes of "抄表资料";
// modifying reads 抄录日期 and 当前欠费 and not the meter values.
enum class InputUse { Add, Modify };

struct CustomerInputResult {
    std::optional<CustomerInput> input;
    QString refusal;                       // the message when input is empty
    QString CustomerBoxes::*box = nullptr; // the refused box, which gets the focus
};

CustomerInputResult readCustomerInput(const CustomerBoxes& boxes, InputUse use);

// Largest magnitudes a box may hold: single-precision fields keep 7 digits, double-precision
// fields are limited well inside the range where amounts in fen stay exact.
inline constexpr double kSingleFieldLimit = 9999999;
inline constexpr double kDoubleFieldLimit = 999999999999;

// True when every character of `text` can be written in GB18030 (no lone surrogates).
bool gbkCanHold(const QString& text);

} // namespace vt
