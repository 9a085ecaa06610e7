/*
 * Puts the ledger's totals and one row per subject on the main window in place of the current
 * loan. The order in showGeneralLedger() matters: a displaced ledger is refreshed, the summary is
 * computed as cancellable work, and only then are the controls changed, so a cancelled run returns
 * before the text box or the list is touched. The list view's model is made on first use and then
 * reused for filling and emptying.
 */
#include "app/ui/general_ledger_view.h"

#include "app/general_ledger.h"
#include "app/ui/loan_display_view.h"
#include "app/ui/main_controls.h"
#include "data/long_work.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/values.h"
#include "platform/prompts.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTreeView>
#include <algorithm>
#include <utility>

namespace {

// Captions and widths in pixels. A column is widened beyond its width when its digits need more
// room (a six-digit subject, a count of thousands), so that no figure is cut off.
const std::pair<QString, int> kColumns[] = {
    {QStringLiteral("科目"), 36}, {QStringLiteral(" 余      额"), 90},
    {QStringLiteral("笔"), 22},   {QStringLiteral("本 年  放 出"), 92},
    {QStringLiteral("笔"), 22},   {QStringLiteral("本 年  收 回"), 92},
    {QStringLiteral("笔"), 22},
};
constexpr int kColumnCount = int(std::size(kColumns));

QStandardItemModel* subjectModel(QTreeView* view)
{
    // When the view has no model of this type yet, one is made; the view is its parent and deletes
    // it.
    auto* model = qobject_cast<QStandardItemModel*>(view->model());
    if (!model) {
        model = new QStandardItemModel(view);
        view->setModel(model);
    }
    return model;
}

QStandardItem* cell(const QString& text, Qt::Alignment alignment)
{
    auto* item = new QStandardItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    item->setEditable(false);
    return item;
}

void fillSubjectList(QTreeView* view, const QVector<generalledger::SubjectRow>& subjects)
{
    QStandardItemModel* model = subjectModel(view);
    // clear() drops the columns and captions along with the rows, so the column count has to be
    // set again before setHeaderData(), which has no effect on a column that does not exist.
    model->clear();
    model->setColumnCount(kColumnCount);
    for (int column = 0; column < kColumnCount; ++column)
        model->setHeaderData(column, Qt::Horizontal, kColumns[column].first);
    for (const generalledger::SubjectRow& row : subjects) {
        const auto amount = [](const generalledger::Tally& tally) {
            return cell(numberText(tally.amount), Qt::AlignRight);
        };
        const auto count = [](const generalledger::Tally& tally) {
            return cell(intText(tally.count), Qt::AlignRight);
        };
        // The cells must stand in the order of kColumns: the subject, then amount and count for
        // the balance, the loans granted and the sums collected.
        model->appendRow({cell(intText(row.subject), Qt::AlignLeft), amount(row.balance),
                          count(row.balance), amount(row.granted), count(row.granted),
                          amount(row.collected), count(row.collected)});
    }
    // QTreeView's own hint is protected; its base class calls it.
    const QAbstractItemView* cells = view;
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    // Without this the style's own minimum could hold the narrow count columns wider than their 22
    // pixels.
    header->setMinimumSectionSize(0);
    // The rows are already in place, so the hint measures the real figures: a count column of 22
    // pixels whose digits need 30 becomes 30 wide, and one needing 15 keeps 22.
    for (int column = 0; column < kColumnCount; ++column)
        header->resizeSection(column,
                              std::max(kColumns[column].second, cells->sizeHintForColumn(column)));
}

} // namespace

void showGeneralLedger(Session& session, const MainControls& controls,
                       const std::function<void()>& refresh)
{
    if (session.ListMode == 2) {
        refresh();
        // A refresh that found no ledger has closed every table and is ending the program.
        if (session.store().current().isEmpty())
            return;
    }
    generalledger::Summary summary;
    QString error;
    LongWork work(session, generalledger::kCaption, generalledger::kSteps);
    const bool written = generalledger::openGeneralLedger(session, &summary, &error);
    if (written)
        work.finish();
    if (work.cancelled())
        return work.tellCancelled();
    work.end();
    controls.textBox->clear();
    controls.textBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    controls.listView->show();
    setLoanDisplayVisible(controls, false);
    controls.textBox->setPlainText(generalledger::summaryText(summary.totals));
    fillSubjectList(controls.listView, summary.subjects);
    if (!written)
        session.prompts().message(titles::Error, QStringLiteral("总帐表生成失败：") + error,
                                  PromptIcon::Error);
}

void emptySubjectList(const MainControls& controls)
{
    // Dropping only the rows keeps the columns and captions; before the first summary there is no
    // such model and nothing to empty.
    if (auto* model = qobject_cast<QStandardItemModel*>(controls.listView->model()))
        model->setRowCount(0);
}
