#include "data/values.h"

#include <QStringView>
#include <QTime>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr qint64 kMsecsPerDay = 24 * 60 * 60 * 1000;

// Officers type with Chinese input methods, which often leave full-width digits, signs and
// separators (U+FF01..U+FF5E) and the ideographic space behind.
QString halfWidth(const QString& text)
{
    // The text is shared, not copied, unless a character changes: dates and amounts are read by
    // the hundred thousand when a book is imported.
    QString out = text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t code = text.at(i).unicode();
        if (code >= 0xFF01 && code <= 0xFF5E)
            out[i] = QChar(char16_t(code - 0xFEE0));
        else if (code == 0x3000)
            out[i] = QLatin1Char(' ');
    }
    return out;
}

QDateTime naive(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, Qt::UTC);
}

// A null or invalid date-time takes part in arithmetic as the empty date.
QDateTime orEmpty(const QDateTime& value)
{
    return value.isValid() ? naive(value.date(), value.time()) : emptyDate();
}

class DateScanner
{
public:
    explicit DateScanner(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }

    // Reads 1 to maxDigits ASCII digits into value; false when there is none.
    bool number(int maxDigits, int& value)
    {
        int count = 0;
        value = 0;
        while (count < maxDigits && !atEnd() && isDigit(m_text.at(m_pos))) {
            value = value * 10 + (m_text.at(m_pos).unicode() - u'0');
            ++m_pos;
            ++count;
        }
        return count > 0;
    }

    bool accept(char16_t c)
    {
        if (atEnd() || m_text.at(m_pos).unicode() != c)
            return false;
        ++m_pos;
        return true;
    }

    // The optional mark after a year, month or day: its own character or one separator.
    void dateMark(char16_t mark)
    {
        if (!accept(mark) && !atEnd() && isSeparator(m_text.at(m_pos).unicode()))
            ++m_pos;
    }

    void skipSpaces()
    {
        while (!atEnd() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    // The time after the date, if any; false when what follows the date is not a time.
    bool time(QTime& result)
    {
        int hour = 0;
        int minute = 0;
        int second = 0;
        if (!atEnd()) {
            const qsizetype start = m_pos;
            if (!markedTime(hour, minute, second)) {
                m_pos = start;
                hour = minute = second = 0;
                if (!colonTime(hour, minute, second))
                    return false;
            }
        }
        if (!QTime::isValid(hour, minute, second, 0))
            return false;
        result = QTime(hour, minute, second);
        return true;
    }

private:
    static bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }
    static bool isSeparator(char16_t c) { return c == u'-' || c == u'/' || c == u'.' || c == u':'; }

    // "8时30分15秒" with every part optional but at least one present, in this order.
    bool markedTime(int& hour, int& minute, int& second)
    {
        const char16_t marks[] = {u'时', u'分', u'秒'};
        int* parts[] = {&hour, &minute, &second};
        int next = 0;
        bool any = false;
        while (!atEnd()) {
            int value = 0;
            if (!number(2, value) || atEnd())
                return false;
            const char16_t mark = m_text.at(m_pos).unicode();
            int index = next;
            while (index < 3 && marks[index] != mark)
                ++index;
            if (index == 3)
                return false;
            ++m_pos;
            *parts[index] = value;
            next = index + 1;
            any = true;
        }
        return any;
    }

    // "8:30" or "8:30:15".
    bool colonTime(int& hour, int& minute, int& second)
    {
        if (!number(2, hour) || !accept(u':') || !number(2, minute))
            return false;
        if (accept(u':') && !number(2, second))
            return false;
        return atEnd();
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

} // namespace

QDateTime emptyDate()
{
    return naive(QDate(100, 1, 1), QTime(0, 0));
}

QDateTime neverSetDate()
{
    return naive(QDate(1899, 12, 30), QTime(0, 0));
}

bool isNoDate(const QDateTime& value)
{
    if (!value.isValid())
        return true;
    const QDate date = value.date();
    return date == emptyDate().date() || date == neverSetDate().date();
}

QDateTime textToDate(const QString& text)
{
    const QString input = halfWidth(text).trimmed();
    DateScanner scanner(input);
    int year = 0;
    int month = 0;
    int day = 0;
    if (!scanner.number(4, year))
        return emptyDate();
    scanner.dateMark(u'年');
    if (!scanner.number(2, month))
        return emptyDate();
    scanner.dateMark(u'月');
    if (!scanner.number(2, day))
        return emptyDate();
    scanner.dateMark(u'日');
    scanner.skipSpaces();
    QTime time;
    if (!scanner.time(time))
        return emptyDate();
    // The ledger holds no date before year 100.
    if (year < 100 || !QDate::isValid(year, month, day))
        return emptyDate();
    return naive(QDate(year, month, day), time);
}

namespace {

// Appends a whole number's decimal digits.
void appendNumber(QString& text, int value)
{
    if (value < 0) {
        text += QString::number(value);
        return;
    }
    char16_t digits[12];
    int start = 12;
    do {
        digits[--start] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    text.append(QStringView(digits + start, 12 - start));
}

} // namespace

QString dateText(const QDate& date)
{
    if (!date.isValid())
        return QString();
    // Built in one allocation: lists and imports write dates by the hundred thousand.
    QString text;
    text.reserve(12);
    appendNumber(text, date.year());
    text += u'年';
    appendNumber(text, date.month());
    text += u'月';
    appendNumber(text, date.day());
    text += u'日';
    return text;
}

QString dateOnlyText(const QDateTime& value)
{
    return value.isValid() ? dateText(value.date()) : QString();
}

QString dateToText(const QDateTime& value)
{
    if (!value.isValid())
        return QString();
    QString text = dateText(value.date());
    const QTime time = value.time();
    if (time.hour() != 0)
        text += QString::number(time.hour()) + QStringLiteral("时");
    if (time.minute() != 0)
        text += QString::number(time.minute()) + QStringLiteral("分");
    if (time.second() != 0)
        text += QString::number(time.second()) + QStringLiteral("秒");
    return text;
}

QString minuteText(const QDateTime& value)
{
    if (!value.isValid())
        return QString();
    return dateText(value.date()) + QLatin1Char(' ') +
           value.time().toString(QStringLiteral("HH:mm"));
}

QString shownDateText(const QDateTime& value)
{
    return isNoDate(value) ? QString() : dateToText(value);
}

QString shownDateOnlyText(const QDateTime& value)
{
    return isNoDate(value) ? QString() : dateOnlyText(value);
}

namespace {

// The leading decimal number of an already half-width text: its first position (after leading
// whitespace) and its length, 0 when the text does not start with a number.
std::pair<qsizetype, qsizetype> leadingNumber(const QString& input)
{
    qsizetype pos = 0;
    while (pos < input.size() && input.at(pos).isSpace())
        ++pos;
    const qsizetype start = pos;
    if (pos < input.size() && (input.at(pos) == u'+' || input.at(pos) == u'-'))
        ++pos;
    const auto skipDigits = [&input, &pos] {
        const qsizetype from = pos;
        while (pos < input.size() && input.at(pos) >= u'0' && input.at(pos) <= u'9')
            ++pos;
        return pos - from;
    };
    qsizetype digits = skipDigits();
    if (pos < input.size() && input.at(pos) == u'.') {
        ++pos;
        digits += skipDigits();
    }
    return {start, digits == 0 ? 0 : pos - start};
}

} // namespace

double textToNumber(const QString& text)
{
    const QString input = halfWidth(text);
    const auto [start, length] = leadingNumber(input);
    if (length == 0)
        return 0.0;
    // The number is plain ASCII by now; from_chars reads it exactly as the toolkit would, without
    // the toolkit's locale machinery, which costs more than the rest of the reading.
    QByteArray ascii = QStringView(input).mid(start, length).toLatin1();
    const char* first = ascii.constData();
    if (*first == '+')
        ++first;
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, ascii.constData() + ascii.size(), value);
    return error == std::errc() && std::isfinite(value) ? value : 0.0;
}

bool startsWithNumber(const QString& text)
{
    return leadingNumber(halfWidth(text)).second > 0;
}

QString numberText(double value)
{
    if (value == 0.0)
        return QStringLiteral("0"); // never "-0"
    return QString::number(value, 'g', 13);
}

QString floatText(float value)
{
    if (value == 0.0f)
        return QStringLiteral("0");
    return QString::number(double(value), 'g', 6);
}

QString intText(qint64 value)
{
    return QString::number(value);
}

QString withThousands(double value, int decimals)
{
    QString text;
    if (decimals < 0) {
        text = numberText(value);
    } else {
        double rounded = roundTo(value, decimals);
        if (rounded == 0.0)
            rounded = 0.0; // drops the sign of -0, so -0.001 shows as "0.00"
        text = QString::number(rounded, 'f', decimals);
    }
    if (!std::isfinite(value) || text.contains(u'e'))
        return text;
    const qsizetype begin = text.startsWith(u'-') ? 1 : 0;
    qsizetype end = text.indexOf(u'.');
    if (end < 0)
        end = text.size();
    for (qsizetype at = end - 3; at > begin; at -= 3)
        text.insert(at, u',');
    return text;
}

double roundTo(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const double scale = std::pow(10.0, decimals);
    // From 2^52 up a double has no fractional part left to round (and the product may overflow).
    if (std::fabs(value) * scale >= 4503599627370496.0)
        return value;
    const double scaled = std::fabs(value) * scale + 1e-12;
    double whole = std::floor(scaled);
    if (scaled - whole >= 0.5)
        whole += 1.0;
    const double result = whole / scale;
    return value < 0 ? -result : result;
}

qint64 truncateToInteger(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; anything at or beyond it would overflow the conversion.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit)
        return std::numeric_limits<qint64>::max();
    if (value < -kLimit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

bool nearlyEqual(double a, double b)
{
    return std::fabs(a - b) <= kTolerance;
}

bool nearlyZero(double value)
{
    return std::fabs(value) <= kTolerance;
}

bool lessThan(double a, double b)
{
    return a < b - kTolerance;
}

bool greaterThan(double a, double b)
{
    return a > b + kTolerance;
}

double daysBetween(const QDateTime& a, const QDateTime& b)
{
    const QDateTime from = orEmpty(b);
    const QDateTime to = orEmpty(a);
    const qint64 days = from.date().daysTo(to.date());
    const qint64 msecs = from.time().msecsTo(to.time());
    return double(days) + double(msecs) / double(kMsecsPerDay);
}

QDateTime addYears(const QDateTime& value, int years)
{
    const QDateTime start = orEmpty(value);
    return naive(start.date().addYears(years), start.time());
}

QDateTime addMonths(const QDateTime& value, int months)
{
    const QDateTime start = orEmpty(value);
    return naive(start.date().addMonths(months), start.time());
}

QDateTime addDays(const QDateTime& value, qint64 days)
{
    const QDateTime start = orEmpty(value);
    return naive(start.date().addDays(days), start.time());
}
