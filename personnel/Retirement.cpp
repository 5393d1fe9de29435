/*
 * Works out the statutory retirement date from a birthday and a base age by counting in month
 * indexes. The base age gives a month, the reform rule adds a delay, and the birthday's day is
 * then put into that month. RetireBaseOf turns a stored sex and base into a TRetireBase.
 * BirthdaysRetiringBetween inverts the date by binary search over birthdays, which works only
 * because the date never falls as the birthday rises. RetirementTimeLeft puts the gap to a date
 * into words.
 */
#include "Retirement.h"

#include <QVariant>
#include <algorithm>

namespace {

// This is 2025 * 12 + 0 = 24300; base months below it get no delay.
constexpr int ReformMonth = MonthIndex(2025, 1);

int perDelayMonth(TRetireBase base)
{
    // Months past the reform that add one month of delay: every 2 for women with base 50, every 4
    // for everyone else.
    return base == TRetireBase::Woman50 ? 2 : 4;
}

// The first day d in [lo, hi] with pred(d) true, for a predicate that is
// false and then true; hi + 1 when it never holds.
template <typename Pred> qint64 firstDay(qint64 lo, qint64 hi, Pred pred)
{
    // This makes hi exclusive, so a predicate that never holds leaves lo at the old hi + 1, the
    // value the caller tests for.
    ++hi;
    while (lo < hi) {
        const qint64 mid = lo + (hi - lo) / 2;
        if (pred(QDate::fromJulianDay(mid)))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

} // namespace

int BaseAge(TRetireBase base)
{
    switch (base) {
    case TRetireBase::Man60:
        return 60;
    case TRetireBase::Woman50:
        return 50;
    case TRetireBase::Woman55:
        return 55;
    }
    return 60;
}

int MaxDelay(TRetireBase base)
{
    return base == TRetireBase::Woman50 ? 60 : 36;
}

int RetirementDelay(int birthMonth, TRetireBase base)
{
    const int baseMonth = birthMonth + BaseAge(base) * 12;
    if (baseMonth < ReformMonth)
        return 0;
    // A man born in May 1965 reaches 60 at index 24304, so n is 4 and the delay is 4 / 4 + 1 = 2;
    // he retires in July 2025. For a man, the cap of 36 is reached once n is 140.
    const int n = baseMonth - ReformMonth;
    return std::min(n / perDelayMonth(base) + 1, MaxDelay(base));
}

int RetirementMonth(int birthMonth, TRetireBase base)
{
    return birthMonth + BaseAge(base) * 12 + RetirementDelay(birthMonth, base);
}

QDate RetirementDate(const QDate &birthday, TRetireBase base)
{
    if (!birthday.isValid())
        return QDate();
    const int month = RetirementMonth(MonthIndex(birthday.year(), birthday.month()), base);
    // This turns the index back into a year and month: 24301 gives 2025 and 2. A birthday on the
    // 31st that falls in February 2025 is clamped to the 28th.
    const QDate first(month / 12, month % 12 + 1, 1);
    return first.addDays(std::min(birthday.day(), first.daysInMonth()) - 1);
}

namespace {

TRetireBase womanBase(const QVariant &ownBase, int womenDefault)
{
    const int own = ownBase.isNull() ? 0 : ownBase.toInt();
    // A base stored on the employee wins. Any other value, null included, falls back to the
    // default, and a default other than 55 counts as 50.
    const int base = own == 50 || own == 55 ? own : womenDefault;
    return base == 55 ? TRetireBase::Woman55 : TRetireBase::Woman50;
}

} // namespace

std::optional<TRetireBase> RetireBaseOf(
    const QString &sex, const QVariant &ownBase, int womenDefault)
{
    const QString s = sex.trimmed();
    // Surrounding spaces are ignored; an empty or any other sex gives no base.
    if (s == QStringLiteral("男"))
        return TRetireBase::Man60;
    if (s != QStringLiteral("女"))
        return std::nullopt;
    return womanBase(ownBase, womenDefault);
}

std::optional<TRetireBase> RetireBaseOf(
    QByteArrayView sexUtf8, const QVariant &ownBase, int womenDefault)
{
    // Lists of many thousand rows hold the bare character; anything else
    // takes the general way.
    if (sexUtf8 == QByteArrayView("男"))
        return TRetireBase::Man60;
    if (sexUtf8 == QByteArrayView("女"))
        return womanBase(ownBase, womenDefault);
    return RetireBaseOf(QString::fromUtf8(sexUtf8), ownBase, womenDefault);
}

QDate RetirementDateOf(
    const QDate &birthday, const QString &sex, const QVariant &ownBase, int womenDefault)
{
    const std::optional<TRetireBase> base = RetireBaseOf(sex, ownBase, womenDefault);
    return base ? RetirementDate(birthday, *base) : QDate();
}

TBirthdayRange BirthdaysRetiringBetween(TRetireBase base, const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid() || to < from)
        return {};
    // Nobody retires earlier than at the base age or later than the base
    // age plus the longest delay, so the birthdays lie within these bounds.
    const qint64 lo = from.addYears(-BaseAge(base) - MaxDelay(base) / 12 - 1).toJulianDay();
    const qint64 hi = to.addYears(-BaseAge(base) + 1).toJulianDay();
    const qint64 first
        = firstDay(lo, hi, [&](const QDate &b) { return RetirementDate(b, base) >= from; });
    const qint64 afterLast
        = firstDay(lo, hi, [&](const QDate &b) { return RetirementDate(b, base) > to; });
    // With both searches landing on the same day, no birthday qualifies and both ends stay
    // invalid.
    if (first >= afterLast)
        return {};
    return {QDate::fromJulianDay(first), QDate::fromJulianDay(afterLast - 1)};
}

QString RetirementTimeLeft(const QDate &date, const QDate &today)
{
    if (!date.isValid() || !today.isValid())
        return QString();
    if (date <= today)
        return QStringLiteral("已退休");
    int months = (date.year() - today.year()) * 12 + date.month() - today.month();
    // From 2024-03-15 to 2025-05-10 is 14 months; one is taken off because the 10th comes before
    // the 15th, giving 13, which is shown as 1年1个月.
    if (date.day() < today.day())
        --months;
    // This is reached when the date lies later this month, or next month on an earlier day.
    if (months <= 0)
        return QStringLiteral("不足1个月");
    const int years = months / 12;
    months %= 12;
    if (years == 0)
        return QStringLiteral("%1个月").arg(months);
    if (months == 0)
        return QStringLiteral("%1年").arg(years);
    return QStringLiteral("%1年%2个月").arg(years).arg(months);
}
