/*
 * Tests the employee persistence layer once for each engine row that addEngineRows supplies. It
 * covers saving a new or existing employee together with its joining row, listing through
 * BuildEmployeeQuery, and keeping that listing in step after saves and deletes. It also covers
 * cascading deletes across every dependent table, navigation, photos and attachment images. Each
 * test gets a fresh fixture and a ScriptedPrompter from init, so the messages the code would show
 * are recorded and can be checked with shown() and lastText(). The helpers seed rows directly
 * through TheDatabase and read counts back, so the assertions look at stored rows and not only at
 * records in memory.
 */
#include "EmployeeSet.h"
#include "EmployeeWhere.h"
#include "Error.h"
#include "Operator.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

namespace {

// Turns UTF-8 literals into QString, because the test data holds non-ASCII names and expected
// messages.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Runs a query and returns the first field of its first row. If the result has no rows it returns
// an invalid QVariant, so a missing row reads as null instead of failing.
QVariant scalar(const QString &sql, const TDBParameters &params = {})
{
    TDataSet set;
    TheDatabase->Fill(set, sql, params);
    return set.IsEmpty() ? QVariant() : set.Fields(0)->Value();
}

// Count helper: an empty result becomes an invalid QVariant, and its toInt() is 0.
int countOf(const QString &sql, const TDBParameters &params = {})
{
    return scalar(sql, params).toInt();
}

// Dates are built at midnight so they compare equal to the date values that the tests store and
// read back with AsDateTime.
QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// A complete new employee with every joining field filled, so tests can check that the department,
// duty and marks reach the empjoin row. The code is derived from the name, so each name gives a
// distinct code.
REmployee newEmployee(const QString &name)
{
    REmployee e;
    e.Name = name;
    e.Sex = S("女");
    e.Birthday = day(1990, 5, 17);
    e.Code = S("A-") + name;
    e.JoinDate = day(2015, 3, 1);
    e.JoinDeptId = S("0100");
    e.JoinDuty = S("会计");
    e.Joinmarks = S("校招");
    e.EmployType = S("合同工");
    return e;
}

// Saves a new employee and returns the id read back from the record, or 0 when the save fails.
int storeEmployee(const QString &name)
{
    REmployee e = newEmployee(name);
    if (!TEmployeeSet::SaveInTransaction(e))
        return 0;
    return e.Id;
}

// Makes the next insert into table fail inside the engine.
void refuseInserts(const QString &table)
{
    // Each branch installs a trigger named qm_refuse that aborts every insert into the table with
    // the text 'insert refused'. The failure test then expects that text inside the shown message.
    if (TheDatabase->IsSqlServer()) {
        TheDatabase->Execute(S("create function qm_refuse() returns trigger language plpgsql as "
                               "'begin raise exception ''insert refused''; end'"));
        TheDatabase->Execute(S("create trigger qm_refuse before insert on %1 for each row execute "
                               "function qm_refuse()")
                                 .arg(table));
    } else {
        TheDatabase->Execute(S("create trigger qm_refuse before insert on %1 begin select "
                               "raise(abort, 'insert refused'); end")
                                 .arg(table));
    }
}

// Encodes a small solid 8x6 image in the given Qt format. This gives real file bytes whose format
// the photo code must recognise, and photoFormats checks the 8x6 size after loading.
QByteArray encoded(const char *format)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Every table that holds rows of an employee, with its employee column.
struct Dependent
{
    // Table name as passed to rowsOf, which uses it to choose the key column to count by.
    const char *table;
    // Insert statement with %1 and %2 placeholders, which fillDependents fills by plain text
    // replacement.
    const char *insert;
};
// %1 is the employee id, %2 a row id unique per employee.
const Dependent dependents[] = {
    {"certificates", "insert into certificates(Id, EmpId, CertName) values (%2, %1, 'c')"},
    {"empimages", "insert into empimages(Id, EmpId, Subject) values (%2, %1, 's')"},
    {"contracts", "insert into contracts(ContractId, EmpId, ContractNo) values (%2, %1, 'n')"},
    {"postmove", "insert into postmove(Id, EmpId, Duty2) values (%2, %1, 'd')"},
    {"Trains", "insert into Trains(TrnId, TrnEmpid, TrnGrade) values (%2, %1, 'g')"},
    {"tests", "insert into tests(Id, EmpId, TesType) values (%2, %1, 't')"},
    {"vacation", "insert into vacation(Id, EmpId, Typ) values (%2, %1, 'v')"},
    {"rewards", "insert into rewards(Id, EmpId, Title) values (%2, %1, 'r')"},
    {"Zpapply", "insert into Zpapply(EmpId, Faceman) values (%1, 'f')"},
    {"emptrials", "insert into emptrials(EmpId, TryJob) values (%1, 'j')"},
    {"empjout", "insert into empjout(Id, EmpId, Distype) values (%2, %1, 'x')"},
    {"empback", "insert into empback(JoutId, Backman) values (%2, 'b')"},
    {"photo", "insert into photo(EmpId, Ext) values (%1, '.jpg')"},
    {"relationship", "insert into relationship(Id, EmpId, Name) values (%2, %1, 'n')"},
    {"workstory", "insert into workstory(Id, EmpId, Company) values (%2, %1, 'c')"},
    {"education", "insert into education(Id, EmpId, School) values (%2, %1, 's')"},
    {"gz_accountemp", "insert into gz_accountemp(AccountId, EmpId) values (1, %1)"},
    {"gz_monthemp", "insert into gz_monthemp(Id, MonthId, EmpId) values (%2, 1, %1)"},
    {"gz_sheet_a", "insert into gz_sheet_a(Id, MonthempId, f1) values (%2, %2, 1.5)"},
};

// Rows of the employee in a dependent table, through the key that ties it to them.
int rowsOf(const Dependent &d, int empId)
{
    const QString table = QLatin1String(d.table);
    QString sql;
    // Most tables key on EmpId and Trains keys on TrnEmpid. empback and gz_sheet_a hold no
    // employee column, so they are reached through the row id empId*10 that fillDependents gave
    // them. For employee 3 that means JoutId=30 and MonthempId=30.
    if (table == QLatin1String("Trains"))
        sql = S("select count(*) from Trains where TrnEmpid=%1");
    else if (table == QLatin1String("empback"))
        sql = S("select count(*) from empback where JoutId=%1*10");
    else if (table == QLatin1String("gz_sheet_a"))
        sql = S("select count(*) from gz_sheet_a where MonthempId=%1*10");
    else
        sql = S("select count(*) from ") + table + S(" where EmpId=%1");
    // The id goes in only after the statement is chosen, so the *10 in the special cases is
    // computed by the database.
    return countOf(sql.arg(empId));
}

void fillDependents(int empId)
{
    // The first call in a test creates the salary sheet table and the account with Id 1 that names
    // it. Later calls find that account and skip this step, so filling two employees does not
    // create the table twice.
    if (countOf(S("select count(*) from gz_account where Id=1")) == 0) {
        TheDatabase->Execute(
            S("create table gz_sheet_a (Id integer, MonthempId integer, f1 real)"));
        TheDatabase->Execute(
            S("insert into gz_account(Id, AcountName, Acountable) values (1, 'a', 'gz_sheet_a')"));
    }
    // replace swaps every occurrence, so gz_sheet_a gets %2 in both Id and MonthempId. For
    // employee 2, every row id is 20 and every employee column is 2.
    for (const Dependent &d : dependents)
        TheDatabase->Execute(S(d.insert)
                                 .replace(QLatin1String("%1"), QString::number(empId))
                                 .replace(QLatin1String("%2"), QString::number(empId * 10)));
    // Points the employee's own JoutId at its empjout row id, so the employee row also links to
    // that departure row.
    TheDatabase->Execute(S("update employee set JoutId=%1 where Id=%2").arg(empId * 10).arg(empId));
}

} // namespace

// Every slot runs once per engine row, and init and cleanup bracket each run with a fresh fixture
// and prompter.
class tst_EmployeeSet : public QObject
{
    Q_OBJECT
private slots:
    // Global data: each test slot below is repeated for every engine row added here.
    void initTestCase_data() { addEngineRows(); }
    void init();
    void cleanup();

    void firstSaveStartsCurrentPostAsJoining();
    void newIdReachesRecordOnlyAfterCommit_data();
    void newIdReachesRecordOnlyAfterCommit();
    void savingExistingEmployeeAddsMissingJoinRow();
    void listedEmployeeSavesWithoutLosingJoiningData();
    void agesCountCalendarYears();
    void cascadeDeleteLeavesNothingForTheId();
    void cascadeDeleteRollsBackWhenEmployeeIsGone();
    void cascadeDeleteNeedsRight10();
    void deleteAndSyncOnlyForListedEmployee();
    void navigationStaysAtTheEnds();
    void partialSavesMirrorOnlyOnSuccess();
    void joinFullKeepsWhatTheEditorDoesNotShow();
    void photoFormats_data();
    void photoFormats();
    void clearingPhotos();
    void undecodablePhotoKeepsEmployeeReadable();
    void attachmentsComeInOrderWithoutTheirPictures();

private:
    // Owns the database built for one test run; it is reset in cleanup.
    std::unique_ptr<EngineFixture> m_fixture;
    // Records prompts instead of showing them, and is replaced for each test so shown() starts
    // empty.
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

void tst_EmployeeSet::init()
{
    // A fresh database for each test, so ids restart at 1, as firstSaveStartsCurrentPostAsJoining
    // expects.
    QM_INIT_ENGINE(m_fixture);
    m_prompter = std::make_unique<ScriptedPrompter>();
    // Logs in as sa with a default-constructed right set; the rights tests change the login and
    // rights afterwards.
    TheOperator->Clear();
    TheOperator->LoginId = S("sa");
    TheOperatorRight = ROperatorRight();
}

void tst_EmployeeSet::cleanup()
{
    // Drops the prompter before the fixture, in the reverse order of their creation in init.
    m_prompter.reset();
    m_fixture.reset();
}

void tst_EmployeeSet::firstSaveStartsCurrentPostAsJoining()
{
    REmployee e = newEmployee(S("李华"));
    // The trailing space must be trimmed on save, both in the record and in the stored row.
    e.Religion = S("天主教 ");
    QVERIFY(TEmployeeSet::SaveInTransaction(e));
    // The first employee in an empty table gets id 1, and EmpId mirrors Id once the save has
    // committed.
    QCOMPARE(e.Id, 1);
    QCOMPARE(e.EmpId, 1);
    QCOMPARE(e.Religion, S("天主教"));

    // A new employee also gets one empjoin row, whose current post (DutyDate, DutyDeptId,
    // DutyName) starts as the joining date, department and duty.
    TDataSet join;
    TheDatabase->Fill(
        join, S("select EmpId, DutyDate, DutyDeptId, DutyName, JoinDeptId from empjoin"));
    QCOMPARE(join.RecordCount(), 1);
    QCOMPARE(join.FieldByName(S("EmpId"))->AsInteger(), 1);
    QCOMPARE(join.FieldByName(S("DutyDate"))->AsDateTime(), day(2015, 3, 1));
    QCOMPARE(join.FieldByName(S("DutyDeptId"))->AsString(), S("0100"));
    QCOMPARE(join.FieldByName(S("DutyName"))->AsString(), S("会计"));
    QCOMPARE(scalar(S("select Religion from employee where Id=1")).toString(), S("天主教"));

    // A second save takes the next id, 2.
    QCOMPARE(storeEmployee(S("王芳")), 2);
}

void tst_EmployeeSet::newIdReachesRecordOnlyAfterCommit_data()
{
    QTest::addColumn<bool>("failJoinInsert");
    QTest::addColumn<int>("presetId");
    QTest::addColumn<QString>("message");
    // The trigger aborts the empjoin insert, and the engine's own error text must reach the shown
    // message.
    QTest::newRow("join insert fails") << true << 0 << S("insert refused");
    // A preset Id 7 turns the save into an update of a row that does not exist, so nothing is
    // changed and the save reports failure.
    QTest::newRow("employee deleted meanwhile") << false << 7 << S("保存失败, 没有返回有效标志");
}

void tst_EmployeeSet::newIdReachesRecordOnlyAfterCommit()
{
    QFETCH(bool, failJoinInsert);
    QFETCH(int, presetId);
    QFETCH(QString, message);
    if (failJoinInsert)
        refuseInserts(S("empjoin"));
    REmployee e = newEmployee(S("赵敏"));
    e.Id = presetId;
    // In both cases the whole save rolls back: Id keeps its preset value (0 or 7), EmpId stays 0,
    // neither table holds a row, and exactly one message is shown.
    QVERIFY(!TEmployeeSet::SaveInTransaction(e));
    QCOMPARE(e.Id, presetId);
    QCOMPARE(e.EmpId, 0);
    QCOMPARE(countOf(S("select count(*) from employee")), 0);
    QCOMPARE(countOf(S("select count(*) from empjoin")), 0);
    QCOMPARE(m_prompter->shown().size(), 1);
    QVERIFY2(m_prompter->lastText().contains(message), qPrintable(m_prompter->lastText()));
}

void tst_EmployeeSet::savingExistingEmployeeAddsMissingJoinRow()
{
    // A bare employee row with no empjoin row, so saving id 5 must update it and add the missing
    // joining row from the record's fields.
    TheDatabase->Execute(S("insert into employee(Id, Name) values (5, 'x')"));
    REmployee e = newEmployee(S("周杰"));
    e.Id = 5;
    QVERIFY(TEmployeeSet::SaveInTransaction(e));
    QCOMPARE(e.Id, 5);
    QCOMPARE(scalar(S("select Name from employee where Id=5")).toString(), S("周杰"));
    QCOMPARE(scalar(S("select Code from empjoin where EmpId=5")).toString(), S("A-周杰"));
    QCOMPARE(scalar(S("select DutyName from empjoin where EmpId=5")).toString(), S("会计"));
}

void tst_EmployeeSet::listedEmployeeSavesWithoutLosingJoiningData()
{
    const int id = storeEmployee(S("陈晨"));
    // The department is added after the save, so DutyDeptName can only come from the listing
    // query's lookup.
    TheDatabase->Execute(S("insert into department(Code, Name) values ('0100', '财务部')"));
    TEmployeeSet set;
    TEmployeeWhere where;
    // An empty where clause lists every employee, and the return value is the row count.
    QCOMPARE(BuildEmployeeQuery(set, where), 1);
    REmployee e = set.ReadEmployee();
    QCOMPARE(e.JoinDeptId, S("0100"));
    QCOMPARE(e.DutyDeptName, S("财务部"));
    e.Name = S("陈晨晨");
    // SaveAndSync must update the employee without blanking the empjoin joining fields read from
    // the listing, and then refresh the listed row in place.
    QVERIFY(set.SaveAndSync(e));
    QCOMPARE(
        scalar(S("select JoinDeptId from empjoin where EmpId=%1").arg(id)).toString(), S("0100"));
    QCOMPARE(
        scalar(S("select JoinDuty from empjoin where EmpId=%1").arg(id)).toString(), S("会计"));
    QCOMPARE(
        scalar(S("select Joinmarks from empjoin where EmpId=%1").arg(id)).toString(), S("校招"));
    QCOMPARE(set.Query()->RecordCount(), 1);
    QCOMPARE(set.FieldByName(S("Name"))->AsString(), S("陈晨晨"));

    // A new employee saved through the set is appended to the listing and becomes the current row,
    // with its current post and department name filled in.
    REmployee added = newEmployee(S("刘洋"));
    QVERIFY(set.SaveAndSync(added));
    QCOMPARE(set.Query()->RecordCount(), 2);
    QCOMPARE(set.FieldByName(S("Id"))->AsInteger(), added.Id);
    QCOMPARE(set.FieldByName(S("DutyDeptId"))->AsString(), S("0100"));
    QCOMPARE(set.FieldByName(S("DutyDeptName"))->AsString(), S("财务部"));
}

void tst_EmployeeSet::agesCountCalendarYears()
{
    // Let Y be the current year; both dates fall on the last day of Y-1. Age comes out as
    // Y-(Y-1)=1 even on the first day of Y, while AgeOfWork is 2 because the joining year is also
    // counted.
    const int lastYear = QDate::currentDate().year() - 1;
    REmployee e = newEmployee(S("孙丽"));
    e.Birthday = day(lastYear, 12, 31);
    e.JoinDate = day(lastYear, 12, 31);
    QVERIFY(TEmployeeSet::SaveInTransaction(e));
    // An employee with no birthday and no join date must get null ages, not zero.
    REmployee fresh = newEmployee(S("新人"));
    fresh.Birthday = QVariant();
    fresh.JoinDate = QVariant();
    QVERIFY(TEmployeeSet::SaveInTransaction(fresh));

    TEmployeeSet set;
    TEmployeeWhere where;
    QCOMPARE(BuildEmployeeQuery(set, where), 2);
    // The test expects the dated employee to be the first listed row.
    set.Query()->First();
    QCOMPARE(set.FieldByName(S("Age"))->AsInteger(), 1);
    QCOMPARE(set.FieldByName(S("AgeOfWork"))->AsInteger(), 2);
    set.Query()->Next();
    QVERIFY(set.FieldByName(S("Age"))->IsNull());
    QVERIFY(set.FieldByName(S("AgeOfWork"))->IsNull());
}

void tst_EmployeeSet::cascadeDeleteLeavesNothingForTheId()
{
    // Names that must never reach a statement, and one that names no table.
    TheDatabase->Execute(
        S("insert into gz_account(Id, AcountName, Acountable) values (2, 'b', 'gone_table')"));
    // If this text were ever run as a table name, it would delete employees and the final count of
    // 1 would fail.
    TheDatabase->Execute(S("insert into gz_account(Id, AcountName, Acountable) values (3, 'c', "
                           "'gz_sheet_a; delete from employee')"));
    // Two employees, each with one row in every dependent table, so the test can show that the
    // cascade removes only the doomed employee's rows.
    const int kept = storeEmployee(S("吴用"));
    const int doomed = storeEmployee(S("钱进"));
    fillDependents(kept);
    fillDependents(doomed);

    REmployee e;
    e.Id = doomed;
    // If the cascade fails, the prompter's last message is printed with the failure.
    QVERIFY2(TEmployeeSet::DeleteEmployeeCascade(e), qPrintable(m_prompter->lastText()));
    QCOMPARE(countOf(S("select count(*) from employee where Id=%1").arg(doomed)), 0);
    QCOMPARE(countOf(S("select count(*) from empjoin where EmpId=%1").arg(doomed)), 0);
    // Each dependent table must lose exactly the doomed employee's row and keep the other
    // employee's single row.
    for (const Dependent &d : dependents) {
        QVERIFY2(rowsOf(d, doomed) == 0, d.table);
        QVERIFY2(rowsOf(d, kept) == 1, d.table);
    }
    // Only the kept employee remains, which also shows that no statement from account 3's text
    // ran.
    QCOMPARE(countOf(S("select count(*) from employee")), 1);

    // Ids are max + 1: the next employee takes the freed id and must find
    // nothing of the one before.
    QCOMPARE(storeEmployee(S("后来者")), doomed);
    for (const Dependent &d : dependents)
        QVERIFY2(rowsOf(d, doomed) == 0, d.table);
}

void tst_EmployeeSet::cascadeDeleteRollsBackWhenEmployeeIsGone()
{
    const int id = storeEmployee(S("郑一"));
    fillDependents(id);
    // With the employee row already gone, the cascade must report failure and roll back, so
    // empjoin, postmove and gz_monthemp still hold their rows.
    TheDatabase->Execute(S("delete from employee where Id=%1").arg(id));
    REmployee e;
    e.Id = id;
    QVERIFY(!TEmployeeSet::DeleteEmployeeCascade(e));
    QVERIFY(m_prompter->lastText().contains(S("没有返回成功删除的标志,记录可能已被其他用户删除.")));
    QCOMPARE(countOf(S("select count(*) from empjoin where EmpId=%1").arg(id)), 1);
    QCOMPARE(countOf(S("select count(*) from postmove where EmpId=%1").arg(id)), 1);
    QCOMPARE(countOf(S("select count(*) from gz_monthemp where EmpId=%1").arg(id)), 1);
}

void tst_EmployeeSet::cascadeDeleteNeedsRight10()
{
    const int id = storeEmployee(S("冯二"));
    // A login other than sa whose comma-delimited rights list holds 9 but not 10.
    TheOperator->LoginId = S("clerk");
    TheOperator->Rights = S(",9,");
    REmployee e;
    e.Id = id;
    // Lacking right 10, the call shows a message naming (10), throws SilentAbort and deletes
    // nothing.
    QVERIFY_THROWS_EXCEPTION(SilentAbort, TEmployeeSet::DeleteEmployeeCascade(e));
    QVERIFY(m_prompter->lastText().contains(S("(10)")));
    QCOMPARE(countOf(S("select count(*) from employee")), 1);
    // Adding ,10, to the list lets the same call go through.
    TheOperator->Rights = S(",9,,10,");
    QVERIFY(TEmployeeSet::DeleteEmployeeCascade(e));
}

void tst_EmployeeSet::deleteAndSyncOnlyForListedEmployee()
{
    const int first = storeEmployee(S("甲"));
    const int second = storeEmployee(S("乙"));
    TEmployeeSet set;
    TEmployeeWhere where;
    where.EmpIdFld->SetValue(first);
    // The filter leaves only the first employee in the listing.
    QCOMPARE(BuildEmployeeQuery(set, where), 1);

    REmployee notListed;
    notListed.Id = second;
    // Deleting an employee who is not in the listing is refused, and that employee's row stays in
    // the table.
    QVERIFY(!set.DeleteAndSync(notListed));
    QCOMPARE(countOf(S("select count(*) from employee where Id=%1").arg(second)), 1);

    REmployee listed = set.ReadEmployee();
    // Deleting the listed employee removes it from both the database and the listing, which is
    // left empty.
    QVERIFY(set.DeleteAndSync(listed));
    QVERIFY(set.Query()->IsEmpty());
    QCOMPARE(countOf(S("select count(*) from employee where Id=%1").arg(first)), 0);
}

void tst_EmployeeSet::navigationStaysAtTheEnds()
{
    const int a = storeEmployee(S("一"));
    const int b = storeEmployee(S("二"));
    const int c = storeEmployee(S("三"));
    TEmployeeSet set;
    TEmployeeWhere where;
    BuildEmployeeQuery(set, where);
    REmployees r;
    // ReadPrior from the first row stays on the first and ReadNext from the last row stays on the
    // last. In between they step by one, so from a, Next gives b, and from c, Prior gives b.
    QVERIFY(set.ReadPrior(a, r));
    QCOMPARE(r.Id, a);
    QVERIFY(set.ReadNext(a, r));
    QCOMPARE(r.Id, b);
    QVERIFY(set.ReadNext(c, r));
    QCOMPARE(r.Id, c);
    QVERIFY(set.ReadPrior(c, r));
    QCOMPARE(r.Id, b);

    // An id filter of 0 matches nothing, and ReadNext on an empty listing returns false.
    TEmployeeSet empty;
    where.EmpIdFld->SetValue(0);
    QCOMPARE(BuildEmployeeQuery(empty, where), 0);
    QVERIFY(!empty.ReadNext(a, r));
}

void tst_EmployeeSet::partialSavesMirrorOnlyOnSuccess()
{
    const int id = storeEmployee(S("何平"));
    TEmployeeSet set;
    TEmployeeWhere where;
    BuildEmployeeQuery(set, where);
    REmployee e = set.ReadEmployee();
    // SaveOtherAndSync writes the custom fields and the note: S3 and F2 are stored and mirrored
    // into the listed row, while F1, never set, stays null.
    e.S3 = S("自定义");
    e.F2 = 12.5;
    e.D1 = day(2020, 2, 29);
    e.OtherNote = S("备注");
    QVERIFY(set.SaveOtherAndSync(e));
    QCOMPARE(set.FieldByName(S("S3"))->AsString(), S("自定义"));
    QCOMPARE(set.FieldByName(S("F2"))->AsFloat(), 12.5);
    QCOMPARE(scalar(S("select S3 from employee where Id=%1").arg(id)).toString(), S("自定义"));
    QVERIFY(scalar(S("select F1 from employee where Id=%1").arg(id)).isNull());

    // SaveSalaryAndSync stores GangchiBZ in empjoin and mirrors BankId into the listed row.
    e.BankId = S("6222");
    e.GangchiBZ = 800.0;
    QVERIFY(set.SaveSalaryAndSync(e));
    QCOMPARE(set.FieldByName(S("BankId"))->AsString(), S("6222"));
    QCOMPARE(scalar(S("select GangchiBZ from empjoin where EmpId=%1").arg(id)).toDouble(), 800.0);

    // A save that changes no row leaves the listed row as it was.
    TheDatabase->Execute(S("delete from employee where Id=%1").arg(id));
    e.S3 = S("不该出现");
    QVERIFY(!set.SaveOtherAndSync(e));
    QCOMPARE(set.FieldByName(S("S3"))->AsString(), S("自定义"));
}

void tst_EmployeeSet::joinFullKeepsWhatTheEditorDoesNotShow()
{
    const int id = storeEmployee(S("马克"));
    // BankId and the current post are set directly, so the test can check that a full join save
    // changes JoinDeptId and JoinDuty while keeping these fields.
    TheDatabase->Execute(S("update empjoin set BankId='6222', DutyDeptId='0300', DutyName='经理', "
                           "DutyDate='2021-06-01 00:00:00' where EmpId=%1")
                             .arg(id));
    TEmployeeSet set;
    TEmployeeWhere where;
    BuildEmployeeQuery(set, where);
    // JoinRecordOf takes the join part of the listed employee, and the edits below go through that
    // copy.
    REmpjoin join = JoinRecordOf(set.ReadEmployee());
    join.JoinDeptId = S("0200");
    join.JoinDuty = S("出纳");
    join.Jointype = S("入职");
    QVERIFY(set.SaveJoinFullAndSync(join));

    TDataSet row;
    TheDatabase->Fill(row, S("select * from empjoin where EmpId=%1").arg(id));
    QCOMPARE(row.FieldByName(S("JoinDeptId"))->AsString(), S("0200"));
    QCOMPARE(row.FieldByName(S("JoinDuty"))->AsString(), S("出纳"));
    QCOMPARE(row.FieldByName(S("BankId"))->AsString(), S("6222"));
    QCOMPARE(row.FieldByName(S("DutyDeptId"))->AsString(), S("0300"));
    QCOMPARE(row.FieldByName(S("DutyName"))->AsString(), S("经理"));
    QCOMPARE(row.FieldByName(S("DutyDate"))->AsDateTime(), day(2021, 6, 1));
    // The listing mirrors the saved join duty without a new query.
    QCOMPARE(set.FieldByName(S("JoinDuty"))->AsString(), S("出纳"));
}

// Three encodings of one 8x6 image; the stored Ext must follow the format of the bytes.
void tst_EmployeeSet::photoFormats_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("ext");
    // Qt's JPG writer produces JPEG data, which must be stored as .jpg.
    QTest::newRow("jpeg") << encoded("JPG") << S(".jpg");
    QTest::newRow("png") << encoded("PNG") << S(".png");
    QTest::newRow("bmp") << encoded("BMP") << S(".bmp");
}

void tst_EmployeeSet::photoFormats()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, ext);
    const int id = storeEmployee(S("林"));
    // FromData decodes the bytes, and HasImage must be true before the save is tried.
    const TPicture picture = TPicture::FromData(bytes);
    QVERIFY(picture.HasImage());
    QVERIFY(TEmployeeSet::SavePhoto(id, picture));
    QCOMPARE(scalar(S("select Ext from photo where EmpId=%1").arg(id)).toString(), ext);
    const TPicture loaded = TEmployeeSet::LoadPhoto(id);
    // Loading returns exactly the bytes that were saved, and they decode back to 8x6.
    QCOMPARE(loaded.Data(), bytes);
    QCOMPARE(loaded.Image().size(), QSize(8, 6));

    // Replacing keeps one row and follows the new format.
    QVERIFY(TEmployeeSet::SavePhoto(id, TPicture::FromData(encoded("PNG"))));
    QCOMPARE(countOf(S("select count(*) from photo where EmpId=%1").arg(id)), 1);
    QCOMPARE(scalar(S("select Ext from photo where EmpId=%1").arg(id)).toString(), S(".png"));
}

void tst_EmployeeSet::clearingPhotos()
{
    const int id = storeEmployee(S("清"));
    // Clearing a photo that was never set succeeds. Clearing after a save removes the row, leaving
    // nothing to load.
    QVERIFY(TEmployeeSet::SavePhoto(id, TPicture()));
    QVERIFY(TEmployeeSet::SavePhoto(id, TPicture::FromData(encoded("JPG"))));
    QVERIFY(TEmployeeSet::SavePhoto(id, TPicture()));
    QCOMPARE(countOf(S("select count(*) from photo where EmpId=%1").arg(id)), 0);
    QVERIFY(!TEmployeeSet::LoadPhoto(id).HasImage());
}

void tst_EmployeeSet::undecodablePhotoKeepsEmployeeReadable()
{
    const int id = storeEmployee(S("坏图"));
    // Bytes that decode to no image, inserted directly as a blob labelled .jpg.
    TheDatabase->Execute(S("insert into photo(EmpId, Ext, Photo) values (:EmpId, '.jpg', :Photo)"),
        {MakeParameter(S("EmpId"), id)},
        {TxDBParameter{S("Photo"), QByteArray("not a picture at all")}});
    TEmployeeSet set;
    TEmployeeWhere where;
    BuildEmployeeQuery(set, where);
    // Reading the employees must still succeed: the photo keeps its raw bytes but reports no
    // image.
    const REmployees all = set.ReadEmployees();
    QCOMPARE(all.Id, id);
    QVERIFY(!all.Photo.HasImage());
    QCOMPARE(all.Photo.Data(), QByteArray("not a picture at all"));
}

void tst_EmployeeSet::attachmentsComeInOrderWithoutTheirPictures()
{
    const int id = storeEmployee(S("附件"));
    // Two attachments inserted out of id order, id 9 first and id 4 second, both labelled .jpg but
    // holding JPEG and PNG bytes.
    const QString insert = S("insert into empimages(Id, EmpId, Subject, Ext, Photo) values (:Id, "
                             ":EmpId, :Subject, '.jpg', :Photo)");
    TheDatabase->Execute(insert,
        {MakeParameter(S("Id"), 9), MakeParameter(S("EmpId"), id),
            MakeParameter(S("Subject"), S("后"))},
        {TxDBParameter{S("Photo"), encoded("JPG")}});
    TheDatabase->Execute(insert,
        {MakeParameter(S("Id"), 4), MakeParameter(S("EmpId"), id),
            MakeParameter(S("Subject"), S("先"))},
        {TxDBParameter{S("Photo"), encoded("PNG")}});
    // Showing an employee reads the titles only; the picture comes when one
    // is opened, and its bytes tell what it really is.
    const REmpimgs images = TEmpimgSet::ReadImages(id);
    QCOMPARE(images.size(), 2);
    QCOMPARE(images[0].Id, 4);
    QCOMPARE(images[0].Subject, S("先"));
    QVERIFY(images[0].Picture.IsEmpty());
    QCOMPARE(images[1].Subject, S("后"));
    // Attachment 4 was labelled .jpg, but its PNG bytes make Ext come out as .png.
    const TPicture opened = TEmpimgSet::ReadPictureOf(images[0].Id);
    QVERIFY(opened.HasImage());
    QCOMPARE(opened.Ext(), S(".png"));
    // An employee with no attachments gets an empty list.
    QVERIFY(TEmpimgSet::ReadImages(id + 1).isEmpty());
}

// Generates main, which runs every slot once per engine row.
QTEST_MAIN(tst_EmployeeSet)
#include "tst_employeeset.moc"
