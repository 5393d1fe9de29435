/*
 * Exercises the employee lifecycle against a database that init sets up again for every test:
 * dismissals and the employee row's link to them, returns attached to a dismissal, the joining
 * record, and probation rows. The helpers in the anonymous namespace store an employee, build
 * dismissal records and run the employee query with chosen criteria. This lets tests compare both
 * stored columns and the names a filter lists. Dialogs are driven either by calling Button1Click
 * directly or, where a function opens them modally, through a runner installed with
 * SetModalRunner. Prompts are captured by the scripted prompter and compared as exact texts.
 */
#include "DisbackEdit.h"
#include "EmpjoinEdit.h"
#include "EmpjoutSet.h"
#include "EmployeeSet.h"
#include "EmployeeWhere.h"
#include "Error.h"
#include "Operator.h"
#include "PickListCombo.h"
#include "TestSupport.h"
#include "TrialEdit.h"
#include "TrialSet.h"
#include "qmCtrls.h"
#include "qmDateTimePicker.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

namespace {

QString S(const char *text)
{
    // Decodes a UTF-8 literal; every string goes through here so the Chinese texts in this file
    // reach Qt intact.
    return QString::fromUtf8(text);
}

QVariant scalar(const QString &sql, const TDBParameters &params = {})
{
    TDataSet set;
    TheDatabase->Fill(set, sql, params);
    // Only the first field of the first row is read; an empty result gives a null QVariant, which
    // toInt() turns into 0.
    return set.IsEmpty() ? QVariant() : set.Fields(0)->Value();
}

int countOf(const QString &sql, int id)
{
    // Binds id to :Id; a query that returns no row reads as 0.
    return scalar(sql, {MakeParameter(S("Id"), id)}).toInt();
}

QDateTime day(const QDate &d)
{
    // Midnight of the given date, so stored dates compare by day only.
    return QDateTime(d, QTime(0, 0));
}

// Stores an employee in department 0100 with a fixed post and employment type; the default joining
// date 2015-03-01 is the one the dismissal editor tests check against. Returns the new Id, or 0
// when the save fails, so callers can QVERIFY a positive result.
int storeEmployee(const QString &name, const QDate &joined = QDate(2015, 3, 1))
{
    REmployee e;
    e.Name = name;
    // Codes differ per name, e.g. A-周明, which the joining editor test expects to see.
    e.Code = S("A-") + name;
    e.JoinDate = day(joined);
    e.JoinDeptId = S("0100");
    e.JoinDuty = S("会计");
    e.EmployType = S("合同工");
    return TEmployeeSet::SaveInTransaction(e) ? e.Id : 0;
}

// Builds an unsaved dismissal in which only Disdate depends on date; the outgoing post date,
// department and post repeat what storeEmployee stores by default, so later tests can check they
// survive an edit.
REmpjout dismissalOf(int empId, const QDate &date)
{
    REmpjout d;
    d.EmpId = empId;
    d.OutDutyDate = day(QDate(2015, 3, 1));
    d.OutDeptId = S("0100");
    d.OutDuty = S("会计");
    d.Disdate = day(date);
    d.Distype = S("辞职");
    d.Disman = S("王总");
    return d;
}

// The names listed for the employee criteria set by fill.
QStringList listed(const std::function<void(TEmployeeWhere &)> &fill)
{
    TEmployeeSet set;
    TEmployeeWhere where;
    fill(where);
    BuildEmployeeQuery(set, where);
    QStringList names;
    TDataSet &q = *set.Query();
    for (q.First(); !q.Eof(); q.Next())
        names << q.FieldByName(S("Name"))->AsString();
    // Sorting makes the comparisons independent of the order the engine returns rows in.
    names.sort();
    return names;
}

// Clears the operator first so nothing of the previous login remains, then logs in under a
// different id from the one init uses, holding only the given rights string.
void loginWith(const QString &rights)
{
    TheOperator->Clear();
    TheOperator->LoginId = S("li");
    TheOperator->Rights = rights;
}

// The exact prompt expected when a right is missing, with its number filled in at %1; right 22,
// for example, ends the text in (22).
QString rightsMessage(int right)
{
    return S("\r\n对不起,您没有该功能的操作权限,请与管理员联系(%1).\t").arg(right);
}

} // namespace

class tst_Lifecycle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngineRows(); }
    void init();
    void cleanup();

    void dismissalStatusFollowsItsDate_data();
    void dismissalStatusFollowsItsDate();
    void aNewDismissalAndItsLinkAreOneTransaction();
    void undoingADismissalTakesItsReturnAlong();
    void changingADismissalKeepsWhatWasRecordedWithIt();
    void dismissalEditorChecksItsEntries_data();
    void dismissalEditorChecksItsEntries();
    void eachRightIsChecked_data();
    void eachRightIsChecked();

    void joiningEditorKeepsWhatItDoesNotShow();
    void joiningEditorRefusesMissingEntries();

    void probationIsOneRowPerEmployee();
    void probationEditorChecksWageAndPeriod_data();
    void probationEditorChecksWageAndPeriod();
    void probationReminderCountsThisMonthOnly_data();
    void probationReminderCountsThisMonthOnly();

private:
    // Created by QM_INIT_ENGINE in init and released last in cleanup.
    std::unique_ptr<EngineFixture> m_fixture;
    // Collects the prompts shown during a test; tests read them through texts() and lastText().
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // Id of the employee init stores; 0 until then.
    int m_empId = 0;
};

// Every test starts with a new engine fixture and prompter, the operator logged in as sa, and one
// stored employee whose Id goes to m_empId.
void tst_Lifecycle::init()
{
    QM_INIT_ENGINE(m_fixture);
    m_prompter = std::make_unique<ScriptedPrompter>();
    TheOperator->Clear();
    TheOperator->LoginId = S("sa");
    m_empId = storeEmployee(S("周明"));
    // A failed store stops the test here, before its body runs.
    QVERIFY(m_empId > 0);
}

void tst_Lifecycle::cleanup()
{
    // A runner left installed would drive the next test's dialogs with this test's lambda and its
    // captures.
    SetModalRunner(nullptr);
    TheOperator->Clear();
    m_prompter.reset();
    // Reverses the order init creates things in, so the fixture goes last.
    m_fixture.reset();
}

// One day either side of today: only a past dismissal date counts as dismissed.
void tst_Lifecycle::dismissalStatusFollowsItsDate_data()
{
    QTest::addColumn<int>("daysFromToday");
    QTest::addColumn<bool>("dismissed");
    QTest::newRow("left yesterday") << -1 << true;
    QTest::newRow("leaves tomorrow") << 1 << false;
}

void tst_Lifecycle::dismissalStatusFollowsItsDate()
{
    QFETCH(int, daysFromToday);
    QFETCH(bool, dismissed);
    // A second employee who is never dismissed, so the on-duty list shows the filter does not
    // simply drop everyone.
    QVERIFY(storeEmployee(S("李华")) > 0);
    REmpjout d = dismissalOf(m_empId, QDate::currentDate().addDays(daysFromToday));
    QVERIFY(TEmpjoutSet::SaveDismissal(d));
    // The first dismissal of an empty table.
    QCOMPARE(d.Id, 1);
    // The employee row points at the new dismissal even when its date lies in the future.
    QCOMPARE(countOf(S("select JoutId from employee where Id=:Id"), m_empId), 1);

    const QStringList gone = listed([](TEmployeeWhere &w) { w.DisyesFld->SetValue(true); });
    const QStringList onDuty = listed([](TEmployeeWhere &w) { w.DisyesFld->SetValue(false); });
    // Past date: 周明 alone is dismissed and 李华 alone is on duty; future date: nobody is dismissed
    // and both are on duty.
    QCOMPARE(gone, dismissed ? QStringList{S("周明")} : QStringList{});
    QCOMPARE(onDuty, dismissed ? QStringList{S("李华")} : (QStringList{S("周明"), S("李华")}));
}

void tst_Lifecycle::aNewDismissalAndItsLinkAreOneTransaction()
{
    REmpjout first = dismissalOf(m_empId, QDate(2020, 1, 31));
    QVERIFY(TEmpjoutSet::SaveDismissal(first));

    // Already linked: the second dismissal is not kept half-stored.
    REmpjout second = dismissalOf(m_empId, QDate(2021, 5, 1));
    QVERIFY(!TEmpjoutSet::SaveDismissal(second));
    // A refused save leaves the record's Id at 0, and the employee still points at the first
    // dismissal.
    QCOMPARE(second.Id, 0);
    QCOMPARE(countOf(S("select count(*) from empjout where EmpId=:Id"), m_empId), 1);
    QCOMPARE(countOf(S("select JoutId from employee where Id=:Id"), m_empId), first.Id);

    // A link that fails inside the engine takes the new row with it.
    const int other = storeEmployee(S("李华"));
    // Either branch makes every update of an employee row fail inside the engine: the first
    // through a PL/pgSQL function and trigger, the other through a trigger calling RAISE(ABORT).
    if (TheDatabase->IsSqlServer()) {
        TheDatabase->Execute(S("create function qm_refuse() returns trigger language plpgsql as "
                               "'begin raise exception ''update refused''; end'"));
        TheDatabase->Execute(S("create trigger qm_refuse before update on employee for each row "
                               "execute function qm_refuse()"));
    } else {
        TheDatabase->Execute(S("create trigger qm_refuse before update on employee begin select "
                               "raise(abort, 'update refused'); end"));
    }
    REmpjout third = dismissalOf(other, QDate(2021, 5, 1));
    // The failing link throws QmError; third.Id stays 0 and only the first dismissal remains in
    // empjout.
    QVERIFY_THROWS_EXCEPTION(QmError, TEmpjoutSet::SaveDismissal(third));
    QCOMPARE(third.Id, 0);
    QCOMPARE(scalar(S("select count(*) from empjout")).toInt(), 1);
}

void tst_Lifecycle::undoingADismissalTakesItsReturnAlong()
{
    REmpjout d = dismissalOf(m_empId, QDate(2020, 1, 31));
    QVERIFY(TEmpjoutSet::SaveDismissal(d));
    // A return row keyed by the dismissal's id, so undoing the dismissal has to remove it too.
    TheDatabase->Execute(
        S("insert into empback(JoutId, Backdate, Backman) values(:Id, :Day, '王总')"),
        {MakeParameter(S("Id"), d.Id), MakeParameter(S("Day"), day(QDate(2020, 6, 1)))});

    REmpback back;
    // DeleteDismissalAndSync gets DeleteDismissal as its deleting step; the test then expects the
    // link, both rows and the located row's DisDate all to be cleared.
    back.Id = d.Id;
    back.EmpId = m_empId;
    TEmployeeSet set;
    TEmployeeWhere where;
    BuildEmployeeQuery(set, where);
    QVERIFY(set.DeleteDismissalAndSync(back, TEmpjoutSet::DeleteDismissal));
    QVERIFY(scalar(S("select JoutId from employee where Id=:Id"), {MakeParameter(S("Id"), m_empId)})
                .isNull());
    QVERIFY(set.Query()->Locate(S("Id"), m_empId));
    QVERIFY(set.Query()->FieldByName(S("DisDate"))->IsNull());
    QCOMPARE(scalar(S("select count(*) from empjout")).toInt(), 0);
    QCOMPARE(scalar(S("select count(*) from empback")).toInt(), 0);

    // The next dismissal gets the same id and no return.
    REmpjout again = dismissalOf(m_empId, QDate(2022, 2, 28));
    QVERIFY(TEmpjoutSet::SaveDismissal(again));
    // Ids restart once the table is empty again, so a leftover return would have attached to this
    // new dismissal; the zero count shows none did.
    QCOMPARE(again.Id, d.Id);
    QCOMPARE(scalar(S("select count(*) from empback")).toInt(), 0);

    // Undoing a dismissal nobody points to changes nothing.
    TheDatabase->Execute(S("update employee set JoutId=null"));
    back.Id = again.Id;
    // With JoutId cleared on every employee, this dismissal is unlinked: the call returns false
    // and its row stays.
    QVERIFY(!TEmpjoutSet::DeleteDismissal(back));
    QCOMPARE(scalar(S("select count(*) from empjout")).toInt(), 1);
}

void tst_Lifecycle::changingADismissalKeepsWhatWasRecordedWithIt()
{
    REmpjout d = dismissalOf(m_empId, QDate(2020, 1, 31));
    QVERIFY(TEmpjoutSet::SaveDismissal(d));

    // What a profile holds of a dismissal: no joining date, department or post.
    REmpback held;
    held.Id = d.Id;
    held.EmpId = m_empId;
    held.Disdate = d.Disdate;
    held.Distype = d.Distype;
    // Replaces the modal run of the editor: it checks what was loaded, changes only the reason,
    // saves, and hands back the dialog's result.
    SetModalRunner([](QDialog &dialog) {
        auto &editor = static_cast<TDisbackEditFrm &>(dialog);
        // QCOMPARE returns from the enclosing function on failure, so it sits in a void lambda
        // rather than directly in this runner, which returns an int.
        [&] {
            // Post and joining date appear although held lacks them, so the editor takes them from
            // the database.
            QCOMPARE(editor.edtDuty1->text(), S("会计"));
            QCOMPARE(editor.edtJoindate1->text(), S("2015-03-01"));
        }();
        editor.ComboBox1->setEditText(S("退休"));
        editor.Button1->click();
        return dialog.result();
    });
    REmpjout stored;
    QVERIFY(EditDismissal(held, {}, nullptr, &stored));

    // Only Distype was changed; the post, department and post date recorded by dismissalOf must
    // survive the save.
    TDataSet row;
    TheDatabase->Fill(row, S("select * from empjout where Id=:Id"), {MakeParameter(S("Id"), d.Id)});
    QCOMPARE(row.FieldByName(S("Distype"))->AsString(), S("退休"));
    QCOMPARE(row.FieldByName(S("OutDuty"))->AsString(), S("会计"));
    QCOMPARE(row.FieldByName(S("OutDeptId"))->AsString(), S("0100"));
    QCOMPARE(row.FieldByName(S("OutDutyDate"))->AsDateTime().date(), QDate(2015, 3, 1));
}

// The joining day itself passes with no message, so a dismissal may fall on the join date but not
// one day before it.
void tst_Lifecycle::dismissalEditorChecksItsEntries_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("message");
    QTest::newRow("no reason") << QString() << QDate(2020, 1, 1) << S("\r\n离职原因必须填写\t");
    QTest::newRow("before joining")
        << S("辞职") << QDate(2015, 2, 28) << S("\r\n离职日期不能早于入职日期(2015-03-01)\t");
    QTest::newRow("on the joining day") << S("辞职") << QDate(2015, 3, 1) << QString();
}

void tst_Lifecycle::dismissalEditorChecksItsEntries()
{
    QFETCH(QString, reason);
    QFETCH(QDate, date);
    QFETCH(QString, message);
    TEmployeeSet set;
    TEmployeeWhere where;
    BuildEmployeeQuery(set, where);
    // Positions the set on the stored employee so ReadEmployee returns that row.
    QVERIFY(set.Query()->Locate(S("Id"), m_empId));

    TDisbackEditFrm editor;
    editor.NewFor(set.ReadEmployee());
    QCOMPARE(editor.edtName1->text(), S("周明"));
    // A new dismissal defaults to today's date before the row's own date is put in.
    QCOMPARE(editor.DateTimePicker1->AsDate().toDateTime().date(), QDate::currentDate());
    editor.DateTimePicker1->SetAsDate(day(date));
    editor.ComboBox1->setEditText(reason);
    // Called directly rather than through a modal run, so the outcome is read from result() and
    // the prompter.
    editor.Button1Click();
    const int stored = scalar(S("select count(*) from empjout")).toInt();
    // No expected message means the entries pass, with one row stored and the dialog accepted;
    // otherwise the test expects exactly that one prompt and nothing stored.
    if (message.isEmpty()) {
        QCOMPARE(stored, 1);
        QCOMPARE(editor.result(), int(QDialog::Accepted));
    } else {
        QCOMPARE(m_prompter->texts(), QStringList{message});
        QCOMPARE(stored, 0);
    }
}

void tst_Lifecycle::eachRightIsChecked_data()
{
    QTest::addColumn<int>("right");
    QTest::newRow("save a dismissal") << 22;
    QTest::newRow("undo a dismissal") << 23;
    QTest::newRow("save a probation") << 50;
    QTest::newRow("delete a probation") << 49;
}

void tst_Lifecycle::eachRightIsChecked()
{
    QFETCH(int, right);
    REmpjout d = dismissalOf(m_empId, QDate(2020, 1, 31));
    QVERIFY(TEmpjoutSet::SaveDismissal(d));
    REmpTrial trial;
    trial.EmpId = m_empId;
    trial.TryDate1 = day(QDate(2020, 1, 1));
    QVERIFY(TTrialSet::SaveProbation(trial));
    // Five values that any of the four actions would change if it got past its rights check.
    const auto snapshot = [this] {
        return QStringList{scalar(S("select count(*) from empjout")).toString(),
            scalar(S("select Distype from empjout")).toString(),
            scalar(S("select JoutId from employee where Id=:Id"), {MakeParameter(S("Id"), m_empId)})
                .toString(),
            scalar(S("select count(*) from emptrials")).toString(),
            scalar(S("select TryJob from emptrials")).toString()};
    };
    const QStringList before = snapshot();

    // Every other right of the catalogue, so only the one under test is missing.
    QString rights = S(",");
    for (int r : {9, 10, 22, 23, 49, 50})
        if (r != right)
            rights += QString::number(r) + S(",");
    loginWith(rights);
    REmpback back;
    back.Id = d.Id;
    // Changed before the attempts, so a save that slipped through would alter Distype or TryJob in
    // the snapshot.
    d.Distype = S("退休");
    trial.TryJob = S("出纳");
    const std::function<bool()> actions[] = {[&] { return TEmpjoutSet::SaveDismissal(d); },
        [&] { return TEmpjoutSet::DeleteDismissal(back); },
        [&] { return TTrialSet::SaveProbation(trial); },
        [&] {
            return TTrialSet::DeleteProbation(trial);
        }};
    // 22, 23 and 50 pick actions 0 to 2, and 49 picks 3. The closing check runs action (index + 2)
    // % 4, giving 0→2, 1→3, 2→0 and 3→1, so each dismissal action pairs with a probation action
    // whose right the operator still holds.
    const int index = right == 22 ? 0 : right == 23 ? 1 : right == 50 ? 2 : 3;
    // The test expects a missing right to throw SilentAbort after showing the rights prompt, with
    // all five snapshot values unchanged.
    QVERIFY_THROWS_EXCEPTION(SilentAbort, actions[index]());
    QCOMPARE(m_prompter->lastText(), rightsMessage(right));
    QCOMPARE(snapshot(), before);
    // The operations the operator may run still work.
    QVERIFY(actions[(index + 2) % 4]());
}

void tst_Lifecycle::joiningEditorKeepsWhatItDoesNotShow()
{
    // Sets columns the joining editor has no field for, so the save can be checked to leave them
    // as they were.
    TheDatabase->Execute(S("update empjoin set Jointype='招聘', BankId='6222', DutyDeptId='0200', "
                           "DutyName='主管' where EmpId=:Id"),
        {MakeParameter(S("Id"), m_empId)});
    TEmployeeSet set;
    TEmployeeWhere where;
    BuildEmployeeQuery(set, where);
    QVERIFY(set.Query()->Locate(S("Id"), m_empId));
    // JoinRecordOf reads these back into the record handed to the editor.
    REmpjoin join = JoinRecordOf(set.ReadEmployee());
    QCOMPARE(join.Jointype, S("招聘"));

    SetModalRunner([](QDialog &dialog) {
        auto &editor = static_cast<TEmpjoinEditFrm &>(dialog);
        [&] {
            QCOMPARE(editor.edtCode1->text(), S("A-周明"));
            QCOMPARE(editor.edtDuty1->currentText(), S("会计"));
        }();
        editor.edtComeFrom1->setEditText(S("猎头"));
        editor.Button1->click();
        return dialog.result();
    });
    // The save passes through SaveJoinFullAndSync, so the set's located row is updated along with
    // the table.
    QVERIFY(EditJoining(join, [&set](REmpjoin &j) { return set.SaveJoinFullAndSync(j); }));
    QCOMPARE(m_prompter->lastText(), S("\r\n操作成功, 周明的入职信息已保存.\t"));

    TDataSet row;
    TheDatabase->Fill(
        row, S("select * from empjoin where EmpId=:Id"), {MakeParameter(S("Id"), m_empId)});
    QCOMPARE(row.FieldByName(S("ComeFrom"))->AsString(), S("猎头"));
    QCOMPARE(row.FieldByName(S("Jointype"))->AsString(), S("招聘"));
    QCOMPARE(row.FieldByName(S("BankId"))->AsString(), S("6222"));
    QCOMPARE(row.FieldByName(S("DutyDeptId"))->AsString(), S("0200"));
    QCOMPARE(row.FieldByName(S("DutyName"))->AsString(), S("主管"));
    QCOMPARE(row.FieldByName(S("JoinDuty"))->AsString(), S("会计"));
    // The set's row shows the new value without a fresh query.
    QCOMPARE(set.Query()->FieldByName(S("ComeFrom"))->AsString(), S("猎头"));
}

void tst_Lifecycle::joiningEditorRefusesMissingEntries()
{
    REmpjoin join;
    join.EmpId = m_empId;
    join.EmpName = S("周明");
    join.EmployType = S("合同工");
    join.JoinDuty = S("会计");
    TEmpjoinEditFrm editor;
    // The record leaves the joining department empty, which the save refuses with a single prompt.
    editor.ShowJoin(join);
    editor.Button1Click();
    QCOMPARE(m_prompter->texts(), QStringList{S("\r\n聘用部门必须填写\t")});
    QCOMPARE(editor.result(), int(QDialog::Rejected));
    // After the refusal the dialog is rejected and reports no change.
    QVERIFY(!editor.Changed());
}

void tst_Lifecycle::probationIsOneRowPerEmployee()
{
    TEmployeeSet set;
    TEmployeeWhere where;
    BuildEmployeeQuery(set, where);
    QVERIFY(set.Query()->Locate(S("Id"), m_empId));
    TTrialEditFrm editor;
    editor.NewFor(set.ReadEmployee());
    // Saves through the set so its located row also gets the probation columns, which the TryJob
    // check below reads.
    editor.OnSave = [&set](REmpTrial &t) {
        return set.SaveProbationAndSync(t, TTrialSet::SaveProbation);
    };
    editor.ComboBox2->setEditText(S("出纳"));
    editor.Button1Click();
    // The probation row's TryId equals the employee Id, which is what keeps it to one row per
    // employee.
    QCOMPARE(editor.Record().TryId, m_empId);
    QCOMPARE(scalar(S("select count(*) from emptrials")).toInt(), 1);
    // An untouched wage box stores NULL, not 0.
    QVERIFY(scalar(S("select TryWage from emptrials")).isNull());
    QCOMPARE(set.Query()->FieldByName(S("TryJob"))->AsString(), S("出纳"));

    // Started today, not assessed: on probation.
    const auto trying = [](TEmployeeWhere &w) {
        w.TryingFld->SetValue(true);
    };
    QCOMPARE(listed(trying), QStringList{S("周明")});

    REmpTrial assessed = editor.Record();
    assessed.TryWage = 3500.5;
    assessed.TestDate = day(QDate::currentDate());
    // Saving the same record again updates the row in place. It stays one row, now with a wage and
    // a test date, and that takes the employee off the on-probation list.
    QVERIFY(TTrialSet::SaveProbation(assessed));
    QCOMPARE(scalar(S("select count(*) from emptrials")).toInt(), 1);
    QCOMPARE(scalar(S("select TryWage from emptrials")).toDouble(), 3500.5);
    QVERIFY(listed(trying).isEmpty());

    QVERIFY(set.DeleteProbationAndSync(assessed, TTrialSet::DeleteProbation));
    // The set's row loses its TryId once the probation is gone.
    QVERIFY(set.Query()->FieldByName(S("TryId"))->IsNull());
    // Deleted already (by someone else): says so.
    QVERIFY(!TTrialSet::DeleteProbation(assessed));
}

void tst_Lifecycle::probationEditorChecksWageAndPeriod_data()
{
    QTest::addColumn<QString>("wage");
    QTest::addColumn<int>("lastDay");
    QTest::addColumn<QString>("message");
    // The expected prompt is built with QmText::NotANumber so it matches the editor's own wording.
    QTest::newRow("wage not a number")
        << S("12a") << 0 << S("\r\n") + QmText::NotANumber(S("12a")) + S("\t");
    QTest::newRow("end before start") << S("100") << -1 << S("\r\n试用截止日期不能早于试用日期\t");
    // An empty wage with the end on today is accepted, so a probation may last one day.
    QTest::newRow("one day") << QString() << 0 << QString();
}

void tst_Lifecycle::probationEditorChecksWageAndPeriod()
{
    QFETCH(QString, wage);
    QFETCH(int, lastDay);
    QFETCH(QString, message);
    // Only the Id is set, yet the editor stores a probation row from it.
    REmployee employee;
    employee.Id = m_empId;
    TTrialEditFrm editor;
    editor.NewFor(employee);
    editor.Edit1->setText(wage);
    editor.DateTimePicker2->SetAsDate(day(QDate::currentDate().addDays(lastDay)));
    editor.Button1Click();
    // The test expects exactly one prompt on refusal and none on success; a refusal stores
    // nothing.
    QCOMPARE(m_prompter->texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(scalar(S("select count(*) from emptrials")).toInt(), message.isEmpty() ? 1 : 0);
}

// Ends at both edges of the current month count. The day before, the first day after and the same
// month a year earlier do not, so the month filter also checks the year.
void tst_Lifecycle::probationReminderCountsThisMonthOnly_data()
{
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<bool>("counted");
    QTest::newRow("first day, morning") << day(first) << true;
    QTest::newRow("last day, evening")
        << QDateTime(first.addMonths(1).addDays(-1), QTime(23, 59)) << true;
    QTest::newRow("last day of last month") << day(first.addDays(-1)) << false;
    QTest::newRow("first day of next month") << day(first.addMonths(1)) << false;
    QTest::newRow("this month last year") << day(first.addYears(-1)) << false;
}

void tst_Lifecycle::probationReminderCountsThisMonthOnly()
{
    QFETCH(QDateTime, end);
    QFETCH(bool, counted);
    REmpTrial trial;
    trial.EmpId = m_empId;
    // The start lies three months earlier, in another month, so only TryDate2 can place the row in
    // the current month.
    trial.TryDate1 = day(end.date().addMonths(-3));
    trial.TryDate2 = end;
    QVERIFY(TTrialSet::SaveProbation(trial));
    // TryMonthFld gets the month number alone, yet the row from last year must still be left out.
    const int month = QDate::currentDate().month();
    const QStringList names
        = listed([month](TEmployeeWhere &w) { w.TryMonthFld->SetValue(month); });
    QCOMPARE(names, counted ? QStringList{S("周明")} : QStringList{});
}

// The moc output is included because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_Lifecycle)
#include "tst_lifecycle.moc"
