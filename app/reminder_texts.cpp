#include "app/reminder_texts.h"

#include "data/data_dir.h"
#include "data/due_dates.h"
#include "data/ledger.h"
#include "data/record_store.h"
#include "data/session.h"
#include "data/values.h"
#include "platform/clock.h"
#include "platform/ini_file.h"

#include <QVector>
#include <algorithm>
#include <optional>

namespace {

const QString kSection = QStringLiteral("提醒");
constexpr int kLongestWindow = 36500;

using Line = ReminderCollector::Line;

std::optional<int> days(const IniFile& file, const QString& key)
{
    bool ok = false;
    const int value = file.value(kSection, key).toInt(&ok);
    if (!ok || value < 0 || value > kLongestWindow)
        return std::nullopt;
    return value;
}

QString textOf(QVector<Line> lines, const QString& heading, const QString& dateCaption)
{
    if (lines.isEmpty())
        return {};
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return a.date < b.date; });
    QString text = heading.arg(lines.size()) + u'\n' + QStringLiteral("客户名称\t帐  号\t") +
                   dateCaption + QStringLiteral("\t余额(元)");
    for (const Line& line : lines) {
        text += u'\n' + line.name + u'\t' + line.account + u'\t' + dateText(line.date) +
                line.dateNote + u'\t' + withThousands(line.balance, 2);
    }
    return text;
}

} // namespace

ReminderWindows readReminderWindows(const QString& pzIniPath)
{
    const ReminderWindows defaults;
    const IniFile file(pzIniPath);
    if (!file.isLoaded())
        return defaults;
    ReminderWindows windows;
    windows.dueDays = days(file, QStringLiteral("到期天数")).value_or(defaults.dueDays);
    const std::optional<int> from = days(file, QStringLiteral("跟踪起始天数"));
    const std::optional<int> to = days(file, QStringLiteral("跟踪截止天数"));
    windows.followUpFrom = from.value_or(defaults.followUpFrom);
    windows.followUpTo = to.value_or(defaults.followUpTo);
    windows.furtherBack = days(file, QStringLiteral("备忘回溯天数")).value_or(defaults.furtherBack);
    windows.limitationAhead =
        days(file, QStringLiteral("时效提前天数")).value_or(defaults.limitationAhead);
    windows.limitationBack =
        days(file, QStringLiteral("时效回溯天数")).value_or(defaults.limitationBack);
    // A window that ends before it starts would silently remind of nothing.
    if (windows.followUpFrom > windows.followUpTo) {
        windows.followUpFrom = defaults.followUpFrom;
        windows.followUpTo = defaults.followUpTo;
    }
    return windows;
}

ReminderCollector::ReminderCollector(const QDate& today, const ReminderWindows& windows)
    : m_today(today), m_windows(windows)
{
}

const std::vector<int>& ReminderCollector::fields()
{
    static const std::vector<int> fields = {ledger::名,   ledger::科, ledger::金, ledger::到,
                                            ledger::展期, ledger::借, ledger::约, ledger::时};
    return fields;
}

void ReminderCollector::add(int record, const QVariantList& values)
{
    enum Column
    {
        Name,
        Account,
        Balance,
        Due,
        Extension,
        Granted,
        Reminder,
        Limitation
    };
    const QString name = values.at(Name).toString();
    if (name.isEmpty())
        return;
    // Most loans remind of nothing: a settled loan is passed over before its dates are
    // converted, and a line is made only for a loan listed.
    const double balance = values.at(Balance).toDouble();
    if (!greaterThan(balance, 0.0))
        return;
    auto list = [&](QVector<Line>& lines, const QDate& date, const QString& note = {}) {
        lines.append({date, record, name, intText(values.at(Account).toLongLong()), note, balance});
    };
    // A date's calendar day, null for no date: the time of day a posting stores is no matter.
    auto dayOf = [](const QDateTime& value) { return isNoDate(value) ? QDate() : value.date(); };
    // Whether day lies from behind days before today to ahead days after it.
    auto within = [this](const QDate& day, qint64 behind, qint64 ahead) {
        if (!day.isValid())
            return false;
        const qint64 offset = m_today.daysTo(day);
        return offset >= -behind && offset <= ahead;
    };

    const QDateTime due = values.at(Due).toDateTime();
    const QDateTime effective = effectiveDueDate(due, values.at(Extension).toDateTime());
    if (within(dayOf(effective), m_windows.dueDays, m_windows.dueDays))
        list(m_due, effective.date(), effective == due ? QString() : QStringLiteral("(展期)"));

    const QDate granted = dayOf(values.at(Granted).toDateTime());
    if (within(granted, m_windows.followUpTo, -m_windows.followUpFrom))
        list(m_followUp, granted);

    const QDate reminder = dayOf(values.at(Reminder).toDateTime());
    if (within(reminder, m_windows.furtherBack, 0))
        list(m_further, reminder);

    const QDate limitation = dayOf(values.at(Limitation).toDateTime());
    if (within(limitation, m_windows.limitationBack, m_windows.limitationAhead))
        list(m_limitation, limitation);
}

ReminderTexts ReminderCollector::texts() const
{
    const QString limitation =
        textOf(m_limitation,
               QStringLiteral("时效日期在前") + QString::number(m_windows.limitationBack) +
                   QStringLiteral("天至后") + QString::number(m_windows.limitationAhead) +
                   QStringLiteral("天以内、尚有余额的贷款共%1笔，请注意诉讼时效："),
               QStringLiteral("时效日期"));
    const QString due =
        textOf(m_due,
               QStringLiteral("到期日在前后") + QString::number(m_windows.dueDays) +
                   QStringLiteral("天以内、尚有余额的贷款共%1笔，请注意清收和时效："),
               QStringLiteral("到期日期"));
    ReminderTexts texts;
    // A lapsed limitation loses the claim itself, so its dates come first.
    texts.dueSoon = limitation.isEmpty() || due.isEmpty()
                        ? limitation + due
                        : limitation + QStringLiteral("\n\n") + due;
    texts.followUp = textOf(m_followUp,
                            QString::number(m_windows.followUpFrom) + u'至' +
                                QString::number(m_windows.followUpTo) +
                                QStringLiteral("天前发放的贷款共%1笔，请做第一次跟踪调查："),
                            QStringLiteral("借款日期"));
    texts.further = textOf(m_further,
                           QStringLiteral("约定日期在近") + QString::number(m_windows.furtherBack) +
                               QStringLiteral("天以内已到、尚有余额的贷款共%1笔："),
                           QStringLiteral("约定日期"));
    return texts;
}

ReminderTexts readReminderTexts(RecordStore& store, const QDate& today,
                                const ReminderWindows& windows)
{
    ReminderCollector collector(today, windows);
    store.readColumns(
        ReminderCollector::fields(),
        [&](int record, const QVariantList& values) {
            collector.add(record, values);
            return true;
        },
        ledger::kFirstLoan);
    return collector.texts();
}

SharedRead gatheringRead(ReminderCollector& collector)
{
    return {ReminderCollector::fields(),
            [&collector](int record, bool deleted, const QVariantList& values) {
                if (!deleted)
                    collector.add(record, values);
            }};
}

ReminderCollector reminderCollector(const Session& session)
{
    return ReminderCollector(session.clock().today(),
                             readReminderWindows(session.dataDir().path(filenames::Villages)));
}
