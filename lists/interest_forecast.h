#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

class Session;

// "&7.应收利息预测": the interest every loan owes today, written into the ledger's forecast field
// jl and listed with it.
namespace interestforecast {

// The list kind under which the result list window captions column 21 "应收未收利息" and
// totals it.
inline const QString kListKind = QStringLiteral("测息");

// The forecast of every ledger record from record 2 on, in record order: the accrued interest of
// the interest engine truncated toward zero, every rate table looked at once and today taken
// once. The ledger is current; its position is left after the last record.
std::vector<qint64> computeFigures(Session& session);

// Computes every ledger record's accrued interest from record 2 on (the interest engine, each
// rate table looked at once, today taken once) and writes it into jl truncated toward zero, so
// that jl holds whole yuan (197.33 is stored as 197). All records are written in one
// transaction: when any step fails the ledger is left as it was and error says why. A displaced
// ledger is made current first, and a damaged one (ledger::checkBeforeRewrite) is not written;
// afterwards the ledger is current on the current record.
bool writeForecast(Session& session, QString* error = nullptr);

// The list of the forecast, after writeForecast(): the loans with a name copied into the list
// table with the standard field list and jl as column 21, the fields given their display names,
// the ledger current again, and ListKind set to kListKind. False with the reason in error; the
// list context is then unchanged.
bool fillList(Session& session, QString* error = nullptr);

} // namespace interestforecast
