/*
 * Shows a sheet of the chosen file, lets the officer say which row is the heading and what each
 * column fills, and imports the rows that pass. The sheet, the heading row and the column choices
 * are the window's state. Whatever changes them ends in recheck, which renews the check result
 * behind the problem list, the counts and the buttons. The import and the saving of refused rows
 * use that same result, so they act on what the officer sees. The column choices and the field
 * lists run parallel, one of each per grid column.
 */
#include "loans/ui/book_import_window.h"

#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "loans/book_import.h"
#include "loans/book_import_refused.h"
#include "loans/ui/enter_chain.h"
#include "loans/ui/sheet_preview_model.h"
#include "platform/prompts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStringListModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kNotImported = QStringLiteral("不导入");
constexpr int kFieldListWidth = 96;

} // namespace

BookImportWindow::BookImportWindow(Session& session, BookImportSource source, QWidget* parent)
    : QDialog(parent), m_session(session), m_source(std::move(source))
{
    setWindowTitle(QStringLiteral("从电子表格导入贷款 — ") + m_source.fileName);
    resize(900, 620);
    // Taken once, when the window opens; every check measures the rows against this picture of the
    // ledger, so the ledger must already be the store's current table.
    m_ledger = {loanform::LoanNames::of(session.store()), session.store().recordCount(),
                session.blacklist};

    m_sheetLabel = new QLabel(QStringLiteral("工作表"), this);
    m_sheets = new QComboBox(this);
    m_sheets->addItems(m_source.sheetNames);
    // With a single sheet there is nothing to choose, so the label and the list are hidden.
    const bool severalSheets = m_source.sheetNames.size() > 1;
    m_sheetLabel->setVisible(severalSheets);
    m_sheets->setVisible(severalSheets);
    auto* headingLabel = new QLabel(QStringLiteral("标题行"), this);
    m_heading = new QSpinBox(this);
    m_heading->setMinimum(1);
    auto* hint = new QLabel(
        QStringLiteral("每列上方选择它导入到哪一项；有问题的行不导入，改好后可以再导入。"), this);

    m_model = new SheetPreviewModel(this);
    m_grid = new QTableView(this);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    m_grid->horizontalHeader()->setDefaultSectionSize(kFieldListWidth + 8);

    m_problemTexts = new QStringListModel(this);
    m_problems = new QListView(this);
    m_problems->setModel(m_problemTexts);
    m_problems->setUniformItemSizes(true);
    m_problems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* problemsLabel = new QLabel(QStringLiteral("问题"), this);

    m_counts = new QLabel(this);
    m_importButton = new QPushButton(QStringLiteral("导入"), this);
    m_saveButton = new QPushButton(QStringLiteral("保存有问题的行…"), this);
    m_closeButton = new QPushButton(QStringLiteral("关闭"), this);
    // Auto-default lets Enter press the button that has the focus.
    for (QPushButton* button : {m_importButton, m_saveButton, m_closeButton})
        button->setAutoDefault(true);

    auto* top = new QHBoxLayout;
    top->addWidget(m_sheetLabel);
    top->addWidget(m_sheets);
    top->addWidget(headingLabel);
    top->addWidget(m_heading);
    top->addSpacing(12);
    top->addWidget(hint, 1);

    auto* problemsBox = new QWidget(this);
    auto* problemsLayout = new QVBoxLayout(problemsBox);
    problemsLayout->setContentsMargins(0, 0, 0, 0);
    problemsLayout->addWidget(problemsLabel);
    problemsLayout->addWidget(m_problems);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_grid);
    splitter->addWidget(problemsBox);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_counts, 1);
    bottom->addWidget(m_importButton);
    bottom->addWidget(m_saveButton);
    bottom->addWidget(m_closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);

    // activated comes only from the officer's own choice, not from setCurrentIndex, so code can
    // set a list without starting these handlers. The spin box's valueChanged comes in both cases.
    connect(m_sheets, &QComboBox::activated, this, &BookImportWindow::loadSheet);
    // The box counts rows from 1, the sheet's vector from 0.
    connect(m_heading, &QSpinBox::valueChanged, this,
            [this](int value) { headingRowChosen(value - 1); });
    connect(m_problems, &QListView::activated, this, &BookImportWindow::showProblem);
    connect(m_problems, &QListView::clicked, this, &BookImportWindow::showProblem);
    connect(m_importButton, &QPushButton::clicked, this, &BookImportWindow::importRows);
    connect(m_saveButton, &QPushButton::clicked, this, &BookImportWindow::saveRefused);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);

    // Comes after all widgets and models exist, since it fills every one of them.
    loadSheet(0);
    m_heading->setFocus(Qt::OtherFocusReason);
}

BookImportWindow::~BookImportWindow() = default;

// Replaces the whole state in order: sheet, heading row, columns, field lists, check. Each step
// uses the results of those before it.
void BookImportWindow::loadSheet(int index)
{
    sheet::Sheet read;
    QString error;
    if (!m_source.read || !m_source.read(index, &read, &error)) {
        m_session.prompts().message(titles::Error, error, PromptIcon::Error);
        // A sheet that cannot be read counts as an empty one, so the rows of the sheet shown
        // before cannot be imported by mistake.
        read = {};
    }
    m_sheet = std::move(read);
    // The model is handed the address of the member, so it is told again each time the contents
    // are replaced.
    m_model->setSheet(&m_sheet);
    m_headingRow = bookimport::detectHeadingRow(m_sheet);
    {
        // Without the block, setMaximum or setValue could call headingRowChosen while the columns
        // and field lists still belong to the previous sheet.
        const QSignalBlocker block(m_heading);
        // An empty sheet still gets a maximum of 1, to agree with the box's minimum.
        m_heading->setMaximum(std::max(1, int(m_sheet.rows.size())));
        m_heading->setValue(m_headingRow + 1);
    }
    m_columns = m_headingRow < int(m_sheet.rows.size())
                    ? bookimport::matchColumns(m_sheet.rows[size_t(m_headingRow)])
                    : std::vector<bookimport::Column>();
    // The heading row may be shorter than the widest row: 5 headings in a grid of 8 columns leave
    // 3 columns with a default choice.
    m_columns.resize(size_t(m_model->columnCount()));
    buildFieldLists();
    recheck();
}

// Expects m_columns to have an entry for every grid column already, as it reads the choice for
// each list from there.
void BookImportWindow::buildFieldLists()
{
    for (QComboBox* list : m_fieldLists)
        list->deleteLater();
    m_fieldLists.clear();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        auto* list = new QComboBox;
        // The value 0 stands for no field; fieldChosen relies on it.
        list->addItem(kNotImported, 0);
        for (const int field : bookimport::importableFields())
            list->addItem(bookimport::fieldCaption(field), field);
        // findData gives -1 for a field that is not in the list, which max turns into entry 0,
        // "不导入".
        list->setCurrentIndex(std::max(0, list->findData(m_columns[size_t(c)].field)));
        connect(list, &QComboBox::activated, this, [this, c] { fieldChosen(c); });
        // The lists sit in grid row 0, above the sheet's rows, and the grid takes ownership of
        // them, which is why they are created without a parent.
        m_grid->setIndexWidget(m_model->index(0, c), list);
        m_fieldLists.push_back(list);
    }

    // Enter goes from the sheet to the heading row, along the columns' lists and on to "导入".
    delete m_chain;
    // Built anew each time because the chain refers to the field lists just replaced.
    m_chain = new EnterChain(this);
    m_chain->append(m_sheets, EnterChain::On::Press);
    m_chain->append(m_heading, EnterChain::On::Press);
    for (size_t c = 0; c < m_fieldLists.size(); ++c)
        m_chain->append(m_fieldLists[c], EnterChain::On::Press, [this, c] {
            // The next column's list may lie outside the visible part of the grid, so it is
            // scrolled into view first. The last list moves the focus to the import button itself.
            if (c + 1 < m_fieldLists.size()) {
                m_grid->scrollTo(m_model->index(0, int(c + 1)));
                return true;
            }
            m_importButton->setFocus(Qt::TabFocusReason);
            return false;
        });
}

// Matches the columns afresh from the new heading, so choices made by hand for the old one are
// dropped. Setting the lists does not trigger fieldChosen, so a single recheck at the end is
// enough.
void BookImportWindow::headingRowChosen(int row)
{
    // An empty sheet still shows heading row 1, which has no row behind it.
    if (row < 0 || row >= int(m_sheet.rows.size()))
        return;
    m_headingRow = row;
    m_columns = bookimport::matchColumns(m_sheet.rows[size_t(row)]);
    m_columns.resize(size_t(m_model->columnCount()));
    for (size_t c = 0; c < m_fieldLists.size(); ++c)
        m_fieldLists[c]->setCurrentIndex(
            std::max(0, m_fieldLists[c]->findData(m_columns[c].field)));
    recheck();
}

// Takes the field from the column's list, frees it from any other column that held it, and works
// out the scale before checking again.
void BookImportWindow::fieldChosen(int column)
{
    const int field = m_fieldLists[size_t(column)]->currentData().toInt();
    // A field is filled from one column: the one it was taken from gives it up.
    for (size_t c = 0; c < m_columns.size(); ++c) {
        // Field 0 is exempt, since any number of columns may be left out of the import.
        if (int(c) != column && field != 0 && m_columns[c].field == field) {
            m_columns[c] = {};
            m_fieldLists[c]->setCurrentIndex(0);
        }
    }
    bookimport::Column chosen;
    chosen.field = field;
    // A unit named in the heading still counts when the officer picks the amount by hand.
    if (m_headingRow < int(m_sheet.rows.size()) &&
        size_t(column) < m_sheet.rows[size_t(m_headingRow)].size())
        chosen.scale = bookimport::matchHeading(
                           bookimport::cellText(m_sheet.rows[size_t(m_headingRow)][size_t(column)]))
                           .scale;
    // The heading's unit applies to the amount alone; in any other field it would multiply a value
    // that has no such unit.
    if (field != ledger::金)
        chosen.scale = 1.0;
    m_columns[size_t(column)] = chosen;
    recheck();
}

// Does in code what a choice by hand does. setCurrentIndex does not emit activated, so fieldChosen
// is called directly; a field not in the list selects "不导入".
void BookImportWindow::chooseField(int column, int field)
{
    QComboBox* list = m_fieldLists.at(size_t(column));
    list->setCurrentIndex(std::max(0, list->findData(field)));
    fieldChosen(column);
}

// Takes a row counted from 0. The spin box's signal does the rest through headingRowChosen, so
// choosing the row already shown changes nothing.
void BookImportWindow::chooseHeadingRow(int row)
{
    m_heading->setValue(row + 1);
}

void BookImportWindow::recheck()
{
    // checkRows takes the ledger view by value, so the names it adds for accepted rows are gone
    // before the next check and do not clash with themselves.
    m_check = bookimport::checkRows(m_sheet, m_headingRow, m_columns, m_ledger);
    m_model->setHeadingRow(m_headingRow);
    m_model->setProblems(m_check.problems);
    // The problems, then the names changed by the duplicate-name rule; each line leads to its cell.
    QStringList texts;
    // Kept in step with texts: line n of the list leads to entry n here, so every append to one
    // needs its partner in the other.
    m_listedCells.clear();
    for (const bookimport::Problem& problem : m_check.problems) {
        texts.append(problem.text);
        m_listedCells.emplace_back(problem.row, problem.column);
    }
    for (const bookimport::AcceptedRow& row : m_check.accepted) {
        if (row.typedName.isEmpty())
            continue;
        // Both names go into one arg call, which replaces them in a single pass, so a customer
        // name containing "%3" is not taken for a placeholder.
        texts.append(QStringLiteral("第%1行 已有客户“%2”，导入为“%3”")
                         .arg(row.row)
                         .arg(row.typedName, row.entry.name));
        m_listedCells.emplace_back(row.row, m_check.nameColumn);
    }
    m_problemTexts->setStringList(texts);
    m_counts->setText(QStringLiteral("将添加 %1 笔，有问题不导入 %2 行，同名改名 %3 笔")
                          .arg(m_check.accepted.size())
                          .arg(m_check.refused.size())
                          .arg(m_check.renamed));
    m_importButton->setEnabled(!m_check.accepted.empty() && !m_imported);
    m_saveButton->setEnabled(!m_check.refused.empty());
}

void BookImportWindow::showProblem(const QModelIndex& index)
{
    if (!index.isValid() || index.row() >= int(m_listedCells.size()))
        return;
    const auto [row, column] = m_listedCells[size_t(index.row())];
    // Problem rows count from 1 and grid row 0 holds the field lists, so sheet row 12 is grid row
    // 12 without adjustment. A problem without a column, -1, leads to the first one.
    const QModelIndex cell = m_model->index(row, std::max(0, column));
    m_grid->scrollTo(cell, QAbstractItemView::PositionAtCenter);
    m_grid->setCurrentIndex(cell);
}

// Asks first, with the numbers of the current check, and then hands over that same check. If the
// import fails the window stays open with its state kept, so it can be tried again.
void BookImportWindow::importRows()
{
    if (m_check.accepted.empty() || m_imported)
        return;
    QString question = QStringLiteral("将添加%1笔贷款").arg(m_check.accepted.size());
    if (!m_check.refused.empty())
        question += QStringLiteral("，有问题的%1行不导入").arg(m_check.refused.size());
    question += QStringLiteral("。导入前的台帐会另存一份。要导入吗？");
    if (m_session.prompts().askYesNo(titles::Question, question, PromptIcon::Question) !=
        YesNo::Yes)
        return;
    if (bookimport::importLoans(m_session, m_check, m_source.fileName)) {
        // Set before the window closes, because runBookImport reads it afterwards to decide on
        // refreshing the display.
        m_imported = true;
        accept();
    }
}

// Passes on the sheet together with the check made from it; the window stays open and its state
// does not change.
void BookImportWindow::saveRefused()
{
    bookimport::saveRefusedRows(m_session, m_sheet, m_headingRow, m_check);
}
