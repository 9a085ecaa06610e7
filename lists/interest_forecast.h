#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

class Session;

// "&7.应收利息预测": the interest every loan owes today, written into the ledger's forecast field
// jl and listed with it.
namespace interestforecast {

// The name of the command, as its progress window is titled, and the steps of its work: the
// check of the ledger, the computing pass, the writing pass, saving, the list and its table.
inline const QString kCaption = QStringLiteral("应收利息预测");
constexpr int kSteps = 6;

// The list kind under which the result list window captions column 21 "应收未收利息" and
// totals it.
inline const QString kListKind = QStringLiteral("测息");

// The loans of a forecast reckoned without their rate table because its file is damaged (as if
// they had none: their figure is 0), and the damaged tables' names, each once, in the order met.
struct Unreckoned
{
    QStringList damagedTables;
    QStringList loanNames; // `名` of each such loan, in record order; loans without a name left out
    int loans = 0;         // all such loans, named or not
};

// Each step reports to the store's progress; a cancelled forecast stops at once and writes
// nothing (writeForecast() then returns false without a reason).

// The forecast of every ledger record from record 2 on, in record order: the accrued interest of
// the interest engine truncated toward zero, every rate table looked at once and today taken
// once. The ledger is current; its position is left where it was. The loans whose table
// is damaged are added to unreckoned when given, and the figure each record holds now in jl to
// written.
std::vector<qint64> computeFigures(Session& session, Unreckoned* unreckoned = nullptr,
                                   std::vector<qint64>* written = nullptr);

// Computes every ledger record's accrued interest from record 2 on (the interest engine, each
// rate table looked at once, today taken once) and writes it into jl truncated toward zero, so
// that jl holds whole yuan (197.33 is stored as 197). All records are written in one
// transaction: when any step fails the ledger is left as it was and error says why. A displaced
// ledger is made current first, and a damaged one (ledger::checkBeforeRewrite) is not written;
// afterwards the ledger is current on the current record.
// The loans reckoned without their table go into unreckoned when given.
bool writeForecast(Session& session, QString* error = nullptr, Unreckoned* unreckoned = nullptr);

// What the officer is told before the list when tables were damaged: one line per table
// ("利率表1已损坏，无法读取"), then the loans whose interest was not reckoned by their table (the
// first 20 names, and the count when there are more). Empty when no table was damaged.
QString unreckonedText(const Unreckoned& unreckoned);

// The list of the forecast, after writeForecast(): the loans with a name copied into the list
// table with the standard field list and jl as column 21, the fields given their display names,
// the ledger current again, and ListKind set to kListKind. False with the reason in error; the
// list context is then unchanged.
bool fillList(Session& session, QString* error = nullptr);

} // namespace interestforecast
