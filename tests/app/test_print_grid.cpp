#include "app/ui/print_grid.h"
#include "tests/support/session_fixture.h"

#include <QDir>
#include <QPrinterInfo>
#include <QWidget>
#include <QtTest>

// The receipts' print grid on a machine without a printer: the receipt goes to a PDF file in the
// data directory and the officer learns where; the title stays while the cells change.
class TestPrintGrid : public QObject
{
    Q_OBJECT

private slots:
    void withoutPrinterWritesPdfIntoDataDirectory()
    {
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("this machine has a default printer");
        SessionFixture fixture;
        QWidget window;
        PrintGrid grid(fixture.session, &window);
        grid.grid().setCellText(3, 1, QStringLiteral("借款人"));
        grid.grid().setCellText(3, 2, QStringLiteral("张三"));

        grid.print();
        grid.print();

        const QString first = fixture.path(QStringLiteral("表格打印1.pdf"));
        const QString second = fixture.path(QStringLiteral("表格打印2.pdf"));
        QVERIFY(QFileInfo(first).size() > 0);
        QVERIFY(QFileInfo::exists(second));
        const QStringList shown = fixture.prompts.shownTexts();
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown.at(0).contains(QDir::toNativeSeparators(first)));
        QCOMPARE(grid.grid().cellText(2, 1), QStringLiteral("凭        证"));
    }
};

QTEST_MAIN(TestPrintGrid)
#include "test_print_grid.moc"
