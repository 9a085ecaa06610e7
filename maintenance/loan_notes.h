#pragma once

#include <QDate>
#include <QString>

class Session;

// The loan notes: dated survey entries appended to a loan's 笔记 and a follow-up date in 约, by
// which the reminder listing orders the loans that have one.
namespace loannotes {

// The texts of the reminder check box's label.
inline const QString kRemindCaption = QStringLiteral("是否要提醒"); // as the window opens
inline const QString kRemindQuestion = QStringLiteral("是否要提醒?");
inline const QString kRemindHint = QStringLiteral("请按20080808格式输入提醒日期");

// Messages; none has a title of its own.
inline const QString kNoLoan = QStringLiteral("未选中客户");
inline const QString kBadDate =
    QStringLiteral("提醒日期无法识别，请按\"20080808\"格式填写，什么也没有保存");
inline const QString kWriteFailed = QStringLiteral("笔记保存失败，什么也没有保存：");
// Asked when the window is closed with a new entry typed.
inline const QString kUnsavedEntry = QStringLiteral("备忘录尚未保存，是否保存？");

// One entry as it is appended to 笔记: the text, three blanks, the day it was written as date
// text (2008年8月8日) and "\r\n". Line breaks typed within the text become "\r\n" too, the line
// breaks of the memo.
QString entryText(const QString& text, const QDate& written);

// The reminder check box's click counter, 0 when the window opens. After an odd number of clicks
// the label asks for the date in the 20080808 form and the focus goes to the follow-up date box;
// after an even number it asks again whether to remind. The box itself decides nothing: a typed
// follow-up date is stored whatever it shows.
class ReminderClicks
{
public:
    void click() { ++m_clicks; }
    bool asksForDate() const { return m_clicks % 2 == 1; }
    QString label() const;

private:
    int m_clicks = 0;
};

enum class WriteOutcome
{
    Nothing, // both boxes empty (blanks only): nothing stored, the header not stamped
    Written,
    BadDate, // the follow-up date could not be read: nothing stored
    Failed,  // the store refused: nothing stored
};

// "写好了" on the ledger's current record, a loan. A new entry that is not blank is appended to
// 笔记 as entryText() of today; a follow-up date that is not blank is read by textToDate() and
// stored in 约. When either was written the header record's 本息日 is stamped with now; the
// entry, 约 and the stamp commit together or not at all. A follow-up date that reads as no date
// stores nothing, not even the entry, so that the officer can put it right with everything still
// in the window's boxes. BadDate and Failed are told to the officer through the prompts. The
// ledger stays on the record.
WriteOutcome writeNote(Session& session, const QString& entry, const QString& followUp);

} // namespace loannotes
