/*
 * Checks the contract and certificate modules against a database engine. Each test seeds rows with
 * insertRow-based helpers, then compares what the module sets list, what CountRows reports and
 * what the employee search returns. It also drives the list windows and editors: ScriptedPrompter
 * records each message, and SetModalRunner answers dialogs in place of a user. init builds a fresh
 * engine, project objects, startup data and operator for every test, and cleanup takes them down
 * in reverse so no state leaks between tests.
 */
#include "CertificateList.h"
#include "ContractList.h"
#include "EmployeeSet.h"
#include "EmployeeWhere.h"
#include "KeyValue2.h"
#include "Operator.h"
#include "RecordFixture.h"
#include "TestSupport.h"
#include "qmDBCtrls.h"
#include "qmDBGrids.h"
#include "qmProj.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

using namespace RecordFixture;
using Ids = QList<int>;

// Contracts and certificates: their validity states as the lists, the
// employee search and the reminder counts see them, the validity period,
// the certificate pictures, saves of records that have gone, the windows.
class tst_Contracts : public QObject
{
    Q_OBJECT

private slots:
    // Global data rows from addEngineRows make Qt Test run every test function once per engine
    // row.
    void initTestCase_data() { addEngineRows(); }
    void init();
    void cleanup();

    void statesSearchAndCountAgree_data();
    void statesSearchAndCountAgree();
    void validityPeriodCountsBothDays_data();
    void validityPeriodCountsBothDays();
    void picturesAreStoredAsGivenAndListedWithout();
    void batchUpdatesKeepThePictures();
    void staleSaveOfAReusedIdChangesNothing();
    void restrictedOperatorSeesOnlyVisibleDepartments();
    void contractWindowChecksAndStores();
    void certificateDialogChecksAndStores();
    void certificatePictureIsChangedThroughTheEditor();
    void listsOfferTheStatesAndTheValuesInUse();

private:
    // Created first in init and reset last in cleanup, after the project objects and globals that
    // use the database are gone.
    std::unique_ptr<EngineFixture> m_fixture;
    // Records the text of each message shown and supplies scripted answers; tests clear it before
    // a step whose message they compare.
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

namespace {

// Read on each call, so the dates below follow the clock of the machine running the tests.
QDate today()
{
    return QDate::currentDate();
}

// The days, relative to today, on which the records of employees 1 to 6
// expire: yesterday, today late in the evening, tomorrow, in 30 days (late
// in the evening) and in 31 days; employee 6's never does.
const QList<QVariant> &expiries()
{
    // Index emp - 1 holds employee emp's expiry. The static list is built on first use and shared
    // by every data row. Entries 2 and 4 fall at 23:59, so the state boundaries are tested late in
    // the day and not only at midnight.
    static const QList<QVariant> days = {
        day(today().year(), today().month(), today().day()).addDays(-1),
        QDateTime(today(), QTime(23, 59)),
        day(today().year(), today().month(), today().day()).addDays(1),
        QDateTime(today().addDays(30), QTime(23, 59)),
        day(today().year(), today().month(), today().day()).addDays(31),
        QVariant(),
    };
    return days;
}

// Ids 1 to 6 exist after this: 5 and 6 follow the employees that addStaff adds.
void addSixEmployees()
{
    addStaff();
    addEmployee(5, S("赵六"), QStringLiteral("05"));
    addEmployee(6, S("钱七"), QStringLiteral("06"));
}

// The start date defaults to a null QVariant, which leaves Validate null for callers that only
// care about the expiry in Invalidate.
void addContract(int id, int empId, const QVariant &expiry, const QVariant &start = QVariant())
{
    insertRow(QStringLiteral("contracts"),
        {{QStringLiteral("ContractId"), id}, {QStringLiteral("EmpId"), empId},
            {QStringLiteral("ContractType"), S("固定期限")}, {QStringLiteral("Validate"), start},
            {QStringLiteral("Invalidate"), expiry}});
}

// The expiry goes to ValidateTo; CertImage is left unset, so tests that need a picture write it
// with a separate update.
void addCertificate(int id, int empId, const QVariant &expiry)
{
    insertRow(QStringLiteral("certificates"),
        {{QStringLiteral("Id"), id}, {QStringLiteral("EmpId"), empId},
            {QStringLiteral("CertName"), S("电工证")},
            {QStringLiteral("CertCode"), QStringLiteral("A1")},
            {QStringLiteral("ValidateTo"), expiry}});
}

// Walks the set's query from First to Eof and collects EmpId. It sorts the result so comparisons
// do not depend on the order the set returns.
template <typename R> Ids listedEmployees(const TModuleSet<R> &set)
{
    Ids ids;
    TDataSet *rows = set.Query();
    for (rows->First(); !rows->Eof(); rows->Next())
        ids << rows->FieldByName(QStringLiteral("EmpId"))->AsInteger();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Sets only the contract or the certificate reminder flag on an employee search and returns the
// ids in query order. Callers compare against ascending lists, so they rely on that order.
Ids searchedEmployees(bool contractHint)
{
    TEmployeeWhere where;
    (contractHint ? where.ContractHintFld : where.CertHintFld)->SetValue(true);
    TEmployeeSet set;
    BuildEmployeeQuery(set, where);
    Ids ids;
    for (set.Query()->First(); !set.Query()->Eof(); set.Query()->Next())
        ids << set.Query()->FieldByName(QStringLiteral("Id"))->AsInteger();
    return ids;
}

// Id and EmpId are both set to id, so the editors see the same number whichever field they read.
REmployee employee(int id, const QString &name, const QString &code)
{
    REmployee e;
    e.Id = id;
    e.EmpId = id;
    e.Name = name;
    e.Code = code;
    return e;
}

// Counts grid rows, which is what the window shows after it loads.
int rows(TRecordListFrm &list)
{
    return list.Grid1->RowCount();
}

} // namespace

// The order matters: project objects and startup data need the engine, and the operator is loaded
// as sa only once settings and rights exist.
void tst_Contracts::init()
{
    QM_INIT_ENGINE(m_fixture);
    CreateProjectObjects();
    LoadStartupData();
    m_prompter = std::make_unique<ScriptedPrompter>();
    TheOperator->Load(QStringLiteral("sa"));
}

// Deferred deletes are flushed first, so windows closed with deleteLater go while the engine still
// exists. The operator and its rights are reset because
// restrictedOperatorSeesOnlyVisibleDepartments narrows them.
void tst_Contracts::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetModalRunner(nullptr);
    m_prompter.reset();
    TheOperator->Clear();
    TheOperatorRight = ROperatorRight();
    FreeProjectObjects();
    installGlobals(nullptr);
    m_fixture.reset();
}

// With 0 reminder days the 提醒 state lists nobody, both in the set and in the employee search.
void tst_Contracts::statesSearchAndCountAgree_data()
{
    QTest::addColumn<bool>("contracts");
    QTest::addColumn<int>("days");
    QTest::addColumn<Ids>("soon");
    QTest::newRow("contracts, 30 days") << true << 30 << Ids{3, 4};
    QTest::newRow("contracts, no reminder") << true << 0 << Ids{};
    QTest::newRow("certificates, 30 days") << false << 30 << Ids{3, 4};
    QTest::newRow("certificates, no reminder") << false << 0 << Ids{};
}

void tst_Contracts::statesSearchAndCountAgree()
{
    QFETCH(bool, contracts);
    QFETCH(int, days);
    QFETCH(Ids, soon);
    addSixEmployees();
    // Only the reminder setting for the kind under test is changed; the other keeps its startup
    // value.
    TheSettings->SetInt(contracts ? ContractReminderDaysKey : CertificateReminderDaysKey, days);
    // Employee emp gets one record, with expiry expiries().at(emp - 1); record id equals employee
    // id.
    for (int emp = 1; emp <= 6; ++emp)
        contracts ? addContract(emp, emp, expiries().at(emp - 1))
                  : addCertificate(emp, emp, expiries().at(emp - 1));

    struct Case
    {
        const char *word;
        Ids expected;
    };
    const Ids all{1, 2, 3, 4, 5, 6};
    // Employees 1 and 2 (yesterday, today at 23:59) are 失效. Employees 3 to 6 are 有效, and the
    // open-ended word names only employee 6. With 30 days, 提醒 holds 3 (tomorrow) and 4 (30 days,
    // 23:59) but not 5 (31 days). 不限 and an empty word list all six.
    const QList<Case> cases{
        {"失效", {1, 2}},
        {"有效", {3, 4, 5, 6}},
        {contracts ? "无固定期限" : "永久有效", {6}},
        {"提醒", soon},
        {"不限", all},
        {"", all},
    };
    // Generic, so one body serves both set types; hint is the state field of the given where
    // (InvalidHintFld or ValidHintFld).
    auto check = [&](auto &set, auto &where, TField *hint) {
        for (const Case &c : cases) {
            where.Reset();
            hint->SetValue(S(c.word));
            set.Load(where);
            // The state word is the failure message, so a failing row names the state that
            // disagreed.
            QVERIFY2(listedEmployees(set) == c.expected, c.word);
        }
        where.Reset();
        hint->SetValue(S("提醒"));
        // What the main window counts and what its reminder node lists.
        QCOMPARE(set.Spec().CountRows(where), soon.size());
        QCOMPARE(searchedEmployees(contracts), soon);
    };
    if (contracts) {
        TContractSet set;
        TContractWhere where;
        check(set, where, where.InvalidHintFld);
    } else {
        TCertificateSet set;
        TCertificateWhere where;
        check(set, where, where.ValidHintFld);
    }
}

// Both ends are counted. 2023-01-01 to 2023-12-31 is 364 days apart, plus 1 gives 365. One day
// gives 1, and reversed dates give the same 365. A missing end on either side gives a null period.
void tst_Contracts::validityPeriodCountsBothDays_data()
{
    QTest::addColumn<QVariant>("start");
    QTest::addColumn<QVariant>("expiry");
    QTest::addColumn<QVariant>("days");
    QTest::newRow("a common year")
        << QVariant(day(2023, 1, 1)) << QVariant(day(2023, 12, 31)) << QVariant(365);
    QTest::newRow("one day") << QVariant(day(2024, 2, 29)) << QVariant(day(2024, 2, 29))
                             << QVariant(1);
    QTest::newRow("dates the wrong way round")
        << QVariant(day(2023, 12, 31)) << QVariant(day(2023, 1, 1)) << QVariant(365);
    QTest::newRow("open-ended") << QVariant(day(2023, 1, 1)) << QVariant() << QVariant();
    QTest::newRow("no start date") << QVariant() << QVariant(day(2023, 12, 31)) << QVariant();
}

void tst_Contracts::validityPeriodCountsBothDays()
{
    QFETCH(QVariant, start);
    QFETCH(QVariant, expiry);
    QFETCH(QVariant, days);
    addStaff();
    addContract(1, 1, expiry, start);
    TContractSet set;
    TContractWhere where;
    set.Load(where);
    // The set holds one contract, so the current row is the one just added.
    const TField *validays = set.Query()->FieldByName(QStringLiteral("Validays"));
    // Null is checked first; an invalid days value in the data means a null Validays is expected.
    QCOMPARE(validays->IsNull(), !days.isValid());
    if (days.isValid())
        QCOMPARE(validays->AsInteger(), days.toInt());
}

void tst_Contracts::picturesAreStoredAsGivenAndListedWithout()
{
    addStaff();
    // Bytes no encoder would write back the same: a PNG signature, NULs and
    // a run of every byte value.
    QByteArray picture("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    // The 16-byte head plus 70000 cycled bytes gives 70016 bytes, with each value 0 to 255
    // repeated many times.
    for (int i = 0; i < 70000; ++i)
        picture.append(static_cast<char>(i % 256));
    TCertificateSet set;
    TCertificateWhere where;
    set.Load(where);
    RCertificate certificate;
    certificate.EmpId = 1;
    certificate.CertName = S("电工证");
    certificate.CertCode = QStringLiteral("A1");
    certificate.CertImage = picture;
    // First certificate, so PostRecord assigns id 1 and writes it back into the record.
    QVERIFY(set.PostRecord(certificate));
    QCOMPARE(certificate.Id, 1);
    // ReadCertImage reads the column back from the database, so this compares stored bytes, not
    // the record in memory.
    QCOMPARE(ReadCertImage(1), picture);

    // The list holds no picture; opening the certificate reads it.
    QVERIFY(!set.Query()->FindField(QStringLiteral("CertImage")));
    set.Load(where);
    RCertificate listed;
    // ReadRecord takes the current list row, which has no picture column; LoadDetails then fetches
    // the image for that id.
    set.ReadRecord(listed);
    QVERIFY(listed.CertImage.isEmpty());
    set.Spec().LoadDetails(listed);
    QCOMPARE(listed.CertImage, picture);

    // Only Notes changes; the picture must survive a save of a record read from the list and
    // completed by LoadDetails.
    listed.Notes = S("复印件");
    QVERIFY(set.PostRecord(listed));
    QCOMPARE(ReadCertImage(1), picture);
    // Taking the picture away stores NULL, not an empty value.
    listed.CertImage.clear();
    QVERIFY(set.PostRecord(listed));
    QCOMPARE(count(QStringLiteral("select count(*) from certificates where CertImage is null")), 1);
}

void tst_Contracts::batchUpdatesKeepThePictures()
{
    addStaff();
    // The explicit length keeps the NUL byte and the text after it.
    const QByteArray picture("\xff\xd8\xff\xe0\0scan", 9);
    for (int id : {1, 2}) {
        addCertificate(id, id, QVariant());
        TheDatabase->Execute(
            QStringLiteral("update certificates set CertImage=:P where Id=%1").arg(id), {},
            {TxDBParameter{QStringLiteral("P"), picture}});
    }
    TCertificateListFrm list;
    const TBatchHandler &batch = list.Grid1->BatchHandler();
    // A grid without a batch handler converts to false here, and Run below needs its BatchProc.
    QVERIFY(batch);
    // Rows 0 and 1 of the grid's dataset are the two certificates; Notes is set on both in one
    // run.
    QVERIFY(BatchUpdate::Run(
        *list.Grid1->DataSet(), {0, 1}, QStringLiteral("Notes"), S("已复核"), batch.BatchProc));
    QCOMPARE(count(QStringLiteral("select count(*) from certificates where Notes=:N"),
                 {MakeParameter(QStringLiteral("N"), S("已复核"))}),
        2);
    QCOMPARE(ReadCertImage(1), picture);
    QCOMPARE(ReadCertImage(2), picture);
}

void tst_Contracts::staleSaveOfAReusedIdChangesNothing()
{
    addStaff();
    // Generic over module, set, where and record type, so contracts and certificates share the
    // same check of a stale save onto a reused id.
    auto check = [](const auto &spec, auto &set, auto &where, auto first, auto other) {
        using R = std::decay_t<decltype(first)>;
        R shown = first;
        QVERIFY(spec.StoreRecord(shown));
        // Deleted meanwhile, and its id taken by another employee's record.
        QVERIFY(spec.DeleteRecordById(spec.Key(shown)));
        R taken = other;
        QVERIFY(spec.StoreRecord(taken));
        // The test depends on the engine handing out the freed key again, so it checks that rather
        // than assuming it.
        QCOMPARE(spec.Key(taken), spec.Key(shown));

        set.Load(where);
        // The record still carries the key but belongs to first's employee; the save must be
        // refused.
        QVERIFY(!set.PostRecord(shown));
        R stored;
        // The set's current row after the refused save is still other's record.
        set.ReadRecord(stored);
        QCOMPARE(stored.EmpId, other.EmpId);
        // Exactly one row for other's employee and none for first's: the stale save neither
        // overwrote nor re-inserted.
        QCOMPARE(count(QStringLiteral("select count(*) from %1 where EmpId=%2")
                           .arg(spec.Writes.table)
                           .arg(other.EmpId)),
            1);
        QCOMPARE(count(QStringLiteral("select count(*) from %1 where EmpId=%2")
                           .arg(spec.Writes.table)
                           .arg(first.EmpId)),
            0);
    };
    RContract a;
    a.EmpId = 1;
    a.ContractType = S("固定期限");
    a.Contractmarks = S("张三的");
    // b copies a and changes only EmpId and the marks, so a wrong overwrite would show in EmpId.
    RContract b = a;
    b.EmpId = 2;
    b.Contractmarks = S("李四的");
    TContractSet contracts;
    TContractWhere contractWhere;
    check(ContractModule(), contracts, contractWhere, a, b);

    RCertificate c;
    c.EmpId = 1;
    c.CertName = S("电工证");
    c.CertCode = QStringLiteral("A1");
    RCertificate d = c;
    d.EmpId = 2;
    TCertificateSet certificates;
    TCertificateWhere certificateWhere;
    check(CertificateModule(), certificates, certificateWhere, c, d);
}

// Every contract and certificate expires in 2 days, so with 30 reminder days all six are
// reminders. Only department visibility then decides what is listed.
void tst_Contracts::restrictedOperatorSeesOnlyVisibleDepartments()
{
    addSixEmployees();
    TheSettings->SetInt(ContractReminderDaysKey, 30);
    TheSettings->SetInt(CertificateReminderDaysKey, 30);
    for (int emp = 1; emp <= 6; ++emp) {
        addContract(emp, emp, day(today().year(), today().month(), today().day()).addDays(2));
        addCertificate(emp, emp, day(today().year(), today().month(), today().day()).addDays(2));
    }
    // Employees 1 and 2 sit in 0101, the rest in 02. With the right for 01, exactly 1 and 2 are
    // expected, so 0101 counts as visible through 01.
    TheDatabase->Execute(QStringLiteral("update empjoin set DutyDeptId='0101' where EmpId<3"));
    TheDatabase->Execute(QStringLiteral("update empjoin set DutyDeptId='02' where EmpId>=3"));
    // The rights are set before any window is built, because the lists are checked right after
    // construction.
    TheOperatorRight.EmpRight.AllDepts = false;
    TheOperatorRight.EmpRight.Depts = {RShortDept{QStringLiteral("01")}};

    TContractListFrm contracts;
    QCOMPARE(rows(contracts), 2);
    TCertificateListFrm certificates;
    QCOMPARE(rows(certificates), 2);
    TContractWhere soonContracts;
    soonContracts.InvalidHintFld->SetValue(S("提醒"));
    QCOMPARE(ContractModule().CountRows(soonContracts), 2);
    TCertificateWhere soonCertificates;
    soonCertificates.ValidHintFld->SetValue(S("提醒"));
    QCOMPARE(CertificateModule().CountRows(soonCertificates), 2);
    QCOMPARE(searchedEmployees(true), (Ids{1, 2}));
    QCOMPARE(searchedEmployees(false), (Ids{1, 2}));
}

void tst_Contracts::contractWindowChecksAndStores()
{
    addStaff();
    TContractListFrm list;
    QCOMPARE(list.objectName(), QStringLiteral("ContractListFrm"));
    QCOMPARE(list.windowTitle(), S("合同库"));
    // NewFor starts a record for employee 1 in the editor; no expiry is filled in by default.
    auto *editor = list.CreateEditor();
    editor->NewFor(employee(1, S("张三"), QStringLiteral("01")));
    QVERIFY(editor->Record().Invalidate.isNull());

    struct Step
    {
        std::function<void()> change;
        const char *message; // nullptr: it saves
        QWidget *focus;
    };
    const QDateTime signedOn = day(2024, 3, 1);
    // Signed 2024-03-01, valid from 03-11. An expiry of 02-29 is before signing, and 03-06 is
    // after signing but before the start. Only 2027-03-01 saves.
    const QList<Step> steps{
        {[] {}, "类别必须填写", editor->cmbContractType1},
        {[&] {
             editor->cmbContractType1->setEditText(S("固定期限"));
             editor->edtSigndate1->SetAsDate(signedOn);
             editor->edtValidate1->SetAsDate(signedOn.addDays(10));
             editor->edtInvalidate1->SetAsDate(signedOn.addDays(-1));
         },
            "失效日期不能早于签订日期", editor->edtInvalidate1},
        {[&] { editor->edtInvalidate1->SetAsDate(signedOn.addDays(5)); },
            "失效日期不能早于生效日期", editor->edtInvalidate1},
        {[&] { editor->edtInvalidate1->SetAsDate(signedOn.addYears(3)); }, nullptr, nullptr},
    };
    for (const Step &step : steps) {
        m_prompter->clear();
        // Steps build on each other: each change is applied to what the previous steps left in the
        // editor.
        step.change();
        editor->OkBtn1->click();
        if (step.message) {
            // The prompter records the message framed by a leading \r and a trailing \t; a refused
            // save keeps the editor out of viewing mode.
            QCOMPARE(m_prompter->lastText(), S("\r") + S(step.message) + S("\t"));
            QVERIFY(!editor->Viewing());
        }
    }
    // The prompter was cleared before the last step, so this shows the final save raised no
    // message.
    QVERIFY(m_prompter->shown().isEmpty());
    QVERIFY(editor->Viewing());
    QCOMPARE(editor->Record().ContractId, 1);
    QCOMPARE(rows(list), 1);
    // Start 2024-03-11, expiry 2027-03-01: 1095 days to 2027-03-11, minus 10 is 1085, and counting
    // both days gives 1086.
    QCOMPARE(list.Grid1->DataSet()->FieldByName(QStringLiteral("Validays"))->AsInteger(),
        static_cast<int>(signedOn.date().addDays(10).daysTo(signedOn.date().addYears(3))) + 1);

    // Deleted behind the window and the id given to 李四's contract: the
    // window's save fails and says so, and 李四's contract stays his.
    QVERIFY(ContractModule().DeleteRecordById(1));
    RContract other;
    other.EmpId = 2;
    other.ContractType = S("劳务");
    QVERIFY(ContractModule().StoreRecord(other));
    QCOMPARE(other.ContractId, 1);
    editor->EditAction1->trigger();
    editor->edtContractNo1->setText(QStringLiteral("HT-9"));
    editor->OkBtn1->click();
    QVERIFY(m_prompter->lastText().contains(S("保存失败, 记录不存在或被删除")));
    QVERIFY(!editor->Viewing());
    QCOMPARE(count(QStringLiteral("select count(*) from contracts where EmpId=2")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from contracts where ContractNo='HT-9'")), 0);
    // Leaves the editor's edit state before the window is destroyed.
    editor->CancelBtn1->click();
}

void tst_Contracts::certificateDialogChecksAndStores()
{
    addStaff();
    TEmpCertificateFra frame;
    REmployees zhang;
    zhang.Employee = employee(1, S("张三"), QStringLiteral("01"));
    frame.ShowEmployee(zhang);

    // 添加: each entry the dialog refuses, then a save with a picture.
    QStringList refused;
    const QByteArray picture("\xff\xd8\xff\xe0 not decoded here", 21);
    // Runs instead of the dialog's modal loop. Any dialog other than the certificate editor is
    // rejected. Expiry 04-30 is set before start 05-01, so the third refusal is about dates.
    SetModalRunner([&](QDialog &dialog) {
        auto *edit = qobject_cast<TCertificateEditFrm *>(&dialog);
        if (!edit)
            return int(QDialog::Rejected);
        edit->edtValidateFrom1->SetAsDate(day(2024, 5, 1));
        edit->edtValidateTo1->SetAsDate(day(2024, 4, 30));
        for (const auto &fill : std::initializer_list<std::function<void()>>{[] {},
                 [edit] { edit->cmbCertName1->setEditText(S("电工证")); },
                 [edit] { edit->edtCertCode1->setText(QStringLiteral("T-1")); },
                 [edit] {
                     edit->edtValidateTo1->SetAsDate(day(2027, 4, 30));
                 }}) {
            fill();
            m_prompter->clear();
            edit->OkBtn1->click();
            if (!m_prompter->shown().isEmpty())
                refused << m_prompter->lastText();
        }
        return edit->result();
    });
    // 添加 opens the editor dialog through the modal runner above.
    frame.Button1->click();
    QCOMPARE(refused,
        (QStringList{S("\r证件名称必须填写\t"), S("\r证件号码必须填写\t"),
            S("\r失效日期不能早于生效日期\t")}));
    QCOMPARE(frame.Grid1->RowCount(), 1);
    // No picture was given, so the column must be NULL.
    QCOMPARE(count(QStringLiteral("select count(*) from certificates where EmpId=1 and "
                                  "CertCode='T-1' and CertImage is null")),
        1);

    // 修改 shows the stored picture; the certificate taken by another
    // employee meanwhile is not overwritten, and the dialog says so.
    TheDatabase->Execute(QStringLiteral("update certificates set CertImage=:P"), {},
        {TxDBParameter{QStringLiteral("P"), picture}});
    QByteArray shown;
    // Moves every certificate to employee 2 before OK, so the row the dialog edits is no longer
    // employee 1's when it saves.
    SetModalRunner([&](QDialog &dialog) {
        auto *edit = qobject_cast<TCertificateEditFrm *>(&dialog);
        shown = edit->Record().CertImage;
        TheDatabase->Execute(QStringLiteral("update certificates set EmpId=2"));
        edit->edtNotes1->setPlainText(S("原件"));
        edit->OkBtn1->click();
        return edit->result();
    });
    // 修改 opens the current row's certificate in the editor.
    frame.Button2->click();
    QCOMPARE(shown, picture);
    QVERIFY(m_prompter->lastText().contains(S("保存失败, 记录不存在或被删除")));
    QCOMPARE(count(QStringLiteral("select count(*) from certificates where EmpId=2")), 1);
    // The refused save wrote nothing: the note's text is absent and the stored picture is
    // unchanged.
    QCOMPARE(count(QStringLiteral("select count(*) from certificates where Notes like '%原%'")), 0);
    QCOMPARE(ReadCertImage(1), picture);
}

void tst_Contracts::certificatePictureIsChangedThroughTheEditor()
{
    addStaff();
    addCertificate(1, 1, QVariant());
    // The explicit length keeps the leading NUL byte.
    const QByteArray scan("\0\x01stored scan", 13);
    const QByteArray replaced("\xff\xd8\xff\xe0\0new\xff", 9);
    TheDatabase->Execute(QStringLiteral("update certificates set CertImage=:P"), {},
        {TxDBParameter{QStringLiteral("P"), scan}});
    TEmpCertificateFra frame;
    REmployees zhang;
    zhang.Employee = employee(1, S("张三"), QStringLiteral("01"));
    frame.ShowEmployee(zhang);

    // The editor gets the stored bytes and its answer is stored as given;
    // an emptied picture is stored as NULL.
    QList<QByteArray> given;
    // Two rounds: the editor first replaces the picture, then empties it. Each round sees what the
    // previous one stored: the scan, then the replacement.
    for (const QByteArray &answer : {replaced, QByteArray()}) {
        // The picture editor gets the current bytes by reference and returns true after writing
        // its answer into them.
        SetPictureEditor([&given, answer](QByteArray &bytes, QWidget *) {
            given << bytes;
            bytes = answer;
            return true;
        });
        SetModalRunner([](QDialog &dialog) {
            auto *edit = qobject_cast<TCertificateEditFrm *>(&dialog);
            // QVERIFY returns from the function it is in, so it sits in a void lambda inside a
            // runner that must return an int.
            [&] {
                QVERIFY(edit->imgCertImage1->btnImage1->isEnabled());
            }();
            edit->imgCertImage1->btnImage1->click();
            edit->OkBtn1->click();
            return edit->result();
        });
        frame.Button2->click();
    }
    // Cleared so the dialog built below has no picture editor.
    SetPictureEditor(nullptr);
    QCOMPARE(given, (QList<QByteArray>{scan, replaced}));
    QCOMPARE(count(QStringLiteral("select count(*) from certificates where CertImage is null")), 1);

    // Without an editor the picture is shown but cannot be opened.
    TCertificateEditFrm dialog;
    QVERIFY(!dialog.imgCertImage1->btnImage1->isEnabled());
    QVERIFY(!dialog.imgCertImage1->OpenPicture());
}

// Contracts 1 and 2 are 固定期限 with no expiry; contract 3 has no type and no dates at all.
void tst_Contracts::listsOfferTheStatesAndTheValuesInUse()
{
    addStaff();
    addContract(1, 1, QVariant());
    addContract(2, 2, QVariant());
    insertRow(QStringLiteral("contracts"),
        {{QStringLiteral("ContractId"), 3}, {QStringLiteral("EmpId"), 3}});
    TContractListFrm contracts;
    auto items = [](QWidget *control) {
        auto *combo = qobject_cast<QComboBox *>(control);
        QStringList texts;
        for (int i = 0; combo && i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    };
    // The state list holds the five states in this order, with 无固定期限 where certificates have 永久有效.
    QCOMPARE(items(contracts.FindControl(QStringLiteral("InvalidHint"))),
        (QStringList{S("失效"), S("有效"), S("提醒"), S("无固定期限"), S("不限")}));
    QStringList types = items(contracts.FindControl(QStringLiteral("ContractType")));
    // Sorted because the order of values in use is not fixed; the empty type of contract 3 sorts
    // first.
    types.sort();
    QCOMPARE(types, (QStringList{QString(), S("固定期限")}));

    // Choosing a state and querying lists that state's contracts.
    auto *hint = qobject_cast<QComboBox *>(contracts.FindControl(QStringLiteral("InvalidHint")));
    // All three contracts lack an expiry, so 无固定期限 lists 3 rows and 失效 lists none.
    hint->setCurrentIndex(hint->findText(S("无固定期限")));
    contracts.Button1->click();
    QCOMPARE(rows(contracts), 3);
    hint->setCurrentIndex(hint->findText(S("失效")));
    contracts.Button1->click();
    QCOMPARE(rows(contracts), 0);

    TCertificateListFrm certificates;
    QCOMPARE(items(certificates.FindControl(QStringLiteral("ValidHint"))),
        (QStringList{S("失效"), S("有效"), S("永久有效"), S("提醒"), S("不限")}));
    // The certificate list has no EmpCode control, unlike what FindControl finds for the contract
    // list's filters.
    QVERIFY(!certificates.FindControl(QStringLiteral("EmpCode")));
    // Its grid menu is arranged as on the profile pages.
    const QList<QAction *> menu = certificates.Grid1->PopupMenuQm()->actions();
    QCOMPARE(menu.at(0)->text(), S("添加"));
    QCOMPARE(menu.at(1)->text(), S("修改"));
    QVERIFY(menu.at(2)->isSeparator());
    QCOMPARE(menu.last()->text(), S("删除..."));
}

QTEST_MAIN(tst_Contracts)
#include "tst_contracts.moc"
