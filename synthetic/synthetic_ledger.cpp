/*
 * Makes up a loan ledger and writes it to a data directory holding no ledger or village list yet.
 * writeSyntheticLedger saves the village list, creates the settings table and the ledger, then
 * adds one row per loan from LoanMaker::next() inside a single transaction. Each row is built in
 * order: borrower and loan terms, then the postings, then the totals, dates, risk class and notes
 * that follow from them. The random draws come from one seeded Dice and the dates are reckoned
 * from one fixed day, so adding, removing or moving a draw changes the values drawn after it.
 */
#include "synthetic/synthetic_ledger.h"

#include "data/data_dir.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/settings_table.h"
#include "data/values.h"
#include "platform/ini_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <vector>

namespace {

// Must equal villages().size(), because next() uses a number below it as an index into that list.
// Divided by kVillagesPerTown it gives 8, the number of towns(), so the town index stays within 0
// to 7.
constexpr int kVillageCount = 200;
constexpr int kVillagesPerTown = 25;

QStringList split(const QString& words)
{
    // Empty pieces are kept, so a doubled or trailing bar would add a blank entry that a random
    // pick could return.
    return words.split(QLatin1Char('|'));
}

const QStringList& towns()
{
    static const QStringList list =
        split(QStringLiteral("城关镇|河西乡|石桥镇|白马乡|柳林镇|东坝乡|青山镇|马集乡"));
    return list;
}

// 20 × 10 two-character stems, each followed by "村". Every name ends in "村" and no name
// contains another, so each generated address names exactly one registered village.
const QStringList& villages()
{
    // The second character varies fastest: village 57 takes first character 5 and second character
    // 7, giving 后营村, and 57 / 25 puts it in town 2, 石桥镇.
    static const QStringList list = [] {
        const QString first = QStringLiteral("东西南北前后上下大小张王李赵刘陈杨黄周马");
        const QString second = QStringLiteral("庄湾坪沟岭河桥营寨店");
        QStringList names;
        for (const QChar a : first) {
            for (const QChar b : second)
                names << QString(a) + b + QStringLiteral("村");
        }
        return names;
    }();
    return list;
}

// A set of single characters held in one string. Dice::pick returns one QChar from it, so each
// entry must fit one UTF-16 unit; a character that needs a surrogate pair would be cut in half.
const QString& surnames()
{
    static const QString chars =
        QStringLiteral("王李张刘陈杨黄赵周吴徐孙马朱胡郭何林高罗郑梁谢宋唐许韩冯邓曹");
    return chars;
}

const QString& givenNameChars()
{
    static const QString chars = QStringLiteral(
        "伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉兰建国志红文海春生福德成林山荣");
    return chars;
}

// next() takes index village * 5 / 200, which gives each manager an unbroken run of 40 villages.
// Village 57 goes to index 1, for example.
const QStringList& managers()
{
    static const QStringList list = split(QStringLiteral("李建华|王红梅|赵志刚|孙丽娟|周国强"));
    return list;
}

// The purposes must not be empty, because picking from an empty list would ask the generator for a
// number below 0 + 1 - 1, that is below zero entries.
struct Trade
{
    QString industry;
    QStringList purposes;
};

const std::vector<Trade>& trades()
{
    static const std::vector<Trade> list = {
        {QStringLiteral("种植业"), split(QStringLiteral("购化肥|购种子|购农药|承包土地"))},
        {QStringLiteral("养殖业"), split(QStringLiteral("养猪|养牛|养鸡|养鱼"))},
        {QStringLiteral("个体工商"), split(QStringLiteral("经营周转|购货|店面装修"))},
        {QStringLiteral("运输业"), split(QStringLiteral("购车|车辆维修"))},
        {QStringLiteral("建筑业"), split(QStringLiteral("购建材|工程周转"))},
        {QStringLiteral("加工业"), split(QStringLiteral("购设备|购原料"))},
    };
    return list;
}

const QStringList& consumerPurposes()
{
    static const QStringList list = split(QStringLiteral("建房|助学|医疗|购家电"));
    return list;
}

const QStringList& collectivePurposes()
{
    static const QStringList list = split(QStringLiteral("修路|兴修水利|购设备|经营周转"));
    return list;
}

const QStringList& foreclosedAssets()
{
    static const QStringList list =
        split(QStringLiteral("房屋一处|拖拉机一台|耕牛两头|门面房一间|农用车一辆|宅基地一块"));
    return list;
}

const QStringList& noteTexts()
{
    static const QStringList list = split(QStringLiteral(
        "已上门催收，借款人承诺秋收后还款|借款人外出务工，已电话联系其家属|担保人同意继续担保|"
        "家中有变故，暂缓催收|已寄送催收通知书|借款人经营正常，按时付息"));
    return list;
}

// Monthly rates in per mille; the first three are the mortgage rates.
constexpr float kRates[] = {4.65f, 5.1f, 5.85f, 6.3f, 6.9f, 7.2f, 7.8f, 8.4f, 9.0f, 9.8f};

struct Kind
{
    QString name;
    qint64 subject; // six-digit subject code of the account number
};

const Kind& kind(int index)
{
    // The order must follow KindIndex, whose values are the positions in this list. A kind added
    // to one has to be added at the same place in the other.
    static const std::vector<Kind> list = {
        {QStringLiteral("农户小额信用贷款"), 101101}, {QStringLiteral("农户联保贷款"), 101102},
        {QStringLiteral("个人经营贷款"), 101201},     {QStringLiteral("个人消费贷款"), 101301},
        {QStringLiteral("个人住房按揭贷款"), 101401}, {QStringLiteral("流动资金贷款"), 102101},
        {QStringLiteral("固定资产贷款"), 102201},
    };
    return list.at(std::size_t(index));
}

enum KindIndex
{
    MicroCredit,
    JointGuarantee,
    Business,
    Consumer,
    Mortgage,
    Working,
    Fixed
};

QDateTime at(const QDate& date, const QTime& time = QTime(0, 0))
{
    // UTC has no daylight saving, so each date keeps its midnight and no office time falls into a
    // skipped hour.
    return QDateTime(date, time, Qt::UTC);
}

// Interest is settled quarterly on the 20th of March, June, September and December.
QDate nextQuarterDay(const QDate& after)
{
    // Rounds the month up to the end of its quarter: April gives (4 + 2) / 3 * 3 = 6, so 20 June.
    QDate day(after.year(), (after.month() + 2) / 3 * 3, 20);
    // The result lies strictly after the given date: 20 June gives 20 September, and 25 December
    // gives 20 March of the next year. regularPostings feeds each result back in and relies on
    // this to move forward.
    if (day <= after)
        day = day.addMonths(3);
    return day;
}

// 18-character resident ID with its ISO 7064 MOD 11-2 check character.
QString withCheckCharacter(const QString& first17)
{
    // One weight for each of the 17 digits, so the argument must hold at least 17. The remainder,
    // 0 to 10, picks one of the 11 check characters. For 41282119550101000 the sum is 187, which
    // leaves 0 modulo 11, so the ID ends in 1.
    static const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const QString checks = QStringLiteral("10X98765432");
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += first17.at(i).digitValue() * weights[i];
    return first17 + checks.at(sum % 11);
}

class Dice
{
public:
    explicit Dice(quint32 seed) : m_random(seed) {}

    // Gives 0 to n - 1, so n must be positive; callers with a computed range have to make sure it
    // is not empty.
    int below(int n) { return m_random.bounded(n); }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(double p) { return m_random.generateDouble() < p; }
    double uniform() { return m_random.generateDouble(); }
    // Returns a reference into the list, so the list must outlive its use. The static lists do; a
    // temporary one would last only to the end of the expression.
    const QString& pick(const QStringList& list) { return list.at(below(int(list.size()))); }
    QChar pick(const QString& chars) { return chars.at(below(int(chars.size()))); }
    QString digits(int count)
    {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QLatin1Char(char('0' + below(10)));
        return text;
    }
    // Index of the chosen weight.
    int weighted(std::initializer_list<int> weights)
    {
        // The weights need not add up to 100, but their sum must be positive. With {40, 40, 15, 5}
        // a roll of 85 drops to 45, then to 5, which is below 15, so the index is 2.
        int total = 0;
        for (int w : weights)
            total += w;
        int roll = below(total);
        int index = 0;
        for (int w : weights) {
            if (roll < w)
                return index;
            roll -= w;
            ++index;
        }
        return index - 1;
    }
    // Log-uniform between low and high, so small loans are more common than large ones,
    // rounded down to a multiple of step.
    double amount(double low, double high, double step)
    {
        // The ratio high / low is raised to a number from 0 up to 1, so low must be above zero.
        // For 5000 to 50000 in steps of 1000, a draw of 0.5 gives about 15811, rounded down to
        // 15000. The maximum below keeps the rounding from going under a low that is no multiple
        // of step.
        const double value = low * std::pow(high / low, uniform());
        return std::max(low, std::floor(value / step) * step);
    }
    // Runs from 08:00:00 to 16:59:59, since between() includes both ends.
    QTime officeTime() { return QTime(between(8, 16), below(60), below(60)); }

private:
    QRandomGenerator m_random;
};

// A payment on one day. An amount left at 0 means that part was not paid, and next() then leaves
// the matching date fields alone.
struct Posting
{
    QDateTime time;
    double principal = 0;
    double interest = 0;
};

class LoanMaker
{
public:
    explicit LoanMaker(quint32 seed) : m_dice(seed) {}

    QVector<QVariant> next();

private:
    QString personName();
    QString phone();
    QString residentId(int town);
    QString collectiveCode(int town);
    QDateTime postingTime(const QDate& date) { return at(date, m_dice.officeTime()); }
    void regularPostings(const QDate& loanDate, const QDate& end, bool settled, float rate,
                         double& balance, QDate& settledTo, std::vector<Posting>& postings);
    void mortgagePostings(const QDate& loanDate, int months, bool equalInstalments, float rate,
                          double amount, double& balance, QDate& settledTo,
                          std::vector<Posting>& postings);
    QString classFor(double balance, int overdueDays, QString& oldClass);

    Dice m_dice;
    // Last serial number used under each subject code, kept between calls of next(). The first
    // loan under 101101 gets account 101101000001. One LoanMaker has to make the whole ledger, or
    // the numbers would start again and repeat.
    std::map<qint64, int> m_serials;
};

QString LoanMaker::personName()
{
    QString name(m_dice.pick(surnames()));
    name += m_dice.pick(givenNameChars());
    if (m_dice.chance(0.6))
        name += m_dice.pick(givenNameChars());
    return name;
}

QString LoanMaker::phone()
{
    static const QStringList prefixes =
        split(QStringLiteral("130|133|135|137|138|139|150|151|152|158|159|186|187|189"));
    if (m_dice.chance(0.2))
        return QStringLiteral("0396-") + m_dice.digits(7);
    return m_dice.pick(prefixes) + m_dice.digits(8);
}

QString LoanMaker::residentId(int town)
{
    // The latest birthday is 21 December 1994, and next() dates no loan before July 2019, so
    // borrowers are at least 24 when they borrow.
    const QDate birth = QDate(1955, 1, 1).addDays(m_dice.below(40 * 365));
    // Five fixed digits, one town digit, eight for the birthday and three random ones make the 17
    // that withCheckCharacter reads. The town digit runs from 1 to 8; a tenth town would need two
    // digits and break the length.
    return withCheckCharacter(QStringLiteral("41282%1").arg(town + 1) +
                              birth.toString(QStringLiteral("yyyyMMdd")) + m_dice.digits(3));
}

// Unified code of a village collective: "N2", the region, ten registration characters.
QString LoanMaker::collectiveCode(int town)
{
    static const QString chars = QStringLiteral("0123456789ABCDEFGHJKLMNPQRTUWXY");
    QString code = QStringLiteral("N241282%1").arg(town + 1);
    for (int i = 0; i < 10; ++i)
        code += m_dice.pick(chars);
    return code;
}

// Quarterly interest settlements (a few, then the borrower falls behind), some with a part of
// the principal; a settled loan ends with a posting that pays the rest.
void LoanMaker::regularPostings(const QDate& loanDate, const QDate& end, bool settled, float rate,
                                double& balance, QDate& settledTo, std::vector<Posting>& postings)
{
    // The caller passes an empty list, since the loop compares its size with this limit, and
    // settledTo equal to the loan date, from which the first interest period runs.
    const int regular = m_dice.between(1, 6);
    // A settled loan stops before its end date, so a quarter day that falls on the payoff day does
    // not get a second posting beside the final one.
    for (QDate day = nextQuarterDay(loanDate);
         int(postings.size()) < regular && (settled ? day < end : day <= end);
         day = nextQuarterDay(day)) {
        Posting p;
        p.time = postingTime(day);
        // The rate is per mille a month and a month counts as 30 days, hence 1000 * 30 = 30000.
        // For 10000 at 6.3 over 90 days the interest is 189. It is worked out before the balance
        // drops, because the whole period was owed on the old balance.
        p.interest = roundTo(balance * double(rate) * double(settledTo.daysTo(day)) / 30000, 2);
        if (m_dice.chance(0.25)) {
            // Repays 10 to 30 percent of the balance in whole hundreds: 25 percent of 8000 is 20
            // hundreds, so 2000. A balance under 1000 can give 0, which leaves an interest-only
            // posting.
            p.principal = double(truncateToInteger(balance * m_dice.between(10, 30) / 10000)) * 100;
            balance -= p.principal;
        }
        settledTo = day;
        postings.push_back(p);
    }
    if (settled) {
        Posting p;
        p.time = postingTime(end);
        // Covers all the days since the last settlement, which may be many quarters when the limit
        // on regular postings was reached early. The principal must be taken from the balance
        // before that is cleared.
        p.interest = roundTo(balance * double(rate) * double(settledTo.daysTo(end)) / 30000, 2);
        p.principal = balance;
        balance = 0;
        settledTo = end;
        postings.push_back(p);
    }
}

// Monthly instalments from the month after the loan; the borrower may be up to two behind.
void LoanMaker::mortgagePostings(const QDate& loanDate, int months, bool equalInstalments,
                                 float rate, double amount, double& balance, QDate& settledTo,
                                 std::vector<Posting>& postings)
{
    const double r = double(rate) / 1000;
    // The balance after a number of instalments: the full amount at 0 and nothing at months. With
    // equal principal, 120000 over 60 months leaves 96000 after 12. The equal-instalment formula
    // divides by grown - 1, so the rate must be above zero.
    const auto remaining = [&](int paid) {
        if (equalInstalments) {
            const double grown = std::pow(1 + r, months);
            return roundTo(amount * (grown - std::pow(1 + r, paid)) / (grown - 1), 2);
        }
        return roundTo(amount * (months - paid) / months, 2);
    };
    int due = 0;
    // Counts the instalment dates reached by the ledger's day, at most months of them. Each date
    // is reckoned from the loan date, not from the one before, so a loan of 31 January falls due
    // on the last day of February and again on 31 March.
    while (due < months && loanDate.addMonths(due + 1) <= syntheticLedgerAsOf())
        ++due;
    // A young loan can come out at 0 instalments paid; it then has no postings, and its balance is
    // still the full amount.
    const int paid = std::max(0, due - m_dice.below(3));
    for (int k = 1; k <= paid; ++k) {
        const double before = remaining(k - 1);
        const QDate day = loanDate.addMonths(k);
        Posting p;
        p.time = postingTime(day);
        p.interest = roundTo(before * r, 2);
        // Taking the difference of two rounded balances makes the principal parts add up to the
        // amount less the final balance, with no cent lost along the way.
        p.principal = roundTo(before - remaining(k), 2);
        postings.push_back(p);
        settledTo = day;
    }
    balance = remaining(paid);
}

QString LoanMaker::classFor(double balance, int overdueDays, QString& oldClass)
{
    // A loan that is paid off or not yet due keeps this old class, whatever risk class is drawn
    // below. A paid-off loan is always 正常; one still owing has an 8 percent chance of 关注.
    oldClass = QStringLiteral("正常");
    if (nearlyZero(balance) || overdueDays <= 0) {
        return nearlyZero(balance) || m_dice.chance(0.92) ? QStringLiteral("正常")
                                                          : QStringLiteral("关注");
    }
    if (overdueDays <= 365) {
        oldClass = QStringLiteral("逾期");
        // The weights must match the split names one to one, as the drawn index goes straight into
        // the list. A loan 365 days overdue still belongs here; day 366 moves it to the next band.
        return split(QStringLiteral("关注|次级|可疑")).at(m_dice.weighted({50, 40, 10}));
    }
    if (overdueDays <= 730) {
        oldClass = QStringLiteral("逾期");
        return split(QStringLiteral("次级|可疑|损失")).at(m_dice.weighted({40, 45, 15}));
    }
    oldClass = m_dice.chance(0.1) ? QStringLiteral("呆账") : QStringLiteral("呆滞");
    return split(QStringLiteral("可疑|损失")).at(m_dice.weighted({50, 50}));
}

QVector<QVariant> LoanMaker::next()
{
    using namespace ledger;
    QVector<QVariant> row(kFieldCount);
    // Field numbers start at 1 and the row at 0. A field that is never set stays an invalid
    // QVariant.
    const auto set = [&row](Field field, QVariant value) { row[field - 1] = std::move(value); };
    const QDate asOf = syntheticLedgerAsOf();

    const int village = m_dice.below(kVillageCount);
    const int town = village / kVillagesPerTown;
    const QString villageName = villages().at(village);
    const bool collective = m_dice.chance(0.05);
    const bool mortgage = !collective && m_dice.chance(0.05);

    // Who borrows, what for, on what security.
    QString method;
    int kindIndex = MicroCredit;
    QString industry;
    QString purpose;
    double amount = 0;
    if (collective) {
        // Drops the closing 村, because both endings begin with it: 东庄村 becomes 东庄村委会.
        const QString stem = villageName.left(villageName.size() - 1);
        set(名, stem + (m_dice.chance(0.6) ? QStringLiteral("村委会")
                                           : QStringLiteral("村股份经济合作社")));
        set(址, towns().at(town) + villageName);
        set(身号, collectiveCode(town));
        method = m_dice.chance(0.5) ? QStringLiteral("保证") : QStringLiteral("抵押");
        kindIndex = m_dice.chance(0.7) ? Working : Fixed;
        industry = QStringLiteral("农村集体经济");
        purpose = m_dice.pick(collectivePurposes());
        amount = m_dice.amount(50000, 500000, 10000);
    } else {
        set(名, personName());
        set(址, towns().at(town) + villageName + QString::number(m_dice.between(1, 12)) +
                    QStringLiteral("组"));
        set(身号, residentId(town));
        const Trade& trade = trades().at(std::size_t(m_dice.below(int(trades().size()))));
        industry = trade.industry;
        purpose = m_dice.pick(trade.purposes);
        if (mortgage) {
            method = QStringLiteral("抵押");
            kindIndex = Mortgage;
            purpose = QStringLiteral("购房");
            amount = m_dice.amount(100000, 500000, 10000);
        } else {
            // Credit loans are always MicroCredit and no other branch chooses that kind, so the
            // test for the smaller amount range below picks out exactly the unsecured loans.
            switch (m_dice.weighted({40, 40, 15, 5})) {
            case 0:
                method = QStringLiteral("信用");
                kindIndex = MicroCredit;
                break;
            case 1:
                method = QStringLiteral("保证");
                kindIndex = m_dice.chance(0.5) ? JointGuarantee : Business;
                break;
            case 2:
                method = QStringLiteral("抵押");
                kindIndex = m_dice.chance(0.7) ? Business : Consumer;
                break;
            default:
                method = QStringLiteral("质押");
                kindIndex = m_dice.chance(0.7) ? Business : Consumer;
                break;
            }
            // Replaces the purpose taken from the trade, which would not suit a consumer loan; the
            // industry stays.
            if (kindIndex == Consumer)
                purpose = m_dice.pick(consumerPurposes());
            amount = kindIndex == MicroCredit ? m_dice.amount(5000, 50000, 1000)
                                              : m_dice.amount(10000, 300000, 1000);
        }
    }
    const Kind& loanKind = kind(kindIndex);
    set(科, loanKind.subject * 1000000 + ++m_serials[loanKind.subject]);
    set(式, method);
    set(种, loanKind.name);
    set(行, industry);
    set(用途, purpose);
    set(性, collective ? QStringLiteral("集体") : QStringLiteral("个体"));
    set(管, managers().at(village * managers().size() / kVillageCount));
    set(电话, phone());
    const float rate = mortgage ? kRates[m_dice.below(3)] : kRates[m_dice.below(10)];
    set(利率, rate);
    const int table = m_dice.weighted({55, 30, 10, 5});
    set(sjy, table == 0 ? QString() : QStringLiteral("利率表%1").arg(table));

    // When: recent loans are more common than old ones.
    const double age = m_dice.uniform();
    // Squaring the draw crowds loans towards the present: 0.5 gives 30 + 540 = 570 days, so about
    // half the loans are no older than that. The minimum of 30 days also keeps the earliest payoff
    // date from passing the ledger's day.
    const QDate loanDate = mortgage ? asOf.addDays(-m_dice.between(60, 2000))
                                    : asOf.addDays(-(30 + int(age * age * 2160)));
    const int months = mortgage ? 12 * QVector<int>{5, 10, 15}.at(m_dice.below(3))
                                : QVector<int>{6, 12, 24, 36}.at(m_dice.weighted({10, 50, 25, 15}));
    const QDate dueDate = loanDate.addMonths(months);
    QDate extension;
    if (!mortgage && dueDate < asOf.addMonths(6) && m_dice.chance(0.03))
        extension = dueDate.addMonths(m_dice.chance(0.5) ? 6 : 12);
    // Decides whether and for how long the loan is overdue, and bounds the payoff date. The due
    // date field and the limitation date still use the original dueDate.
    const QDate effectiveDue = extension.isValid() ? extension : dueDate;

    // What has happened since.
    double balance = amount;
    QDate settledTo = loanDate;
    std::vector<Posting> postings;
    if (mortgage) {
        const bool equalInstalments = m_dice.chance(0.6);
        mortgagePostings(loanDate, months, equalInstalments, rate, amount, balance, settledTo,
                         postings);
        set(还款方式, equalInstalments ? QStringLiteral("等额本息") : QStringLiteral("等额本金"));
        set(第几期, postings.empty() ? QString() : dateOnlyText(postings.back().time));
    } else {
        // Most loans past their due date are paid off, few of the others. Of those still open, 45
        // percent get some postings; the rest keep the full balance and a settlement date equal to
        // the loan date.
        const bool settled = m_dice.chance(effectiveDue < asOf ? 0.85 : 0.08);
        if (settled) {
            const QDate earliest = loanDate.addDays(30);
            // Payoff comes at most 60 days after the due date and not after the ledger's day. The
            // maximum keeps the range from turning negative, and the + 1 below makes its last day
            // possible and gives below() at least 1.
            const QDate latest = std::max(earliest, std::min(asOf, effectiveDue.addDays(60)));
            const QDate payoff = earliest.addDays(m_dice.below(int(earliest.daysTo(latest)) + 1));
            regularPostings(loanDate, payoff, true, rate, balance, settledTo, postings);
        } else if (m_dice.chance(0.45)) {
            regularPostings(loanDate, asOf, false, rate, balance, settledTo, postings);
        }
    }

    // The fields the postings leave behind: totals, buckets, history and the limitation date,
    // which each payment pushes to two years after it unless it already lies further ahead.
    QDateTime limitation = at(dueDate.addYears(2));
    double interestTotal = 0;
    double principalThisYear = 0;
    double interestThisYear = 0;
    QString history;
    for (const Posting& p : postings) {
        interestTotal += p.interest;
        if (p.time.date().year() == asOf.year()) {
            principalThisYear += p.principal;
            interestThisYear += p.interest;
        }
        if (daysBetween(p.time, limitation) + 730 >= -kTolerance)
            limitation = addYears(p.time, 2);
        // The opening line is written with the first posting, so a loan without postings has an
        // empty history.
        if (history.isEmpty())
            history = QStringLiteral("原贷金额：") + numberText(amount) + QStringLiteral("元");
        history += QStringLiteral("\r\n     ") + dateOnlyText(p.time) +
                   QStringLiteral("   还本：") +
                   (p.principal > 0 ? numberText(p.principal) : QString()) +
                   QStringLiteral("元    付息：") +
                   (p.interest > 0 ? numberText(p.interest) : QString()) + QStringLiteral("元");
        // One posting per month at most, so each bucket holds its latest posting.
        if (p.principal > 0) {
            set(还时, p.time);
            set(b2, p.principal);
            set(本日, p.time);
            set(本日本, p.principal);
        }
        // Kept apart from the principal fields: an interest-only posting moves these dates on,
        // while the principal ones stay at the last posting that repaid something.
        if (p.interest > 0) {
            set(还息时, p.time);
            set(x2, p.interest);
            set(本息日, p.time);
            set(本日息, p.interest);
        }
    }
    set(金, balance);
    set(原金, amount);
    set(借, at(loanDate));
    set(到, at(dueDate));
    if (extension.isValid())
        set(展期, at(extension));
    set(时, limitation);
    set(止, at(settledTo));
    set(息, interestTotal);
    set(b, principalThisYear);
    set(x, interestThisYear);
    set(备, history);
    if (method == QStringLiteral("保证"))
        set(保, at(dueDate.addYears(2)));
    set(按揭, mortgage ? QStringLiteral("是") : QStringLiteral("否"));

    QString oldClass;
    // Zero or negative until the final due date has passed. A mortgage that is an instalment or
    // two behind is therefore not overdue here.
    const int overdueDays = int(effectiveDue.daysTo(asOf));
    const QString riskClass = classFor(balance, overdueDays, oldClass);
    set(类, riskClass);
    set(旧类, oldClass);
    if ((riskClass == QStringLiteral("可疑") || riskClass == QStringLiteral("损失")) &&
        m_dice.chance(0.3))
        set(产, m_dice.pick(foreclosedAssets()));

    // The guarantor and the extension share one field, and the guarantor comes first: an extended
    // loan with a named guarantor does not mention its extension here.
    if (method == QStringLiteral("保证") && !collective && m_dice.chance(0.5))
        set(备2, QStringLiteral("担保人：") + personName());
    else if (extension.isValid())
        set(备2, QStringLiteral("已办理展期"));

    // Notes, each followed by three blanks and its date; overdue loans get more of them.
    if (m_dice.chance(overdueDays > 0 && !nearlyZero(balance) ? 0.4 : 0.08)) {
        QString notes;
        QDate day = loanDate;
        const int count = m_dice.between(1, 3);
        for (int i = 0; i < count && day < asOf; ++i) {
            // Moves on by at least one day and at most to the ledger's day, so the notes are in
            // date order and none lies in the future. The loop condition ends the notes once that
            // day is reached, which also keeps the argument of below() positive.
            day = day.addDays(1 + m_dice.below(int(day.daysTo(asOf))));
            notes += m_dice.pick(noteTexts()) + QStringLiteral("   ") + dateText(day) +
                     QStringLiteral("\r\n");
        }
        set(笔记, notes);
        if (m_dice.chance(0.5))
            set(约, at(asOf.addDays(m_dice.between(1, 60))));
    }
    return row;
}

// Returns false so that a caller can report and leave in one statement; error may be null when the
// message is not wanted.
bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

// A fixed day rather than the clock, so loan ages, overdue days and this year's totals do not
// depend on when the ledger is made.
QDate syntheticLedgerAsOf()
{
    return QDate(2025, 6, 30);
}

bool writeSyntheticLedger(const QString& dataDir, int loanCount, quint32 seed, QString* error)
{
    if (loanCount < 0)
        return fail(error, QStringLiteral("贷款笔数不能为负数"));
    if (!QDir().mkpath(dataDir))
        return fail(error, QStringLiteral("无法创建目录 %1").arg(dataDir));
    const DataDir dir(dataDir);
    // Either file alone is enough to refuse, and the test comes before anything but the directory
    // is created.
    if (QFileInfo::exists(dir.path(filenames::Ledger)) ||
        QFileInfo::exists(dir.path(filenames::Villages)))
        return fail(error, QStringLiteral("目录 %1 中已有台账或村名表，不予覆盖").arg(dir.root()));

    // The village list first: every address the loans get names one of these villages.
    IniFile villageList(dir.path(filenames::Villages));
    for (const QString& name : villages())
        villageList.setValue(name, QStringLiteral("yy"), name);
    QString saveError;
    if (!villageList.save(&saveError))
        return fail(error, saveError);

    // The settings table goes first, as in a real installation: the login refuses a settings
    // table made after the ledger (its password would have been reset).
    RecordStore store;
    if (!settings::createIfMissing(store, dir))
        return fail(error, store.lastError());
    if (!ledger::openOrCreate(store, dir.root()))
        return fail(error, ledger::kCreateFailedMessage + QStringLiteral("：") + store.lastError());
    Transaction transaction(store);
    if (!transaction.isOpen())
        return fail(error, store.lastError());
    LoanMaker maker(seed);
    for (int i = 0; i < loanCount; ++i) {
        if (!store.addRecord(maker.next()))
            return fail(error, store.lastError());
    }
    // Reached only when every row was added; a failed addRecord returns before the commit.
    if (!transaction.commit())
        return fail(error, store.lastError());
    // The store is expected to hold one record besides the loans, so a ledger of 0 loans must
    // count 1.
    if (store.recordCount() != loanCount + 1) {
        return fail(error, QStringLiteral("台账应有 %1 条记录，实有 %2 条")
                               .arg(loanCount + 1)
                               .arg(store.recordCount()));
    }
    store.closeAll();
    return true;
}
