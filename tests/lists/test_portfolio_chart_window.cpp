/*
 * Tests the window that draws the portfolio figures as bar charts: its heading and axes, the
 * message in place of an empty chart, the loan list behind a bar, and saving and printing the
 * page. WindowFixture adds a host whose callbacks do nothing, and open() reads the figures and
 * hands them to a new window. Loans have to be in the ledger before open(). Clicks are played by
 * emitting a bar set's signal, and file dialogs by answers prepared in advance.
 */
#include "data/data_dir.h"
#include "data/session.h"
#include "lists/portfolio_figures.h"
#include "lists/ui/chart_commands.h"
#include "lists/ui/list_host.h"
#include "lists/ui/portfolio_chart_window.h"
#include "lists/ui/result_list_window.h"
#include "tests/lists/portfolio_fixture.h"
#include "tests/support/next_modal.h"

#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using portfolio::ChartKind;

namespace {

struct WindowFixture : PortfolioFixture
{
    WindowFixture()
    {
        session.unitName = QStringLiteral("城关信用社");
        // Calling an empty std::function throws, so the callbacks get bodies even though no test
        // here looks at them.
        host.refreshDisplay = [] {};
        host.clearDisplay = [] {};
        host.setLargeTextVisible = [](bool) {};
    }

    // Returns null when the figures can't be read, so a test checks the pointer before use.
    std::unique_ptr<PortfolioChartWindow> open()
    {
        portfolio::Figures figures;
        if (!portfolio::readFigures(session, &figures))
            return nullptr;
        return std::make_unique<PortfolioChartWindow>(session, host, std::move(figures));
    }

    ListHost host;
};

QStringList textsIn(const QChart* chart)
{
    QStringList texts;
    // Looks at direct children of the chart, where the message of an empty chart is expected; text
    // nested deeper is passed over.
    for (const QGraphicsItem* item : chart->childItems()) {
        if (const auto* text = dynamic_cast<const QGraphicsSimpleTextItem*>(item))
            texts << text->text();
    }
    return texts;
}

} // namespace

class TestPortfolioChartWindow : public QObject
{
    Q_OBJECT

private slots:
    void barsAreDrawnInTheirUnitWithCountsAndAHeading()
    {
        WindowFixture f;
        f.addBook();
        const auto window = f.open();
        QVERIFY(window);
        QCOMPARE(window->heading(), QStringLiteral("城关信用社贷款结构图    2026年6月15日"));
        const QChart* due = window->chartView(ChartKind::Due)->chart();
        QCOMPARE(due->series().size(), 1);
        const auto* series = qobject_cast<const QAbstractBarSeries*>(due->series().first());
        // The first bar is the overdue one. Its value stays 14000 because amounts this small are
        // drawn in yuan; in ten thousands it would be 1.4.
        QCOMPARE(series->barSets().first()->at(0), 14000.0);
        const QList<QAbstractAxis*> axes = due->axes(Qt::Vertical);
        QCOMPARE(axes.size(), 1);
        QCOMPARE(axes.first()->titleText(), QStringLiteral("余额（元）"));
        const QChart* collected = window->chartView(ChartKind::Collected)->chart();
        QCOMPARE(
            qobject_cast<const QAbstractBarSeries*>(collected->series().first())->barSets().size(),
            2);
        QVERIFY(collected->legend()->isVisible());
    }

    void chartsWithoutLoansSaySoInsteadOfAxes()
    {
        WindowFixture f;
        const auto window = f.open();
        QVERIFY(window);
        for (int kind = 0; kind < portfolio::kChartCount; ++kind) {
            // The cast relies on the kinds being numbered from 0 in the same order as
            // figures().charts.
            const QChart* chart = window->chartView(ChartKind(kind))->chart();
            QVERIFY(chart->series().isEmpty());
            QVERIFY(chart->axes().isEmpty());
            QCOMPARE(textsIn(chart), QStringList{window->figures().charts.at(kind).emptyText});
        }
    }

    void clickingABarListsExactlyItsLoans()
    {
        WindowFixture f;
        f.addBook();
        const auto window = f.open();
        QVERIFY(window);
        QStringList names;
        QWidget* over = nullptr;
        onNextModal([&](QWidget* modal) {
            auto* list = qobject_cast<ResultListWindow*>(modal);
            if (list) {
                over = list->parentWidget();
                // Row 1 holds the captions, so loans begin at row 2. The loop stops before the
                // last row, which isn't taken as a loan.
                for (int row = 2; row < list->table().rowCount(); ++row)
                    names << list->table().cellText(row, 2);
            }
            // Closed outside the check, so that a different modal window can't leave the test
            // waiting.
            modal->close();
        });
        const QChart* villages = window->chartView(ChartKind::Villages)->chart();
        QBarSet* set =
            qobject_cast<const QAbstractBarSeries*>(villages->series().first())->barSets().first();
        // Bars count from 0, so this is the second village. The signal returns after the list
        // window is closed, and names is complete by then.
        emit set->clicked(1);
        QCOMPARE(names,
                 (QStringList{QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("己")}));
        QCOMPARE(over, window.get());
        QVERIFY(!QFile::exists(f.path(filenames::ListTable)));
    }

    void pageSavesAsPdfAndPictureAndPrintsWithoutAPrinter()
    {
        WindowFixture f;
        f.addBook();
        const auto window = f.open();
        QVERIFY(window);
        const QString pdf = f.path(QStringLiteral("图.pdf"));
        const QString png = f.path(QStringLiteral("图.png"));
        f.prompts.answerSaveFile(pdf);
        QVERIFY(window->saveAsPdf());
        f.prompts.answerSaveFile(png);
        QVERIFY(window->saveAsPicture());
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
        QCOMPARE(QImage(png).size(), window->page()->grab().size());
        // No file name means that the dialog was cancelled, and the save then reports false.
        f.prompts.answerSaveFile(std::nullopt);
        QVERIFY(!window->saveAsPdf());

        PrintSteps noPrinter;
        noPrinter.hasPrinter = [] { return false; };
        window->print(noPrinter);
        QVERIFY(QFile::exists(f.path(QStringLiteral("贷款结构图1.pdf"))));
        QCOMPARE(f.prompts.shown().last().text,
                 QStringLiteral("本机没有打印机，贷款结构图已存为文件：\n") +
                     QDir::toNativeSeparators(f.path(QStringLiteral("贷款结构图1.pdf"))));
    }
};

QTEST_MAIN(TestPortfolioChartWindow)
#include "test_portfolio_chart_window.moc"
