/*
 * Exercises record modules through TModuleSet, TModuleSpec and TModuleWhere against the database
 * of an engine fixture: criteria filtering, posting and stepping through a loaded list, date-bound
 * criteria, and refusal of records without an employee. The generic check templates take a module
 * type M that supplies R, spec(), sample() and, for dates, dateCriteria(). The slots hand each
 * check to forModule. The post-move and vacation tests call static TPostmoveSet and TVacationSet
 * operations directly, then read back the present post, the counted vacation days or the row
 * counts. init builds m_fixture for every test function and data row, and cleanup resets it.
 */
#include "Error.h"
#include "RecordFixture.h"
#include "TestSupport.h"

#include <QtTest>

using namespace RecordFixture;
using Ids = QList<int>;

namespace {

// Walks the query from First to Eof, collects each row's EmpId, then sorts so comparisons ignore
// list order. The cursor is left at Eof, so callers that need a row position must Locate again.
template <typename R> Ids listedEmployees(const TModuleSet<R> &set)
{
    Ids ids;
    TDataSet *rows = set.Query();
    for (rows->First(); !rows->Eof(); rows->Next())
        ids << rows->FieldByName(QStringLiteral("EmpId"))->AsInteger();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Stores one record per staff employee, then loads with one criterion at a time and compares the
// listed employee ids. Blank text, zero ids and no criterion list all four. '%', '_' and "'%"
// match only employee 4, so wildcards and quotes are taken as typed. The quote-injection text
// matches nothing.
template <typename M> void checkCriteria()
{
    using R = typename M::R;
    const TModuleSpec<R> &spec = M::spec();
    addStaff();
    storeOnePerEmployee<M>();
    TModuleSet<R> set(spec);
    std::unique_ptr<TModuleWhere> where = spec.MakeWhere();
    struct Case
    {
        const char *field;
        QVariant value;
        Ids expected;
    };
    const Case cases[] = {
        {nullptr, {}, {1, 2, 3, 4}},
        {"EmpName", S("张"), {1, 4}},
        {"EmpName", S("'%"), {4}},
        {"EmpName", S("%"), {4}},
        {"EmpName", S("_"), {4}},
        {"EmpName", S("   "), {1, 2, 3, 4}},
        {"EmpName", S("x' or '1'='1"), {}},
        {"EmpCode", S("01"), {1, 2}},
        {"EmpId", 3, {3}},
        {"EmpId", 0, {1, 2, 3, 4}},
        {"Id", 2, {2}},
    };
    // Reset first so only this case's criterion is set; a null field leaves every criterion blank.
    for (const Case &c : cases) {
        where->Reset();
        if (c.field)
            where->Criterion(QLatin1String(c.field))->SetValue(c.value);
        set.Load(*where);
        QCOMPARE(listedEmployees(set), c.expected);
    }

    // 重置 forgets the criteria without querying; the next query lists all.
    where->Reset();
    where->EmpNameFld->SetValue(S("张"));
    set.Load(*where);
    where->Reset();
    // Still two rows from the filtered load, because Reset alone does not query again.
    QCOMPARE(set.Query()->RecordCount(), 2);
    // Every field of the where dataset must read as unset after Reset, so the next Load is
    // unfiltered and lists all four.
    for (int i = 0; i < where->DataSet()->FieldCount(); ++i)
        QVERIFY(!TCustomWhere::IsSet(where->DataSet()->Fields(i)));
    set.Load(*where);
    QCOMPARE(set.Query()->RecordCount(), 4);
}

// Posts three samples into an empty loaded set. It then checks update in place, steps that start
// from the record passed rather than the cursor, re-adding a row deleted from the list, neighbours
// after a drop, spec-level fetch by id and direction, and a set that was never loaded.
template <typename M> void checkPostAndSteps()
{
    using R = typename M::R;
    const TModuleSpec<R> &spec = M::spec();
    addStaff();
    TModuleSet<R> set(spec);
    std::unique_ptr<TModuleWhere> where = spec.MakeWhere();
    set.Load(*where);
    QVERIFY(set.Query()->IsEmpty());

    R a = M::sample(1), b = M::sample(2), c = M::sample(3);
    for (R *r : {&a, &b, &c})
        QVERIFY(set.PostRecord(*r));
    // Inserts into the empty table take ids 1, 2, 3 in posting order.
    QCOMPARE((Ids{a.Id, b.Id, c.Id}), (Ids{1, 2, 3}));
    QCOMPARE(set.Query()->RecordCount(), 3);

    // A changed record is updated in place, in the list and in the table.
    b.Sanctionman = S("王总");
    QVERIFY(set.PostRecord(b));
    QCOMPARE(set.Query()->RecordCount(), 3);
    QVERIFY(set.Query()->Locate(QStringLiteral("Id"), 2));
    QCOMPARE(set.Query()->FieldByName(QStringLiteral("Sanctionman"))->AsString(), S("王总"));
    // The listed row for sample 2 shows EmpCode 0101, which the record's own edit did not set.
    QCOMPARE(
        set.Query()->FieldByName(QStringLiteral("EmpCode"))->AsString(), QStringLiteral("0101"));

    // Steps go from the record shown, whatever the cursor; the ends stay put.
    set.Query()->First();
    // The cursor is on row 1, yet PriorRecord steps from Id 3 to 2 and brings back the updated
    // Sanctionman.
    R shown = c;
    QVERIFY(set.PriorRecord(shown));
    QCOMPARE(shown.Id, 2);
    QCOMPARE(shown.Sanctionman, S("王总"));
    // At either end the step still returns true and the Id stays as it was: 1 for the first, 3 for
    // the last.
    R first = a;
    QVERIFY(set.PriorRecord(first));
    QCOMPARE(first.Id, 1);
    R last = c;
    QVERIFY(set.NextRecord(last));
    QCOMPARE(last.Id, 3);

    // A record whose row has gone gets a row again.
    QVERIFY(set.Query()->Locate(QStringLiteral("Id"), 2));
    // Only the list row goes here; posting b afterwards brings Id 2 back into the list and the
    // count back to 3.
    set.Query()->Delete();
    b.Sanctionman = S("李总");
    QVERIFY(set.PostRecord(b));
    QCOMPARE(set.Query()->RecordCount(), 3);
    QVERIFY(set.Query()->Locate(QStringLiteral("Id"), 2));

    // After a drop the neighbours are those of the dropped row.
    set.Query()->Sort({{set.Query()->FieldByName(QStringLiteral("Id"))->Index()}});
    R dropped = b;
    // DropRecord removes b from the table, taking the count from 3 to 2.
    QVERIFY(set.DropRecord(dropped));
    QCOMPARE(count(QStringLiteral("select count(*) from ") + spec.Writes.table), 2);
    // Both copies still hold Id 2, which is no longer listed, yet the steps give 3 and 1.
    R after = b, before = b;
    QVERIFY(set.NextRecord(after));
    QCOMPARE(after.Id, 3);
    QVERIFY(set.PriorRecord(before));
    QCOMPARE(before.Id, 1);
    // Dropping the same record a second time returns false.
    QVERIFY(!set.DropRecord(dropped));

    // The class operations walk the table by id.
    R fetched;
    // From id 1 forward gives 3, since 2 is gone. From 3 back gives 1. Nothing follows 3,
    // direction 0 on the dropped id 2 fails, and deleting id 2 again returns false.
    QVERIFY(spec.FetchRecord(1, 1, fetched));
    QCOMPARE(fetched.Id, 3);
    QVERIFY(spec.FetchRecord(3, -1, fetched));
    QCOMPARE(fetched.Id, 1);
    QVERIFY(!spec.FetchRecord(3, 1, fetched));
    QVERIFY(!spec.FetchRecord(2, 0, fetched));
    QVERIFY(!spec.DeleteRecordById(2));

    // A record whose row has gone from the list is still deleted, as a save
    // would still store it; so is one shown from a list that is not open.
    R third = c;
    // With its list row removed first, DropRecord still deletes the table row, leaving 1.
    QVERIFY(set.Query()->Locate(QStringLiteral("Id"), 3));
    set.Query()->Delete();
    QVERIFY(set.DropRecord(third));
    QCOMPARE(count(QStringLiteral("select count(*) from ") + spec.Writes.table), 1);

    // Nothing listed, nothing to step to.
    TModuleSet<R> closed(spec);
    QVERIFY(!closed.NextRecord(fetched));
    QVERIFY(!closed.DeleteCurrent());
    R one = a;
    QVERIFY(closed.DropRecord(one));
    QCOMPARE(count(QStringLiteral("select count(*) from ") + spec.Writes.table), 0);
}

// Each date criterion of the module against a record stamped late on the
// 3rd and one at the first moment of the 4th; the criteria carry a time of
// day too, as a date picker may leave one.
template <typename M> void checkDateBounds()
{
    using R = typename M::R;
    const TModuleSpec<R> &spec = M::spec();
    addStaff();
    TModuleSet<R> set(spec);
    std::unique_ptr<TModuleWhere> where = spec.MakeWhere();
    struct Case
    {
        QDate from;
        QDate to;
        Ids expected;
    };
    // A blank bound leaves that side open. "To the 3rd" takes in the 17:30 record though the bound
    // carries 9:15, and "from the 4th" drops it but keeps the midnight one, so bounds are compared
    // by whole day.
    const Case cases[] = {
        {{}, QDate(2025, 4, 3), {1}},
        {{}, QDate(2025, 4, 2), {}},
        {QDate(2025, 4, 3), {}, {1, 2}},
        {QDate(2025, 4, 4), {}, {2}},
        {QDate(2025, 4, 3), QDate(2025, 4, 3), {1}},
        {QDate(2025, 4, 4), QDate(2025, 4, 4), {2}},
    };
    for (const DateCriteria<R> &criteria : M::dateCriteria()) {
        // Emptied for each criterion, so only the two records stored next can be listed; sample 1
        // is employee 1, sample 2 is employee 2.
        TheDatabase->Execute(QStringLiteral("delete from ") + spec.Writes.table);
        R late = M::sample(1);
        // criteria.member is a pointer to the R member this criterion filters on.
        late.*criteria.member = QDateTime(QDate(2025, 4, 3), QTime(17, 30));
        R midnight = M::sample(2);
        midnight.*criteria.member = day(2025, 4, 4);
        QVERIFY(spec.StoreRecord(late));
        QVERIFY(spec.StoreRecord(midnight));
        for (const Case &c : cases) {
            where->Reset();
            if (c.from.isValid())
                where->Criterion(QLatin1String(criteria.from))
                    ->SetValue(QDateTime(c.from, QTime(9, 15)));
            if (c.to.isValid())
                where->Criterion(QLatin1String(criteria.to))
                    ->SetValue(QDateTime(c.to, QTime(9, 15)));
            set.Load(*where);
            // The message names the criterion and its bounds, since one failure otherwise hides
            // which member and case broke.
            QVERIFY2(listedEmployees(set) == c.expected,
                qPrintable(QStringLiteral("%1 %2 .. %3")
                               .arg(QLatin1String(criteria.from), c.from.toString(Qt::ISODate),
                                   c.to.toString(Qt::ISODate))));
        }
    }
}

// Employee ids 0 and -1 must each make StoreRecord throw QmError, leave the Id at 0 and insert no
// row.
template <typename M> void checkRefusesRecordsWithoutEmployee()
{
    const auto &spec = M::spec();
    addStaff();
    for (int empId : {0, -1}) {
        typename M::R r = M::sample(empId);
        QVERIFY_THROWS_EXCEPTION(QmError, spec.StoreRecord(r));
        QCOMPARE(r.Id, 0);
    }
    QCOMPARE(count(QStringLiteral("select count(*) from ") + spec.Writes.table), 0);
}

} // namespace

// Runs the whole case once per engine row from initTestCase_data. The per-module tests draw their
// rows from addModuleRows, and m_fixture lives from init to cleanup.
class tst_RecordSets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { QM_INIT_ENGINE(m_fixture); }
    void cleanup() { m_fixture.reset(); }

    void blankCriteriaListAllAndTypedTextStaysLiteral_data() { addModuleRows(); }
    void blankCriteriaListAllAndTypedTextStaysLiteral();
    void savesAppearInTheListAndStepsStartAtTheShownRecord_data() { addModuleRows(); }
    void savesAppearInTheListAndStepsStartAtTheShownRecord();
    void recordsWithoutEmployeeAreRefused_data() { addModuleRows(); }
    void recordsWithoutEmployeeAreRefused();
    void rowFirstSaveKeepsTheEditsOfAVanishedRow();
    void dateBoundsTakeInTheWholeDay_data() { addModuleRows(); }
    void dateBoundsTakeInTheWholeDay();

    void postMoveWithoutJoiningRowStoresNothing();
    void onlyTheLatestMoveIsThePresentPost();
    void redatingTheLatestMoveEarlierHandsThePostOn();
    void vacationDaysCountTheFirstAndLastDay_data();
    void vacationDaysCountTheFirstAndLastDay();
    void openVacationStoresNullTermination();

private:
    std::unique_ptr<EngineFixture> m_fixture;
};

void tst_RecordSets::blankCriteriaListAllAndTypedTextStaysLiteral()
{
    // The generic lambda's argument type becomes the module M for the check.
    forModule([](auto m) { checkCriteria<decltype(m)>(); });
}

void tst_RecordSets::savesAppearInTheListAndStepsStartAtTheShownRecord()
{
    forModule([](auto m) { checkPostAndSteps<decltype(m)>(); });
}

void tst_RecordSets::recordsWithoutEmployeeAreRefused()
{
    forModule([](auto m) { checkRefusesRecordsWithoutEmployee<decltype(m)>(); });
}

void tst_RecordSets::dateBoundsTakeInTheWholeDay()
{
    forModule([](auto m) { checkDateBounds<decltype(m)>(); });
}

// Uses a vacation spec switched to RowFirst. A post of a record missing from the loaded list still
// updates the table and adds the row to the list. A post that changes no table row returns false,
// leaves the query out of editing and keeps the cached row.
void tst_RecordSets::rowFirstSaveKeepsTheEditsOfAVanishedRow()
{
    TModuleSpec<RVacation> spec = VacationModule();
    spec.Style = TPostStyle::RowFirst;
    addStaff();
    TModuleSet<RVacation> set(spec);
    std::unique_ptr<TModuleWhere> where = spec.MakeWhere();
    set.Load(*where);
    RVacation v = vacation(1, day(2025, 1, 6), day(2025, 1, 8));
    QVERIFY(set.PostRecord(v));
    QCOMPARE(v.Id, 1);
    // The 6th to the 8th counted inclusively gives 3.
    QCOMPARE(set.Query()->FieldByName(QStringLiteral("Vadays"))->AsInteger(), 3);

    // The list was queried again without the record: the save still goes through.
    where->EmpIdFld->SetValue(2);
    // Filtering on employee 2 leaves out v, which belongs to employee 1.
    set.Load(*where);
    QVERIFY(set.Query()->IsEmpty());
    v.Typ = S("病假");
    QVERIFY(set.PostRecord(v));
    QCOMPARE(count(QStringLiteral("select count(*) from vacation where Typ=:Typ"),
                 {MakeParameter(QStringLiteral("Typ"), S("病假"))}),
        1);
    QCOMPARE(set.Query()->RecordCount(), 1);
    QCOMPARE(set.Query()->FieldByName(QStringLiteral("Typ"))->AsString(), S("病假"));

    // A save that changes no row leaves the cached row as it was.
    TheDatabase->Execute(QStringLiteral("delete from vacation"));
    v.Typ = S("事假");
    QVERIFY(!set.PostRecord(v));
    QVERIFY(!set.Query()->IsEditing());
    QCOMPARE(set.Query()->RecordCount(), 1);
    QCOMPARE(set.Query()->FieldByName(QStringLiteral("Typ"))->AsString(), S("病假"));
}

// Employee 2 is added with a false last argument. A move for that employee must throw with the
// empjoin message, keep Id 0 and store no postmove row.
void tst_RecordSets::postMoveWithoutJoiningRowStoresNothing()
{
    addEmployee(1, S("张三"), QStringLiteral("01"));
    addEmployee(2, S("无档"), QString(), false);
    RPostmove orphan = move(2, day(2024, 5, 1), QStringLiteral("02"), S("主管"));
    try {
        TPostmoveSet::StoreRecord(orphan);
        QFAIL("stored a move without empjoin row");
    } catch (const QmError &e) {
        QCOMPARE(e.message(), S("更新empjoin失败, 没有返回成功的标志."));
    }
    QCOMPARE(orphan.Id, 0);
    QCOMPARE(count(QStringLiteral("select count(*) from postmove")), 0);

    RPostmove m = move(1, day(2024, 5, 1), QStringLiteral("0102"), S("主管"));
    QVERIFY(TPostmoveSet::StoreRecord(m));
    QCOMPARE(m.Id, 1);
    // A stored move becomes the employee's present department, duty and date.
    QCOMPARE(presentPost(1), (QVariantList{QStringLiteral("0102"), S("主管"), day(2024, 5, 1)}));

    // An update of a move that has gone is an error, and empjoin stays.
    RPostmove gone = m;
    // Id 7 matches no stored move, so the update throws and the present post stays 0102.
    gone.Id = 7;
    gone.DeptId2 = QStringLiteral("09");
    QVERIFY_THROWS_EXCEPTION(QmError, TPostmoveSet::StoreRecord(gone));
    QCOMPARE(presentPost(1).value(0), QVariant(QStringLiteral("0102")));
}

// The present post follows move date, not store order: C, stored last but dated between A and B,
// never takes over. Deleting falls back to the latest remaining move, then to the post held since
// joining.
void tst_RecordSets::onlyTheLatestMoveIsThePresentPost()
{
    addEmployee(1, S("张三"), QStringLiteral("01"));
    auto post = [](const char *dept, const char *duty, const QDateTime &date) {
        return QVariantList{QString::fromUtf8(dept), QString::fromUtf8(duty), date};
    };
    RPostmove a = move(1, day(2024, 1, 1), QStringLiteral("A"), S("甲"));
    RPostmove b = move(1, day(2025, 1, 1), QStringLiteral("B"), S("乙"));
    RPostmove c = move(1, day(2024, 6, 1), QStringLiteral("C"), S("丙"));
    for (RPostmove *m : {&a, &b, &c})
        QVERIFY(TPostmoveSet::StoreRecord(*m));
    QCOMPARE(presentPost(1), post("B", "乙", day(2025, 1, 1)));

    // Correcting an old move leaves the present post alone.
    a.Duty2 = S("甲二");
    QVERIFY(TPostmoveSet::StoreRecord(a));
    QCOMPARE(presentPost(1), post("B", "乙", day(2025, 1, 1)));

    // On the same day the later record wins.
    RPostmove d = move(1, day(2025, 1, 1), QStringLiteral("D"), S("丁"));
    // Same date as B, stored later, so D wins.
    QVERIFY(TPostmoveSet::StoreRecord(d));
    QCOMPARE(presentPost(1), post("D", "丁", day(2025, 1, 1)));

    // Deleting moves back to the one before; deleting an old one changes nothing.
    QVERIFY(TPostmoveSet::DeleteRecordById(d.Id));
    QCOMPARE(presentPost(1), post("B", "乙", day(2025, 1, 1)));
    QVERIFY(TPostmoveSet::DeleteRecordById(a.Id));
    QCOMPARE(presentPost(1), post("B", "乙", day(2025, 1, 1)));
    QVERIFY(TPostmoveSet::DeleteRecordById(b.Id));
    QCOMPARE(presentPost(1), post("C", "丙", day(2024, 6, 1)));
    // The last one gone: the post before it, held since joining.
    QVERIFY(TPostmoveSet::DeleteRecordById(c.Id));
    QCOMPARE(presentPost(1), (QVariantList{QStringLiteral("01"), S("职员"), day(2020, 3, 1)}));
    // Deleting an id already gone returns false.
    QVERIFY(!TPostmoveSet::DeleteRecordById(c.Id));
}

// Moving B's date before A makes A the present post; dating B after A again restores B with its
// new date.
void tst_RecordSets::redatingTheLatestMoveEarlierHandsThePostOn()
{
    addEmployee(1, S("张三"), QStringLiteral("01"));
    RPostmove a = move(1, day(2024, 1, 1), QStringLiteral("A"), S("甲"));
    RPostmove b = move(1, day(2025, 1, 1), QStringLiteral("B"), S("乙"));
    QVERIFY(TPostmoveSet::StoreRecord(a));
    QVERIFY(TPostmoveSet::StoreRecord(b));
    QCOMPARE(presentPost(1), (QVariantList{QStringLiteral("B"), S("乙"), day(2025, 1, 1)}));

    b.MoveDate = day(2023, 6, 1);
    QVERIFY(TPostmoveSet::StoreRecord(b));
    QCOMPARE(presentPost(1), (QVariantList{QStringLiteral("A"), S("甲"), day(2024, 1, 1)}));
    // Dated after the other again, it is the present post again.
    b.MoveDate = day(2025, 2, 1);
    QVERIFY(TPostmoveSet::StoreRecord(b));
    QCOMPARE(presentPost(1), (QVariantList{QStringLiteral("B"), S("乙"), day(2025, 2, 1)}));
}

// Days are to minus from plus one. The 30th to the 2nd of the next month counts 30, 31, 1, 2 = 4.
// The 3rd back to the 1st gives 1 - 3 + 1 = -1, and no end gives null.
void tst_RecordSets::vacationDaysCountTheFirstAndLastDay_data()
{
    QTest::addColumn<QVariant>("from");
    QTest::addColumn<QVariant>("to");
    QTest::addColumn<QVariant>("days");
    QTest::newRow("one day") << QVariant(day(2025, 3, 4)) << QVariant(day(2025, 3, 4))
                             << QVariant(1);
    QTest::newRow("first to third")
        << QVariant(day(2025, 3, 1)) << QVariant(day(2025, 3, 3)) << QVariant(3);
    QTest::newRow("over a month end")
        << QVariant(day(2025, 1, 30)) << QVariant(day(2025, 2, 2)) << QVariant(4);
    QTest::newRow("ends before it begins")
        << QVariant(day(2025, 3, 3)) << QVariant(day(2025, 3, 1)) << QVariant(-1);
    QTest::newRow("no end") << QVariant(day(2025, 3, 3)) << QVariant() << QVariant();
}

// Stores one vacation for employee 1 and reads Vadays from the loaded list; it is null exactly
// when no days are expected.
void tst_RecordSets::vacationDaysCountTheFirstAndLastDay()
{
    QFETCH(QVariant, from);
    QFETCH(QVariant, to);
    QFETCH(QVariant, days);
    addStaff();
    RVacation v = vacation(1, from, to);
    QVERIFY(TVacationSet::StoreRecord(v));
    TVacationSet set;
    TVacationWhere where;
    set.Load(where);
    QCOMPARE(set.Query()->RecordCount(), 1);
    const TField *vadays = set.Query()->FieldByName(QStringLiteral("Vadays"));
    QCOMPARE(vadays->IsNull(), !days.isValid());
    if (days.isValid())
        QCOMPARE(vadays->AsInteger(), days.toInt());
}

// The vacation helper's record is stored with a null Termdate, and its listed EmpCode is 0101.
// Fetching with direction 0 reads the record by its own id.
void tst_RecordSets::openVacationStoresNullTermination()
{
    addStaff();
    RVacation open = vacation(2, day(2025, 5, 1), day(2025, 5, 9));
    QVERIFY(TVacationSet::StoreRecord(open));
    QCOMPARE(count(QStringLiteral("select count(*) from vacation where Termdate is null")), 1);
    RVacation read;
    QVERIFY(TVacationSet::FetchRecord(open.Id, 0, read));
    // A null value or an invalid QDateTime both count as no Termdate.
    QVERIFY(read.Termdate.isNull() || !read.Termdate.isValid());
    QCOMPARE(read.EmpCode, QStringLiteral("0101"));

    read.Termdate = day(2025, 5, 8);
    QVERIFY(TVacationSet::StoreRecord(read));
    QCOMPARE(count(QStringLiteral("select count(*) from vacation where Termdate is null")), 0);
    // An update of a vacation that has gone reports failure.
    TheDatabase->Execute(QStringLiteral("delete from vacation"));
    // The table is empty, so updating the fetched vacation returns false.
    QVERIFY(!TVacationSet::StoreRecord(read));
}

QTEST_MAIN(tst_RecordSets)
#include "tst_recordsets.moc"
