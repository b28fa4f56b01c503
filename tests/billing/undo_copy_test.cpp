#include "billing/billing_test_support.h"
#include "billing/undo_copy.h"

#include <QDir>
#include <QSet>

namespace vt::test {
namespace {

TEST(UndoCopy, PlainNamesKeepTheirFileName) {
    for (const QString& name : {QStringLiteral("张三"), QStringLiteral("李四 2组"),
                                QStringLiteral("a.b"), QStringLiteral("王五(东)")})
        EXPECT_EQ(undoCopyFileName(name), name + QStringLiteral("xdgj.kvr"));
}

TEST(UndoCopy, UnsafeNamesMapToDistinctNamesInsideTheFolder) {
    const QString unsafe[] = {
        QStringLiteral("../x"),
        QStringLiteral("a/b"),
        QStringLiteral(".hidden"),
        QStringLiteral(".."),
        QStringLiteral("a\\b"),
        QStringLiteral("a:b"),
        QStringLiteral("a\tb"),
        QStringLiteral("a*?"),
        QStringLiteral(""),
        QStringLiteral("~x"),
        QStringLiteral("尾 "),
        QString(300, u'长'),
        QString(QChar(0xD800)) + QStringLiteral("x"),
    };
    QSet<QString> seen;
    for (const QString& name : unsafe) {
        SCOPED_TRACE(name.toStdString());
        const QString file = undoCopyFileName(name);
        EXPECT_TRUE(file.startsWith(u'~'));
        EXPECT_TRUE(file.endsWith(QStringLiteral("xdgj.kvr")));
        EXPECT_FALSE(file.contains(u'/') || file.contains(u'\\') ||
                     file.contains(QStringLiteral("..")));
        EXPECT_LE(file.toUtf8().size(), 255);
        EXPECT_EQ(undoCopyFileName(name), file); // the same for writing and reading
        seen.insert(file);
    }
    EXPECT_EQ(seen.size(), qsizetype(std::size(unsafe)));
}

TEST(UndoCopy, CopyHoldsTheCurrentRecordAloneAndReplacesAnOlderOne) {
    for (const QString& name : {QStringLiteral("张三"), QStringLiteral("../x"),
                                QStringLiteral("a/b"), QStringLiteral(".hidden")}) {
        SCOPED_TRACE(name.toStdString());
        LedgerFolder folder;
        folder.addCustomer(name, QStringLiteral("1"), {{ledger::用户欠费, 5.0}});
        folder.addCustomer(name, QStringLiteral("2"), {{ledger::用户欠费, 6.0}});
        const int record =
            folder.addCustomer(name, QStringLiteral("1"),
                               {{ledger::用户欠费, 7.0}, {ledger::备, QStringLiteral("记录")}});
        ASSERT_TRUE(makeUndoCopy(folder.session, kPaymentUndoFolder));
        folder.goTo(record);
        ASSERT_TRUE(folder.session.engine.modify({{ledger::用户欠费, 8.0}}));
        ASSERT_TRUE(makeUndoCopy(folder.session, kPaymentUndoFolder));
        EXPECT_EQ(folder.session.engine.recordNumber(), record);
        EXPECT_EQ(folder.session.engine.currentAlias(), kLedgerAlias);

        const QString path = undoCopyPath(folder.session, kPaymentUndoFolder, name);
        EXPECT_EQ(QFileInfo(path).dir().absolutePath(),
                  QDir(folder.file(kPaymentUndoFolder)).absolutePath());
        // Nothing but the one copy pair in the folder, nothing new beside the ledger.
        EXPECT_EQ(QDir(folder.file(kPaymentUndoFolder))
                      .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)
                      .size(),
                  2);
        QStringList besideLedger =
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        besideLedger.removeIf([](const QString& file) { return file.endsWith(u"-journal"); });
        besideLedger.sort();
        EXPECT_EQ(besideLedger, QStringList({QStringLiteral("xdgj.edt"), QStringLiteral("xdgj.kvr"),
                                             kPaymentUndoFolder}));
        TableEngine copy;
        ASSERT_TRUE(copy.open(path, QStringLiteral("xdgja")));
        EXPECT_EQ(copy.fieldCount(), ledger::kFieldCount);
        // Record 1 has the same name and number, but a cancel must put back this customer's own
        // record: the copy holds the current record alone.
        ASSERT_EQ(copy.recordCount(), 1);
        copy.goTo(1);
        EXPECT_EQ(copy.read(ledger::用户欠费).toDouble(), 8.0);
        EXPECT_EQ(copy.readMemo(ledger::备), QStringLiteral("记录"));
    }
}

TEST(UndoCopy, NoCurrentRecordMakesNoCopy) {
    LedgerFolder folder;
    EXPECT_FALSE(makeUndoCopy(folder.session, kReadingUndoFolder));
}

} // namespace
} // namespace vt::test
