#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A box that holds a date as text, optionally with a spinner of two small buttons beside it. As a
// date box it writes its text back in the display form when it loses the focus ("20080808"
// becomes 2008年8月8日); as a plain text box it leaves the text as typed. The spinner's buttons
// do not change the text: their presses, and mouse presses on the box, are signals for the form.
class DateBox : public QWidget
{
    Q_OBJECT

public:
    DateBox(bool withSpinner, QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

    QString text() const;
    void setText(const QString& text);
    void clear();

    // Date box (the default) or plain text box.
    void setDateInput(bool on) { m_dateInput = on; }
    bool isDateInput() const { return m_dateInput; }
    // Writes the text back in the display form of its date; an empty box stays empty.
    void normalize();

signals:
    void upPressed();
    void downPressed();
    void mousePressed(Qt::MouseButton button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* m_edit;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    bool m_dateInput = true;
};
