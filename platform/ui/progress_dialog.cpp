/*
 * Shows a modal progress window over long work that runs on the same thread as the windows. The
 * work's reports arrive in DialogWork::update(), which drops most of them and passes the rest to
 * draw(). That creates the window on its first call, refreshes it from the work's state and then
 * runs the event loop once, the moment at which a click on cancel gets through. The click only
 * records a request through requestCancel(); the window itself stays until the DialogWork is
 * destroyed.
 */
#include "platform/ui/progress_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Repaints and input are handled this often while the window is up.
constexpr qint64 kDrawEveryMs = 50;

} // namespace

class ProgressWindow : public QDialog
{
public:
    ProgressWindow(QWidget* parent, const QString& title, std::function<void()> onCancel)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
          m_onCancel(std::move(onCancel))
    {
        setWindowTitle(title);
        setWindowModality(Qt::ApplicationModal);
        m_step = new QLabel(this);
        m_bar = new QProgressBar(this);
        m_bar->setRange(0, 100);
        m_bar->setMinimumWidth(360);
        m_cancel = new QPushButton(QStringLiteral("取消"), this);
        // In a dialog a push button is auto-default, so without this Enter would cancel the work.
        m_cancel->setAutoDefault(false);
        connect(m_cancel, &QPushButton::clicked, this, [this] { m_onCancel(); });
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(m_cancel);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_step);
        layout->addWidget(m_bar);
        layout->addLayout(buttons);
    }

    void display(const WorkProgress& work)
    {
        QString text = work.caption();
        const QLocale locale(QLocale::Chinese, QLocale::China);
        // The count shown never passes the total: 1205 done of 1200 reads as 1200 of 1200. Without
        // a total only the count appears, and at zero just the caption.
        if (work.total() > 0)
            text += QStringLiteral("：已处理 %1 户，共 %2 户")
                        .arg(locale.toString(std::min(work.done(), work.total())),
                             locale.toString(work.total()));
        else if (work.done() > 0)
            text += QStringLiteral("：已处理 %1 户").arg(locale.toString(work.done()));
        m_step->setText(text);
        m_bar->setValue(work.percent());
        // The disabled button also makes reject() do nothing, so Escape cannot request the cancel
        // twice.
        if (work.cancelled()) {
            m_cancel->setText(QStringLiteral("正在取消……"));
            m_cancel->setEnabled(false);
        } else {
            m_cancel->setVisible(work.cancelOffered());
        }
    }

protected:
    // Escape and the window's close box cancel, never close: the window goes when the work ends.
    void reject() override
    {
        if (m_cancel->isVisible() && m_cancel->isEnabled())
            m_onCancel();
    }
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        reject();
    }

private:
    std::function<void()> m_onCancel;
    QLabel* m_step = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
};

DialogWork::DialogWork(QWidget* parent, const QString& title) : m_parent(parent), m_title(title)
{
    m_clock.start();
}

DialogWork::~DialogWork()
{
    // The pointer is null if no window was shown or if its owner already deleted it; deleting null
    // does nothing.
    delete m_window;
}

void DialogWork::update()
{
    // Reports come every few microseconds; the clock is looked at on every sixteenth.
    if (m_drawing || ++m_reports % kReportsPerLook != 0 || m_clock.elapsed() < m_nextDraw)
        return;
    m_drawing = true;
    draw();
    m_drawing = false;
    // Measured after drawing, so a slow repaint cannot eat up the working time: drawing from 300
    // to 320 ms puts the next one at 370 ms at the earliest.
    m_nextDraw = m_clock.elapsed() + kDrawEveryMs;
}

void DialogWork::draw()
{
    if (!m_window) {
        QWidget* owner = m_parent ? m_parent->window() : nullptr;
        m_window = new ProgressWindow(owner, m_title, [this] { requestCancel(); });
        // Filled before it is shown, so it never appears with an empty step or a cancel button
        // that is not offered.
        m_window->display(*this);
        m_window->show();
    }
    m_window->display(*this);
    // The window is modal over the whole program, so only it takes input; every other window
    // just repaints.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
