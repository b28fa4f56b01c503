/*
 * Round-trips archives through ZipWriter into a memory buffer or a file, then reads them back with
 * readZip or checks them with the external unzip program. The first two tests share writeArchive,
 * which drives the writer in its required order: addFile, or beginFile, write and endFile, for
 * each member, then finish once. The last test covers the error state, which sticks: after one
 * failure the same writer refuses further calls.
 */
#include "platform/zip_writer.h"
#include "support/temp_folder.h"
#include "support/zip_reader.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace vt::test {
namespace {

// Text that packs the way sheet XML does, with enough noise that every chunk differs.
QByteArray sampleBytes(qsizetype size) {
    QByteArray bytes;
    bytes.reserve(size);
    // The fixed seed makes each call produce the same sequence, so a failure repeats and a shorter
    // sample is a prefix of a longer one.
    quint32 state = 12345;
    while (bytes.size() < size) {
        state = state * 1103515245u + 12345u;
        bytes += "<row r=\"" + QByteArray::number(state % 100000) + "\"><c>抄表" +
                 QByteArray::number(state >> 7) + "</c></row>";
    }
    // The loop overshoots by part of a row; cutting gives the exact size that the one-chunk member
    // needs. The cut may split a UTF-8 character, which is harmless because members are compared
    // as bytes.
    bytes.truncate(size);
    return bytes;
}

struct Member {
    QString name;
    QByteArray bytes;
};

// Writes the members, each big one in uneven pieces so that they straddle the chunks.
bool writeArchive(QIODevice& out, ZipWriter::Options options, const QList<Member>& members) {
    ZipWriter zip(out, options);
    for (const Member& member : members) {
        // Small members, the empty one included, take the one-call path; larger ones take the
        // streaming path, so one archive exercises both.
        if (member.bytes.size() < 1000) {
            if (!zip.addFile(member.name, member.bytes))
                return false;
            continue;
        }
        if (!zip.beginFile(member.name))
            return false;
        // 77777 does not divide 1 << 20: the 14th piece starts at 1011101 and ends at 1088878,
        // across the 1048576 boundary. The last piece is shorter, as mid stops at the end.
        for (qsizetype at = 0; at < member.bytes.size(); at += 77777)
            if (!zip.write(member.bytes.mid(at, 77777)))
                return false;
        if (!zip.endFile())
            return false;
    }
    return zip.finish();
}

TEST(ZipWriter, MembersReadBackWholeAtEveryLevelAndThreadCount) {
    // Order matters: the checks below use index 2 as the big member and index 4 as the non-ASCII
    // name.
    const QList<Member> members = {
        {QStringLiteral("[Content_Types].xml"), QByteArray("<Types/>")},
        {QStringLiteral("empty"), QByteArray()},
        {QStringLiteral("xl/worksheets/sheet1.xml"), sampleBytes(3 * (1 << 20) + 12345)},
        {QStringLiteral("exactly-one-chunk"), sampleBytes(1 << 20)},
        {QStringLiteral("目录/名称.xml"), QByteArray("中文 名称")},
    };
    const ZipWriter::Options options[] = {{1, 2}, {0, 0}, {6, 1}, {9, 3}};
    for (const ZipWriter::Options& option : options) {
        SCOPED_TRACE(testing::Message()
                     << "level " << option.level << ", threads " << option.threads);
        QBuffer buffer;
        ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
        ASSERT_TRUE(writeArchive(buffer, option, members));
        QString error;
        const auto read = readZip(buffer.data(), &error);
        ASSERT_TRUE(read) << error.toStdString();
        ASSERT_EQ(read->size(), members.size());
        for (qsizetype i = 0; i < members.size(); ++i) {
            EXPECT_EQ(read->at(i).name, members.at(i).name);
            EXPECT_TRUE(read->at(i).data == members.at(i).bytes)
                << members.at(i).name.toStdString();
            // Only a name beyond ASCII carries the UTF-8 flag.
            EXPECT_EQ(read->at(i).flags, i == 4 ? 0x0800 : 0);
        }
        if (option.level > 0) { // the big member packs
            // The whole archive, including the 1 MiB member, must stay under 3158073 / 2 = 1579036
            // bytes.
            EXPECT_LT(buffer.size(), members.at(2).bytes.size() / 2);
        }
    }
}

TEST(ZipWriter, UnzipFindsTheArchiveSound) {
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("a.zip"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(writeArchive(file, {},
                             {{QStringLiteral("a.xml"), sampleBytes(2500000)},
                              {QStringLiteral("b/名.txt"), QByteArray("x")}}));
    // Closing flushes QFile's buffer, so the separate unzip process sees the complete archive.
    file.close();
    QProcess test;
    test.start(unzip, {QStringLiteral("-t"), path});
    ASSERT_TRUE(test.waitForFinished(60000));
    EXPECT_EQ(test.exitCode(), 0) << test.readAllStandardOutput().toStdString();
}

TEST(ZipWriter, AFailedWriteOrAMisuseFailsEveryLaterCall) {
    // A device that takes no bytes.
    QBuffer readOnly;
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    ZipWriter refused(readOnly);
    EXPECT_FALSE(refused.addFile(QStringLiteral("a"), "bytes"));
    EXPECT_TRUE(refused.failed());
    EXPECT_FALSE(refused.addFile(QStringLiteral("b"), "bytes"));
    EXPECT_FALSE(refused.finish());

    // A device that fails in the middle of a big member, while chunks are being deflated.
    class FailingAfter : public QBuffer {
    public:
        qint64 writeData(const char* data, qint64 size) override {
            // Refuses a write that would end past byte 200000: at position 150000, 50000 bytes
            // pass and 60000 return -1.
            return pos() + size > 200000 ? -1 : QBuffer::writeData(data, size);
        }
    } failing;
    ASSERT_TRUE(failing.open(QIODevice::ReadWrite));
    EXPECT_FALSE(writeArchive(failing, {0, 2}, {{QStringLiteral("big"), sampleBytes(5 << 20)}}));

    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    ZipWriter misused(buffer);
    EXPECT_FALSE(misused.write("x", 1)); // no member begun
    // This call would be valid on a fresh writer; it fails because of the stray write before it.
    EXPECT_FALSE(misused.beginFile(QStringLiteral("a")));
}

} // namespace
} // namespace vt::test
