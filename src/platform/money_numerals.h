#pragma once

#include <QString>

namespace vt {

// The amount in Chinese capital money numerals as written on receipts (大写金额).
// The amount is first rounded to the fen (round2). Digits 零壹贰叁肆伍陆柒捌玖, units 拾佰仟 within
// a group of four digits, 万 and 亿 for the groups (a thousand 亿 and more: 壹万亿 ...), then 元,
// 角, 分. The rules:
// - every digit of the yuan part is written with its unit, a leading 1 too ("壹拾元整");
// - one or more zero digits standing between two non-zero digits give one "零", also across the
//   万 and 亿 units and the 元 ("壹拾万零壹拾元整", "壹仟万零壹仟元整",
//   "壹仟陆佰捌拾元零叁角贰分"); zeros at the end of the yuan part give none ("壹拾壹万元整");
// - a whole yuan amount ends with "整"; an amount ending in 角 or 分 has no "整" ("壹元贰角");
// - less than one yuan starts with the 角 or 分 ("伍角", "伍分"); zero is "零元整";
// - a fen after a non-zero yuan part without 角 gives "零X分" ("壹仟零伍元零柒分");
// - a negative amount starts with "负".
// Amounts of 1e15 yuan and more, and values that are not numbers, give an empty text.
QString capitalMoney(double amount);

} // namespace vt
