#pragma once

// What the loan form's tests share: a ledger of named loans with a registered village, a loan
// form opened over it, and Enter keystrokes as the keyboard delivers them.

#include "data/ledger.h"
#include "loans/ui/loan_form.h"
#include "platform/ini_file.h"
#include "tests/support/ledger_loans.h"
#include "tests/support/recording_receipt_printer.h"
#include "tests/support/session_fixture.h"

#include <QApplication>
#include <QTest>
#include <memory>

inline const QString kVillage = QStringLiteral("东村");

inline Loan loan(const QString& name)
{
    return {name, kVillage + QStringLiteral("1组"), 1230000002, QStringLiteral("ID-") + name,
            QString()};
}

inline QVector<Loan> loansNamed(const QStringList& names)
{
    QVector<Loan> loans;
    for (const QString& name : names)
        loans.append(loan(name));
    return loans;
}

// A ledger with the given loans, the village 东村 registered, and a loan form in the given mode
// on the given record, shown and active so that the focus moves as the officer sees it.
struct FormFixture : SessionFixture
{
    RecordingReceiptPrinter printer;
    int registrations = 0;
    int refreshes = 0;
    std::unique_ptr<LoanForm> form;

    explicit FormFixture(int mode, const QVector<Loan>& loans = loansNamed({QStringLiteral("甲")}),
                         int record = ledger::kFirstLoan)
    {
        ledger::openOrCreate(store, dir.path());
        addLoans(store, loans);
        iniWrite(path(filenames::Villages), kVillage, QStringLiteral("yy"), kVillage);
        store.goTo(record);
        session.currentRecord = record;
        session.FormMode = mode;
    }

    LoanForm& open()
    {
        LoanFormHooks hooks;
        hooks.printer = &printer;
        hooks.openVillageRegistration = [this] { ++registrations; };
        hooks.refreshMainDisplay = [this] { ++refreshes; };
        form = std::make_unique<LoanForm>(session, hooks);
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get()))
            qWarning("the loan form did not become active");
        return *form;
    }

    const LoanFormControls& c() const { return form->controls(); }
};

// One Enter keystroke: pressed in the control that has the focus, released in the one that has
// it then, as the keyboard delivers it.
inline void enter()
{
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
}

inline void focus(QWidget* widget)
{
    widget->setFocus();
    QCOMPARE(QApplication::focusWidget(), widget->focusProxy() ? widget->focusProxy() : widget);
}
