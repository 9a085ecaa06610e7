#include "data/values.h"

#include <QTest>
#include <limits>

namespace {

QDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

} // namespace

class TestValues : public QObject
{
    Q_OBJECT

private slots:
    void textToDateReadsTypedDates_data();
    void textToDateReadsTypedDates();
    void dateTextsAndRoundTrip_data();
    void dateTextsAndRoundTrip();
    void isNoDate_data();
    void isNoDate();
    void textToNumberReadsLeadingNumber_data();
    void textToNumberReadsLeadingNumber();
    void numberTexts_data();
    void numberTexts();
    void floatText_data();
    void floatText();
    void withThousands_data();
    void withThousands();
    void roundToHalvesAwayFromZero_data();
    void roundToHalvesAwayFromZero();
    void truncateToInteger_data();
    void truncateToInteger();
    void tolerantComparison_data();
    void tolerantComparison();
    void daysBetween_data();
    void daysBetween();
    void calendarArithmetic_data();
    void calendarArithmetic();
};

void TestValues::textToDateReadsTypedDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");

    const QDateTime empty = emptyDate();
    QTest::newRow("year month day marks") << QStringLiteral("2012年3月5日") << at(2012, 3, 5);
    QTest::newRow("dashes") << QStringLiteral("2012-3-5") << at(2012, 3, 5);
    QTest::newRow("slashes with leading zeros") << QStringLiteral("2012/03/05") << at(2012, 3, 5);
    QTest::newRow("dots") << QStringLiteral("2012.3.5") << at(2012, 3, 5);
    QTest::newRow("colons") << QStringLiteral("2012:3:5") << at(2012, 3, 5);
    QTest::newRow("mixed marks") << QStringLiteral("2012年3-5日") << at(2012, 3, 5);
    QTest::newRow("eight digits") << QStringLiteral("20080808") << at(2008, 8, 8);
    QTest::newRow("eight digits end of year") << QStringLiteral("20111231") << at(2011, 12, 31);
    QTest::newRow("surrounding whitespace") << QStringLiteral(" \t2012-3-5  ") << at(2012, 3, 5);
    QTest::newRow("full-width digits") << QStringLiteral("２０１２年３月５日") << at(2012, 3, 5);
    QTest::newRow("full-width separators and ideographic space")
        << QStringLiteral("　２００８０８０８　") << at(2008, 8, 8);
    QTest::newRow("full-width dashes") << QStringLiteral("２０１２－３－５") << at(2012, 3, 5);
    QTest::newRow("leap day") << QStringLiteral("2012-2-29") << at(2012, 2, 29);
    QTest::newRow("marked time") << QStringLiteral("2012年3月5日8时30分") << at(2012, 3, 5, 8, 30);
    QTest::newRow("marked time without minutes")
        << QStringLiteral("2012年3月5日8时5秒") << at(2012, 3, 5, 8, 0, 5);
    QTest::newRow("minutes alone") << QStringLiteral("2012年3月5日30分") << at(2012, 3, 5, 0, 30);
    QTest::newRow("marked time after space")
        << QStringLiteral("2012年3月5日 23时59分59秒") << at(2012, 3, 5, 23, 59, 59);
    QTest::newRow("colon time with seconds")
        << QStringLiteral("2012-3-5 8:30:15") << at(2012, 3, 5, 8, 30, 15);
    QTest::newRow("colon time") << QStringLiteral("2012/3/5 18:05") << at(2012, 3, 5, 18, 5);
    QTest::newRow("earliest date is the empty date") << QStringLiteral("100年1月1日") << empty;
    QTest::newRow("never-set date") << QStringLiteral("1899年12月30日") << neverSetDate();
    QTest::newRow("last four-digit year") << QStringLiteral("9999-12-31") << at(9999, 12, 31);

    QTest::newRow("empty") << QString() << empty;
    QTest::newRow("blank") << QStringLiteral("   ") << empty;
    QTest::newRow("not a date") << QStringLiteral("明天") << empty;
    QTest::newRow("30 February") << QStringLiteral("2012-2-30") << empty;
    QTest::newRow("29 February of a common year") << QStringLiteral("2011-2-29") << empty;
    QTest::newRow("month 13") << QStringLiteral("2012-13-1") << empty;
    QTest::newRow("month 0") << QStringLiteral("2012-0-1") << empty;
    QTest::newRow("day 0") << QStringLiteral("2012-3-0") << empty;
    QTest::newRow("year before 100") << QStringLiteral("99-1-1") << empty;
    QTest::newRow("six digits read as month 88") << QStringLiteral("200888") << empty;
    QTest::newRow("nine digits") << QStringLiteral("200808081") << empty;
    QTest::newRow("missing day") << QStringLiteral("2012-3") << empty;
    QTest::newRow("two separators") << QStringLiteral("2012--3-5") << empty;
    QTest::newRow("trailing text") << QStringLiteral("2012-3-5前") << empty;
    QTest::newRow("bare number after date") << QStringLiteral("2012-3-5 8") << empty;
    QTest::newRow("hour 24") << QStringLiteral("2012-3-5 24:00") << empty;
    QTest::newRow("minute 60") << QStringLiteral("2012年3月5日8时60分") << empty;
    QTest::newRow("time marks out of order") << QStringLiteral("2012年3月5日30分8时") << empty;
    QTest::newRow("time mark twice") << QStringLiteral("2012年3月5日8时9时") << empty;
    QTest::newRow("colon time without minutes") << QStringLiteral("2012-3-5 8:") << empty;
}

void TestValues::textToDateReadsTypedDates()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);

    const QDateTime result = textToDate(text);
    QCOMPARE(result, expected);
    QCOMPARE(result.timeSpec(), Qt::UTC);
}

void TestValues::dateTextsAndRoundTrip_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("dateOnly");
    QTest::addColumn<QString>("minute");

    QTest::newRow("midnight shows no time")
        << at(2012, 3, 5) << QStringLiteral("2012年3月5日") << QStringLiteral("2012年3月5日")
        << QStringLiteral("2012年3月5日 00:00");
    QTest::newRow("two-digit month and day")
        << at(2012, 12, 25) << QStringLiteral("2012年12月25日") << QStringLiteral("2012年12月25日")
        << QStringLiteral("2012年12月25日 00:00");
    QTest::newRow("full time") << at(2012, 3, 5, 8, 30, 15)
                               << QStringLiteral("2012年3月5日8时30分15秒")
                               << QStringLiteral("2012年3月5日")
                               << QStringLiteral("2012年3月5日 08:30");
    QTest::newRow("zero minutes left out")
        << at(2012, 3, 5, 8, 0, 5) << QStringLiteral("2012年3月5日8时5秒")
        << QStringLiteral("2012年3月5日") << QStringLiteral("2012年3月5日 08:00");
    QTest::newRow("zero hour left out")
        << at(2012, 3, 5, 0, 30) << QStringLiteral("2012年3月5日30分")
        << QStringLiteral("2012年3月5日") << QStringLiteral("2012年3月5日 00:30");
    QTest::newRow("empty date") << emptyDate() << QStringLiteral("100年1月1日")
                                << QStringLiteral("100年1月1日")
                                << QStringLiteral("100年1月1日 00:00");
    QTest::newRow("never-set date")
        << neverSetDate() << QStringLiteral("1899年12月30日") << QStringLiteral("1899年12月30日")
        << QStringLiteral("1899年12月30日 00:00");
    QTest::newRow("invalid") << QDateTime() << QString() << QString() << QString();
}

void TestValues::dateTextsAndRoundTrip()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, text);
    QFETCH(QString, dateOnly);
    QFETCH(QString, minute);

    QCOMPARE(dateToText(value), text);
    QCOMPARE(dateOnlyText(value), dateOnly);
    QCOMPARE(dateText(value.date()), dateOnly);
    QCOMPARE(minuteText(value), minute);
    if (value.isValid())
        QCOMPARE(textToDate(dateToText(value)), value);
}

void TestValues::isNoDate_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<bool>("noDate");

    QTest::newRow("empty date") << emptyDate() << true;
    QTest::newRow("never-set date") << neverSetDate() << true;
    QTest::newRow("never-set date with a time") << at(1899, 12, 30, 8) << true;
    QTest::newRow("null") << QDateTime() << true;
    QTest::newRow("day after never-set") << at(1899, 12, 31) << false;
    QTest::newRow("day after empty") << at(100, 1, 2) << false;
    QTest::newRow("ordinary date") << at(2012, 3, 5) << false;
}

void TestValues::isNoDate()
{
    QFETCH(QDateTime, value);
    QFETCH(bool, noDate);

    QCOMPARE(::isNoDate(value), noDate);
}

void TestValues::textToNumberReadsLeadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::addColumn<bool>("isNumber"); // what startsWithNumber says

    QTest::newRow("amount with unit") << QStringLiteral("12.5元") << 12.5 << true;
    QTest::newRow("integer") << QStringLiteral("100") << 100.0 << true;
    QTest::newRow("negative") << QStringLiteral("-3") << -3.0 << true;
    QTest::newRow("plus sign") << QStringLiteral("+4.25") << 4.25 << true;
    QTest::newRow("leading whitespace") << QStringLiteral(" \t7") << 7.0 << true;
    QTest::newRow("fraction without integer part") << QStringLiteral(".5") << 0.5 << true;
    QTest::newRow("point without fraction") << QStringLiteral("5.") << 5.0 << true;
    QTest::newRow("full-width digits and point") << QStringLiteral("１２３．５") << 123.5 << true;
    QTest::newRow("full-width minus") << QStringLiteral("－８") << -8.0 << true;
    QTest::newRow("ideographic space before") << QStringLiteral("　9") << 9.0 << true;
    QTest::newRow("no exponent") << QStringLiteral("1e5") << 1.0 << true;
    QTest::newRow("thousands separator ends the number")
        << QStringLiteral("1,234.5") << 1.0 << true;
    QTest::newRow("second point ends the number") << QStringLiteral("1.2.3") << 1.2 << true;
    QTest::newRow("twenty digits")
        << QStringLiteral("12345678901234567890") << 12345678901234567890.0 << true;
    QTest::newRow("no number") << QStringLiteral("abc") << 0.0 << false;
    QTest::newRow("empty") << QString() << 0.0 << false;
    QTest::newRow("sign alone") << QStringLiteral("-") << 0.0 << false;
    QTest::newRow("point alone") << QStringLiteral(".") << 0.0 << false;
    QTest::newRow("space after sign") << QStringLiteral("- 3") << 0.0 << false;
    QTest::newRow("number after text") << QStringLiteral("约12") << 0.0 << false;
    QTest::newRow("beyond the range of a double") << QString(400, QLatin1Char('9')) << 0.0 << true;
    QTest::newRow("many fraction digits")
        << (QStringLiteral("0.") + QString(5000, QLatin1Char('3'))) << 1.0 / 3.0 << true;
}

void TestValues::textToNumberReadsLeadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QFETCH(bool, isNumber);

    QCOMPARE(textToNumber(text), expected);
    QCOMPARE(startsWithNumber(text), isNumber);
}

void TestValues::numberTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("amount") << 1234567.5 << QStringLiteral("1234567.5");
    QTest::newRow("binary residue hidden") << 0.1 + 0.2 << QStringLiteral("0.3");
    QTest::newRow("whole number") << 100.0 << QStringLiteral("100");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
    QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
    QTest::newRow("negative") << -12.25 << QStringLiteral("-12.25");
    QTest::newRow("thirteen digits") << 1234567890123.0 << QStringLiteral("1234567890123");
    QTest::newRow("rounded at thirteen digits") << 2.0 / 3.0 << QStringLiteral("0.6666666666667");
    QTest::newRow("cents of a large amount") << 98765432.01 << QStringLiteral("98765432.01");
    QTest::newRow("fourteen digits use an exponent")
        << 12345678901234.0 << QStringLiteral("1.234567890123e+13");
}

void TestValues::numberTexts()
{
    QFETCH(double, value);
    QFETCH(QString, text);

    QCOMPARE(numberText(value), text);
}

void TestValues::floatText_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("rate") << 5.1f << QStringLiteral("5.1");
    QTest::newRow("interest rounded at six digits") << 12345.67f << QStringLiteral("12345.7");
    QTest::newRow("whole") << 3.0f << QStringLiteral("3");
    QTest::newRow("third") << 1.0f / 3.0f << QStringLiteral("0.333333");
    QTest::newRow("negative zero") << -0.0f << QStringLiteral("0");
}

void TestValues::floatText()
{
    QFETCH(float, value);
    QFETCH(QString, text);

    QCOMPARE(::floatText(value), text);
}

void TestValues::withThousands_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    QTest::newRow("grouped amount") << 1234567.5 << -1 << QStringLiteral("1,234,567.5");
    QTest::newRow("negative") << -12345.0 << -1 << QStringLiteral("-12,345");
    QTest::newRow("negative six digits") << -123456.0 << -1 << QStringLiteral("-123,456");
    QTest::newRow("negative three digits") << -100.0 << -1 << QStringLiteral("-100");
    QTest::newRow("exactly a thousand") << 1000.0 << -1 << QStringLiteral("1,000");
    QTest::newRow("below a thousand") << 999.99 << -1 << QStringLiteral("999.99");
    QTest::newRow("fraction not grouped") << 0.123456 << -1 << QStringLiteral("0.123456");
    QTest::newRow("fixed decimals") << 1234.5 << 2 << QStringLiteral("1,234.50");
    QTest::newRow("fixed decimals round half up") << 2.345 << 2 << QStringLiteral("2.35");
    QTest::newRow("rounding carries into a new group")
        << 999999.996 << 2 << QStringLiteral("1,000,000.00");
    QTest::newRow("negative rounding to zero has no sign") << -0.001 << 2 << QStringLiteral("0.00");
    QTest::newRow("no decimals") << -1234567.5 << 0 << QStringLiteral("-1,234,568");
    QTest::newRow("exponent form left alone") << 1e13 << -1 << QStringLiteral("1e+13");
}

void TestValues::withThousands()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);

    QCOMPARE(::withThousands(value, decimals), text);
}

void TestValues::roundToHalvesAwayFromZero_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("expected");

    QTest::newRow("half cent up") << 2.345 << 2 << 2.35;
    QTest::newRow("negative half cent away from zero") << -2.345 << 2 << -2.35;
    QTest::newRow("stored just below the half") << 1.005 << 2 << 1.01;
    QTest::newRow("another just below the half") << 0.285 << 2 << 0.29;
    QTest::newRow("below the half") << 2.344999 << 2 << 2.34;
    QTest::newRow("half to whole") << 2.5 << 0 << 3.0;
    QTest::newRow("negative half to whole") << -2.5 << 0 << -3.0;
    QTest::newRow("negative below half") << -2.4999 << 0 << -2.0;
    QTest::newRow("already round") << 197.33 << 2 << 197.33;
    QTest::newRow("interest of a span") << 46.666666666 << 2 << 46.67;
    QTest::newRow("zero") << 0.0 << 2 << 0.0;
    QTest::newRow("large amount") << 123456789.125 << 2 << 123456789.13;
    QTest::newRow("largest double unchanged")
        << std::numeric_limits<double>::max() << 2 << std::numeric_limits<double>::max();
}

void TestValues::roundToHalvesAwayFromZero()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, expected);

    QCOMPARE(roundTo(value, decimals), expected);
}

void TestValues::truncateToInteger_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("positive") << 2.9 << qint64(2);
    QTest::newRow("negative toward zero") << -2.9 << qint64(-2);
    QTest::newRow("large subject code") << 9999999999999.0 << qint64(9999999999999);
    QTest::newRow("beyond the range") << 1e30 << std::numeric_limits<qint64>::max();
    QTest::newRow("beyond the negative range") << -1e30 << std::numeric_limits<qint64>::min();
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
}

void TestValues::truncateToInteger()
{
    QFETCH(double, value);
    QFETCH(qint64, expected);

    QCOMPARE(::truncateToInteger(value), expected);
}

void TestValues::tolerantComparison_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<bool>("equal");
    QTest::addColumn<bool>("less");
    QTest::addColumn<bool>("greater");

    QTest::newRow("identical") << 100.0 << 100.0 << true << false << false;
    QTest::newRow("binary residue") << 0.1 + 0.2 << 0.3 << true << false << false;
    QTest::newRow("just inside the tolerance") << 5.0 << 5.0 + 0.9e-7 << true << false << false;
    QTest::newRow("just outside below") << 5.0 << 5.0 + 2e-7 << false << true << false;
    QTest::newRow("just outside above") << 5.0 + 2e-7 << 5.0 << false << false << true;
    QTest::newRow("a cent apart") << 10.01 << 10.0 << false << false << true;
}

void TestValues::tolerantComparison()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(bool, equal);
    QFETCH(bool, less);
    QFETCH(bool, greater);

    QCOMPARE(nearlyEqual(a, b), equal);
    QCOMPARE(nearlyZero(a - b), equal);
    QCOMPARE(lessThan(a, b), less);
    QCOMPARE(greaterThan(a, b), greater);
}

void TestValues::daysBetween_data()
{
    QTest::addColumn<QDateTime>("a");
    QTest::addColumn<QDateTime>("b");
    QTest::addColumn<double>("days");

    QTest::newRow("same day") << at(2012, 3, 5) << at(2012, 3, 5) << 0.0;
    QTest::newRow("across a leap day") << at(2012, 3, 1) << at(2012, 2, 28) << 2.0;
    QTest::newRow("first operand earlier") << at(2012, 2, 28) << at(2012, 3, 1) << -2.0;
    QTest::newRow("a year of 366 days") << at(2013, 1, 1) << at(2012, 1, 1) << 366.0;
    QTest::newRow("noon to midnight") << at(2012, 3, 6) << at(2012, 3, 5, 12) << 0.5;
    QTest::newRow("evening to next morning") << at(2012, 3, 6, 6) << at(2012, 3, 5, 18) << 0.5;
    QTest::newRow("time earlier on a later day") << at(2012, 3, 7, 6) << at(2012, 3, 5, 18) << 1.5;
    QTest::newRow("from the never-set date") << at(1900, 1, 1) << neverSetDate() << 2.0;
    QTest::newRow("null counts as the empty date") << at(100, 1, 11) << QDateTime() << 10.0;
}

void TestValues::daysBetween()
{
    QFETCH(QDateTime, a);
    QFETCH(QDateTime, b);
    QFETCH(double, days);

    QCOMPARE(::daysBetween(a, b), days);
}

void TestValues::calendarArithmetic_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("amount");
    QTest::addColumn<QDateTime>("expected");

    const QString years = QStringLiteral("years");
    const QString months = QStringLiteral("months");
    const QString days = QStringLiteral("days");
    QTest::newRow("29 February plus 2 years") << at(2012, 2, 29) << years << 2 << at(2014, 2, 28);
    QTest::newRow("29 February plus 4 years") << at(2012, 2, 29) << years << 4 << at(2016, 2, 29);
    QTest::newRow("limitation two years on keeps the time")
        << at(2012, 3, 5, 8, 30) << years << 2 << at(2014, 3, 5, 8, 30);
    QTest::newRow("minus years") << at(2012, 3, 5) << years << -2 << at(2010, 3, 5);
    QTest::newRow("31 January plus a month in a leap year")
        << at(2012, 1, 31) << months << 1 << at(2012, 2, 29);
    QTest::newRow("31 January plus a month") << at(2011, 1, 31) << months << 1 << at(2011, 2, 28);
    QTest::newRow("31 October plus a month") << at(2011, 10, 31) << months << 1 << at(2011, 11, 30);
    QTest::newRow("across the year end") << at(2011, 11, 15) << months << 3 << at(2012, 2, 15);
    QTest::newRow("31 March minus a month") << at(2012, 3, 31) << months << -1 << at(2012, 2, 29);
    QTest::newRow("month end keeps the time")
        << at(2011, 8, 31, 23, 59, 59) << months << 1 << at(2011, 9, 30, 23, 59, 59);
    QTest::newRow("day over the month end") << at(2012, 2, 28) << days << 1 << at(2012, 2, 29);
    QTest::newRow("day over the year end") << at(2011, 12, 31, 9) << days << 1 << at(2012, 1, 1, 9);
    QTest::newRow("day back") << at(2012, 3, 1) << days << -1 << at(2012, 2, 29);
    QTest::newRow("null starts from the empty date") << QDateTime() << days << 1 << at(100, 1, 2);
}

void TestValues::calendarArithmetic()
{
    QFETCH(QDateTime, start);
    QFETCH(QString, unit);
    QFETCH(int, amount);
    QFETCH(QDateTime, expected);

    QDateTime result;
    if (unit == QLatin1String("years"))
        result = addYears(start, amount);
    else if (unit == QLatin1String("months"))
        result = addMonths(start, amount);
    else
        result = addDays(start, amount);
    QCOMPARE(result, expected);
    QCOMPARE(result.timeSpec(), Qt::UTC);
}

QTEST_APPLESS_MAIN(TestValues)
#include "test_values.moc"
