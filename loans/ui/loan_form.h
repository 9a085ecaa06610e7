#pragma once

#include "loans/loan_entry.h"
#include "loans/ui/loan_form_controls.h"

#include <QDialog>
#include <QFont>
#include <functional>

class DateBox;
class EnterChain;
class GeometryKeeper;
class ProportionalLayout;
class ReceiptPrinter;
class Session;

// What the search mode's "查    呀" does next with the form, as the search decided.
enum class SearchEnd
{
    Close,          // the search listed (or failed): the form closes
    EmptyRemarks,   // 其他备注 is emptied and the form stays open
    EmptyGuarantee, // 担保时效 is emptied and the form stays open
};

// What the loan form needs of the main window.
struct LoanFormHooks
{
    ReceiptPrinter* printer = nullptr;             // the print grid, used with automatic printing
    std::function<void()> openVillageRegistration; // "&U.注册村名"
    std::function<void()> refreshMainDisplay;      // back to session.currentRecord
    // "查    呀": runs the item search over what the form holds; the list it made is shown
    // once the form has closed.
    std::function<SearchEnd(const LoanEntry&)> search;
};

// The loan form: one box per editable field of a loan, arranged for the mode in
// session.FormMode when it is created: new (6) and insert (116) with "确认添加", modify (7) with
// "确认修改", delete (8) with "确认删除", search (9999) with "查    呀". The buttons call the
// loan actions; the form fills itself from the ledger's current record in modify and delete
// mode, and is filled "一路回车" with Enter.
class LoanForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int NewMode = 6;
    static constexpr int InsertMode = 116;
    static constexpr int ModifyMode = 7;
    static constexpr int DeleteMode = 8;
    static constexpr int SearchMode = 9999;

    LoanForm(Session& session, LoanFormHooks hooks, QWidget* parent = nullptr);
    ~LoanForm() override;

    int mode() const { return m_mode; }
    const LoanFormControls& controls() const { return m_c; }
    // The boxes and lists as the actions read them.
    LoanEntry entry() const;
    // A modification was stored since the form was last left for the main window.
    bool ledgerChanged() const { return m_ledgerChanged; }
    // The date box under which the calendar was last opened, or null.
    DateBox* calendarOwner() const { return m_calendarOwner; }

    // Leaving through "回主窗口", the close box or Escape: the header is stamped when a loan was
    // modified, the ledger returns to its current record and the main window refreshes.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool isAddMode() const { return m_mode == NewMode || m_mode == InsertMode; }
    void attachTips();
    void buildEnterChain();
    void arrange();
    void startOnEmptyChoices();
    void fill();
    void updateMoveButtons();
    void normalizeDates();
    void emptyAfterAdd();
    void setAccountCaption(bool accountNumber);

    void nameLeft();
    void accountLeft();
    void openCalendarUnder(DateBox* box);
    void calendarPicked(const QDate& date);
    void writeDerivedDate(DateBox* box);
    void placeCalendar();
    void toggleVillages();
    void villageChosen(int index);
    void mortgageChosen(int index);
    void pickPhoto(bool customer);
    void pickRateTable();
    void stepRecord(int delta);

    void add();
    void modify();
    void remove();
    void search();
    // Closes the form and refreshes the main window, without the steps of "回主窗口".
    void closeAndRefresh();

    Session& m_session;
    LoanFormHooks m_hooks;
    int m_mode;
    LoanFormControls m_c;
    ProportionalLayout* m_layout = nullptr;
    GeometryKeeper* m_geometry = nullptr;
    EnterChain* m_chain = nullptr;
    DateBox* m_calendarOwner = nullptr;
    QFont m_previousTipFont;
    bool m_ledgerChanged = false;
    bool m_checkingName = false;
    bool m_finished = false;
};
