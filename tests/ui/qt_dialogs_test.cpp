#include "ui/qt_dialogs.h"

#include <QtTest>

using namespace vt;

class QtDialogsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aSavedNameGetsTheChosenTypesExtension_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("saved");
        const QString workbook = QStringLiteral("Excel 工作簿 (*.xlsx)");
        const QString old = QStringLiteral("Excel 97-2003 工作簿 (*.xls)");
        QTest::newRow("no extension, workbook") << "/srv/月报" << workbook << "/srv/月报.xlsx";
        QTest::newRow("no extension, old kind") << "/srv/月报" << old << "/srv/月报.xls";
        QTest::newRow("first of several patterns") << "/srv/票据"
                                                   << "PDF 文件 (*.pdf *.PDF)"
                                                   << "/srv/票据.pdf";
        QTest::newRow("own extension kept") << "/srv/月报.xls" << workbook << "/srv/月报.xls";
        QTest::newRow("a dot in the folder only")
            << "/srv/v1.2/月报" << workbook << "/srv/v1.2/月报.xlsx";
        QTest::newRow("any file") << "/srv/月报"
                                  << "所有文件 (*)"
                                  << "/srv/月报";
        QTest::newRow("any file with a dot") << "/srv/月报"
                                             << "所有文件 (*.*)"
                                             << "/srv/月报";
        QTest::newRow("no filter") << "/srv/月报"
                                   << ""
                                   << "/srv/月报";
        QTest::newRow("cancelled") << "" << workbook << "";
    }
    void aSavedNameGetsTheChosenTypesExtension() {
        QFETCH(QString, path);
        QFETCH(QString, filter);
        QFETCH(QString, saved);
        QCOMPARE(pathWithFilterSuffix(path, filter), saved);
    }
};

QTEST_GUILESS_MAIN(QtDialogsTest)
#include "qt_dialogs_test.moc"
