/*
 * Checks the retirement-date rules as data-driven Qt tests. It covers the month of retirement for
 * each base across the delay and its cap, how the birthday's day of month carries over, which base
 * an employee's sex and own value resolve to, the birthdays that retire within a span of dates,
 * and the remaining-time text. Each test slot is fed the rows of its _data slot and calls the
 * functions from Retirement.h. The range test checks BirthdaysRetiringBetween against a day-by-day
 * scan of RetirementDate.
 */
#include "Retirement.h"

#include <QtTest>

class tst_Retirement : public QObject
{
    Q_OBJECT
private slots:
    void retirementMonth_data();
    void retirementMonth();
    void dayOfMonth_data();
    void dayOfMonth();
    void baseOfEmployee_data();
    void baseOfEmployee();
    void birthdayRangeMatchesEveryBirthday_data();
    void birthdayRangeMatchesEveryBirthday();
    void timeLeft_data();
    void timeLeft();
};

// Registers TRetireBase with the meta-type system so it can be a column type in addColumn and
// QFETCH.
Q_DECLARE_METATYPE(TRetireBase)

void tst_Retirement::retirementMonth_data()
{
    QTest::addColumn<TRetireBase>("base");
    QTest::addColumn<QDate>("born");
    QTest::addColumn<QDate>("retires");

    const auto man = TRetireBase::Man60;
    const auto w50 = TRetireBase::Woman50;
    const auto w55 = TRetireBase::Woman55;
    // The three check values of the rule.
    QTest::newRow("man 1965-01: 60 years 1 month") << man << QDate(1965, 1, 1) << QDate(2025, 2, 1);
    // Born 1965-05, retires 2025-07: sixty years plus two months, one month more than the January
    // 1965 row.
    QTest::newRow("man 1965-05: 60 years 2 months")
        << man << QDate(1965, 5, 1) << QDate(2025, 7, 1);
    // Born 1976-09, retires at exactly 63 with no extra months.
    QTest::newRow("man 1976-09: 63") << man << QDate(1976, 9, 1) << QDate(2039, 9, 1);
    // Each base: before the reform, the first month delayed, the last
    // month before the cap, the cap and a month after it.
    QTest::newRow("man before the reform") << man << QDate(1964, 12, 1) << QDate(2024, 12, 1);
    // Born 1976-08 gives 2039-07, 62 years 11 months; a birth one month later jumps to 2039-09, so
    // 2039-08 is never a man's retirement month.
    QTest::newRow("man last before cap") << man << QDate(1976, 8, 1) << QDate(2039, 7, 1);
    QTest::newRow("man after cap") << man << QDate(1990, 3, 1) << QDate(2053, 3, 1);
    QTest::newRow("woman 55 before the reform") << w55 << QDate(1969, 12, 1) << QDate(2024, 12, 1);
    QTest::newRow("woman 55 first delayed") << w55 << QDate(1970, 1, 1) << QDate(2025, 2, 1);
    QTest::newRow("woman 55 second step") << w55 << QDate(1970, 5, 1) << QDate(2025, 7, 1);
    QTest::newRow("woman 55 last before cap") << w55 << QDate(1981, 8, 1) << QDate(2039, 7, 1);
    // The same jump for a woman of base 55: 1981-08 gives 2039-07, and 1981-09 gives 2039-09 at
    // 58.
    QTest::newRow("woman 55 cap: 58") << w55 << QDate(1981, 9, 1) << QDate(2039, 9, 1);
    QTest::newRow("woman 50 before the reform") << w50 << QDate(1974, 12, 1) << QDate(2024, 12, 1);
    QTest::newRow("woman 50 first delayed") << w50 << QDate(1975, 1, 1) << QDate(2025, 2, 1);
    QTest::newRow("woman 50 second step") << w50 << QDate(1975, 3, 1) << QDate(2025, 5, 1);
    // Born 1984-10 gives 2039-09, 54 years 11 months; the next row reaches the cap of 55.
    QTest::newRow("woman 50 last before cap") << w50 << QDate(1984, 10, 1) << QDate(2039, 9, 1);
    QTest::newRow("woman 50 cap: 55") << w50 << QDate(1984, 11, 1) << QDate(2039, 11, 1);
    // Past the cap the age stays 55: born 1995-06, retires 2050-06.
    QTest::newRow("woman 50 after cap") << w50 << QDate(1995, 6, 1) << QDate(2050, 6, 1);
}

void tst_Retirement::retirementMonth()
{
    QFETCH(TRetireBase, base);
    QFETCH(QDate, born);
    QFETCH(QDate, retires);
    // Every row uses the first of the month, so the expected date is the birth month moved
    // forward; the day of month is checked in dayOfMonth.
    QCOMPARE(RetirementDate(born, base), retires);
    // The delay in months is recomputed from the birth month's index and must lie within
    // 0..MaxDelay(base) for every row, including those before the reform and past the cap.
    const int delay = RetirementDelay(MonthIndex(born.year(), born.month()), base);
    QVERIFY(delay >= 0 && delay <= MaxDelay(base));
}

void tst_Retirement::dayOfMonth_data()
{
    QTest::addColumn<QDate>("born");
    QTest::addColumn<QDate>("retires");
    QTest::newRow("day kept") << QDate(1965, 5, 17) << QDate(2025, 7, 17);
    QTest::newRow("31st into a month of 30") << QDate(1965, 5, 31) << QDate(2025, 7, 31);
    // The 31st clamps to the last day of a shorter month: 1965-01-31 retires in February 2025,
    // which has 28 days.
    QTest::newRow("31st into February") << QDate(1965, 1, 31) << QDate(2025, 2, 28);
    QTest::newRow("29 February into a leap year") << QDate(1964, 2, 29) << QDate(2024, 2, 29);
    // Born 1967-06-30, a man retires 60 years 8 months later in February 2028, a leap year, so the
    // 30th clamps to the 29th.
    QTest::newRow("30th into February") << QDate(1967, 6, 30) << QDate(2028, 2, 29);
    // A null birthday gives a null date rather than a failure.
    QTest::newRow("no birthday") << QDate() << QDate();
}

void tst_Retirement::dayOfMonth()
{
    QFETCH(QDate, born);
    QFETCH(QDate, retires);
    QCOMPARE(RetirementDate(born, TRetireBase::Man60), retires);
}

void tst_Retirement::baseOfEmployee_data()
{
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QVariant>("own");
    QTest::addColumn<int>("womenDefault");
    QTest::addColumn<int>("age"); // 0: none

    // A man gets 60 whatever own value or women's default is passed.
    QTest::newRow("man, whatever is stored") << "男" << QVariant(50) << 55 << 60;
    QTest::newRow("woman without a base takes the default") << "女" << QVariant() << 55 << 55;
    QTest::newRow("woman with her own 50") << "女" << QVariant(50) << 55 << 50;
    QTest::newRow("woman with her own 55") << "女" << QVariant(55) << 50 << 55;
    // Only 50 and 55 count as an own base; 52 falls back to the default, here 55.
    QTest::newRow("a stray stored value counts as none") << "女" << QVariant(52) << 55 << 55;
    // A default that is neither base gives 50.
    QTest::newRow("a stray default is 50") << "女" << QVariant() << 0 << 50;
    // Blanks around the sex value are ignored.
    QTest::newRow("blanks around the sex") << " 女 " << QVariant() << 50 << 50;
    // An empty sex yields no base, so the age reads 0 and the date is invalid.
    QTest::newRow("no sex: no date") << "" << QVariant() << 50 << 0;
}

void tst_Retirement::baseOfEmployee()
{
    QFETCH(QString, sex);
    QFETCH(QVariant, own);
    QFETCH(int, womenDefault);
    QFETCH(int, age);
    const std::optional<TRetireBase> base = RetireBaseOf(sex, own, womenDefault);
    // No base maps to 0, the same value the age column uses for none.
    QCOMPARE(base ? BaseAge(*base) : 0, age);
    // RetirementDateOf must agree with RetireBaseOf: the date is valid exactly when a base was
    // found.
    QCOMPARE(RetirementDateOf(QDate(1990, 1, 1), sex, own, womenDefault).isValid(), age > 0);
}

void tst_Retirement::birthdayRangeMatchesEveryBirthday_data()
{
    QTest::addColumn<TRetireBase>("base");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    // Five spans per base, with each row name prefixed by the base age.
    for (const auto base : {TRetireBase::Man60, TRetireBase::Woman50, TRetireBase::Woman55}) {
        const QByteArray b = QByteArray::number(BaseAge(base));
        QTest::newRow(b + ": six months now") << base << QDate(2026, 12, 13) << QDate(2027, 6, 13);
        QTest::newRow(b + ": across the reform")
            << base << QDate(2024, 11, 15) << QDate(2025, 3, 1);
        QTest::newRow(b + ": around the cap") << base << QDate(2039, 6, 30) << QDate(2040, 1, 31);
        // A one-day span; several birthdays can land on it, since later month-ends clamp to the
        // 28th of February.
        QTest::newRow(b + ": one day") << base << QDate(2025, 2, 28) << QDate(2025, 2, 28);
        QTest::newRow(b + ": the reform month itself")
            << base << QDate(2025, 1, 1) << QDate(2025, 1, 31);
    }
}

void tst_Retirement::birthdayRangeMatchesEveryBirthday()
{
    QFETCH(TRetireBase, base);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    const TBirthdayRange range = BirthdaysRetiringBetween(base, from, to);
    // Every birthday that could matter, checked one by one.
    QDate first, last;
    // Scans every day from 70 years before from to 45 years before to, a window that covers each
    // base's ages from 50 to 63. For the six-month span this is about 25 years of days.
    for (QDate b = from.addYears(-70); b <= to.addYears(-45); b = b.addDays(1)) {
        const QDate r = RetirementDate(b, base);
        if (r >= from && r <= to) {
            // first keeps the earliest match and last moves to each later one, so only the two
            // ends are compared, not that every birthday between them matches.
            if (!first.isValid())
                first = b;
            last = b;
        }
    }
    // With no match both stay null, so an empty range must report null ends.
    QCOMPARE(range.First, first);
    QCOMPARE(range.Last, last);
}

void tst_Retirement::timeLeft_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("left");
    QTest::newRow("passed") << QDate(2026, 1, 1) << "已退休";
    // A date equal to today already counts as retired.
    QTest::newRow("today") << QDate(2026, 12, 13) << "已退休";
    QTest::newRow("next week") << QDate(2026, 12, 20) << "不足1个月";
    // 2027-01-12 is one day short of a full month from 2026-12-13, so it still gets the
    // under-a-month text; the 13th gives one month.
    QTest::newRow("a day short of a month") << QDate(2027, 1, 12) << "不足1个月";
    QTest::newRow("a month") << QDate(2027, 1, 13) << "1个月";
    QTest::newRow("years") << QDate(2029, 12, 13) << "3年";
    // 2030-02-28 is 3 years, 2 months and 15 days away; the days are dropped.
    QTest::newRow("years and months") << QDate(2030, 2, 28) << "3年2个月";
    QTest::newRow("no date") << QDate() << "";
}

void tst_Retirement::timeLeft()
{
    QFETCH(QDate, date);
    QFETCH(QString, left);
    // Today is fixed at 2026-12-13 so the expected texts do not depend on the day the test runs.
    QCOMPARE(RetirementTimeLeft(date, QDate(2026, 12, 13)), left);
}

// No QApplication is created; none of these functions needs one.
QTEST_APPLESS_MAIN(tst_Retirement)
#include "tst_retirement.moc"
