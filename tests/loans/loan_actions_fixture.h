#pragma once

// What the tests of adding, modifying and deleting loans share: a ledger of five loans with its
// villages and blacklist, and a loan form's values that pass every check.

#include "data/ledger.h"
#include "loans/loan_entry.h"
#include "platform/ini_file.h"
#include "tests/support/ledger_loans.h"
#include "tests/support/session_fixture.h"

#include <QDateTime>
#include <QStringList>
#include <initializer_list>

inline const QVector<Loan> kLoans = {
    {QStringLiteral("赵一"), QStringLiteral("东村1组"), 1230000002, QStringLiteral("A1"), {}},
    {QStringLiteral("钱二"), QStringLiteral("东村2组"), 1230000003, QStringLiteral("A2"), {}},
    {QStringLiteral("孙三"), QStringLiteral("West 5"), 1230000004, QStringLiteral("A3"), {}},
    {QStringLiteral("李四"), QStringLiteral("东村3组"), 1230000005, QStringLiteral("A4"), {}},
    {QStringLiteral("周五"), QStringLiteral("东村4组"), 1230000006, QStringLiteral("A5"), {}},
};

inline const QString kBlacklist = QStringLiteral("黑甲 110101199001011234\r\n黑乙 X220202\r\n");

// A ledger of the five loans above (records 2 to 6) with the villages 东村 and West registered,
// and a blacklist. The header record was never stamped.
struct LedgerFixture : SessionFixture
{
    explicit LedgerFixture(const QStringList& villages = {QStringLiteral("东村"),
                                                          QStringLiteral("West")})
    {
        ledger::openOrCreate(store, dir.path());
        addLoans(store, kLoans);
        IniFile ini(path(filenames::Villages));
        for (const QString& village : villages)
            ini.setValue(village, QStringLiteral("yy"), village);
        ini.save();
        session.blacklist = kBlacklist;
        session.FormMode = 6;
        session.currentRecord = 2;
        store.goTo(2);
    }

    // The loans' names in ledger order; the position is kept.
    QStringList names()
    {
        const int saved = store.recordNumber();
        QStringList result;
        ledger::forEachLoan(store, [&] {
            result.append(store.text(ledger::名));
            return true;
        });
        store.skip(saved - store.recordNumber());
        return result;
    }

    QList<QVariantList> snapshot()
    {
        const int saved = store.recordNumber();
        QList<QVariantList> records;
        for (int record = 1; record <= store.recordCount(); ++record) {
            store.goTo(record);
            QVariantList values;
            for (int field = 1; field <= store.fieldCount(); ++field)
                values.append(store.read(field));
            records.append(values);
        }
        store.skip(saved - store.recordNumber());
        return records;
    }

    QDateTime headerStamp()
    {
        const int saved = store.recordNumber();
        store.goTo(ledger::kHeaderRecord);
        const QDateTime stamp = store.dateTime(ledger::本息日);
        store.skip(saved - store.recordNumber());
        return stamp;
    }

    // Each prompt shown as "title|text".
    QStringList shown() const
    {
        QStringList result;
        for (const auto& prompt : prompts.shown())
            result.append(prompt.title + QLatin1Char('|') + prompt.text);
        return result;
    }
};

inline LoanEntry validEntry()
{
    LoanEntry entry;
    entry.name = QStringLiteral("王新");
    entry.address = QStringLiteral("东村5组");
    entry.account = QStringLiteral("1230000007");
    entry.amount = QStringLiteral("5000.50元");
    entry.loanDate = QStringLiteral("2008年8月8日");
    entry.dueDate = QStringLiteral("20090808");
    entry.extensionDate = QStringLiteral("2009年8月8日");
    entry.settledTo = QStringLiteral("2008年8月7日");
    entry.limitationDate = QStringLiteral("2011年8月8日");
    entry.guaranteeDate = QStringLiteral("2010年2月8日");
    entry.fiveClass = QStringLiteral("正常");
    entry.fourClass = QStringLiteral("逾期");
    entry.mortgage = QStringLiteral("是");
    entry.rate = QStringLiteral("5.1");
    entry.rateTable = QStringLiteral("利率表2");
    entry.repaymentMethod = QStringLiteral("等额本金");
    entry.purpose = QStringLiteral("养殖");
    entry.method = QStringLiteral("担保");
    entry.nature = QStringLiteral("个体");
    entry.kind = QStringLiteral("短期");
    entry.industry = QStringLiteral("农业");
    entry.assets = QStringLiteral("无");
    entry.manager = QStringLiteral("吴经理");
    entry.remarks = QStringLiteral("备注");
    entry.idNumber = QStringLiteral("330101198001010011");
    entry.phone = QStringLiteral("13800000000");
    return entry;
}

inline QStringList strings(std::initializer_list<const char*> texts)
{
    QStringList result;
    for (const char* text : texts)
        result.append(QString::fromUtf8(text));
    return result;
}

inline QDateTime day(int year, int month, int dayOfMonth)
{
    return naiveTime(year, month, dayOfMonth);
}
