/*
 * Tests the retirement date as the employee list shows it, the list's retirement-reminder
 * criterion, and the frame that shows a date and lets a woman pick her base, on each database
 * engine. Helpers insert employees, joining rows and dismissal rows straight into the tables, and
 * set the company's base for women in the keyvalue table. The tests then build the list with
 * BuildEmployeeQuery and read each row's RetireDate. init builds a fresh engine fixture and an
 * operator with default rights for every test. cleanup resets the rights so a department
 * restriction from one test does not reach the next.
 */
#include "EmployeeSet.h"
#include "EmployeeWhere.h"
#include "Operator.h"
#include "Retirement.h"
#include "RetirementFra.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QtTest>

using Ids = QList<int>;

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// One employee on duty in department dept (no joining row when dept is
// null: an applicant); dismissed the day before today when asked.
void addEmployee(int id, const char *sex, const QDate &born, const QVariant &base = {},
    const QVariant &dept = S("01"), bool dismissed = false)
{
    // Birthday is stored as a timestamp at 09:00 of that day, or as null when no date is given;
    // JoutId carries the employee's own id only when dismissed.
    TDBParameters p{MakeParameter(S("Id"), id), MakeParameter(S("Name"), S("员工%1").arg(id)),
        MakeParameter(S("Sex"), S(sex)),
        MakeParameter(S("Birthday"),
            born.isValid() ? QVariant(born.startOfDay().addSecs(9 * 3600)) : QVariant()),
        MakeParameter(S("RetireBase"), base),
        MakeParameter(S("JoutId"), dismissed ? QVariant(id) : QVariant())};
    // The employee row is written even when dept is null, so an applicant exists but has no
    // joining row.
    TheDatabase->Execute(S("insert into employee(Id, Name, Sex, Birthday, RetireBase, JoutId) "
                           "values (:Id, :Name, :Sex, :Birthday, :RetireBase, :JoutId)"),
        p);
    if (dept.isNull())
        return;
    TheDatabase->Execute(S("insert into empjoin(EmpId, DutyDeptId) values (:Id, :Dept)"),
        {MakeParameter(S("Id"), id), MakeParameter(S("Dept"), dept)});
    // The dismissal row takes the employee's id as its own and is dated yesterday by the server's
    // clock.
    if (dismissed)
        TheDatabase->Execute(S("insert into empjout(Id, EmpId, DisDate) values (:Id, :Id, :D)"),
            {MakeParameter(S("Id"), id),
                MakeParameter(S("D"), TheDatabase->ServerNow().date().addDays(-1).startOfDay())});
}

void setWomenBase(int base)
{
    // This is an update, so it changes nothing unless the fixture already holds the
    // WomenRetireBaseKey row.
    TheDatabase->Execute(S("update keyvalue set Vint=:V where KeyId=:K"),
        {MakeParameter(S("V"), base), MakeParameter(S("K"), WomenRetireBaseKey)});
}

Ids idsOf(TEmployeeSet &set)
{
    Ids ids;
    TDataSet *q = set.Query();
    // Reads the Id column of every row; the sort keeps the comparison independent of the query's
    // row order.
    for (int row = 0; row < q->RecordCount(); ++row)
        ids << q->ValueAt(row, set.IdField()->Index()).toInt();
    std::sort(ids.begin(), ids.end());
    return ids;
}

QDate listedDate(TEmployeeSet &set, int id)
{
    // A missing id returns 0001-01-01, a valid date, so it fails both the date comparisons and the
    // isNull checks instead of passing as no date.
    if (!set.Query()->Locate(S("Id"), id))
        return QDate(1, 1, 1);
    // Locate has made the found row current, so FieldByName reads that employee's RetireDate.
    return set.FieldByName(S("RetireDate"))->AsDateTime().date();
}

} // namespace

// The retirement date as the employee list shows it and the retirement
// reminder's criterion, on both engines.
class tst_RetirementList : public QObject
{
    Q_OBJECT
private slots:
    // Each test runs once per engine row from addEngineRows.
    void initTestCase_data() { addEngineRows(); }
    void init();
    void cleanup();

    void listShowsEachEmployeesDate();
    void womanSwitchedBetweenBases();
    void reminderSelectsThoseRetiringWithinTheMonths();
    void frameShowsTheDateAndOffersWomenTheirBase();

private:
    std::unique_ptr<EngineFixture> m_fixture;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

void tst_RetirementList::init()
{
    // Built anew for each test and released in cleanup.
    QM_INIT_ENGINE(m_fixture);
    m_prompter = std::make_unique<ScriptedPrompter>();
    TheOperator->Clear();
    TheOperator->LoginId = S("sa");
    // Default rights; the reminder test narrows them to a department.
    TheOperatorRight = ROperatorRight();
}

void tst_RetirementList::cleanup()
{
    // Reset here as well so a department restriction cannot reach the next test.
    TheOperatorRight = ROperatorRight();
    m_prompter.reset();
    m_fixture.reset();
}

void tst_RetirementList::listShowsEachEmployeesDate()
{
    // Women without their own base use 50.
    setWomenBase(50);
    addEmployee(1, "男", QDate(1965, 5, 17));
    addEmployee(2, "女", QDate(1975, 1, 31));
    addEmployee(3, "女", QDate(1975, 1, 31), 55);
    addEmployee(4, "男", QDate());
    addEmployee(5, "", QDate(1970, 1, 1));
    addEmployee(6, "女", QDate(1975, 1, 31), 52);

    TEmployeeWhere where;
    TEmployeeSet set;
    // All six employees are listed, including those without a birthday or a sex.
    QCOMPARE(BuildEmployeeQuery(set, where), 6);
    QCOMPARE(listedDate(set, 1), QDate(2025, 7, 17));
    // A woman born 1975-01-31 under base 50 retires in February 2025, clamped to the 28th.
    QCOMPARE(listedDate(set, 2), QDate(2025, 2, 28));
    // Her own 55 puts the same birthday at 2031-05-31.
    QCOMPARE(listedDate(set, 3), QDate(2031, 5, 31));
    // No birthday and no sex both give a null date.
    QVERIFY(listedDate(set, 4).isNull());
    QVERIFY(listedDate(set, 5).isNull());
    // A stored value that is neither base counts as none.
    QCOMPARE(listedDate(set, 6), QDate(2025, 2, 28));

    // The company's base reaches every woman without her own once the list
    // is read again.
    setWomenBase(55);
    // The new company base is only seen once Reopen reads the list again.
    set.Reopen(S("Id"));
    // Employees 2 and 6 now follow the company's 55; employee 3 already had it and the man is
    // unchanged.
    QCOMPARE(listedDate(set, 2), QDate(2031, 5, 31));
    QCOMPARE(listedDate(set, 3), QDate(2031, 5, 31));
    QCOMPARE(listedDate(set, 6), QDate(2031, 5, 31));
    QCOMPARE(listedDate(set, 1), QDate(2025, 7, 17));
}

void tst_RetirementList::womanSwitchedBetweenBases()
{
    setWomenBase(50);
    addEmployee(1, "女", QDate(1975, 1, 31));
    TEmployeeWhere where;
    TEmployeeSet set;
    BuildEmployeeQuery(set, where);
    // Employee 1 starts with no own base.
    QVERIFY(set.ReadEmployee().RetireBase.isNull());

    // Reads the stored column directly, apart from the set.
    const auto storedBase = [] {
        TDataSet probe;
        TheDatabase->Fill(probe, S("select RetireBase from employee where Id=1"));
        return probe.Fields(0)->Value();
    };
    struct Step
    {
        QVariant base;
        QDate date;
    };
    // Switches to 55, then 50, then back to none; none falls back to the company's 50, so it gives
    // the same date as 50 itself.
    for (const Step &step : {Step{55, QDate(2031, 5, 31)}, Step{50, QDate(2025, 2, 28)},
             Step{QVariant(), QDate(2025, 2, 28)}}) {
        REmployee e = set.ReadEmployee();
        e.RetireBase = step.base;
        // SaveAndSync must both write the record and update the set's row.
        QVERIFY(set.SaveAndSync(e));
        // The listed row follows at once, the database holds the choice, and
        // a fresh read agrees.
        QCOMPARE(listedDate(set, 1), step.date);
        // Null-ness and the number are checked separately, so only the value has to agree, not the
        // variant type the engine returns.
        QCOMPARE(storedBase().isNull(), step.base.isNull());
        if (!step.base.isNull())
            QCOMPARE(storedBase().toInt(), step.base.toInt());
        set.Reopen(S("Id"));
        QCOMPARE(listedDate(set, 1), step.date);
        // The base read back after Reopen must equal what was saved, null included.
        QCOMPARE(set.ReadEmployee().RetireBase, step.base);
    }
}

void tst_RetirementList::reminderSelectsThoseRetiringWithinTheMonths()
{
    setWomenBase(55);
    // The ranges are computed from the server's date, the same clock the dismissal rows use.
    const QDate today = TheDatabase->ServerNow().date();
    const QDate until = today.addMonths(6);
    const TBirthdayRange men = BirthdaysRetiringBetween(TRetireBase::Man60, today, until);
    const TBirthdayRange w50 = BirthdaysRetiringBetween(TRetireBase::Woman50, today, until);
    const TBirthdayRange w55 = BirthdaysRetiringBetween(TRetireBase::Woman55, today, until);
    // Each base must have at least one birthday in the six months, or the edge employees below
    // could not be made.
    QVERIFY(!men.IsEmpty() && !w50.IsEmpty() && !w55.IsEmpty());

    // In: each edge of each range, by sex and base.
    addEmployee(1, "男", men.First);
    addEmployee(2, "男", men.Last);
    // No own base, so the company's 55 applies and w55's range is the one that counts.
    addEmployee(3, "女", w55.First); // the company's base
    addEmployee(4, "女", w50.Last, 50);
    addEmployee(5, "女", w55.Last, 55);
    // Same birthday as employee 1 but in department 02.
    addEmployee(6, "男", men.First, {}, S("02")); // seen only by the unrestricted
    // Out: a day beyond either edge, the other base, dismissed, never taken
    // on, no birthday.
    addEmployee(11, "男", men.First.addDays(-1));
    addEmployee(12, "男", men.Last.addDays(1));
    // w50's last birthday with an own 55 is expected outside the window under that base.
    addEmployee(13, "女", w50.Last, 55);
    // The same birthday with no own base takes the company's 55 and is expected out as well.
    addEmployee(14, "女", w50.Last);
    // Dismissed yesterday; DisyesFld set to false below is what must leave this one out.
    addEmployee(15, "男", men.First, {}, S("01"), true);
    // Null dept: an applicant with no joining row.
    addEmployee(16, "男", men.First, {}, QVariant());
    addEmployee(17, "男", QDate());
    addEmployee(18, "", men.First);

    TEmployeeWhere where;
    where.DisyesFld->SetValue(false);
    where.RetireMonthsFld->SetValue(6);
    TEmployeeSet set;
    BuildEmployeeQuery(set, where);
    // Only the in-group is selected, with both edges of each range included.
    QCOMPARE(idsOf(set), (Ids{1, 2, 3, 4, 5, 6}));
    // Whatever the list selects, it shows a date within the months.
    for (int id : idsOf(set)) {
        // The criterion and the shown date must agree: each listed date lies between today and six
        // months on.
        const QDate date = listedDate(set, id);
        QVERIFY2(date >= today && date <= until, qPrintable(date.toString(Qt::ISODate)));
    }

    // With rights limited to department 01, the next build drops employee 6.
    RDeptRit rights;
    rights.Depts.append(RShortDept{S("01")});
    TheOperatorRight.EmpRight = rights;
    BuildEmployeeQuery(set, where);
    QCOMPARE(idsOf(set), (Ids{1, 2, 3, 4, 5}));
}

void tst_RetirementList::frameShowsTheDateAndOffersWomenTheirBase()
{
    setWomenBase(50);
    TRetirementFra frame;
    // A fixed today keeps the time-left text stable.
    frame.SetToday(QDate(2026, 12, 13));
    // Counts baseChanged emissions, which tells a user's choice apart from values set by code.
    QSignalSpy changed(&frame, &TRetirementFra::baseChanged);
    const auto shown = [&frame] {
        return QStringList{frame.lblRetireDate1->text(), frame.lblTimeLeft1->text()};
    };

    // A QDateTime with a time of day is accepted as the birthday.
    frame.ShowFor(QDateTime(QDate(1975, 1, 31), QTime(8, 0)), S("女"));
    // Setting no own base shows the company's 50 and emits nothing.
    frame.SetBase(QVariant());
    QCOMPARE(shown(), (QStringList{"2025-02-28", "已退休"}));
    QVERIFY(frame.cbRetireBase1->isVisibleTo(&frame));
    QVERIFY(frame.cbRetireBase1->currentText().contains(S("50")));
    QCOMPARE(changed.count(), 0);

    // The user's choice changes the date at once and is what the host saves.
    frame.cbRetireBase1->setCurrentIndex(frame.cbRetireBase1->findData(55));
    // Base 55 gives 2031-05-31, 4 years 5 months and 18 days after 2026-12-13; the days are
    // dropped.
    QCOMPARE(shown(), (QStringList{"2031-05-31", "4年5个月"}));
    // Base reports the chosen value, which is what the host saves, and the signal fired once.
    QCOMPARE(frame.Base(), QVariant(55));
    QCOMPARE(changed.count(), 1);

    // A man has no choice to make; what was chosen stays for the save.
    frame.ShowFor(QDate(1970, 6, 1), S("男"));
    // A man born 1970-06-01 retires 2031-11-01, 4 years 10 months on, and the base box is hidden.
    QCOMPARE(shown(), (QStringList{"2031-11-01", "4年10个月"}));
    QVERIFY(!frame.cbRetireBase1->isVisibleTo(&frame));
    // The woman's choice is kept while a man is shown.
    QCOMPARE(frame.Base(), QVariant(55));

    // A null birthday leaves no date and an empty time-left label; an empty sex likewise gives no
    // date.
    frame.ShowFor(QVariant(), S("男"));
    QVERIFY(!frame.RetirementDate().isValid());
    QCOMPARE(frame.lblTimeLeft1->text(), QString());
    frame.ShowFor(QDate(1970, 6, 1), QString());
    QVERIFY(!frame.RetirementDate().isValid());
}

// QTEST_MAIN creates an application object, which the frame's widgets need.
QTEST_MAIN(tst_RetirementList)
#include "tst_retirementlist.moc"
