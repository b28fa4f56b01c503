// Writes the seed corpus of every fuzz target, made with the core's own writers, into
// <corpus folder>/<target>/. Run by hand after a format change; the result is checked in.
#include "backup/backup_archive.h"
#include "fuzz_cipher_key.h"
#include "platform/cipher.h"
#include "platform/codec.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "reports/grd_file.h"
#include "store/search_index.h"
#include "store/tree_cache.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using namespace vt;

// Root of all seed paths; main sets it before the first seed is written.
QString corpus;

// Creates the target's folder on first use. A failed write is reported on stderr and the remaining
// seeds are still tried.
void seed(const QString& target, const QString& name, const QByteArray& bytes) {
    QDir().mkpath(corpus + u'/' + target);
    if (!writeFileAtomic(corpus + u'/' + target + u'/' + name, bytes))
        std::fprintf(stderr, "cannot write %s/%s\n", qPrintable(target), qPrintable(name));
}

// A file that cannot be read gives empty bytes.
QByteArray fileBytes(const QString& path) {
    return readWholeFile(path).value_or(QByteArray());
}

// The INI writer works on a path, so the text is made in a temporary folder and read back before
// the folder is removed on return.
QByteArray iniText() {
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/peizi.ini");
    iniWrite(file, QStringLiteral("jmkl"), QStringLiteral("jmkl"), QStringLiteral("5826"));
    iniWrite(file, QStringLiteral("颜色"), QStringLiteral("背景"), QStringLiteral("16777215"));
    iniWrite(file, QStringLiteral("颜色"), QStringLiteral("前景"), QStringLiteral("0"));
    return fileBytes(file);
}

void archives() {
    seed(QStringLiteral("archive"), QStringLiteral("empty"), packArchive({}));
    // Nine members, the count the archive target demands of whatever unpacks, mixing blank, empty,
    // text and GBK contents.
    seed(QStringLiteral("archive"), QStringLiteral("members"),
         packArchive({QByteArray(200, ' '), QByteArrayLiteral("memo"), QByteArray(), QByteArray(),
                      toGbk(QStringLiteral("[组]\r\n1=东村\r\n")), iniText(), "1001",
                      toGbk(QStringLiteral("2008年9月8日 登录\r\n")), QByteArray("VTSX")}));
}

void inis() {
    seed(QStringLiteral("ini"), QStringLiteral("peizi.ini"), iniText());
    // Written by hand to bring in a comment line, blanks around keys, values and section names,
    // mixed line ends and a last line without one.
    seed(QStringLiteral("ini"), QStringLiteral("pz.ini"),
         toGbk(QStringLiteral("; 村组\r\n[组]\r\n1 = 东村 \r\n2=西村\n[ 打印 ]\r\n左边距=10")));
}

// The three seeds share one scratch file, so each must be read back before the next write replaces
// it.
void searchIndexes() {
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/zhk1");
    writeSearchIndex(file, {});
    seed(QStringLiteral("search_index"), QStringLiteral("empty"), fileBytes(file));
    // The entry with an empty text in the middle gives the fuzzer a zero-length string between two
    // others.
    writeSearchIndex(file,
                     {{QStringLiteral("张三"), 1}, {QString(), 2}, {QStringLiteral("李四"), 3}});
    seed(QStringLiteral("search_index"), QStringLiteral("names"), fileBytes(file));
    writeSearchIndex(file, {{QStringLiteral("0001"), 1}, {QStringLiteral("0002"), 2}});
    seed(QStringLiteral("search_index"), QStringLiteral("numbers"), fileBytes(file));
}

// The second seed nests three levels deep, repeats the same house within its group and ends with a
// village without children, so nested and empty item lists are both covered.
void trees() {
    seed(QStringLiteral("tree_cache"), QStringLiteral("empty"), serializeTree({}));
    TreeCacheItem house{QStringLiteral("张三"), 3, 4, 17, {}};
    TreeCacheItem group{QStringLiteral("一组"), 1, 2, 0, {house, house}};
    TreeCacheItem village{QStringLiteral("东村"), 0, 0, 0, {group}};
    seed(QStringLiteral("tree_cache"), QStringLiteral("villages"),
         serializeTree({village, TreeCacheItem{QStringLiteral("西村"), 0, 0, 0, {}}}));
}

void grids() {
    MemorySheetSource empty;
    seed(QStringLiteral("grd"), QStringLiteral("empty.grd"), encodeGridFile(empty, {}));
    // Row 2, column 2 is never set, so the grid also has a cell without a given text.
    MemorySheetSource texts(2, {QStringLiteral("姓名"), QStringLiteral("欠费")});
    texts.setText(1, 1, QStringLiteral("张三"));
    texts.setText(1, 2, QStringLiteral("12.5"));
    texts.setText(2, 1, QStringLiteral("李四"));
    GridLayout layout{{300, 200}, 1, 1, QStringLiteral("宋体"), 10.5, true};
    seed(QStringLiteral("grd"), QStringLiteral("list.grd"), encodeGridFile(texts, layout));
}

// The first two blocks take their key from a password, which the fuzz target's own key does not
// open, so they lead it to the refusal that must leave the output alone.
void ciphers() {
    seed(QStringLiteral("cipher"), QStringLiteral("empty"),
         encipherBytes({}, QStringLiteral("5826")));
    seed(QStringLiteral("cipher"), QStringLiteral("text"),
         encipherBytes(QByteArrayLiteral("ledger bytes"), QStringLiteral("5826")));
    // Without the magic at its start this counts as plain, so the target expects it to pass
    // through and to survive enciphering and deciphering.
    seed(QStringLiteral("cipher"), QStringLiteral("plain"), QByteArrayLiteral("SQLite format 3"));
    // Blocks the target's own key opens, so that the fuzzer starts from chunks that decipher.
    seed(QStringLiteral("cipher"), QStringLiteral("fuzz-key-empty"),
         encipherBytesWith({}, fuzz::cheapCipherKey));
    seed(QStringLiteral("cipher"), QStringLiteral("fuzz-key-text"),
         encipherBytesWith(QByteArrayLiteral("ledger bytes"), fuzz::cheapCipherKey));
}

void texts() {
    const QDateTime moment(QDate(2008, 9, 8), QTime(14, 5, 9));
    // Both long forms, a compact form and a day that does not exist, 30 February.
    const QStringList dates = {longDate(moment.date()), longDateTime(moment),
                               QStringLiteral("20080808"), QStringLiteral("2008年2月30日")};
    for (int i = 0; i < dates.size(); ++i)
        seed(QStringLiteral("dates"), QString::number(i), dates.at(i).toUtf8());
    // Covers a trailing unit, an exponent, a sign, a missing leading digit and a thousands comma.
    // The target also takes its rounding places from the last byte: for 1e3 that is the character
    // 3, code 51, giving 153 places.
    const QStringList numbers = {QStringLiteral("12.5元"), QStringLiteral("1e3"),
                                 QStringLiteral("-0.5"), QStringLiteral(".5"),
                                 QStringLiteral("1,000")};
    for (int i = 0; i < numbers.size(); ++i)
        seed(QStringLiteral("numbers"), QString::number(i), numbers.at(i).toUtf8());
    // Fields follow the target's order: new reading, previous reading, date, fee, cash, late fee.
    // The lengths 36 and 25 are given because the bytes contain zeros, at which a plain C string
    // would end. The literals are split so that a digit after \0 or a hex escape is not read as
    // part of it. In the first set 60 covers 50 plus 1.35; in the second the new reading is below
    // the previous one and 10 does not cover 10.5.
    const QList<QByteArray> boxes = {
        QByteArray("1234\0"
                   "1200\0"
                   "2008\xe5\xb9\xb4"
                   "9\xe6\x9c\x88"
                   "8\xe6\x97\xa5\0"
                   "50\0"
                   "60\0"
                   "1.35",
                   36),
        QByteArray("99\0"
                   "100\0"
                   "20080808\0"
                   "10.5\0"
                   "10\0"
                   "0",
                   25),
    };
    for (int i = 0; i < boxes.size(); ++i)
        seed(QStringLiteral("billing_input"), QString::number(i), boxes.at(i));
}

} // namespace

int main(int argc, char** argv) {
    // Exactly one argument is taken; anything else prints the usage and exits with 2 before a file
    // is written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
        return 2;
    }
    corpus = QString::fromLocal8Bit(argv[1]);
    archives();
    inis();
    searchIndexes();
    trees();
    grids();
    ciphers();
    texts();
    return 0;
}
