#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The program's value conventions: how dates, amounts and rates are read from and written as
// text, rounded, compared and moved along the calendar.
//
// Date-times are naive wall-clock times. Every QDateTime returned here has Qt::UTC as its spec;
// inputs are read by their date() and time() alone, whatever their spec. A null or invalid
// QDateTime counts as the empty date wherever a date takes part in arithmetic.

// ---- Dates that mean "no date" ----

// 1 January of year 100 at midnight: what an empty or unreadable date text becomes, and the
// earliest date the ledger can hold.
QDateTime emptyDate();

// 30 December 1899 at midnight: what a date-time field that was never set reads as.
QDateTime neverSetDate();

// True for the empty date, the never-set date (whatever the time of day) and a null or invalid
// QDateTime.
bool isNoDate(const QDateTime& value);

// ---- Text to date and back ----

// Reads a date typed by the officer. Accepted, after trimming whitespace and turning full-width
// characters half-width:
//   date:  a year of 1 to 4 digits, optionally "年" or one of - / . :, a month of 1 or 2 digits,
//          optionally "月" or one of those separators, a day of 1 or 2 digits, optionally "日"
//          or a separator. Digit runs are read greedily, so "20080808" is 8 August 2008.
//   time (optional, after optional whitespace): either marked parts in the order "时", "分",
//          "秒", each optional ("8时30分", "8时5秒", "30分"), or "h:m" / "h:m:s".
// The whole text must match, the values must form a real date and time, and the year must be
// at least 100; otherwise the result is emptyDate().
QDateTime textToDate(const QString& text);

// "2012年3月5日", followed by "8时", "30分", "15秒" for the parts of the time that are not zero
// (8:00:05 gives "2012年3月5日8时5秒"). Milliseconds are not shown. An invalid value gives "".
QString dateToText(const QDateTime& value);

// The date part alone, "2012年3月5日": the form used in journals, memos, notices and lists.
// An invalid date gives "".
QString dateText(const QDate& date);
QString dateOnlyText(const QDateTime& value);

// The day and the minute of a moment, "2012年3月5日 08:30": when a change was made. An invalid
// value gives "".
QString minuteText(const QDateTime& value);

// dateToText() and dateOnlyText() for a date shown to the officer: a date that means no date
// (isNoDate) is shown empty rather than as "1899年12月30日" or "100年1月1日".
QString shownDateText(const QDateTime& value);
QString shownDateOnlyText(const QDateTime& value);

// ---- Text to number and back ----

// Reads the leading decimal number of a text: full-width characters are turned half-width,
// leading whitespace is skipped, then an optional sign, digits and an optional fraction are
// read ("12.5元" gives 12.5, ".5" gives 0.5). There is no exponent: "1e5" reads as 1, and
// thousands separators end the number ("1,234" reads as 1). A text without a number, or a
// number too large for a double, reads as 0.
double textToNumber(const QString& text);
// True when the text starts with a number as textToNumber reads it ("0", "150元", "１２"), so
// that a typed amount can be told from a typo ("abc", "元").
bool startsWithNumber(const QString& text);

// A double with up to 13 significant digits and no trailing zeros ("1234567.5", "0.3", "100").
// Magnitudes from 1e13 up or below 1e-4 are written with an exponent ("1e+13").
QString numberText(double value);

// A 32-bit real (a rate, the interest owed) with up to 6 significant digits: 5.1f gives "5.1",
// 12345.67f gives "12345.7".
QString floatText(float value);

QString intText(qint64 value);

// An amount with its integer part grouped by commas. With decimals < 0 the number is written as
// numberText() does ("1,234,567.5"); otherwise it is rounded by roundTo() and written with
// exactly that many decimals (withThousands(1234.5, 2) gives "1,234.50"). A text in exponent
// form is returned ungrouped.
QString withThousands(double value, int decimals = -1);

// ---- Rounding ----

// Rounds to the given number of decimals with halves away from zero: |x|·10^n plus 1e-12 is
// rounded up at a fractional part of 0.5 or more, then divided and given back its sign
// (2.345 gives 2.35 at 2 decimals, -2.5 gives -3 at 0). The 1e-12 nudge lets binary
// representations just below a half (2.345 is 2.34499…) round as the decimal text reads.
double roundTo(double value, int decimals);

// The whole part of a real, truncated toward zero. NaN gives 0; values beyond the range of
// qint64 give its nearest end.
qint64 truncateToInteger(double value);

// ---- Tolerant comparison ----

// Amounts, and date differences in days, are equal when they differ by at most this much.
constexpr double kTolerance = 1e-7;

bool nearlyEqual(double a, double b);
bool nearlyZero(double value);
// a is below b by more than the tolerance.
bool lessThan(double a, double b);
// a is above b by more than the tolerance.
bool greaterThan(double a, double b);

// ---- Calendar arithmetic ----

// a − b in days, with the time of day as the fraction (noon to the next midnight is 0.5).
double daysBetween(const QDateTime& a, const QDateTime& b);

// Keep the day of the month and the time of day; when the target month is shorter, take its
// last day (29 February plus 2 years is 28 February; 31 January plus 1 month is the end of
// February).
QDateTime addYears(const QDateTime& value, int years);
QDateTime addMonths(const QDateTime& value, int months);

// Calendar days; the time of day is kept.
QDateTime addDays(const QDateTime& value, qint64 days);
