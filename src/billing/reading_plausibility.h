#pragma once

#include "store/reading_record.h"

#include <QString>
#include <optional>

namespace vt {

// The plausibility check of a new meter reading against the customer's own reading record
// (分月止码, as the reading and the meter replacement write it). A pure function: it reads
// nothing but its arguments.
//
// The volume of a reading is its 本次止码 less its 上次止码, gas loss left out. The volumes of the
// last (up to) 12 reading lines are averaged; readings before a meter replacement count like any
// other. The check asks when that average is above 1 m³ and the new volume (newReading less
// latestReading) is more than 3 times the average or less than a third of it; exactly 3 times
// or a third passes. It never asks for a first reading (no reading line in the record) nor for
// the first reading after a meter replacement (the record's latest line of the two kinds is a
// "更换新气表" line). The comparison is made in thousandths of a cubic metre, so no rounding
// decides it.
//
// The question: "本月用气量 X 方,是该户近期月均 Y 方的 Z 倍,确认无误吗?". X is the volume to the
// thousandth (a reading has at most three decimals), Y the average rounded to two decimals, Z the
// ratio rounded to one decimal (to two below 1, so that a third shows as 0.33), each written as
// numberToText writes it (no trailing zeros). nullopt when the reading passes.
std::optional<QString> implausibleReadingQuestion(const QString& readingRecord,
                                                  double latestReading, double newReading);

} // namespace vt
