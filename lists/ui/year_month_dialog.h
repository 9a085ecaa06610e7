#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class Session;

// The year-month query dialog (372 × 130): the prompt of ListMode's code, a year box with "年",
// a month box with "月" (shown only for the codes that ask for a month) and "确定". Enter in the
// year box moves to the month box when it is shown, else to "确定", which then becomes the
// default button; Enter in the month box moves to "确定". "确定" refuses a year below four digits
// with a message and keeps the dialog open; otherwise it accepts, and the command lists by
// year() and month().
class YearMonthDialog : public QDialog
{
    Q_OBJECT

public:
    explicit YearMonthDialog(Session& session, QWidget* parent = nullptr);

    // The boxes as whole numbers; an empty box reads 0.
    int year() const;
    int month() const;

    QLabel* promptLabel() const { return m_prompt; }
    QLineEdit* yearBox() const { return m_year; }
    QLineEdit* monthBox() const { return m_month; }
    QLabel* monthLabel() const { return m_monthLabel; }
    QPushButton* confirmButton() const { return m_confirm; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveToConfirm();
    void confirm();

    Session& m_session;
    QLabel* m_prompt;
    QLineEdit* m_year;
    QLineEdit* m_month;
    QLabel* m_monthLabel;
    QPushButton* m_confirm;
    bool m_usesMonth;
};
