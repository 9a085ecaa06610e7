/*
 * Drives an item search from the menu and two further searches within its results, through nested
 * modal windows. Since a modal window holds up the code that opened it, each step is queued with
 * onNext before the click that brings its window up, and then runs from the event loop. The steps
 * record what they saw in two lists, which the test compares once the menu action has returned.
 */
#include "app/ui/main_menu.h"
#include "app/ui/main_window.h"
#include "data/ledger.h"
#include "data/session.h"
#include "lists/ui/result_list_window.h"
#include "loans/ui/date_box.h"
#include "loans/ui/loan_form.h"
#include "platform/grid_source.h"
#include "tests/support/session_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// Runs step on the next modal window of type W to appear, once the event loop shows it.
template <typename W> void onNext(const std::function<void(W*)>& step)
{
    // A zero timer fires when control is back in the event loop. If the modal window on top is of
    // another type or not yet visible, the step queues itself again, so steps for a form and for a
    // result list can wait side by side. The lambda holds a copy of step, since the caller's
    // object may be gone by then.
    QTimer::singleShot(0, [step] {
        auto* window = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible()) {
            onNext<W>(step);
            return;
        }
        step(window);
    });
}

QStringList listedNames(ResultListWindow* window)
{
    QStringList names;
    // Row 1 holds the captions and the last row the totals.
    for (int row = 2; row < window->table().rowCount(); ++row)
        names << window->table().cellText(row, 2);
    return names;
}

} // namespace

class TestItemSearchWindow : public QObject
{
    Q_OBJECT

private slots:
    void searchThenSearchTwiceWithinResults();
};

void TestItemSearchWindow::searchThenSearchTwiceWithinResults()
{
    SessionFixture f;
    // The window comes before the loans because the test opens no table itself: the store must
    // already stand on the ledger when they are added.
    MainWindow window(f.session, [] {});
    // 张 is in three of the names, once at the end; of those three loans 王五 manages two. 李四 also
    // belongs to 王五, so he would turn up if the second search ran over the whole ledger.
    const std::vector<std::vector<std::pair<int, QVariant>>> loans = {
        {{ledger::名, QStringLiteral("张三")},
         {ledger::管, QStringLiteral("王五")},
         {ledger::备2, QStringLiteral("退休")}},
        {{ledger::名, QStringLiteral("老张")}, {ledger::管, QStringLiteral("李六")}},
        {{ledger::名, QStringLiteral("张小")}, {ledger::管, QStringLiteral("王五")}},
        {{ledger::名, QStringLiteral("李四")}, {ledger::管, QStringLiteral("王五")}},
    };
    for (const auto& loan : loans)
        QVERIFY(f.store.addBlankRecord() && f.store.modify(loan));

    QList<QStringList> lists;
    QStringList steps;
    const std::function<void(const QString&, const std::function<void(LoanForm*)>&)> search =
        [&](const QString& step, const std::function<void(LoanForm*)>& fill) {
            // step and fill are copied because the parameters end with this call, before the form
            // appears. The lists are taken by reference, as they last until the menu action has
            // returned.
            onNext<LoanForm>([&, step, fill](LoanForm* form) {
                steps << step + QStringLiteral(" form ") + QString::number(form->mode());
                fill(form);
                form->controls().searchButton->click();
            });
        };
    const auto thenWithinResults = [&](const std::function<void()> next) {
        onNext<ResultListWindow>([&, next](ResultListWindow* list) {
            lists << listedNames(list);
            QVERIFY(list->searchButton()->isEnabled());
            // next queues the steps for the coming form and list; they have to be waiting before
            // the click opens those windows.
            next();
            list->searchButton()->click();
        });
    };

    // From the menu over the ledger, then within those results, then within these.
    search(QStringLiteral("ledger"),
           [](LoanForm* form) { form->controls().name->setText(QStringLiteral("张")); });
    thenWithinResults([&] {
        search(QStringLiteral("first results"), [&](LoanForm* form) {
            // Remarks are not searched within results: the box is emptied, the form stays.
            form->controls().remarks->setText(QStringLiteral("退休"));
            // This click is the one that gets refused. The click that really searches comes from
            // the search helper, after the manager has been filled in.
            form->controls().searchButton->click();
            steps << QStringLiteral("remarks emptied ") +
                         QString::number(form->controls().remarks->text().isEmpty() &&
                                         form->isVisible());
            form->controls().manager->setText(QStringLiteral("王五"));
        });
        thenWithinResults([&] {
            search(QStringLiteral("second results"),
                   [](LoanForm* form) { form->controls().name->setText(QStringLiteral("三")); });
            onNext<ResultListWindow>([&](ResultListWindow* list) {
                lists << listedNames(list);
                steps << QStringLiteral("within results ") +
                             QString::number(f.session.InResultsSearch);
                list->close();
            });
        });
    });
    // The steps queued above run inside this call, which is why the lists can be compared right
    // after it.
    window.menu().action(MenuCommand::ItemSearch)->trigger();

    // The form has mode 9999 in all three searches, so the mode does not tell a search within
    // results from one over the ledger.
    QCOMPARE(steps, (QStringList{QStringLiteral("ledger form 9999"),
                                 QStringLiteral("first results form 9999"),
                                 QStringLiteral("remarks emptied 1"),
                                 QStringLiteral("second results form 9999"),
                                 QStringLiteral("within results 1")}));
    QCOMPARE(lists, (QList<QStringList>{
                        {QStringLiteral("张三"), QStringLiteral("老张"), QStringLiteral("张小")},
                        {QStringLiteral("张三"), QStringLiteral("张小")},
                        {QStringLiteral("张三")}}));
    // Closing the last list does not end the search within results; the refresh does.
    QVERIFY(f.session.InResultsSearch);

    window.menu().action(MenuCommand::Refresh)->trigger();
    QVERIFY(!f.session.InResultsSearch);
    QCOMPARE(f.store.current(), ledger::kAlias);
}

QTEST_MAIN(TestItemSearchWindow)
#include "test_item_search_window.moc"
