#include "platform/window_geometry.h"

#include "platform/ini_file.h"

#include <limits>

namespace {

QString sectionName(const QString& prefix, QChar letter)
{
    return prefix + letter;
}

QString keyName(const QString& prefix, QChar letter)
{
    return prefix + QLatin1Char('.') + letter;
}

// The leading whole number of the text, or 0; saturates at the limits of int.
int leadingInt(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            break;
        magnitude = qMin(limit, magnitude * 10 + (c - u'0'));
    }
    const qint64 value = negative ? -magnitude : magnitude;
    return int(qBound(qint64(std::numeric_limits<int>::min()), value,
                      qint64(std::numeric_limits<int>::max())));
}

int readValue(const IniFile& ini, const QString& prefix, QChar letter, int defaultValue)
{
    // A value that is present but empty reads as 0, like any other non-number; only an absent
    // key gives the default. The marker cannot be a stored value: values never hold line breaks.
    const QString absent = QStringLiteral("\n");
    const QString text = ini.value(sectionName(prefix, letter), keyName(prefix, letter), absent);
    return text == absent ? defaultValue : leadingInt(text);
}

void setValue(IniFile& ini, const QString& prefix, QChar letter, int value)
{
    ini.setValue(sectionName(prefix, letter), keyName(prefix, letter), QString::number(value));
}

const QChar kLeft = QLatin1Char('z');
const QChar kTop = QLatin1Char('d');
const QChar kWidth = QLatin1Char('k');
const QChar kHeight = QLatin1Char('g');

} // namespace

namespace windows {

const Remembered& main()
{
    static const Remembered window{QStringLiteral("q窗口1"), {28, 12, 988, 718}};
    return window;
}

const Remembered& repayment()
{
    static const Remembered window{QStringLiteral("窗口1"), {268, 218, 585, 446}};
    return window;
}

const Remembered& loanForm()
{
    static const Remembered window{QStringLiteral("窗口2"), {180, 66, 737, 636}};
    return window;
}

const Remembered& resultList()
{
    static const Remembered window{QStringLiteral("窗口4"), {33, 34, 953, 698}};
    return window;
}

const Remembered& segmentCalculator()
{
    static const Remembered window{QStringLiteral("窗口5"), {194, 117, 613, 483}};
    return window;
}

const Remembered& mortgageCalculator()
{
    static const Remembered window{QStringLiteral("窗口6"), {90, 40, 860, 640}};
    return window;
}

const Remembered& loanNotes()
{
    static const Remembered window{QStringLiteral("窗口7"), {375, 302, 458, 384}};
    return window;
}

const Remembered& customList()
{
    static const Remembered window{QStringLiteral("窗口9"), {193, 225, 543, 375}};
    return window;
}

} // namespace windows

WindowGeometry readWindowGeometry(const QString& iniPath, const windows::Remembered& window)
{
    const IniFile ini(iniPath);
    const QString& prefix = window.prefix;
    const WindowGeometry& defaults = window.defaults;
    return {readValue(ini, prefix, kLeft, defaults.left),
            readValue(ini, prefix, kTop, defaults.top),
            readValue(ini, prefix, kWidth, defaults.width),
            readValue(ini, prefix, kHeight, defaults.height)};
}

bool writeWindowPosition(const QString& iniPath, const QString& prefix, int left, int top)
{
    IniFile ini(iniPath);
    setValue(ini, prefix, kLeft, left);
    setValue(ini, prefix, kTop, top);
    return ini.save();
}

bool writeWindowGeometry(const QString& iniPath, const QString& prefix, const WindowGeometry& g)
{
    IniFile ini(iniPath);
    setValue(ini, prefix, kWidth, g.width);
    setValue(ini, prefix, kHeight, g.height);
    setValue(ini, prefix, kLeft, g.left);
    setValue(ini, prefix, kTop, g.top);
    return ini.save();
}
