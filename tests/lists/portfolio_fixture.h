#pragma once

#include "data/data_dir.h"
#include "data/ledger.h"
#include "platform/ini_file.h"
#include "tests/support/empty_ledger.h"

#include <QTest>

// A small book whose charts are worked out by hand, on 15 June 2026 at 10:00. Villages are
// registered in the order 西村, 东村, 南村.
//
//      balance  类/旧类    due (extension)          时           address    b (b2 in)    x (x2 in)
// 甲    1000   正常/正常  2026-06-15               2026-07-10   东村一组
// 乙    2000   关注/逾期  2026-06-14               2026-06-14   西村       500 (300 May) 80 (80
// May) 丙    3000   次级/逾期  2026-03-01 (2026-05-16)  2026-08-14   东村西村 丁    4000 可疑/呆滞
// 2026-01-01 (2025-12-01)  2026-09-13   北村 戊    5000   损失/呆账  2024-06-01               — —
// 己    5500   正常/正常  2027-05-31               2026-09-14   西村
// 庚    7000   正常/正常  2027-06-01               —            东村
// 辛       0   正常/正常  —                        —            —        800 (800 Jun) 50 (20 Mar)
// 壬     100   正常/正常  —                        —            —
// 癸     200   关注/正常  2026-06-10 (2026-07-31)  —            —                      40 (40 Dec
// 2025)
//
// 乙 is 1 day overdue, 丙 30 (its extension counts), 丁 165 (its extension is earlier than its due
// date, so it does not), 戊 744. 甲 falls due today: not overdue. 时 is 25 days ahead for 甲, 60
// for 丙, 90 for 丁 and 91 for 己 (outside every band).
struct PortfolioFixture : EmptyLedger
{
    PortfolioFixture() : EmptyLedger() { clock.set(naiveTime(2026, 6, 15, 10)); }

    static QDateTime day(int year, int month, int dayOfMonth)
    {
        return naiveTime(year, month, dayOfMonth);
    }

    void registerVillages()
    {
        const QString file = path(filenames::Villages);
        for (const QString& village :
             {QStringLiteral("西村"), QStringLiteral("东村"), QStringLiteral("南村")})
            QVERIFY(iniWrite(file, village, QStringLiteral("yy"), village));
    }

    void addBook()
    {
        registerVillages();
        const auto loan = [this](const QString& name, double balance, const QString& five,
                                 const QString& four, std::vector<std::pair<int, QVariant>> more) {
            more.insert(more.end(), {{ledger::名, name},
                                     {ledger::金, balance},
                                     {ledger::类, five},
                                     {ledger::旧类, four}});
            addLoan(more);
        };
        const QString normal = QStringLiteral("正常");
        loan(QStringLiteral("甲"), 1000, normal, normal,
             {{ledger::到, day(2026, 6, 15)},
              {ledger::时, day(2026, 7, 10)},
              {ledger::址, QStringLiteral("东村一组")}});
        loan(QStringLiteral("乙"), 2000, QStringLiteral("关注"), QStringLiteral("逾期"),
             {{ledger::到, day(2026, 6, 14)},
              {ledger::时, day(2026, 6, 14)},
              {ledger::址, QStringLiteral("西村")},
              {ledger::b, 500.0},
              {ledger::b2, 300.0},
              {ledger::还时, naiveTime(2026, 5, 20, 9, 30)},
              {ledger::x, 80.0},
              {ledger::x2, 80.0},
              {ledger::还息时, naiveTime(2026, 5, 20, 9, 30)}});
        loan(QStringLiteral("丙"), 3000, QStringLiteral("次级"), QStringLiteral("逾期"),
             {{ledger::到, day(2026, 3, 1)},
              {ledger::展期, day(2026, 5, 16)},
              {ledger::时, day(2026, 8, 14)},
              {ledger::址, QStringLiteral("东村西村")}});
        loan(QStringLiteral("丁"), 4000, QStringLiteral("可疑"), QStringLiteral("呆滞"),
             {{ledger::到, day(2026, 1, 1)},
              {ledger::展期, day(2025, 12, 1)},
              {ledger::时, day(2026, 9, 13)},
              {ledger::址, QStringLiteral("北村")}});
        loan(QStringLiteral("戊"), 5000, QStringLiteral("损失"), QStringLiteral("呆账"),
             {{ledger::到, day(2024, 6, 1)}});
        loan(QStringLiteral("己"), 5500, normal, normal,
             {{ledger::到, day(2027, 5, 31)},
              {ledger::时, day(2026, 9, 14)},
              {ledger::址, QStringLiteral("西村")}});
        loan(QStringLiteral("庚"), 7000, normal, normal,
             {{ledger::到, day(2027, 6, 1)}, {ledger::址, QStringLiteral("东村")}});
        loan(QStringLiteral("辛"), 0, normal, normal,
             {{ledger::b, 800.0},
              {ledger::b2, 800.0},
              {ledger::还时, day(2026, 6, 2)},
              {ledger::x, 50.0},
              {ledger::x2, 20.0},
              {ledger::还息时, day(2026, 3, 10)}});
        loan(QStringLiteral("壬"), 100, normal, normal, {});
        loan(QStringLiteral("癸"), 200, QStringLiteral("关注"), normal,
             {{ledger::到, day(2026, 6, 10)},
              {ledger::展期, day(2026, 7, 31)},
              {ledger::x, 40.0},
              {ledger::x2, 40.0},
              {ledger::还息时, day(2025, 12, 20)}});
    }

    // The record of a loan of the book, by its name: the loans follow the header record in the
    // order above.
    static int record(const QString& name)
    {
        static const QString names = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
        return ledger::kFirstLoan + int(names.indexOf(name));
    }
};
