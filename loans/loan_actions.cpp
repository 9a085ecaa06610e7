/*
 * Carries out the loan form's add, modify and delete against the ledger's record store. Each
 * action makes its checks before it opens a transaction. It then runs the writes, the trail entry
 * and the commit as one chain of && steps, so the first step that fails skips the rest and the
 * commit is not reached. A failed action moves the store back to the record it stood on. The
 * waiting photographs in the session are emptied only once a loan has been stored.
 */
#include "loans/loan_actions.h"

#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/ledger_trail.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/values.h"
#include "data/villages.h"
#include "platform/clock.h"
#include "platform/grid_source.h"
#include "platform/prompts.h"
#include "platform/receipt_printer.h"

#include <utility>
#include <vector>

namespace {

constexpr int kNewMode = 6;
constexpr int kInsertMode = 116;

const QString kMortgageYes = QStringLiteral("是");
const QString kMortgageNo = QStringLiteral("否");

using FieldValues = std::vector<std::pair<int, QVariant>>;

// The 23 values an add and a modification both take from the form.
FieldValues formValues(const LoanEntry& entry)
{
    using namespace ledger;
    // Each pair is a field number and its converted value, so the order here does not matter. The
    // account is cut to a whole number and the rate narrowed to float. Both newLoanValues and
    // modifyLoan take this list, so a field added here is written by both.
    return {
        {名, entry.name},
        {址, entry.address},
        {金, textToNumber(entry.amount)},
        {借, textToDate(entry.loanDate)},
        {到, textToDate(entry.dueDate)},
        {时, textToDate(entry.limitationDate)},
        {止, textToDate(entry.settledTo)},
        {科, truncateToInteger(textToNumber(entry.account))},
        {类, entry.fiveClass},
        {备2, entry.remarks},
        {式, entry.method},
        {保, textToDate(entry.guaranteeDate)},
        {管, entry.manager},
        {展期, textToDate(entry.extensionDate)},
        {行, entry.industry},
        {种, entry.kind},
        {性, entry.nature},
        {产, entry.assets},
        {身号, entry.idNumber},
        {用途, entry.purpose},
        {电话, entry.phone},
        {利率, float(textToNumber(entry.rate))},
        {旧类, entry.fourClass},
    };
}

// The village list is read anew at each call, so a village registered after a refusal counts at
// the next try.
bool addressHasVillage(const Session& session, const QString& address)
{
    return hasRegisteredVillage(address, readVillages(session.dataDir().path(filenames::Villages)));
}

// The receipt's values, read back from the stored record.
struct Receipt
{
    QString name;
    QString purpose;
    QString amount;
    QString rate;
    QString dueDate;
};

// Reads whichever record the store stands on, so it has to be called while the new loan is still
// the current one.
Receipt receiptOf(const RecordStore& store)
{
    // The rate goes through float as in loanEntryOf, so the receipt and the form show the same
    // text for it.
    return {store.text(ledger::名), store.text(ledger::用途), numberText(store.number(ledger::金)),
            floatText(float(store.number(ledger::利率))), dateOnlyText(store.dateTime(ledger::到))};
}

// Writes to fixed cells, the labels as well as the values; a change of the receipt's layout has to
// be followed here.
void fillReceipt(GridSource& grid, const Receipt& receipt, const QDate& today)
{
    grid.setCellText(1, 3, dateText(today));
    grid.setCellText(3, 1, QStringLiteral("借款人"));
    grid.setCellText(3, 2, receipt.name);
    grid.setCellText(3, 5, QStringLiteral("借款用途"));
    grid.setCellText(3, 6, receipt.purpose);
    grid.setCellText(4, 1, QStringLiteral("借款金额"));
    grid.setCellText(4, 2, receipt.amount);
    grid.setCellText(4, 5, QStringLiteral("利率"));
    grid.setCellText(4, 6, receipt.rate);
    grid.setCellText(5, 1, QStringLiteral("到期日期"));
    grid.setCellText(5, 2, receipt.dueDate);
}

} // namespace

QVector<QVariant> newLoanValues(const LoanEntry& entry, const LoanPhotos& photos)
{
    // Up to 原金; the fields the form does not fill stay blank.
    QVector<QVariant> values(ledger::还款方式);
    // Field numbers count from 1 and the vector from 0: field 1 goes to index 0.
    for (const auto& [field, value] : formValues(entry))
        values[field - 1] = value;
    values[ledger::相片1 - 1] = photos.customer;
    values[ledger::相片2 - 1] = photos.guarantor;
    values[ledger::sjy - 1] = entry.rateTable;
    // Any text other than "是", the empty one included, is stored as "否".
    values[ledger::按揭 - 1] = entry.mortgage == kMortgageYes ? kMortgageYes : kMortgageNo;
    values[ledger::还款方式 - 1] = entry.repaymentMethod;
    // 原金 starts equal to 金. modifyLoan does not write it, so it keeps this figure when the amount
    // is changed later.
    values[ledger::原金 - 1] = textToNumber(entry.amount);
    return values;
}

// The checks run in a fixed order: missing ID number, blacklist, name and amount, village. The
// first that fails shows its message and decides the outcome, so the officer hears of one obstacle
// at a time.
AddOutcome addLoan(Session& session, const LoanEntry& entry, ReceiptPrinter* printer)
{
    Prompts& prompts = session.prompts();
    if (entry.idNumber.isEmpty()) {
        prompts.message(QString(), QStringLiteral("身份证号是检测黑名单的重要依据,请务必据实填写"),
                        PromptIcon::Warning);
        return AddOutcome::MissingId;
    }
    if (isBlacklisted(entry.idNumber, session.blacklist)) {
        prompts.message(QString(), QStringLiteral("用户的身份证号已被列入黑名单"),
                        PromptIcon::Warning);
        return AddOutcome::Blacklisted;
    }
    if (entry.name.isEmpty() || entry.amount.isEmpty()) {
        prompts.message(titles::Error, QStringLiteral("不能没有姓名和金额!"), PromptIcon::Error);
        return AddOutcome::MissingNameOrAmount;
    }
    if (!addressHasVillage(session, entry.address)) {
        prompts.message(QString(),
                        QStringLiteral("检测到即将加入的用户所在村名没有注册，请先注册好村名"),
                        PromptIcon::Warning);
        return AddOutcome::UnregisteredVillage;
    }

    RecordStore& store = session.store();
    // Insertion is the special case; every other FormMode appends the loan.
    const bool inserting = session.FormMode == kInsertMode;
    const int before = session.currentRecord;
    // The store's own position, kept apart from session.currentRecord because the two may differ;
    // a refusal returns to this one.
    const int saved = store.recordNumber();
    // An insertion needs an existing loan to stand before: before the header record the new loan
    // would take the header's place and the blacklist would go with it.
    if (inserting && (before < ledger::kFirstLoan || before > store.recordCount()))
        return AddOutcome::Refused;

    // Declared outside the block because printing waits until the loan is committed.
    Receipt receipt;
    bool stored = false;
    {
        // The block makes the transaction end before the code below moves the store back to its
        // old record.
        Transaction transaction(store);
        const QVector<QVariant> values = newLoanValues(entry, session.loanPhotos);
        // Made before the record is added, and asked to record only after the add has succeeded.
        trail::LoanChange change = trail::LoanChange::ofNewLoan(
            store, inserting ? QStringLiteral("插入贷款") : QStringLiteral("新放贷款"));
        stored = transaction.isOpen() &&
                 (inserting ? store.insertRecord(before, values) : store.addRecord(values));
        // A result of 0 counts as failure, so no loan is stored without its trail entry.
        stored = stored && change.record(session.clock().now()) != 0;
        if (stored) {
            // Has to come before goTo, which leaves the new record for the one after it.
            receipt = receiptOf(store);
            // After an insertion the loan it was inserted before, one further down, stays current.
            if (inserting)
                stored = store.goTo(before + 1);
        }
        // The header stamp belongs to the same transaction and the commit comes last, so the loan
        // and the stamp are kept or dropped together.
        stored =
            stored && ledger::stampHeader(store, session.clock().now()) && transaction.commit();
    }
    if (!stored) {
        // skip takes a distance, not a record number: saved at 5 with the store now at 9 gives
        // skip(-4).
        store.skip(saved - store.recordNumber());
        return AddOutcome::Refused;
    }
    session.loanPhotos = {};
    // With before at 5 the new loan is record 5 and the loan that was 5 is now 6, so currentRecord
    // becomes 6.
    if (inserting)
        session.currentRecord = before + 1;

    // Printing takes the place of the success message. Without a printer the message is shown even
    // when autoPrint is on.
    if (session.autoPrint && printer) {
        fillReceipt(printer->grid(), receipt, session.clock().today());
        printer->print();
        return AddOutcome::AddedAndPrinted;
    }
    prompts.message(titles::Congratulations, QStringLiteral("添加成功!"), PromptIcon::Information);
    return AddOutcome::Added;
}

// Works on the store's current record and does not consult session.currentRecord, so the caller
// must have placed the store on the loan first.
ModifyOutcome modifyLoan(Session& session, const LoanEntry& entry)
{
    Prompts& prompts = session.prompts();
    if (!addressHasVillage(session, entry.address)) {
        prompts.message(
            QString(),
            QStringLiteral("检测到即将修改的用户所在村名没有被注册，请先注册好村名或重新填写地址"),
            PromptIcon::Warning);
        return ModifyOutcome::UnregisteredVillage;
    }

    RecordStore& store = session.store();
    const int record = store.recordNumber();
    FieldValues values = formValues(entry);
    // The rate table is appended here because newLoanValues sets it separately and formValues
    // leaves it out.
    values.emplace_back(ledger::sjy, entry.rateTable);
    // An empty photograph means none was picked; writing it would wipe the one already stored.
    if (!session.loanPhotos.guarantor.isEmpty())
        values.emplace_back(ledger::相片2, session.loanPhotos.guarantor);
    if (!session.loanPhotos.customer.isEmpty())
        values.emplace_back(ledger::相片1, session.loanPhotos.customer);

    // The header record is no loan: the form's values would overwrite the login check text.
    bool stored = record >= ledger::kFirstLoan && record <= store.recordCount();
    if (stored) {
        Transaction transaction(store);
        // Made while the record still holds its old values; record follows once modify has
        // succeeded.
        trail::LoanChange change(store, QStringLiteral("单笔修改"));
        stored = transaction.isOpen() && store.modify(values) &&
                 change.record(session.clock().now()) != 0 && transaction.commit();
    }
    if (!stored) {
        store.skip(record - store.recordNumber());
        prompts.message(QString(), QStringLiteral("修改失败，请重试"), PromptIcon::Error);
        return ModifyOutcome::Failed;
    }
    session.loanPhotos = {};
    prompts.message(QString(), QStringLiteral("修改成功!"), PromptIcon::Information);
    return ModifyOutcome::Modified;
}

// Every way out but success goes through notDeleted: a record out of range, an answer other than
// Yes, and a failed transaction all show the same message and return false.
bool deleteLoan(Session& session)
{
    Prompts& prompts = session.prompts();
    RecordStore& store = session.store();
    const int record = store.recordNumber();
    const auto notDeleted = [&] {
        prompts.message(titles::Reassurance, QStringLiteral("没有删除"), PromptIcon::Information);
        return false;
    };
    // Removing the header record would make the first loan the header and lose the blacklist.
    if (record < ledger::kFirstLoan || record > store.recordCount())
        return notDeleted();
    if (prompts.askYesNo(titles::Warning, QStringLiteral("真的要删?"), PromptIcon::Question) !=
        YesNo::Yes)
        return notDeleted();

    bool deleted = false;
    {
        Transaction transaction(store);
        trail::LoanChange change(store, QStringLiteral("删除"));
        // The change is made while the loan is still there and recorded after the purge. Removal,
        // trail entry and header stamp share one commit, so a failure in any of them keeps the
        // loan.
        deleted = transaction.isOpen() && store.deleteRecord() && store.purge() &&
                  change.record(session.clock().now()) != 0 &&
                  ledger::stampHeader(store, session.clock().now()) && transaction.commit();
    }
    if (!deleted) {
        store.skip(record - store.recordNumber());
        return notDeleted();
    }
    prompts.message(titles::Notice, QStringLiteral("已删除!"), PromptIcon::Information);
    return true;
}
