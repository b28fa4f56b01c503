/*
 * Checks that field values survive the way into an SQLite column and out again, and that values a
 * field cannot hold are turned away. A value goes through encodeValue for its FieldDef, is bound
 * to a statement on a throwaway in-memory database, and comes back through decodeColumn; roundTrip
 * does this for the tests that compare values. Refusals show up earlier, as an empty result of
 * encodeValue, so the refusal test needs no database. Type names are checked apart from values.
 */
#include "platform/dates.h"
#include "store/field_codec.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace vt::store {
namespace {

// Stores a value the way a records column does and reads it back.
QVariant roundTrip(const FieldDef& field, const QVariant& value) {
    const auto stored = encodeValue(field, value);
    EXPECT_TRUE(stored.has_value());
    // EXPECT_TRUE does not leave the function, so without this return a refused value would be
    // dereferenced below.
    if (!stored)
        return {};
    sqlite3* db = nullptr;
    // Selecting a bound parameter hands the value back as it was bound, so no table or file is
    // needed.
    sqlite3_open(":memory:", &db);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT ?", -1, &select, nullptr);
    EXPECT_TRUE(bindValue(select, 1, *stored));
    EXPECT_EQ(sqlite3_step(select), SQLITE_ROW);
    // Parameters count from 1 and result columns from 0. Decoding has to come before
    // sqlite3_finalize, which ends the life of the column's data.
    QVariant result = decodeColumn(select, 0, field.type);
    sqlite3_finalize(select);
    sqlite3_close(db);
    return result;
}

TEST(FieldCodec, ValuesComeBackInTheirType) {
    const QDateTime moment(QDate(2008, 9, 8), QTime(14, 5, 9, 123));
    struct Case {
        FieldDef field;
        QVariant written;
        QVariant expected;
    };
    // Text width counts bytes at two per Chinese character: ten of them fill 20 exactly, while a
    // leading "a" makes 21, so the last character is dropped whole and 19 bytes remain. Bytes are
    // cut at the plain count, here 5 to 4. A bare date gets midnight, and an invalid QDateTime
    // becomes day zero.
    const Case cases[] = {
        {{QStringLiteral("名称"), FieldType::Text, 20},
         QStringLiteral("张三"),
         QStringLiteral("张三")},
        {{QStringLiteral("n"), FieldType::Text, 20},
         QStringLiteral("十个汉字正好二十字节"),
         QStringLiteral("十个汉字正好二十字节")},
        {{QStringLiteral("n"), FieldType::Text, 20},
         QStringLiteral("a十个汉字正好二十字节"),
         QStringLiteral("a十个汉字正好二十字")},
        {{QStringLiteral("n"), FieldType::Text, 3}, QStringLiteral("ab张"), QStringLiteral("ab")},
        {{QStringLiteral("n"), FieldType::Int16}, 32767, 32767},
        {{QStringLiteral("n"), FieldType::Int16}, -32768, -32768},
        {{QStringLiteral("n"), FieldType::Int16}, QStringLiteral(" 12 "), 12},
        {{QStringLiteral("n"), FieldType::Int16}, 7.0, 7},
        {{QStringLiteral("n"), FieldType::Float}, 0.1, 0.1f},
        {{QStringLiteral("n"), FieldType::Float}, 3.14159265358979, 3.14159265358979f},
        {{QStringLiteral("n"), FieldType::Double}, 0.1, 0.1},
        {{QStringLiteral("n"), FieldType::Double}, -1234567.891, -1234567.891},
        {{QStringLiteral("n"), FieldType::DateTime}, moment, moment},
        {{QStringLiteral("n"), FieldType::DateTime},
         QDate(2008, 2, 29),
         QDateTime(QDate(2008, 2, 29), QTime(0, 0))},
        {{QStringLiteral("n"), FieldType::DateTime}, dayZero(), dayZero()},
        {{QStringLiteral("n"), FieldType::DateTime}, QDateTime(), dayZero()},
        {{QStringLiteral("n"), FieldType::Bytes, 4},
         QByteArray("\x00\xff"
                    "abc",
                    5),
         QByteArray("\x00\xff"
                    "ab",
                    4)},
        {{QStringLiteral("n"), FieldType::Bytes, 20}, QByteArray(), QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written.toString().toStdString());
        const QVariant read = roundTrip(c.field, c.written);
        // QVariant compares numbers of different types by value, so an int 7 would equal a double
        // 7.0; the type needs its own check.
        EXPECT_EQ(read.typeId(), c.expected.typeId());
        EXPECT_EQ(read, c.expected);
    }
}

TEST(FieldCodec, UnsetReadsAsTheEmptyValueOfItsType) {
    const std::pair<FieldType, QVariant> cases[] = {
        {FieldType::Text, QString()},     {FieldType::Int16, 0},
        {FieldType::Float, 0.0f},         {FieldType::Double, 0.0},
        {FieldType::DateTime, dayZero()}, {FieldType::Bytes, QByteArray()},
        {FieldType::Memo, QString()},
    };
    for (const auto& [type, empty] : cases) {
        const QVariant read = roundTrip(FieldDef{QStringLiteral("n"), type, 10}, QVariant());
        EXPECT_EQ(read.typeId(), empty.typeId()) << typeName(type).constData();
        EXPECT_EQ(read, empty) << typeName(type).constData();
    }
}

TEST(FieldCodec, ValuesThatDoNotFitAreRefused) {
    // Integers one step outside -32768..32767 are refused, whereas a floating-point 40000.0 is
    // clamped, as the next test shows. 1e300 is finite as a double but beyond the range of float.
    const std::pair<FieldType, QVariant> cases[] = {
        {FieldType::Int16, 32768},
        {FieldType::Int16, -32769},
        {FieldType::Int16, std::numeric_limits<double>::quiet_NaN()},
        {FieldType::Int16, QStringLiteral("十二")},
        {FieldType::Float, QStringLiteral("abc")},
        {FieldType::Float, 1e300},
        {FieldType::Double, std::numeric_limits<double>::quiet_NaN()},
        {FieldType::Double, std::numeric_limits<double>::infinity()},
        {FieldType::DateTime, QStringLiteral("2008年9月8日")},
        {FieldType::DateTime, 12},
    };
    for (const auto& [type, value] : cases)
        EXPECT_FALSE(encodeValue(FieldDef{QStringLiteral("n"), type, 10}, value).has_value())
            << typeName(type).constData() << " " << value.toString().toStdString();
}

// A gas-loss sum of fractional monthly losses must still fit the 16-bit field.
TEST(FieldCodec, FractionsIntoInt16RoundHalfAwayFromZeroAndClamp) {
    // Traced as round, then clamp: 32767.6 becomes 32768 and is brought back to 32767; -32768.5
    // becomes -32769 and ends at -32768. Infinity ends at the upper limit, unlike NaN, which is
    // refused.
    const std::pair<QVariant, int> cases[] = {
        {2.5, 3},        {-2.5, -3},      {2.4999, 2},           {-0.4, 0},
        {7.5f, 8},       {0.5f, 1},       {32767.4, 32767},      {32767.6, 32767},
        {40000.0, 32767}, {-1e9, -32768}, {-32768.5, -32768},
        {std::numeric_limits<double>::infinity(), 32767},
    };
    const FieldDef field{QStringLiteral("气损"), FieldType::Int16};
    for (const auto& [written, expected] : cases) {
        SCOPED_TRACE(written.toString().toStdString());
        EXPECT_EQ(roundTrip(field, written), QVariant(expected));
    }
}

TEST(FieldCodec, TypeNamesRoundTrip) {
    // The list is written by hand, so a new FieldType is covered here once it is added.
    for (FieldType type : {FieldType::Text, FieldType::Int16, FieldType::Float, FieldType::Double,
                           FieldType::DateTime, FieldType::Bytes, FieldType::Memo})
        EXPECT_EQ(typeFromName(typeName(type)), type);
    EXPECT_FALSE(typeFromName("varchar").has_value());
}

} // namespace
} // namespace vt::store
