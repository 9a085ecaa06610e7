/*
 * Shows the notes of the loan the store stands on and, in write mode, takes a new entry with a
 * follow-up date. The mode is fixed at construction and decides which controls show, what the
 * button says and whether anything is stored. Both the button and a Yes to the closing question go
 * through donePressed(), so storing has a single path. Its outcome decides whether the window
 * closes, and m_wrote tells the opener whether to refresh.
 */
#include "maintenance/ui/loan_notes_window.h"

#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "platform/prompts.h"
#include "platform/ui/geometry_keeper.h"
#include "platform/ui/proportional_layout.h"
#include "platform/window_geometry.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The window as designed; the proportional layout scales it to the remembered size.
constexpr int kWidth = 403;
constexpr int kHeight = 337;
constexpr int kNotesWidth = 368;
// In write mode the earlier notes end at 104, just where the entry box begins; in read mode that
// box is hidden and the notes reach down to 198.
constexpr int kEarlierWriteHeight = 104;
constexpr int kEarlierReadHeight = 198;

// A label whose caption stands one character a line.
QLabel* verticalLabel(const QString& caption, QWidget* parent)
{
    // The characters are joined by line breaks: "旧的回忆" becomes four lines of one character each.
    QStringList characters;
    for (const QChar character : caption)
        characters << QString(character);
    auto* label = new QLabel(characters.join(QLatin1Char('\n')), parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

} // namespace

LoanNotesWindow::LoanNotesWindow(Session& session, NotesMode mode, QWidget* parent)
    : QDialog(parent), m_session(session), m_mode(mode)
{
    setModal(true);
    resize(kWidth, kHeight);
    const bool writing = mode == NotesMode::Write;

    m_earlierLabel = verticalLabel(QStringLiteral("旧的回忆"), this);
    m_earlierLabel->setGeometry(368, 16, 24, 64);
    m_earlier = new QPlainTextEdit(this);
    m_earlier->setGeometry(0, 0, kNotesWidth, writing ? kEarlierWriteHeight : kEarlierReadHeight);
    // Entries are never edited: the box shows them, nothing in it is stored.
    m_earlier->setReadOnly(true);

    m_entryLabel = verticalLabel(QStringLiteral("新的篇章"), this);
    m_entryLabel->setGeometry(368, 128, 24, 72);
    m_entry = new QPlainTextEdit(this);
    m_entry->setGeometry(0, 104, kNotesWidth, 96);
    // Tab leaves the box for the next control instead of typing a tab into the entry.
    m_entry->setTabChangesFocus(true);

    m_remindLabel = new QLabel(m_clicks.label(), this);
    m_remindLabel->setGeometry(0, 272, 176, 24);
    m_remind = new QCheckBox(this);
    m_remind->setGeometry(176, 272, 16, 24);
    m_followUp = new QLineEdit(this);
    m_followUp->setGeometry(192, 272, 104, 24);

    m_done = new QPushButton(writing ? QStringLiteral("写好了") : QStringLiteral("不看了"), this);
    m_done->setGeometry(312, 264, 72, 32);
    // Enter in the follow-up box must not press the button, which would store the entry and close
    // the window.
    m_done->setAutoDefault(false);

    // In read mode the follow-up date box goes with the other boxes of a new entry: a date typed
    // there would be stored by nothing.
    for (QWidget* control : std::initializer_list<QWidget*>{m_entryLabel, m_entry, m_remindLabel,
                                                            m_remind, m_followUp})
        control->setVisible(writing);

    // The texts come from the store's current record, so the caller must have the ledger standing
    // on the right loan before it constructs the window.
    const RecordStore& store = session.store();
    m_earlier->setPlainText(store.text(ledger::笔记));
    const QString name = store.text(ledger::名);
    setWindowTitle(
        writing ? QStringLiteral("你写的是关于贷户“") + name + QStringLiteral("”的调查资料")
                : QStringLiteral("你看的是关于贷户“") + name + QStringLiteral("”的调查资料"));

    auto* layout = new ProportionalLayout(this);
    layout->capture(this);
    auto* keeper = new GeometryKeeper(this, session.dataDir().path(filenames::WindowGeometry),
                                      windows::loanNotes(), /*skipWhenMinimised=*/false, this);
    // The remembered size is restored after the capture; the other way round, the layout would
    // take the restored size for the 403 × 337 design.
    keeper->restore();

    if (writing)
        m_entry->setFocus();
    else
        m_done->setFocus();

    // clicked comes only from the officer's own clicks, not from setChecked() in code, so each one
    // counts once in m_clicks.
    connect(m_remind, &QCheckBox::clicked, this, &LoanNotesWindow::remindClicked);
    connect(m_done, &QPushButton::clicked, this, &LoanNotesWindow::donePressed);
}

void LoanNotesWindow::reject()
{
    // An entry of blanks would store nothing, so it is not asked about.
    if (m_mode == NotesMode::Write && !m_entry->toPlainText().trimmed().isEmpty()) {
        switch (m_session.prompts().askYesNoCancel(titles::Question, loannotes::kUnsavedEntry,
                                                   PromptIcon::Question)) {
        case YesNoCancel::Yes:
            // donePressed() closes the window itself once the entry is stored. After an unreadable
            // date or a failed store it returns with the window open, and the return here keeps it
            // so.
            donePressed();
            return;
        case YesNoCancel::No:
            break;
        case YesNoCancel::Cancel:
            return;
        }
    }
    QDialog::reject();
}

void LoanNotesWindow::remindClicked()
{
    m_clicks.click();
    // The label is read after the click is counted, so it shows the new state.
    m_remindLabel->setText(m_clicks.label());
    if (m_clicks.asksForDate())
        m_followUp->setFocus();
}

void LoanNotesWindow::donePressed()
{
    if (m_mode == NotesMode::Write) {
        switch (loannotes::writeNote(m_session, m_entry->toPlainText(), m_followUp->text())) {
        // The date is selected whole, so that typing replaces it; the entry text stays for the
        // next try.
        case loannotes::WriteOutcome::BadDate:
            m_followUp->setFocus();
            m_followUp->selectAll();
            return;
        case loannotes::WriteOutcome::Failed:
            return;
        case loannotes::WriteOutcome::Written:
            // Set only here: openLoanNotes() reads it after exec() and refreshes the display only
            // when something was stored.
            m_wrote = true;
            break;
        // With nothing to store the window still closes, but wrote() stays false.
        case loannotes::WriteOutcome::Nothing:
            break;
        }
    }
    accept();
}
