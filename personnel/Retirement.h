#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

// The statutory retirement age under the gradual raise in force since
// 2025-01-01. An employee's base age is 60 for men and, for women, 50
// (workers) or 55 (cadres). Whoever reaches the base age before 2025-01
// retires in that month; later, with n the months from 2025-01 to that
// month, retirement is delayed by n / 4 + 1 months (men, women with base 55;
// at most 36) or n / 2 + 1 months (women with base 50; at most 60).
//
// Everything here is pure arithmetic on months: no database, no clock.
enum class TRetireBase { Man60, Woman50, Woman55 };

// Settings: the months ahead the main window's reminder looks (default 6)
// and the base of women whose own is not chosen (50 or 55, default 50).
constexpr int RetireReminderMonthsKey = 140;
constexpr int WomenRetireBaseKey = 141;
constexpr int DefaultRetireReminderMonths = 6;
constexpr int DefaultWomenRetireBase = 50;

// Months counted from January of year 0; the rule works on these.
constexpr int MonthIndex(int year, int month)
{
    return year * 12 + month - 1;
}

// The base age in years and the longest delay in months.
int BaseAge(TRetireBase base);
int MaxDelay(TRetireBase base);

// The month the employee born in birthMonth (a MonthIndex) retires in.
int RetirementMonth(int birthMonth, TRetireBase base);
// The delay beyond the base age in months (0 before the reform).
int RetirementDelay(int birthMonth, TRetireBase base);

// The retirement date: the birthday's day of the retirement month (the
// month's last day when it is shorter). Invalid for an invalid birthday.
QDate RetirementDate(const QDate &birthday, TRetireBase base);

// The base that applies to an employee: men 60; women their own base (50 or
// 55) or, when none is stored, women's default. Nothing for any other sex,
// whose date cannot be worked out.
std::optional<TRetireBase> RetireBaseOf(
    const QString &sex, const QVariant &ownBase, int womenDefault);

// The same for the sex as UTF-8 bytes, as a list holds it.
std::optional<TRetireBase> RetireBaseOf(
    QByteArrayView sexUtf8, const QVariant &ownBase, int womenDefault);

// The retirement date of an employee, invalid when it cannot be worked out.
QDate RetirementDateOf(
    const QDate &birthday, const QString &sex, const QVariant &ownBase, int womenDefault);

// The birthdays whose retirement date lies in [from, to], as an inclusive
// range; both invalid when there are none. The date grows with the
// birthday, so the birthdays form one range, and a select by birthday
// finds exactly those people.
struct TBirthdayRange
{
    QDate First;
    QDate Last;
    bool IsEmpty() const { return !First.isValid(); }
};
TBirthdayRange BirthdaysRetiringBetween(TRetireBase base, const QDate &from, const QDate &to);

// "已退休" on or after date, otherwise what is left: "3年2个月", "5个月",
// "不足1个月". Empty for an invalid date.
QString RetirementTimeLeft(const QDate &date, const QDate &today);
