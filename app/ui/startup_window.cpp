/*
 * Fills a single centred label from the session once, at construction; later changes to the ledger
 * do not reach it.
 */
#include "app/ui/startup_window.h"

#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"

#include <QLabel>

StartupWindow::StartupWindow(Session& session, QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Taliborn"));
    // The header record is not a loan: 101 records make 100 loans, and an empty store gives 0
    // rather than -1.
    const int loans = std::max(0, session.store().recordCount() - 1);
    auto* label = new QLabel(QStringLiteral("资料库：%1\n共有贷户 %2 户")
                                 .arg(session.dataDir().path(ledger::kFileName))
                                 .arg(loans),
                             this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    resize(988, 718);
}
