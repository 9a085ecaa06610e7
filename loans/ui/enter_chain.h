#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QWidget;

// "一路回车": Enter moves the focus along a fixed ring of controls. Each control passes the focus
// on either when Enter is pressed in it or when Enter is released in it. A release control that
// receives the focus from a press control gets the release of the same keystroke, as the toolkit
// delivers a key release to the control that has the focus then, and so passes it on at once.
//
// Every Enter press and release in a control of the chain is taken by the chain, so no default
// button of the window sees it. The focus goes to the next control that can take it: a hidden or
// disabled control is skipped, so the ring never gets stuck on a list that is not shown.
class EnterChain : public QObject
{
    Q_OBJECT

public:
    enum class On
    {
        Press,
        Release,
    };
    // Runs when Enter passes in the control; returns whether the focus moves on. It may move the
    // focus itself and return false.
    using Step = std::function<bool()>;

    explicit EnterChain(QObject* parent = nullptr);

    void append(QWidget* control, On on, Step step = {});
    // A release control that counts every key release in it; an Enter release passes only when
    // the count, this release included, is at least minimum, and then sets the count back to 0.
    void appendCounted(QWidget* control, int minimum, Step step = {});
    void resetCounts();

    // Moves the focus to the first control after the one at index that can take it.
    void focusAfter(int index);
    int indexOf(const QWidget* control) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Link
    {
        QPointer<QWidget> control;
        On on;
        Step step;
        int minimum = 0; // counted links only
        int count = 0;
    };

    void pass(int index);

    std::vector<Link> m_links;
};
