/*
 * Turns two flat tables into menus and reports each chosen entry as a MenuCommand through a single
 * signal. The constructor walks the tables row by row, using the depth of a row to find the menu
 * it belongs to, and files each action in m_actions under its command. action and commands read
 * that map, which is filled only during construction. Adding an entry therefore takes an
 * enumerator and a table row, with no further wiring here.
 */
#include "app/ui/main_menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <optional>
#include <vector>

namespace {

// One row of the menu tree: its depth (0 for a menu of the bar), its caption and either the
// command it runs or, for a menu, none; a row without a caption is a separator. A menu holds the
// rows below it that are one level deeper.
struct Row
{
    // May be at most one more than the depth of the menu the row belongs to, and a command or
    // separator needs at least 1, because the bar itself takes only menus here.
    int depth;
    QString caption;
    // Empty marks a menu, but only when there is a caption: the constructor tests for an empty
    // caption first and makes such a row a separator whatever this holds.
    std::optional<MenuCommand> command;
    // Read only for rows with a command; on a menu or a separator it has no effect.
    int key = 0; // shortcut key, 0 for none
};

using C = MenuCommand;

// Row order is the order on screen, and a row's parent follows from its position, so moving a menu
// row without the deeper rows after it hands those to another menu. In a caption, "&" makes the
// next character the access key.
const std::vector<Row>& menuTable()
{
    static const std::vector<Row> rows = {
        {0, QStringLiteral("&Y.程序运行"), {}},
        {1, QStringLiteral("&C.刷新显示"), C::Refresh, Qt::Key_F1},
        {1, QStringLiteral("&D.加黑名单"), {}},
        {2, QStringLiteral("&1.添加"), C::BlacklistAdd},
        {2, QStringLiteral("&2.导入"), C::BlacklistImport},
        {1, QStringLiteral("&A.数据恢复"), C::RestoreDay},
        {1, QStringLiteral("&L.打开表格"), C::OpenSpreadsheet},
        {1, QStringLiteral("&I.打开闹钟"), C::AlarmClock},
        {1, QStringLiteral("&B.关闭程序"), C::CloseProgram, Qt::Key_F4},
        {1, {}, {}},
        {1, QStringLiteral("&R.修改记录"), {}},
        {2, QStringLiteral("&1.本户"), C::LoanTrail},
        {2, QStringLiteral("&2.全部"), C::LedgerTrail},

        {0, QStringLiteral("&F.贷款发放"), {}},
        {1, QStringLiteral("&U.注册村名"), C::RegisterVillage},
        {1, QStringLiteral("&X.新放贷款"), C::NewLoan, Qt::Key_F2},
        {1, QStringLiteral("&I.修改贷款"), {}},
        {2, QStringLiteral("单笔修改"), C::ModifyLoan, Qt::Key_F3},
        {2, QStringLiteral("多笔修改"), C::ModifyLoans},
        {1, QStringLiteral("&Z.删除贷款"), C::DeleteLoan},
        {1, QStringLiteral("&{.利率调整"), C::RateTables},

        {0, QStringLiteral("&S.贷款收回"), {}},
        {1, QStringLiteral("&H.归还本金"), C::RepayPrincipal, Qt::Key_F5},
        {1, QStringLiteral("&J.结付利息"), C::PayInterest, Qt::Key_F6},
        {1, QStringLiteral("&0.按揭还款"), C::MortgageRepayment, Qt::Key_F11},
        {1, QStringLiteral("&L.利息计算"), C::ComputeInterest, Qt::Key_F8},
        {1, QStringLiteral("&T.通知催收"), C::CollectionVisit},
        {1, QStringLiteral("&X.计算器"), C::Calculator, Qt::Key_F9},
        {1, QStringLiteral("&$.按揭计算"), C::MortgageCalculator, Qt::Key_F12},
        {1, {}, {}},
        {1, QStringLiteral("&V.撤销记帐"), C::ReversePosting},

        {0, QStringLiteral("&D.资料打印"), {}},
        {1, QStringLiteral("&N.列出清单"), {}},
        {2, QStringLiteral("&1.默认"), C::ListDefault},
        {2, QStringLiteral("&2.自选"), C::ListCustom},
        {2, QStringLiteral("&3.不良贷款"), {}},
        {3, QStringLiteral("按期限(四级)分"), C::ListBadByTerm},
        {3, QStringLiteral("按风险(五级)分"), C::ListBadByRisk},
        {2, QStringLiteral("&4.优良贷款(五级)"), C::ListGood},
        {1, QStringLiteral("&K.还款证明"), C::RepaymentCertificate},
        {1, QStringLiteral("&M.催收通知"), {}},
        {2, QStringLiteral("&1.一户"), C::NoticeOne},
        {2, QStringLiteral("&2.多户"), C::NoticeMany},
        {2, QStringLiteral("&3.逾期未还按揭户"), C::NoticeOverdueMortgages},
        {2, QStringLiteral("&4.本月需还按揭户"), C::NoticeMortgagesThisMonth},
        {2, QStringLiteral("&5.下月需还按揭户"), C::NoticeMortgagesNextMonth},
        {1, QStringLiteral("&O.打印开始"), C::PrintStart},
        {1, {}, {}},
        {1, QStringLiteral("&T.贷款结构图"), C::PortfolioCharts},

        {0, QStringLiteral("&Q.其他功能"), {}},
        {1, QStringLiteral("&W.项目查找"), C::ItemSearch},
        {1, QStringLiteral("&T.年月查找"), {}},
        {2, QStringLiteral("&A.借款年月"), {}},
        {3, QStringLiteral("&1.按年查找"), C::LoanYear},
        {3, QStringLiteral("&2.按月查找"), C::LoanMonth},
        {2, QStringLiteral("&B.到期年月"), {}},
        {3, QStringLiteral("&3.按年查找"), C::DueYear},
        {3, QStringLiteral("&4.按月查找"), C::DueMonth},
        {2, QStringLiteral("&[.还款年月"), {}},
        {3, QStringLiteral("&5.按年查找"), C::RepaymentYear},
        {3, QStringLiteral("&6.按月查找"), C::RepaymentMonth},
        {2, QStringLiteral("&V.诉讼时效"), {}},
        {3, QStringLiteral("&7.按年查找"), C::LimitationYear},
        {3, QStringLiteral("&8.按月查找"), C::LimitationMonth},
        {2, QStringLiteral("&O.担保时效"), {}},
        {3, QStringLiteral("&9.按年查找"), C::GuaranteeYear},
        {3, QStringLiteral("&0.按月查找"), C::GuaranteeMonth},
        {1, QStringLiteral("&C.区间查找"), {}},
        {2, QStringLiteral("&1.借款余额"), C::RangeBalance},
        {2, QStringLiteral("&2.借款日期"), C::RangeLoanDate},
        {2, QStringLiteral("&3.借款期限"), C::RangeTerm},
        {2, QStringLiteral("&4.到期日期"), C::RangeDueDate},
        {2, QStringLiteral("&5.余额日期"), C::RangeBalanceDate},
        {2, QStringLiteral("&6.诉讼时效"), C::RangeLimitation},
        {1, QStringLiteral("&k.放款记录"), {}},
        {2, QStringLiteral("&1.本日"), C::LoansToday},
        {2, QStringLiteral("&2.本月"), C::LoansThisMonth},
        {2, QStringLiteral("&3.本年"), C::LoansThisYear},
        {1, QStringLiteral("&E.还款记录"), {}},
        {2, QStringLiteral("&1.本户"), C::RepaymentsOfLoan},
        {2, QStringLiteral("&2.本日"), C::RepaymentsToday},
        {2, QStringLiteral("&3.本月"), C::RepaymentsThisMonth},
        {2, QStringLiteral("&4.本年"), C::RepaymentsThisYear},
        {2, QStringLiteral("&5.历年"), C::RepaymentJournal},
        {1, QStringLiteral("&U.贷款笔记"), {}},
        {2, QStringLiteral("&1.写备忘录"), C::NoteWrite},
        {2, QStringLiteral("&2.读备忘录"), C::NoteRead},
        {2, QStringLiteral("&3.笔记搜索"), C::NoteSearch},
        {1, QStringLiteral("&P.打开总帐"), C::GeneralLedger},
        {1, QStringLiteral("&R.数据排序"), {}},
        {2, QStringLiteral("&1.按金额"), C::SortByBalance},
        {2, QStringLiteral("&2.按科目"), C::SortByAccount},
        {2, QStringLiteral("&3.按客户"), C::SortByName},
        {2, QStringLiteral("&4.按地址"), C::SortByAddress},
        {2, QStringLiteral("&5.按借日"), C::SortByLoanDate},
        {2, QStringLiteral("&6.按到日"), C::SortByDueDate},
        {2, QStringLiteral("&7.按时效"), C::SortByLimitation},
        {2, QStringLiteral("&8.按担保"), C::SortByGuarantee},
        {2, QStringLiteral("&9.按展期"), C::SortByExtension},
        {2, QStringLiteral("&10.按形态"), C::SortByClass},
        {2, QStringLiteral("&11.按方式"), C::SortByMethod},
        {2, QStringLiteral("&12.按用途"), C::SortByPurpose},
        {2, QStringLiteral("&13.按行业"), C::SortByIndustry},
        {2, QStringLiteral("&14.按种类"), C::SortByKind},
        {2, QStringLiteral("&15.按性质"), C::SortByNature},
        {2, QStringLiteral("&16.按主管"), C::SortByManager},
        {2, QStringLiteral("&17.按还本"), C::SortByPrincipalCollected},
        {2, QStringLiteral("&18.按还息"), C::SortByInterestCollected},
        {2, QStringLiteral("&19.原形态"), C::SortByOldClass},
        {2, QStringLiteral("&20.按预约"), C::SortByReminder},
        {2, QStringLiteral("&21.按按揭"), C::SortByMortgage},
        {2, QStringLiteral("&22.还款到"), C::SortByInstalment},
        {1, QStringLiteral("&J.结息情况"), {}},
        {2, QStringLiteral("&1.一季内已结息"), C::SettledWithinQuarter},
        {2, QStringLiteral("&2.一季内未结息"), C::UnsettledWithinQuarter},
        {2, QStringLiteral("&3.一年内已结息"), C::SettledWithinYear},
        {2, QStringLiteral("&4.一年内未结息"), C::UnsettledWithinYear},
        {2, QStringLiteral("&5.三年内未结息"), C::UnsettledWithinThreeYears},
        {2, QStringLiteral("&6.三年外未结息"), C::UnsettledBeyondThreeYears},
        {2, QStringLiteral("&7.应收利息预测"), C::InterestForecast},
        {1, QStringLiteral("&X.新年结转"), C::YearEnd},
        {1, QStringLiteral("&I.资料备份"), {}},
        {2, QStringLiteral("&1.导入U盘"), C::BackupToDrive},
        {2, QStringLiteral("&2.U盘导入"), C::ImportFromDrive},
        {1, {}, {}},
        {1, QStringLiteral("从电子表格导入贷款"), C::ImportLoanBook},

        {0, QStringLiteral("&G.关于软件"), {}},
        {1, QStringLiteral("&W.软件说明"), C::AboutProgram},
        {1, QStringLiteral("&Z.软件作者"), C::AboutAuthor},
    };
    return rows;
}

// The rows start at depth 1 because the pop-up menu itself takes the place of depth 0. They have
// commands of their own, so a receiver can tell "归还本金" chosen here from the entry in the menu bar.
const std::vector<Row>& treeMenuTable()
{
    static const std::vector<Row> rows = {
        {1, QStringLiteral("归还本金"), C::TreeRepayPrincipal},
        {1, QStringLiteral("归还利息"), C::TreePayInterest},
        {1, QStringLiteral("计算利息"), C::TreeComputeInterest},
        {1, QStringLiteral("修改资料"), C::TreeModifyLoan},
        {1, QStringLiteral("插入贷户"), C::TreeInsertLoan},
        {1, QStringLiteral("注销村名"), C::TreeUnregisterVillage},
        {1, {}, {}},
        {1, QStringLiteral("修改记录"), C::TreeLoanTrail},
    };
    return rows;
}

} // namespace

// The window is the parent of this object and of the menus. That matters for the menus because
// adding a QMenu to a bar or to another menu does not pass ownership on.
MainMenu::MainMenu(QMenuBar* bar, QWidget* window) : QObject(window)
{
    // The open menu at each depth; depth 0 holds the menus of the bar.
    std::vector<QMenu*> open;
    auto addRows = [&](const std::vector<Row>& rows, QMenu* root) {
        // Drops what the previous table left open. For the menu bar the root is null and
        // disappears at once, since the first row has depth 0; for the pop-up menu it stays as the
        // parent of the rows at depth 1.
        open.assign(1, root);
        for (const Row& row : rows) {
            // Closes the menus at the row's own depth and below, so that the last one left is the
            // parent. After "&D.加黑名单" two menus are open; "&2.导入" at depth 2 keeps both and goes
            // into the second, then "&A.数据恢复" at depth 1 cuts the list to one and lands in
            // "&Y.程序运行" again. A depth that skips a level would make the list grow with null
            // pointers.
            open.resize(std::size_t(row.depth));
            QMenu* parentMenu = row.depth == 0 ? nullptr : open.back();
            // Checked before the command, since a separator has no command either and would
            // otherwise become a menu without a title.
            if (row.caption.isEmpty()) {
                parentMenu->addSeparator();
                continue;
            }
            if (!row.command) {
                auto* menu = new QMenu(row.caption, window);
                if (parentMenu)
                    parentMenu->addMenu(menu);
                else
                    bar->addMenu(menu);
                // Now the parent for the following rows that are one level deeper. Commands are
                // not pushed, so no row can hang below one.
                open.push_back(menu);
                // These two menus are recognised by their exact caption. Whoever changes one of
                // the captions in the table must change it here too, or programMenu() or
                // otherMenu() returns null.
                if (row.caption == QStringLiteral("&Y.程序运行"))
                    m_programMenu = menu;
                else if (row.caption == QStringLiteral("&Q.其他功能"))
                    m_otherMenu = menu;
                continue;
            }
            QAction* action = parentMenu->addAction(row.caption);
            // A key of 0 leaves the action without a shortcut.
            if (row.key)
                action->setShortcut(QKeySequence(row.key));
            // Copied so that the lambda holds the value itself and does not depend on the loop's
            // row.
            const MenuCommand command = *row.command;
            // With this object as the context, the connection ends when the object is destroyed,
            // so the lambda cannot run on a dead one.
            connect(action, &QAction::triggered, this,
                    [this, command] { emit triggered(command); });
            // emplace keeps the first entry. If a command stood in two rows, both would emit it
            // but action() would find only the first, so a change such as disabling it would miss
            // the second.
            m_actions.emplace(command, action);
        }
    };

    addRows(menuTable(), nullptr);
    // Belongs to the window but is added to no bar; whoever wants it on screen gets it from
    // treeMenu() and pops it up.
    m_treeMenu = new QMenu(QStringLiteral("右健"), window);
    addRows(treeMenuTable(), m_treeMenu);
}

// Looks in both the menu bar and the pop-up menu. A command without a table row gives null, so a
// caller that uses a newly added enumerator needs its row in place first.
QAction* MainMenu::action(MenuCommand command) const
{
    const auto found = m_actions.find(command);
    return found == m_actions.end() ? nullptr : found->second;
}

// The map is sorted by enumerator, so the list follows the declaration order of MenuCommand and
// not the order of the rows. Commands without a row are absent.
QList<MenuCommand> MainMenu::commands() const
{
    QList<MenuCommand> all;
    for (const auto& entry : m_actions)
        all << entry.first;
    return all;
}
