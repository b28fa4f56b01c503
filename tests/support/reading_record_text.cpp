/*
 * Builds a fixture reading line; 15 significant digits print 10 as "10" and 10.5 as "10.5", while
 * fee and deadline stay fixed.
 */
#include "support/reading_record_text.h"

namespace vt::test {

QString readingLine(double from, double to, QStringView date, QStringView tail) {
    return QStringLiteral("上次止码 ") + QString::number(from, 'g', 15) +
           QStringLiteral(" 本次止码 ") + QString::number(to, 'g', 15) +
           QStringLiteral(" 本期气费(含气损费)25元 抄表 ") + date.toString() + tail.toString() +
           QStringLiteral(" 本次气费最后交费日2008年10月15日 抄表前用户结欠费0元\r\n");
}

} // namespace vt::test
