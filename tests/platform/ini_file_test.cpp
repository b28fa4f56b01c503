/*
 * Runs the INI functions on real files in a temporary folder and compares what they return and the
 * exact bytes they leave. Most tests write raw bytes with put, then read through iniRead,
 * iniReadStrict, iniSections or iniSectionValues, or change the file through iniWrite and
 * iniDeleteSection and look at it again with contentOf. The settings path doesn't exist until put
 * or iniWrite makes it, so several tests start with the missing-file case. Since bytes are
 * compared, line ends and encoding are part of the expected result.
 */
#include "platform/codec.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "support/temp_folder.h"

#include <QDir>
#include <gtest/gtest.h>

namespace vt {
namespace {

// An unreadable file gives a marker text in place of an empty optional, so a comparison fails with
// a readable message.
QByteArray contentOf(const QString& path) {
    return readWholeFile(path).value_or("<missing>");
}

// gtest builds a new fixture object for each TEST_F, so no test sees the settings another one
// wrote.
class IniFileTest : public ::testing::Test {
protected:
    // Replaces the whole file. The check is EXPECT_TRUE because gtest's ASSERT macros return
    // without a value and so don't compile in a function that returns the path.
    QString put(const QByteArray& bytes) {
        EXPECT_TRUE(writeFileAtomic(ini_, bytes));
        return ini_;
    }
    // Counts plain files only: the filter leaves out subfolders, and hidden entries too, since
    // QDir::Hidden isn't asked for.
    int fileCount() const { return int(QDir(dir_.path()).entryList(QDir::Files).size()); }

    // Must stay declared before ini_: members are initialised in order of declaration, and the
    // initialiser of ini_ calls dir_.file.
    test::TempFolder dir_;
    const QString ini_ = dir_.file(QStringLiteral("peizi.ini"));
};

TEST_F(IniFileTest, ReadsIgnoringCaseBlanksCommentsAndLineEnds) {
    // Mixes CRLF and LF line ends and leaves the last line without one, so the reader must accept
    // all three in one file.
    put(toGbk(QStringLiteral("; 颜色\r\n"
                             "[ Ys1 ]\r\n"
                             "  YS1  =  255  \r\n"
                             "\n"
                             "[q窗口z]\n"
                             "q窗口.z=120\n"
                             ";q窗口.d=7\n"
                             "[空]\r\n"
                             "k=\r\n"
                             "\t\v \f\r\n"
                             "　[全角空格]\r\n" // blanks beyond ASCII are trimmed too
                             "　;全角=注释\r\n"
                             "y　=　1\r\n"
                             "[last]\r\n"
                             "x = a = b")));
    struct Case {
        QString section, key, expected;
    };
    // Names are trimmed and compared without case on both sides, so " YS1" finds "[ Ys1 ]". The
    // fallback stands for a missing key only: "k=" is present and gives empty text. A line is
    // split at its first "=", so "x = a = b" gives "a = b". A commented line is no key even when
    // the semicolon is made part of the name asked for.
    const Case cases[] = {
        {QStringLiteral("ys1"), QStringLiteral("ys1"), QStringLiteral("255")},
        {QStringLiteral(" YS1"), QStringLiteral("Ys1 "), QStringLiteral("255")},
        {QStringLiteral("Q窗口Z"), QStringLiteral("q窗口.Z"), QStringLiteral("120")},
        {QStringLiteral("q窗口z"), QStringLiteral("q窗口.d"), QStringLiteral("默认")}, // comment
        {QStringLiteral("ys1"), QStringLiteral("q窗口.z"), QStringLiteral("默认")}, // other section
        {QStringLiteral("空"), QStringLiteral("k"), QString()},
        {QStringLiteral("全角空格"), QStringLiteral("y"), QStringLiteral("1")},
        {QStringLiteral("全角空格"), QStringLiteral(";全角"), QStringLiteral("默认")},
        {QStringLiteral("last"), QStringLiteral("x"), QStringLiteral("a = b")},
        {QStringLiteral("ys2"), QStringLiteral("ys2"), QStringLiteral("默认")},
    };
    for (const Case& c : cases) {
        // The rows share one assertion, so the trace tells which section and key failed.
        SCOPED_TRACE(qPrintable(c.section + u'/' + c.key));
        EXPECT_EQ(iniRead(ini_, c.section, c.key, QStringLiteral("默认")), c.expected);
    }
    // A file that doesn't exist gives the fallback, just as a missing key does.
    EXPECT_EQ(iniRead(dir_.file(QStringLiteral("pz.ini")), QStringLiteral("a"),
                      QStringLiteral("yy"), QStringLiteral("d")),
              QStringLiteral("d"));
}

TEST_F(IniFileTest, AFileSavedAsUtf8WithItsMarkReadsAsTheSameSettings) {
    const QString text = QStringLiteral("[jmkl]\r\njmkl=燃气7391\r\n[窗口z]\r\n窗口.z = 12\r\n");
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The same two sections stored three ways. The third turns each CRLF into a blank and an LF,
    // so headers and values end in a blank that must not show up in the names or texts read.
    const Case cases[] = {
        {"GB18030, CRLF", toGbk(text)},
        {"UTF-8 mark, CRLF", "\xEF\xBB\xBF" + text.toUtf8()},
        {"UTF-8 mark, LF, blanks",
         "\xEF\xBB\xBF" +
             QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" \n")).toUtf8()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(c.bytes);
        EXPECT_EQ(iniSections(ini_),
                  (QStringList{QStringLiteral("jmkl"), QStringLiteral("窗口z")}));
        EXPECT_EQ(iniRead(ini_, QStringLiteral("jmkl"), QStringLiteral("jmkl"), {}),
                  QStringLiteral("燃气7391"));
        EXPECT_EQ(iniRead(ini_, QStringLiteral("窗口z"), QStringLiteral("窗口.z"), {}),
                  QStringLiteral("12"));
    }
    // A write keeps the mark and writes its lines in UTF-8, every other line as it was.
    ASSERT_TRUE(
        iniWrite(ini_, QStringLiteral("窗口d"), QStringLiteral("窗口.d"), QStringLiteral("五")));
    // The last round of the loop left the third form on disk, so that is the text iniWrite has
    // added to.
    const QByteArray kept = cases[2].bytes;
    // The new section ends its lines in CRLF although the kept lines end in LF: existing line ends
    // aren't taken over for added lines, nor changed to match them.
    EXPECT_EQ(contentOf(ini_), kept + QStringLiteral("[窗口d]\r\n窗口.d=五\r\n").toUtf8());
    EXPECT_EQ(iniRead(ini_, QStringLiteral("窗口d"), QStringLiteral("窗口.d"), {}),
              QStringLiteral("五"));
}

// iniReadStrict has three outcomes: the value, the fallback when the file isn't there, and nullopt
// when something is there but can't be read as settings. A caller can then tell "no settings yet"
// from "settings unreadable".
TEST_F(IniFileTest, AStrictReadTellsAFileThatCannotBeReadFromAMissingOne) {
    const QString section = QStringLiteral("jmkl");
    const QString fallback = QStringLiteral("默认");
    EXPECT_EQ(iniReadStrict(ini_, section, section, fallback), fallback); // missing
    // A missing parent folder counts as a missing file, not as a failed read.
    EXPECT_EQ(
        iniReadStrict(dir_.file(QStringLiteral("no folder/peizi.ini")), section, section, fallback),
        fallback);
    put("\xEF\xBB\xBF[jmkl]\njmkl=abc\n");
    EXPECT_EQ(iniReadStrict(ini_, section, section, fallback), QStringLiteral("abc"));
    // The length is given because a QByteArray built from a plain char pointer stops at the first
    // NUL. It is 8 bytes for the header line, 10 for the key line and 3 NULs, 21 in all.
    put(QByteArray("[jmkl]\r\njmkl=abc\r\n\0\0\0", 21));
    EXPECT_EQ(iniReadStrict(ini_, section, section, fallback), std::nullopt);    // a NUL byte
    EXPECT_EQ(iniRead(ini_, section, section, fallback), QStringLiteral("abc")); // others read on
    // The file has to go first, as mkdir fails while its name is taken.
    ASSERT_TRUE(removeFile(ini_));
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("peizi.ini")));
    EXPECT_EQ(iniReadStrict(ini_, section, section, fallback), std::nullopt); // a folder
}

TEST_F(IniFileTest, WritesNewFileInGb18030WithCrLf) {
    ASSERT_TRUE(iniWrite(dir_.file(QStringLiteral("pz.ini")), QStringLiteral("村组"),
                         QStringLiteral("yy"), QStringLiteral("村组")));
    // Fixed bytes, two for each character, so the test also checks toGbk itself and doesn't only
    // compare the writer with the function it may be using.
    const QByteArray gbk("\xB4\xE5\xD7\xE9"); // 村组, as iconv gives it
    EXPECT_EQ(toGbk(QStringLiteral("村组")), gbk);
    EXPECT_EQ(contentOf(dir_.file(QStringLiteral("pz.ini"))),
              "[" + gbk + "]\r\nyy=" + gbk + "\r\n");
}

TEST_F(IniFileTest, CharactersBeyondGbkRoundTrip) {
    // The same name serves as section and as value, so headers and values are both tried with
    // characters that GBK can't hold.
    const QString name = QStringLiteral("𠀀村·€");
    ASSERT_TRUE(iniWrite(ini_, name, QStringLiteral("yy"), name));
    EXPECT_EQ(iniSections(ini_), QStringList{name});
    EXPECT_EQ(iniRead(ini_, name, QStringLiteral("yy"), {}), name);
    // Reading back alone would also pass with some other encoding used both ways, so the stored
    // bytes are compared as well.
    EXPECT_TRUE(contentOf(ini_).contains(toGbk(name)));
}

TEST_F(IniFileTest, WritesKeepSectionOrderAndEveryOtherLine) {
    // The line ends are mixed on purpose: a write that normalised the file would change lines it
    // wasn't asked to touch.
    put("; top comment\n"
        "[b]\r\n"
        "k1=1\r\n"
        "; about k2\r\n"
        "K2 = old\n"
        "\r\n"
        "[a]\r\n"
        "yy=a"); // no line end on the last line
    // The file ends without a line end, so one has to be added after "yy=a" before the new
    // section; otherwise the header would run on as "yy=a[c]". The value " c " is stored trimmed.
    ASSERT_TRUE(iniWrite(ini_, QStringLiteral("c"), QStringLiteral("yy"), QStringLiteral(" c ")));
    // Finds "[b]" and "K2 = old" without regard to case. The header stays as it was, while the key
    // line is rewritten as "k2=new" in the caller's spelling and keeps its own LF.
    ASSERT_TRUE(iniWrite(ini_, QStringLiteral("B"), QStringLiteral("k2"), QStringLiteral("new")));
    // A new key goes after the last key of its section and before the blank line that separates it
    // from "[a]". It gets CRLF, though the line above it ends in LF.
    ASSERT_TRUE(iniWrite(ini_, QStringLiteral("b"), QStringLiteral("k3"), QStringLiteral("3")));
    // Writing the value already stored still reports success.
    ASSERT_TRUE(iniWrite(ini_, QStringLiteral("a"), QStringLiteral("yy"), QStringLiteral("a")));
    EXPECT_EQ(contentOf(ini_), "; top comment\n"
                               "[b]\r\n"
                               "k1=1\r\n"
                               "; about k2\r\n"
                               "k2=new\n"
                               "k3=3\r\n"
                               "\r\n"
                               "[a]\r\n"
                               "yy=a\r\n"
                               "[c]\r\n"
                               "yy=c\r\n");
    EXPECT_EQ(iniSections(ini_),
              (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
    // After four writes the settings file is the only one in the folder, so no helper file stays
    // behind.
    EXPECT_EQ(fileCount(), 1);
}

TEST_F(IniFileTest, SectionsInFileOrderEachOnce) {
    EXPECT_TRUE(iniSections(ini_).isEmpty());
    // "[ 二组 ]" trims to a name already listed and "[]" has no name, so neither adds an entry.
    put(toGbk(
        QStringLiteral("[二组]\r\nyy=二组\r\n[一组]\r\nyy=一组\r\n[ 二组 ]\r\nyy=x\r\n[]\r\n")));
    EXPECT_EQ(iniSections(ini_), (QStringList{QStringLiteral("二组"), QStringLiteral("一组")}));
}

TEST_F(IniFileTest, SectionValuesAgreeWithReadingEachSection) {
    EXPECT_TRUE(iniSectionValues(ini_, QStringLiteral("yy"), QStringLiteral("-")).isEmpty());
    // Holds a repeated section, a section without the key, a nameless section whose value must not
    // appear, and a section with a commented key followed by the key twice.
    put(toGbk(QStringLiteral("[二组]\r\n YY = 二组 \r\n[一组]\r\nzz=1\r\n[ 二组 ]\r\nyy=x\r\n"
                             "[]\r\nyy=空\r\n[三组]\r\n;yy=注释\r\nyy=三\r\nyy=四\r\n")));
    const auto values = iniSectionValues(ini_, QStringLiteral(" yy"), QStringLiteral("-"));
    // The expected list comes from iniSections and iniRead, which ties the one-pass reader to the
    // single reads. The fixed values checked afterwards catch the case where both go wrong in the
    // same way.
    QList<std::pair<QString, QString>> expected;
    for (const QString& section : iniSections(ini_))
        expected.append(
            {section, iniRead(ini_, section, QStringLiteral("yy"), QStringLiteral("-"))});
    EXPECT_EQ(values, expected);
    EXPECT_EQ(values.size(), 3);
    // 一组 has no yy, yet it keeps its place in the list with the fallback, so the entries match
    // iniSections one for one.
    EXPECT_EQ(values.at(1).second, QStringLiteral("-"));
    // Of two lines with the same key the first one counts, and the commented one before them
    // doesn't.
    EXPECT_EQ(values.at(2).second, QStringLiteral("三"));
}

TEST_F(IniFileTest, LongSectionsAndManySectionsReadInOnePass) {
    // Each key line of a section made the readers walk to the section's end
    // again, and each section name was compared with every one before it, so that a damaged
    // 64 KiB file took a minute and a megabyte-sized one hours.
    QByteArray bytes = "[Long]\r\n";
    // No time limit is checked; a reader whose work grows with the square of the line count shows
    // up as a test that hardly ends.
    for (int i = 0; i < 100000; ++i)
        bytes += "k" + QByteArray::number(i) + "=v\r\n";
    bytes += "last=end\r\n";
    for (int i = 0; i < 50000; ++i)
        bytes += "[s" + QByteArray::number(i) + "]\r\n";
    put(bytes);
    // The key wanted is the last of 100001 in its section, so the reader has to pass all the
    // others.
    EXPECT_EQ(iniRead(ini_, QStringLiteral("long"), QStringLiteral("LAST"), {}),
              QStringLiteral("end"));
    const auto values = iniSectionValues(ini_, QStringLiteral("last"), {});
    // "[Long]" and s0 to s49999 make 50001. This is an ASSERT because first() below needs a list
    // that isn't empty.
    ASSERT_EQ(values.size(), 50001);
    EXPECT_EQ(values.first().second, QStringLiteral("end"));
    EXPECT_EQ(iniSections(ini_).size(), 50001);
}

TEST_F(IniFileTest, DeletingASectionOfManyBlocksTakesThemAllInOnePass) {
    // Each block was erased on its own, moving every later line each time: billions of line
    // moves for a damaged file holding the section in tens of thousands of blocks.
    QByteArray bytes;
    QByteArray expected;
    // Each round adds a "[Dup]" block to be deleted and a section of its own that must stay, so
    // the blocks never lie next to each other; expected collects just the survivors.
    for (int i = 0; i < 50000; ++i) {
        bytes += "[Dup]\r\nk=1\r\n[s" + QByteArray::number(i) + "]\r\nk=2\r\n";
        expected += "[s" + QByteArray::number(i) + "]\r\nk=2\r\n";
    }
    put(bytes);
    ASSERT_TRUE(iniDeleteSection(ini_, QStringLiteral("dup")));
    EXPECT_EQ(contentOf(ini_), expected);
}

TEST_F(IniFileTest, DeleteSectionRemovesAllItsLinesOnly) {
    // "[b]" and "[B]" are one section in two blocks. A block runs from its header to the next
    // header, so the note and the blank line in it go as well.
    put("[a]\r\nyy=a\r\n[b]\r\nyy=b\r\n; b note\r\n\r\n[c]\r\nyy=c\r\n[B]\r\nz=1\r\n");
    ASSERT_TRUE(iniDeleteSection(ini_, QStringLiteral(" b ")));
    EXPECT_EQ(contentOf(ini_), "[a]\r\nyy=a\r\n[c]\r\nyy=c\r\n");

    // Deleting a section that isn't there succeeds, as the wanted state already holds, and leaves
    // the bytes alone.
    ASSERT_TRUE(iniDeleteSection(ini_, QStringLiteral("missing")));
    EXPECT_EQ(contentOf(ini_), "[a]\r\nyy=a\r\n[c]\r\nyy=c\r\n");

    // The same goes for a missing file, which must not be created by the deletion.
    const QString none = dir_.file(QStringLiteral("pz.ini"));
    EXPECT_TRUE(iniDeleteSection(none, QStringLiteral("a")));
    EXPECT_FALSE(fileExists(none));
}

TEST_F(IniFileTest, UnstorableNamesAndValuesAreRefusedAndChangeNothing) {
    const QByteArray before("[a]\r\nyy=a\r\n");
    put(before);
    struct Case {
        QString section, key, value;
    };
    // Names and values that wouldn't read back as given. A key "k=1" would come back as key "k"
    // with value "1=v", ";k" would be a comment, "a]b" closes its header early, and the line end
    // in "one\r\n[x]" would start a section of its own.
    const Case cases[] = {
        {QString(), QStringLiteral("k"), QStringLiteral("v")},
        {QStringLiteral("a"), QStringLiteral("  "), QStringLiteral("v")},
        {QStringLiteral("a"), QStringLiteral("k=1"), QStringLiteral("v")},
        {QStringLiteral("a"), QStringLiteral("[k"), QStringLiteral("v")},
        {QStringLiteral("a"), QStringLiteral(";k"), QStringLiteral("v")},
        {QStringLiteral("a]b"), QStringLiteral("k"), QStringLiteral("v")},
        {QStringLiteral("a"), QStringLiteral("yy"), QStringLiteral("one\r\n[x]")},
        {QStringLiteral("a\nb"), QStringLiteral("yy"), QStringLiteral("v")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.section + u'/' + c.key + u'/' + c.value));
        EXPECT_FALSE(iniWrite(ini_, c.section, c.key, c.value));
        // Compared after each refusal, so a write that reports failure but has already changed the
        // file is noticed.
        EXPECT_EQ(contentOf(ini_), before);
    }
    // A missing folder makes the write fail; iniWrite doesn't report success for a file it had no
    // place to put.
    EXPECT_FALSE(iniWrite(dir_.file(QStringLiteral("none/peizi.ini")), QStringLiteral("a"),
                          QStringLiteral("k"), QStringLiteral("v")));
}

} // namespace
} // namespace vt
