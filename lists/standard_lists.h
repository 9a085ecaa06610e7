#pragma once

#include "data/record_store.h"

#include <QString>
#include <QStringList>
#include <array>

class Session;

// The lists of "&N.列出清单": the whole portfolio, the portfolio with chosen columns, the bad
// loans by the four-level or the five-level class and the good loans.
enum class StandardList
{
    Default,
    Custom,
    BadByTerm,
    BadByRisk,
    Good,
};

namespace standardlists {

// 旧类 contains "逾期", "呆滞" or "呆账".
SqlCondition badByTerm();
// 类 contains "次级", "可疑" or "损失".
SqlCondition badByRisk();
// 类 contains "正常" or "关注".
SqlCondition good();

// The progress window's title of the lists, and the steps of their work: the list and its table.
inline const QString kCaption = QStringLiteral("列出清单");
constexpr int kSteps = 2;

// The condition of a list: a non-empty 名, and for the bad and good lists their class test. The
// header record never qualifies, its 名 and classes being empty.
SqlCondition condition(StandardList list);

// The boxes of the custom-list dialog, numbered 1 to 22 as their captions are: box n lists the
// ledger field customColumnFields()[n - 1] as the n-th column of those listed. Boxes 1 to 3
// (科, 名, 金) are always listed.
constexpr int kCustomColumnCount = 22;
constexpr int kAlwaysListedColumns = 3;
using CustomChoice = std::array<bool, kCustomColumnCount>; // [n - 1]: box n is checked
const QStringList& customColumnFields();
const QStringList& customColumnCaptions();

// The field list of a custom list in column order: 科, 名, 金 and the checked boxes from 4 on.
QStringList customFields(const CustomChoice& checked);

// Copies the list's loans from the current table into the list table with the standard field
// list, gives the fields their display names and makes the ledger current again (the filler's
// steps 2 to 5); sets FormMode to 0. For the custom list the standard field list is all 22
// columns; use fillCustomList() for a choice. False with the reason in error. Cancelled through
// the store's progress, it returns false and the ledger is as it was.
bool fillList(Session& session, StandardList list, QString* error = nullptr);

// The custom list: the loans with a name and the chosen fields, renamed as usual; sets FormMode
// to 5555 so the result list window captions the columns by their field names.
bool fillCustomList(Session& session, const CustomChoice& checked, QString* error = nullptr);

} // namespace standardlists
