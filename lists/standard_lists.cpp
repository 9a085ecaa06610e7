/*
 * Fills the list table with the loans of a chosen list. Each list is a condition on the loans plus
 * a set of fields: condition() supplies the first, the standard fields or customFields() the
 * second, and copyAndPrepare() turns both into the table. The fillers set the session's FormMode
 * before they copy, and it is not put back here if the copying fails.
 */
#include "lists/standard_lists.h"

#include "data/record_store.h"
#include "data/session.h"
#include "lists/list_table.h"

#include <initializer_list>

namespace standardlists {

namespace {

// Fields are named: the source may be the ledger or a copy of it whose field numbers need not be
// the ledger's.
SqlCondition fieldContainsAny(const QString& field, std::initializer_list<QString> words)
{
    // Starts from the condition that matches no record, the neutral element of "or", so an empty
    // word list selects nothing. Three words give nothing || first || second || third.
    SqlCondition any = SqlCondition::nothing();
    for (const QString& word : words)
        any = any || SqlCondition::textContains(field, word);
    return any;
}

// Reads the store's current table, so that has to be the source when this is called. The copy must
// come first, as the preparation works on the table it produces; each failure gets its own reason.
bool copyAndPrepare(Session& session, const SqlCondition& listCondition, const QStringList& fields,
                    QString* error)
{
    // One statement, counted by the rows it goes through; cancelled, it leaves the list table as
    // it was.
    RecordStore& store = session.store();
    store.progress().beginStep(QStringLiteral("正在列出贷户"), store.recordCount(),
                               WorkProgress::Cancel::Offered, WorkProgress::Counted::ByStatement);
    if (!listtable::copyToListTable(session, listCondition, fields))
        return listtable::fail(session, error, QStringLiteral("无法复制清单记录"));
    if (!listtable::prepareListTable(session))
        return listtable::fail(session, error, QStringLiteral("无法整理清单表"));
    return true;
}

CustomChoice allChecked()
{
    // A plain std::array starts with undefined values, so the fill is needed before it is read.
    CustomChoice checked;
    checked.fill(true);
    return checked;
}

} // namespace

SqlCondition badByTerm()
{
    return fieldContainsAny(QStringLiteral("旧类"), {QStringLiteral("逾期"), QStringLiteral("呆滞"),
                                                     QStringLiteral("呆账")});
}

SqlCondition badByRisk()
{
    return fieldContainsAny(QStringLiteral("类"), {QStringLiteral("次级"), QStringLiteral("可疑"),
                                                   QStringLiteral("损失")});
}

SqlCondition good()
{
    return fieldContainsAny(QStringLiteral("类"), {QStringLiteral("正常"), QStringLiteral("关注")});
}

// Default and Custom select the same loans and differ only in their columns. The other lists
// narrow that selection, so a loan without a name appears in none of them.
SqlCondition condition(StandardList list)
{
    switch (list) {
    case StandardList::Default:
    case StandardList::Custom:
        break;
    case StandardList::BadByTerm:
        return listtable::named() && badByTerm();
    case StandardList::BadByRisk:
        return listtable::named() && badByRisk();
    case StandardList::Good:
        return listtable::named() && good();
    }
    return listtable::named();
}

// The order is the box numbering and must stay in step with customColumnCaptions(): index 9 is 旧类
// here and "10四级分类" there.
const QStringList& customColumnFields()
{
    static const QStringList fields{
        QStringLiteral("科"),   QStringLiteral("名"),   QStringLiteral("金"),
        QStringLiteral("借"),   QStringLiteral("到"),   QStringLiteral("时"),
        QStringLiteral("止"),   QStringLiteral("类"),   QStringLiteral("式"),
        QStringLiteral("旧类"), QStringLiteral("用途"), QStringLiteral("管"),
        QStringLiteral("b"),    QStringLiteral("x"),    QStringLiteral("行"),
        QStringLiteral("种"),   QStringLiteral("性"),   QStringLiteral("产"),
        QStringLiteral("保"),   QStringLiteral("展期"), QStringLiteral("址"),
        QStringLiteral("按揭"),
    };
    return fields;
}

const QStringList& customColumnCaptions()
{
    static const QStringList captions{
        QStringLiteral("1会计科目"),  QStringLiteral("2姓名名称"),  QStringLiteral("3借款余额"),
        QStringLiteral("4借款日期"),  QStringLiteral("5到期日期"),  QStringLiteral("6时效日期"),
        QStringLiteral("7息止日期"),  QStringLiteral("8贷款形态"),  QStringLiteral("9贷款方式"),
        QStringLiteral("10四级分类"), QStringLiteral("11贷款用途"), QStringLiteral("12贷款主管"),
        QStringLiteral("13本年还本"), QStringLiteral("14本年付息"), QStringLiteral("15所属行业"),
        QStringLiteral("16贷款种类"), QStringLiteral("17客户性质"), QStringLiteral("18抵债资产"),
        QStringLiteral("19担保时效"), QStringLiteral("20展期日期"), QStringLiteral("21地址电话"),
        QStringLiteral("22是否按揭"),
    };
    return captions;
}

// The first three entries of checked are not looked at. With only boxes 4 and 9 checked, the
// result is 科, 名, 金, then index 3 (借) and index 8 (式).
QStringList customFields(const CustomChoice& checked)
{
    const QStringList& all = customColumnFields();
    QStringList fields = all.mid(0, kAlwaysListedColumns);
    for (int box = kAlwaysListedColumns; box < kCustomColumnCount; ++box) {
        if (checked[size_t(box)])
            fields.append(all.at(box));
    }
    return fields;
}

bool fillList(Session& session, StandardList list, QString* error)
{
    // Delegated before FormMode is touched, so a full custom list gets 5555 like a chosen one, not
    // 0.
    if (list == StandardList::Custom)
        return fillCustomList(session, allChecked(), error);
    session.FormMode = 0;
    return copyAndPrepare(session, condition(list), listtable::standardFields(), error);
}

bool fillCustomList(Session& session, const CustomChoice& checked, QString* error)
{
    session.FormMode = 5555;
    return copyAndPrepare(session, condition(StandardList::Custom), customFields(checked), error);
}

} // namespace standardlists
