#pragma once

#include "lists/range_queries.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class Session;

// The range query dialog (425 × 224), laid out by RangeMode's code: a prompt over two boxes
// between the labels "起" and "止(含)", a second row with its own label and two boxes (shown for
// 66 only, the labels "起" and "止(含)" then standing between the rows), the hint
// "日期格式请按20080808" (hidden when the boxes take numbers) and "确定". Enter in a box that is
// not empty moves to the next box, and from the last one to "确定", which then becomes the
// default button. "确定" accepts; the command lists by boxes().
class RangeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RangeDialog(Session& session, QWidget* parent = nullptr);

    rangequeries::Boxes boxes() const;

    QLabel* promptLabel() const { return m_prompt; }
    QLabel* fromLabel() const { return m_fromLabel; }
    QLabel* toLabel() const { return m_toLabel; }
    QLabel* secondRowLabel() const { return m_secondRow; }
    QLabel* hintLabel() const { return m_hint; }
    // Boxes numbered 1 to 4: the first pair, then the second row.
    QLineEdit* box(int number) const;
    QPushButton* confirmButton() const { return m_confirm; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveToConfirm();

    QLabel* m_prompt;
    QLabel* m_fromLabel;
    QLabel* m_toLabel;
    QLabel* m_secondRow;
    QLabel* m_hint;
    QLineEdit* m_boxes[4];
    QPushButton* m_confirm;
    bool m_secondPair;
};
