#pragma once

#include "app/reminder_texts.h"
#include "app/ui/main_controls.h"

#include <QObject>
#include <array>
#include <functional>

class QPushButton;
class Session;

// Steps the officer through the start-up reminders with the four buttons that share one place
// at the top right, each the default button with the focus while it is the one shown:
//   "知 道 了"  the due-soon text, after its message;
//   "知道了"    the follow-up text, after its message ("再下一步" when there was no due-soon
//               text to acknowledge);
//   "好 烦 耶"  the loan display cleared, the ledger at its first record (the header record,
//               on which no command on one loan acts) and the further reminders shown;
//   "我知道啦"  the normal display ("好了啦!" when there are no further reminders).
// A step whose text is empty shows neither message nor text. Escape at any step goes straight to
// the normal display, the reminder buttons hidden.
class ReminderSteps : public QObject
{
    Q_OBJECT

public:
    ReminderSteps(Session& session, const MainControls& controls,
                  std::function<void()> clearDisplay, std::function<void()> normalDisplay,
                  QObject* parent = nullptr);

    // Shows the first step when any text is not empty (the loan display hidden until the last
    // step); false, with nothing changed, when all three are empty.
    bool start(const ReminderTexts& texts);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void acknowledgeDueSoon();
    void acknowledgeFollowUp();
    void showFurther();
    // The last step: every reminder button hidden, the normal display shown.
    void finish();
    std::array<QPushButton*, 4> buttons() const;
    bool isShowingStep() const;
    // Shows the button alone in the buttons' place, as the default button with the focus; null
    // hides them all.
    void offer(QPushButton* button);
    // The text in the large text box with its columns lined up.
    void showText(const QString& text);

    Session& m_session;
    const MainControls& m_controls;
    std::function<void()> m_clearDisplay;
    std::function<void()> m_normalDisplay;
    ReminderTexts m_texts;
};
