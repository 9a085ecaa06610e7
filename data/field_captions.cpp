/*
 * Holds the table that links stored field names to the captions people read, and answers lookups
 * from it. The vector is the single source: the hash behind displayCaption is derived from it on
 * first use, so a caption changed in the table needs no second edit. Stripping blanks brings a
 * heading into the same blank-free form as the table's captions.
 */
#include "data/field_captions.h"

#include <QHash>
#include <utility>

namespace fieldcaptions {

namespace {

// The literals are decoded as UTF-8, so this source file must be compiled with UTF-8 string
// literals or the captions would come out garbled.
Captions entry(const char* field, const char* display, QStringList aliases = {})
{
    return {QString::fromUtf8(field), QString::fromUtf8(display), std::move(aliases)};
}

QStringList names(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

} // namespace

// The table is built on the first call and lives until the program ends, so callers may keep
// references to its entries.
const std::vector<Captions>& ledgerCaptions()
{
    // Fields the main window shows carry its caption; the others the name the loan form or the
    // lists give them, or a plain description where no window names them.
    static const std::vector<Captions> captions = {
        entry("名", "客户名称",
              names({"贷款户名", "贷户名称", "客户名", "户名", "借款人", "姓名"})),
        entry("址", "客户地址", names({"地址电话", "地址"})),
        entry("金", "贷款余额", names({"借款金额", "余额", "贷款金额", "金额"})),
        entry("借", "贷款日期", names({"借款日期", "放款日期", "发放日期"})),
        entry("到", "到期日期", names({"到期日"})),
        entry("时", "诉讼时效", names({"时效日期", "贷款时效"})),
        entry("息", "累计结息"),
        entry("止", "息结止日", names({"息止日期", "利息结止"})),
        entry("科", "科目帐号", names({"会计科目", "贷款科目", "科目账号", "帐号", "账号"})),
        entry("类", "五级分类", names({"贷款形态"})),
        entry("jl", "预测利息"),
        entry("b", "本年收本"),
        entry("备", "还款记录"),
        entry("x", "本年收息"),
        entry("备2", "附加备注", names({"其他备注", "备注"})),
        entry("笔记", "笔记"),
        entry("约", "约定日期"),
        entry("式", "贷款方式", names({"担保方式"})),
        entry("保", "担保时效"),
        entry("管", "客户经理", names({"管户经理"})),
        entry("还时", "收本时间"),
        entry("b2", "本月收本"),
        entry("x2", "本月收息"),
        entry("还息时", "收息时间"),
        entry("展期", "展期日期"),
        entry("行", "所属行业"),
        entry("种", "贷款种类"),
        entry("性", "客户性质"),
        entry("产", "抵债资产"),
        entry("身号", "身份证号", names({"身份证号码", "证件号码", "身份证"})),
        entry("用途", "贷款用途", names({"借款用途", "用途"})),
        entry("本日本", "本日收本"),
        entry("本日", "收本日"),
        entry("本日息", "本日收息"),
        entry("本息日", "收息日"),
        entry("电话", "电话号码", names({"联系电话", "电话"})),
        entry("利率", "原始利率", names({"利率", "月利率"})),
        entry("旧类", "四级分类"),
        entry("相片1", "客户相片", names({"借款人相片"})),
        entry("相片2", "担保相片", names({"担保人相片"})),
        entry("sjy", "利率表"),
        entry("按揭", "按揭", names({"是否按揭"})),
        entry("原金", "原贷金额"),
        entry("还款方式", "还款方式"),
        entry("第几期", "已还款至"),
        entry("提前还日", "提前还款日"),
    };
    return captions;
}

QString displayCaption(const QString& field)
{
    // The lambda runs once, when the hash is initialised. If two entries shared a stored name, the
    // later one would win here.
    static const QHash<QString, QString> byField = [] {
        QHash<QString, QString> map;
        for (const Captions& captions : ledgerCaptions())
            map.insert(captions.field, captions.display);
        return map;
    }();
    // The second argument is the fallback: "金" gives "贷款余额", while an unknown name comes back
    // unchanged.
    return byField.value(field, field);
}

QString withoutBlanks(const QString& caption)
{
    QString plain;
    // The result can't be longer than the input, so reserving once avoids regrowth.
    plain.reserve(caption.size());
    for (const QChar c : caption) {
        // isSpace also covers tabs and the full-width space common in Chinese headings. "借 款 金 额"
        // becomes "借款金额", which is an alias of 金.
        if (!c.isSpace())
            plain.append(c);
    }
    return plain;
}

} // namespace fieldcaptions
