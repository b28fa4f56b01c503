/*
 * Checks that a grid written to a file reads back with the same texts and layout, that damaged or
 * foreign bytes are refused, and that the open and save commands report failures through a dialog.
 * One small sample grid and layout feed the tests. The refusal cases take its encoded bytes, patch
 * single fields at fixed offsets and mostly renew the checksum before decoding. Dialog answers are
 * scripted, so the tests run without a user.
 */
#include "platform/files.h"
#include "reports/grd_file.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

namespace vt::test {
namespace {

// Some cells stay unset, and one holds quotes, markup characters and a CR LF break, so a format
// that escapes or splits texts wrongly shows up in the comparison.
MemorySheetSource sample() {
    MemorySheetSource s(
        3, {QStringLiteral("用户编号"), QStringLiteral("用户名称"), QStringLiteral("备   注")});
    s.setText(1, 1, QStringLiteral("0101001"));
    s.setText(1, 2, QStringLiteral("张三"));
    s.setText(2, 3, QStringLiteral("a<b>&\"'\r\n第二行"));
    s.setText(3, 2, QStringLiteral("合     计"));
    return s;
}

GridLayout sampleLayout() {
    GridLayout layout;
    layout.columnWidths = {320, 450, 120};
    layout.headerRows = 1;
    layout.headerColumns = 2;
    layout.fontFamily = QStringLiteral("宋体");
    layout.fontPointSize = 10.5;
    layout.fontBold = true;
    return layout;
}

// The size checks are fatal because the loops use a's bounds to index b. A fatal failure leaves
// only this helper; the calling test goes on.
void expectSameTexts(const SheetSource& a, const SheetSource& b) {
    ASSERT_EQ(a.rows(), b.rows());
    ASSERT_EQ(a.columns(), b.columns());
    for (int c = 1; c <= a.columns(); ++c)
        EXPECT_EQ(a.heading(c), b.heading(c));
    for (int r = 1; r <= a.rows(); ++r)
        for (int c = 1; c <= a.columns(); ++c)
            EXPECT_EQ(a.text(r, c), b.text(r, c)) << r << "," << c;
}

// Puts a fresh checksum on changed bytes, so that only the decoder's own checks can refuse them.
QByteArray resealed(QByteArray bytes) {
    // The last four bytes are the checksum's place: they are dropped, the CRC-32 runs over the
    // rest, and the result is appended in little-endian order.
    bytes.chop(4);
    const quint32 crc =
        quint32(crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
    char b[4];
    qToLittleEndian(crc, b);
    return bytes + QByteArray(b, 4);
}

void putU32(QByteArray& bytes, qsizetype at, quint32 value) {
    qToLittleEndian(value, bytes.data() + at);
}

TEST(GridFile, RoundTripKeepsCellsWidthsFontAndFixedRowsAndColumns) {
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("表1.grd"));
    const MemorySheetSource texts = sample();
    ASSERT_TRUE(writeGridFile(path, texts, sampleLayout()));
    const std::optional<GridFile> back = readGridFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->layout, sampleLayout());
    expectSameTexts(*back->texts, texts);

    // An empty grid round-trips too.
    ASSERT_TRUE(writeGridFile(path, MemorySheetSource(), GridLayout()));
    const std::optional<GridFile> empty = readGridFile(path);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->texts->rows(), 0);
    EXPECT_EQ(empty->texts->columns(), 0);
}

TEST(GridFile, DamagedOrForeignContentIsRefusedWithoutCrashing) {
    const QByteArray good = encodeGridFile(sample(), sampleLayout());
    // Offsets: magic 6, version 2, rows at 8, columns at 12.
    QByteArray hugeRows = good;
    // Read as a signed 32-bit number this is -1, which a check against an upper limit alone would
    // let through.
    putU32(hugeRows, 8, 0xFFFFFFFFu);
    QByteArray hugeColumns = good;
    putU32(hugeColumns, 12, 0x7FFFFFFFu);
    QByteArray manyCells = good;
    // 100000 × 100000 is 10,000,000,000 cells; a product taken in 32 bits would wrap to
    // 1,410,065,408.
    putU32(manyCells, 8, 100000);
    putU32(manyCells, 12, 100000);
    QByteArray newerVersion = good;
    newerVersion[6] = 2;
    // The four counts fill bytes 8 to 23, so the length sits at 24. It is so near the signed
    // 32-bit limit that adding the read position 28 in that type overflows.
    QByteArray longText = good;
    // The font family's length (after rows, columns and the two fixed counts).
    putU32(longText, 24, 0x7FFFFFF0u);
    QByteArray flipped = good;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x20);

    // The first six cases keep their bytes unsealed; the others carry a valid checksum. For the
    // trailing bytes, resealing drops four of the eight zeros, so the old checksum and four zeros
    // stand before the new checksum.
    const QList<std::pair<const char*, QByteArray>> cases = {
        {"empty", QByteArray()},
        {"magic only", QByteArrayLiteral("VTGRID")},
        {"foreign", QByteArrayLiteral("<html><body>not a grid</body></html>")},
        {"truncated", good.left(good.size() - 9)},
        {"cut in the header", good.left(10)},
        {"one byte changed", flipped},
        {"newer version", resealed(newerVersion)},
        {"huge row count", resealed(hugeRows)},
        {"huge column count", resealed(hugeColumns)},
        {"more cells than bytes", resealed(manyCells)},
        {"text longer than the file", resealed(longText)},
        {"trailing bytes", resealed(good + QByteArray(8, '\0'))},
    };
    for (const auto& [name, bytes] : cases)
        EXPECT_FALSE(decodeGridFile(bytes)) << name;
}

TEST(GridFile, OpenAndSaveTellTheUserAboutFailures) {
    TempFolder folder;
    const QString foreign = folder.file(QStringLiteral("x.grd"));
    ASSERT_TRUE(writeFileAtomic(foreign, "PK\x03\x04 not ours"));
    ScriptedDialogs dialogs;
    dialogs.answerFile(foreign);
    QString opened = QStringLiteral("before");
    EXPECT_FALSE(openGridFile(dialogs, &opened));
    // A failed open leaves the caller's string untouched.
    EXPECT_EQ(opened, QStringLiteral("before"));
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Warn), QStringList{kOpenGridFileFailed});

    // A save into a folder that does not exist fails and keeps the name it had.
    ScriptedDialogs saving;
    QString target = folder.file(QStringLiteral("没有/a.grd"));
    EXPECT_EQ(saveGridFile(saving, target, sample(), sampleLayout()), GridSaveResult::Failed);
    EXPECT_EQ(saving.texts(ScriptedDialogs::Kind::Warn), QStringList{kSaveGridFileFailed});

    // Save as adds the extension; the name becomes the current one.
    ScriptedDialogs saveAs;
    saveAs.answerFile(folder.file(QStringLiteral("清单")));
    QString current;
    EXPECT_EQ(saveGridFileAs(saveAs, current, sample(), sampleLayout()), GridSaveResult::Saved);
    EXPECT_EQ(current, folder.file(QStringLiteral("清单.grd")));
    EXPECT_TRUE(readGridFile(current));
}

} // namespace
} // namespace vt::test
