#pragma once

#include "interest/segment_interest.h"
#include "interest/ui/rate_table_picker.h"

#include <QDialog>
#include <QPointer>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Session;

// The segment interest calculator on the ledger's current loan, modal over the main window. The
// officer chooses "个体" or "集体", types (or picks from the rate table) each segment's end and
// rate, and "本段利息=" adds the segment's interest to the running total and starts the next
// segment where this one ended. Enter moves along the boxes (acted on when the key is released);
// Enter in the end-day box, with the segment complete, makes "本段利息=" the default button.
// "本段利息=" starts disabled: it is enabled by that Enter, by a digit 1 to 8 typed into the
// end-day box or by a date picked from the rate table.
//
// The calculator does not post or print itself: "开始还款记帐" and "打印催收通知" fill the
// session's hand-over values and FormMode, close the calculator and leave what comes next in
// exitChoice() for the command that opened it. The running total restarts whenever the principal
// box's text changes. Place and size are remembered under "窗口5"; the controls scale with the
// window.
class SegmentCalculator : public QDialog
{
    Q_OBJECT

public:
    enum class Exit
    {
        Closed,
        Repayment, // FormMode 9991: the repayment dialog takes the hand-over
        Notice,    // FormMode 15717: the collection notice names the running total
    };

    SegmentCalculator(Session& session, QWidget* parent = nullptr);

    Exit exitChoice() const { return m_exit; }
    const SegmentTally& tally() const { return m_tally; }
    std::optional<DayCount> dayCount() const { return m_dayCount; }

    QRadioButton* individualButton() const { return m_individual; }
    QRadioButton* collectiveButton() const { return m_collective; }
    QLineEdit* principalBox() const { return m_principal; }
    QLineEdit* rateBox() const { return m_rate; }
    // Year, month, day.
    QList<QLineEdit*> startBoxes() const { return {m_startYear, m_startMonth, m_startDay}; }
    QList<QLineEdit*> endBoxes() const { return {m_endYear, m_endMonth, m_endDay}; }
    QLabel* endDateLabel() const { return m_endLabel; }
    QPushButton* computeButton() const { return m_compute; }
    QLabel* resultLabel() const { return m_result; }
    QLabel* explanation() const { return m_explanation; }
    QPushButton* totalButton() const { return m_total; }
    QPushButton* repaymentButton() const { return m_repayment; }
    QPushButton* noticeButton() const { return m_notice; }
    QPushButton* closeButton() const { return m_close; }
    // The rate-table picker while it is open.
    RateTablePicker* picker() const { return m_picker; }

    void chooseDayCount(DayCount count);
    void openPicker();
    void computeSegment();
    void showTotal();
    void startRepayment();
    void printNotice();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void enterReleased(QLineEdit* box);
    void pressEndDateLabel();
    void fillEnd(const QDate& end, const QString& rateText);
    SegmentBoxes boxes() const;
    void setBoxes(const SegmentBoxes& boxes);
    void closePicker();

    Session& m_session;
    SegmentLoan m_loan;
    std::optional<DayCount> m_dayCount;
    SegmentTally m_tally;
    Exit m_exit = Exit::Closed;
    bool m_shownOnce = false;
    // The box in which the Enter now being released was pressed.
    QLineEdit* m_enterPressedIn = nullptr;
    QPointer<RateTablePicker> m_picker;

    QRadioButton* m_individual = nullptr;
    QRadioButton* m_collective = nullptr;
    QLineEdit* m_principal = nullptr;
    QLineEdit* m_rate = nullptr;
    QLineEdit* m_startYear = nullptr;
    QLineEdit* m_startMonth = nullptr;
    QLineEdit* m_startDay = nullptr;
    QLineEdit* m_endYear = nullptr;
    QLineEdit* m_endMonth = nullptr;
    QLineEdit* m_endDay = nullptr;
    QLabel* m_endLabel = nullptr;
    QPushButton* m_compute = nullptr;
    QLabel* m_result = nullptr;
    QLabel* m_explanation = nullptr;
    QPushButton* m_total = nullptr;
    QPushButton* m_repayment = nullptr;
    QPushButton* m_notice = nullptr;
    QPushButton* m_close = nullptr;
};
