#pragma once

#include <QString>
#include <QStringView>

namespace vt::test {

// A customer's reading record (分月止码) as the readings write it: the header of 张三's record,
// then one line a reading.
inline const QString kReadingRecordHeader =
    QStringLiteral("           以下是对 张三 用户的抄表记录:\r\n\r\n");

// The line of a reading from `from` to `to`, read on `date` (a long date, or eight digits for a
// late reading), with `tail` right after the date (a late reading's note).
QString readingLine(double from, double to, QStringView date = u"2008年9月20日",
                    QStringView tail = {});

} // namespace vt::test
