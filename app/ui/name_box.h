#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// The name box above the display: a one-line edit with a spinner of two small buttons beside it.
// The spinner's buttons do not change the text; their presses are signals for the window.
class NameBox : public QWidget
{
    Q_OBJECT

public:
    explicit NameBox(QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QString text() const;
    void setText(const QString& text);

signals:
    void upPressed();
    void downPressed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* m_edit;
    QToolButton* m_up;
    QToolButton* m_down;
};
