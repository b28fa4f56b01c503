/*
 * Tests how the text cells of a list become typed cells for export: which texts count as numbers
 * or dates, which serial number a date gets, and which kind of cell each field type leads to. Text
 * that does not fit is not an error but yields no number or an invalid date.
 */
#include "reports/export_cells.h"

#include <gtest/gtest.h>

namespace vt::test {
namespace {

TEST(ExportCells, NumbersAreReadOnlyFromWhatAShownNumberCanBe) {
    const struct {
        const char* text;
        std::optional<double> number;
    } cases[] = {
        {"12.5", 12.5},          {"-3", -3.0},          {" 7 ", 7.0},
        {"0.0000001", 1e-7},     {"", std::nullopt},    {"合     计", std::nullopt},
        {"1e3", std::nullopt},   {"inf", std::nullopt}, {"nan", std::nullopt},
        {"1.2.3", std::nullopt}, {"-", std::nullopt},   {"12元", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cellNumber(QString::fromUtf8(c.text)), c.number) << c.text;
}

TEST(ExportCells, DatesAreTheLongDatesListsShow) {
    EXPECT_EQ(cellDate(QStringLiteral("2008年9月8日")), QDate(2008, 9, 8));
    EXPECT_EQ(cellDate(QStringLiteral("2008年12月31日")), QDate(2008, 12, 31));
    // Among the refused texts are a day that does not exist, a date with a time after it, and a
    // date without its day.
    for (const char* text : {"", "2008年2月30日", "2008-09-08", "2008年9月8日14时5分9秒", "年月日",
                             "20080908", "2008年9月"})
        EXPECT_FALSE(cellDate(QString::fromUtf8(text)).isValid()) << text;
    // Serials count days with 1 January 1900 as 1. Spreadsheets also count a 29 February 1900 that
    // never existed, so 1 March is 31 + 28 + 1 + 1 = 61.
    EXPECT_EQ(spreadsheetSerial(QDate(2008, 9, 8)), 39699.0);
    EXPECT_EQ(spreadsheetSerial(QDate(1900, 3, 1)), 61.0);
}

TEST(ExportCells, KindsFollowTheFieldTypes) {
    const FieldList fields = {
        {QStringLiteral("a"), FieldType::Text, 10},    {QStringLiteral("b"), FieldType::Int16, 0},
        {QStringLiteral("c"), FieldType::Float, 0},    {QStringLiteral("d"), FieldType::Double, 0},
        {QStringLiteral("e"), FieldType::DateTime, 0}, {QStringLiteral("f"), FieldType::Bytes, 4},
        {QStringLiteral("g"), FieldType::Memo, 0}};
    const QList<CellKind> expected = {CellKind::Text,   CellKind::Number, CellKind::Number,
                                      CellKind::Number, CellKind::Date,   CellKind::Text,
                                      CellKind::Text};
    EXPECT_EQ(columnKinds(fields), expected);
    // There are only seven columns, so column 8 lies past the end and falls back to text.
    EXPECT_EQ(kindOf(expected, 8), CellKind::Text);
}

} // namespace
} // namespace vt::test
