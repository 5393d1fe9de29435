/*
 * Tests the training feature: the catalogue of training organisations, the catalogue of courses,
 * and each employee's training records, covering how their lists search, store, delete, pick,
 * print and check rights. Every test starts from init, which builds the engine fixture, the
 * project objects, two departments, staff, two organisations, three courses and three records.
 * cleanup takes these down in reverse order. Window tests do not block on dialogs: a
 * ScriptedPrompter hands out queued answers and records every message text it is shown.
 * SetModalRunner swaps each modal run for a callback that receives the dialog and returns its
 * result.
 */
#include "DepartmentSet.h"
#include "EmployeeSet.h"
#include "EmployeeWhere.h"
#include "EmponEdit.h"
#include "Error.h"
#include "Operator.h"
#include "RecordFixture.h"
#include "Reporter.h"
#include "TestSupport.h"
#include "TrainList.h"
#include "a.h"
#include "qmDBCtrls.h"
#include "qmDBGrids.h"
#include "qmProj.h"
#include "qmRep.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace RecordFixture;

namespace {

// Minutes are fixed at 30, so every stored time falls inside its day. For example, course 1 begins
// on 2025-03-01 at 10:30, and an upper bound of 2025-03-01 must still select it.
QDateTime at(int year, int month, int dayOfMonth, int hour)
{
    return QDateTime(QDate(year, month, dayOfMonth), QTime(hour, 30));
}

// Writes straight to the table, bypassing the organisation set, so a test can build rows the
// dialogs would refuse, such as an empty type.
void addOrgan(int id, const QString &name, const QString &type)
{
    insertRow(QStringLiteral("TrainOrgans"),
        {{QStringLiteral("OrganId"), id}, {QStringLiteral("Organization"), name},
            {QStringLiteral("Organtype"), type}});
}

// The end date is set equal to the begin date. Hours and fund are variants so that a course can be
// stored without them.
void addCourse(int id, const QString &name, int organId, const QVariant &hours,
    const QVariant &fund, const QDateTime &begin)
{
    insertRow(QStringLiteral("TrainCourses"),
        {{QStringLiteral("CourseId"), id}, {QStringLiteral("CourseName"), name},
            {QStringLiteral("OrganId"), organId}, {QStringLiteral("CourseHours"), hours},
            {QStringLiteral("CourseFund"), fund}, {QStringLiteral("BeginDate"), begin},
            {QStringLiteral("EndDate"), begin}});
}

// Every record gets the same department text, whatever its employee.
void addTrain(int id, int empId, int courseId, const QVariant &point, const QString &grade,
    const QDateTime &logged)
{
    insertRow(QStringLiteral("Trains"),
        {{QStringLiteral("TrnId"), id}, {QStringLiteral("TrnEmpid"), empId},
            {QStringLiteral("TrnCourseId"), courseId}, {QStringLiteral("TrnPoint"), point},
            {QStringLiteral("TrnGrade"), grade}, {QStringLiteral("TrnLogdate"), logged},
            {QStringLiteral("TrnEmpdept"), S("销售部")}});
}

// A null that still carries the double type, unlike QVariant(), which has none. It stands for a
// missing score or fund.
QVariant nullNumber()
{
    return QVariant(QMetaType::fromType<double>());
}

// The ids of set's rows, in order.
QList<int> idsOf(TQuerySet &set, const QString &key)
{
    QList<int> ids;
    TDataSet *rows = set.Query();
    for (int row = 0; row < rows->RecordCount(); ++row) {
        rows->SetCurrentRow(row);
        ids << rows->FieldByName(key)->AsInteger();
    }
    return ids;
}

// The ids module's set lists with one criterion set to value.
template <typename R>
QList<int> listedWith(const TModuleSpec<R> &spec, const QString &criterion, const QVariant &value)
{
    // With an empty criterion name, the where is used exactly as MakeWhere built it, which the
    // "blank" rows expect to list every record.
    TModuleSet<R> set(spec);
    std::unique_ptr<TModuleWhere> where = spec.MakeWhere();
    if (!criterion.isEmpty())
        where->Criterion(criterion)->SetValue(value);
    set.Load(*where);
    return idsOf(set, spec.KeyField());
}

// Clears the operator first so no earlier login's rights carry over. The rights tests pass numbers
// between commas, such as ",29,30,".
void loginWith(const QString &rights)
{
    TheOperator->Clear();
    TheOperator->LoginId = S("li");
    TheOperator->Rights = rights;
}

// The exact refusal text the rights tests look for among the prompter's texts, with the right's
// number in place of %1.
QString rightsMessage(int right)
{
    return S("\r\n对不起,您没有该功能的操作权限,请与管理员联系(%1).\t").arg(right);
}

// Reads the first field of the first row only, so the query must return a single value.
double scalar(const QString &sql)
{
    TDataSet set;
    TheDatabase->Fill(set, sql);
    return set.Fields(0)->AsFloat();
}

bool isNull(const QString &sql)
{
    TDataSet set;
    TheDatabase->Fill(set, sql);
    return set.Fields(0)->IsNull();
}

} // namespace

// Every slot runs once per global data row, with a fresh fixture from init and teardown in
// cleanup.
class tst_Training : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test repeats each test for every row that addEngineRows adds here.
    void initTestCase_data() { addEngineRows(); }
    void init();
    void cleanup();

    void criteriaSelectAsTyped_data();
    void criteriaSelectAsTyped();
    void theFindPanelReadsBoundsUnderAnyLocale();
    void cataloguesStoreWithoutAnEmployee();
    void aCourseInUseIsKept();
    void anOrganisationWithCoursesIsDeletedOnlyWhenConfirmed();
    void theOrganisationListChangesOnlyWhatWasStored();
    void theCourseDialogOffersOnlyStoredOrganisations();
    void thePickerChoosesACourseWithALayoutOfItsOwn();
    void theEditWindowKeepsAnEmptyScoreEmpty();
    void printingOneRecordPrintsThatRecord();
    void theProfilePageAndTheListKeepToVisibleDepartments();
    void eachRightIsChecked_data();
    void eachRightIsChecked();

private:
    // Owns the engine for one test. It is reset last in cleanup, after everything that uses the
    // database.
    std::unique_ptr<EngineFixture> m_fixture;
    // Created anew in each init, so queued answers and recorded texts never cross tests.
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

void tst_Training::init()
{
    // The engine must exist before any project object or row, since everything below reads or
    // writes the database.
    QM_INIT_ENGINE(m_fixture);
    CreateProjectObjects();
    LoadStartupData();
    // The department rows are inserted before CreateDepartments so that the department objects are
    // built from them.
    insertRow(QStringLiteral("department"),
        {{QStringLiteral("Code"), QStringLiteral("01")}, {QStringLiteral("Name"), S("销售部")}});
    insertRow(QStringLiteral("department"),
        {{QStringLiteral("Code"), QStringLiteral("02")}, {QStringLiteral("Name"), S("分厂")}});
    CreateDepartments();
    m_prompter = std::make_unique<ScriptedPrompter>();
    TheOperator->Load(QStringLiteral("sa"));
    addStaff();
    // Organisation 9 was deleted: course 3 still names it.
    addOrgan(1, S("华信培训中心"), S("公司"));
    addOrgan(2, S("市职业学院"), S("学校"));
    // Course 1 has 8 hours and a fund of 1200.5. Course 2 has 16 hours and 300. Course 3 has null
    // hours and a null fund.
    addCourse(1, S("安全生产"), 1, 8, 1200.5, at(2025, 3, 1, 10));
    addCourse(2, S("财务基础"), 2, 16, 300.0, at(2025, 3, 2, 0));
    addCourse(3, S("英语"), 9, QVariant(), nullNumber(), at(2025, 4, 1, 0));
    // Records 1 and 3 take course 1, so deleting course 1 reports two records. Record 2 takes
    // course 2. Scores are 86.5, 59.6 and null.
    addTrain(1, 1, 1, 86.5, S("优"), at(2025, 3, 5, 9));
    addTrain(2, 2, 2, 59.6, S("差"), at(2025, 3, 6, 23));
    addTrain(3, 3, 1, nullNumber(), QString(), at(2025, 3, 7, 0));
}

void tst_Training::cleanup()
{
    // Flushes deleteLater first, so windows scheduled for deletion go while the project objects
    // and the database still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Drops the runner, whose lambdas capture locals of the finished test.
    SetModalRunner(nullptr);
    m_prompter.reset();
    TheOperator->Clear();
    TheOperatorRight = ROperatorRight();
    FreeDepartments();
    FreeProjectObjects();
    installGlobals(nullptr);
    m_fixture.reset();
}

// Rows name a module, one criterion, its value and the ids expected. Names match part of the text,
// for example 职业 finds organisation 2, 市职业学院. A type must match whole, so 公 finds nothing.
void tst_Training::criteriaSelectAsTyped_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("criterion");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QList<int>>("ids");
    const QVariant none;
    using L = QList<int>;
    QTest::newRow("organs: blank") << "organ" << QString() << none << L{1, 2};
    QTest::newRow("organs: name") << "organ"
                                  << "Organization" << QVariant(S("职业")) << L{2};
    QTest::newRow("organs: type whole") << "organ"
                                        << "Organtype" << QVariant(S("公司")) << L{1};
    QTest::newRow("organs: type part") << "organ"
                                       << "Organtype" << QVariant(S("公")) << L{};
    // The quotes and "and" are compared as part of the name, so no organisation matches; they do
    // not widen the condition.
    QTest::newRow("organs: ' and ' typed")
        << "organ"
        << "Organization" << QVariant(S("x' and 1=1 and '")) << L{};
    QTest::newRow("courses: blank") << "course" << QString() << none << L{1, 2, 3};
    // Hours are 8, 16 and null. From 8 gives 1 and 2, to 8 gives 1, and from 0 still gives only 1
    // and 2, because a null is outside every bound.
    QTest::newRow("courses: hours from 8") << "course"
                                           << "CourseHours1" << QVariant(8) << L{1, 2};
    QTest::newRow("courses: hours to 8") << "course"
                                         << "CourseHours2" << QVariant(8) << L{1};
    QTest::newRow("courses: hours from 0") << "course"
                                           << "CourseHours1" << QVariant(0) << L{1, 2};
    QTest::newRow("courses: fund from 1200.5") << "course"
                                               << "CourseFund1" << QVariant(1200.5) << L{1};
    QTest::newRow("courses: fund to 300") << "course"
                                          << "CourseFund2" << QVariant(300.0) << L{2};
    // An upper date bound covers the whole day: course 1 at 10:30 on that day is included.
    QTest::newRow("courses: begun by the whole day")
        << "course"
        << "BeginDate2" << QVariant(day(2025, 3, 1)) << L{1};
    QTest::newRow("courses: name") << "course"
                                   << "CourseName" << QVariant(S("财务")) << L{2};
    QTest::newRow("trains: blank") << "train" << QString() << none << L{1, 2, 3};
    QTest::newRow("trains: one record") << "train"
                                        << "Id" << QVariant(2) << L{2};
    QTest::newRow("trains: employee") << "train"
                                      << "EmpId" << QVariant(3) << L{3};
    // 0 is a real employee id here, not an empty criterion, so nothing is listed.
    QTest::newRow("trains: employee 0") << "train"
                                        << "EmpId" << QVariant(0) << L{};
    QTest::newRow("trains: name") << "train"
                                  << "TrnEmpname" << QVariant(S("李")) << L{2};
    // Course 1 is named 安全生产 and taken by records 1 and 3. Organisation 职业 reaches record 2
    // through course 2.
    QTest::newRow("trains: course") << "train"
                                    << "TrnCourse" << QVariant(S("安全")) << L{1, 3};
    QTest::newRow("trains: organisation") << "train"
                                          << "TrnOrgan" << QVariant(S("职业")) << L{2};
    // A bound is compared as typed: 59.6 is not taken for 60.
    QTest::newRow("trains: score from 59.6") << "train"
                                             << "TrnPoint1" << QVariant(59.6) << L{1, 2};
    QTest::newRow("trains: score to 59.6") << "train"
                                           << "TrnPoint2" << QVariant(59.6) << L{2};
    // Record 3's null score is not treated as 0, so an upper bound of 0 lists none.
    QTest::newRow("trains: score to 0") << "train"
                                        << "TrnPoint2" << QVariant(0.0) << L{};
    QTest::newRow("trains: grade") << "train"
                                   << "TrnGrade" << QVariant(S("优")) << L{1};
    // Logged times are 2025-03-05 09:30, 03-06 23:30 and 03-07 00:30. To 03-06 gives 1 and 2
    // (23:30 included), and from 03-06 gives 2 and 3.
    QTest::newRow("trains: logged to the whole day")
        << "train"
        << "TrnLogdate2" << QVariant(day(2025, 3, 6)) << L{1, 2};
    QTest::newRow("trains: logged from") << "train"
                                         << "TrnLogdate1" << QVariant(day(2025, 3, 6)) << L{2, 3};
}

void tst_Training::criteriaSelectAsTyped()
{
    QFETCH(QString, module);
    QFETCH(QString, criterion);
    QFETCH(QVariant, value);
    QFETCH(QList<int>, ids);
    QList<int> listed;
    // Any module name other than organ or course falls through to the training records.
    if (module == QLatin1String("organ"))
        listed = listedWith(TrainOrganModule(), criterion, value);
    else if (module == QLatin1String("course"))
        listed = listedWith(TrainCourseModule(), criterion, value);
    else
        listed = listedWith(TrainModule(), criterion, value);
    QCOMPARE(listed, ids);
}

void tst_Training::theFindPanelReadsBoundsUnderAnyLocale()
{
    const QLocale saved;
    // German uses a comma as its decimal separator. The dotted text typed below must still be read
    // as 300.5, not as 3005 or a failure.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TTrainCourseListFrm courses;
    auto *fund = qobject_cast<QLineEdit *>(courses.FindControl(QStringLiteral("CourseFund1")));
    auto *hours = qobject_cast<QLineEdit *>(courses.FindControl(QStringLiteral("CourseHours2")));
    QVERIFY(fund && hours);
    fund->setText(QStringLiteral("300.5"));
    // Button1 runs the search with the panel's fields. From 300.5 leaves only course 1 (1200.5),
    // since course 2's 300 is below the bound.
    courses.Button1->click();
    QCOMPARE(idsOf(courses.ModuleSet(), QStringLiteral("CourseId")), QList<int>{1});
    fund->clear();
    // The fund is cleared first so only the hours bound applies: to 8 gives course 1.
    hours->setText(QStringLiteral("8"));
    courses.Button1->click();
    QCOMPARE(idsOf(courses.ModuleSet(), QStringLiteral("CourseId")), QList<int>{1});

    TTrainListFrm trains;
    auto *from = qobject_cast<QLineEdit *>(trains.FindControl(QStringLiteral("TrnPoint1")));
    QVERIFY(from);
    // 86.5 and 59.6 pass from 59.6, and the null score of record 3 does not.
    from->setText(QStringLiteral("59.6"));
    trains.Button1->click();
    QCOMPARE(idsOf(trains.ModuleSet(), QStringLiteral("TrnId")), (QList<int>{1, 2}));
    QLocale::setDefault(saved);
}

void tst_Training::cataloguesStoreWithoutAnEmployee()
{
    RTrainOrgan organ;
    organ.Organization = S("新东方");
    organ.Organtype = S("公司");
    // Storing a new organisation fills its id, here 3, the next after 1 and 2.
    QVERIFY(TTrainOrganSet::StoreRecord(organ));
    QCOMPARE(organ.OrganId, 3);
    // Types are listed once each: the new 公司 does not appear twice.
    QCOMPARE(TTrainOrganSet::OrganTypes(), (QStringList{S("公司"), S("学校")}));

    RTrainCourse course;
    course.CourseName = S("普通话");
    course.OrganId = organ.OrganId;
    course.CourseFund = 12.5;
    // CourseHours is never set, and the test expects the stored column to be null rather than 0.
    QVERIFY(TTrainCourseSet::StoreRecord(course));
    QCOMPARE(course.CourseId, 4);
    QVERIFY(isNull(S("select CourseHours from TrainCourses where CourseId=4")));

    // Read back with the organisation's name; a course whose organisation
    // has gone lists without one.
    TTrainCourseSet courses;
    TTrainCourseWhere where;
    // Load returns the row count: four courses, including the one whose organisation is gone.
    QCOMPARE(courses.Load(where), 4);
    RTrainCourse read;
    QVERIFY(courses.Query()->Locate(QStringLiteral("CourseId"), 4));
    courses.ReadRecord(read);
    QCOMPARE(read.OrganName, S("新东方"));
    QVERIFY(read.CourseHours.isNull());
    QCOMPARE(read.CourseFund.toDouble(), 12.5);
    QVERIFY(courses.Query()->Locate(QStringLiteral("CourseId"), 3));
    courses.ReadRecord(read);
    // Course 3 keeps its dangling organisation id 9 but reads back with an empty name.
    QCOMPARE(read.OrganId, 9);
    QVERIFY(read.OrganName.isEmpty());

    // A course changed through the list keeps its row in step.
    QVERIFY(courses.Query()->Locate(QStringLiteral("CourseId"), 4));
    courses.ReadRecord(read);
    read.CourseName = S("普通话进阶");
    read.CourseHours = 20;
    // Posting through the list updates the current row in place: the count stays 4 and the row
    // shows the new name.
    QVERIFY(courses.PostRecord(read));
    QCOMPARE(courses.Query()->RecordCount(), 4);
    QCOMPARE(
        courses.Query()->FieldByName(QStringLiteral("CourseName"))->AsString(), S("普通话进阶"));
    QCOMPARE(scalar(S("select CourseHours from TrainCourses where CourseId=4")), 20.0);

    // Reads all three organisations, and the one stored above comes last.
    const QVector<RTrainOrgan> all = TTrainOrganSet::AllOrgans();
    QCOMPARE(all.size(), 3);
    QCOMPARE(all.last().Organization, S("新东方"));
}

void tst_Training::aCourseInUseIsKept()
{
    try {
        // The delete must refuse with a QmError while records use the course; reaching QFAIL means
        // the row went.
        TTrainCourseSet::DeleteRecordById(1);
        QFAIL("a course with records was deleted");
    } catch (const QmError &e) {
        QCOMPARE(e.message(), S("有2条培训记录属于该培训课程, 不能删除."));
    }
    // Through the list the user is told, and the row stays.
    TTrainCourseListFrm list;
    // The list shows all three courses, and First puts it on course 1.
    QCOMPARE(list.Grid1->RowCount(), 3);
    list.Grid1->DataSet()->First();
    // Queues the answer to the list's question; the refusal is then shown, and both the grid and
    // the table keep three courses.
    m_prompter->answer(MessageButton::Ok);
    list.DeleteAction1->trigger();
    QCOMPARE(m_prompter->lastText(), S("有2条培训记录属于该培训课程, 不能删除."));
    QCOMPARE(list.Grid1->RowCount(), 3);
    QCOMPARE(count(S("select count(*) from TrainCourses")), 3);
    // No training record is lost by the refused delete.
    QCOMPARE(listedWith(TrainModule(), QString(), QVariant()), (QList<int>{1, 2, 3}));

    // A course nobody took goes.
    list.Grid1->DataSet()->Last();
    m_prompter->answer(MessageButton::Ok);
    list.DeleteAction1->trigger();
    QCOMPARE(list.Grid1->RowCount(), 2);
    QCOMPARE(count(S("select count(*) from TrainCourses where CourseId=3")), 0);
}

void tst_Training::anOrganisationWithCoursesIsDeletedOnlyWhenConfirmed()
{
    // Course 4 gives organisation 1 two courses (1 and 4), which the second question names as
    // 2门培训课程.
    addCourse(4, S("消防"), 1, 4, 50.0, at(2025, 5, 1, 0));
    addOrgan(3, S("夜校"), QString());
    TTrainOrganListFrm list;
    QVERIFY(list.Grid1->DataSet()->Locate(QStringLiteral("OrganId"), 1));
    // The list's question, then the one naming the courses.
    m_prompter->answer(MessageButton::Ok);
    // The second answer cancels at the question that names the courses, so the grid and the table
    // keep all three organisations.
    m_prompter->answer(MessageButton::Cancel);
    list.DeleteAction1->trigger();
    QVERIFY(m_prompter->lastText().contains(S("2门培训课程")));
    QCOMPARE(list.Grid1->RowCount(), 3);
    QCOMPARE(count(S("select count(*) from TrainOrgans")), 3);

    m_prompter->answer(MessageButton::Ok);
    // Two Oks confirm both questions. The organisation goes, but its two courses stay with OrganId
    // 1 still stored.
    m_prompter->answer(MessageButton::Ok);
    list.DeleteAction1->trigger();
    QCOMPARE(list.Grid1->RowCount(), 2);
    QCOMPARE(count(S("select count(*) from TrainOrgans where OrganId=1")), 0);
    // Its courses stay, without an organisation.
    QCOMPARE(count(S("select count(*) from TrainCourses where OrganId=1")), 2);

    // One without courses is deleted after the list's question alone.
    m_prompter->clear();
    m_prompter->answer(MessageButton::Ok);
    QVERIFY(list.Grid1->DataSet()->Locate(QStringLiteral("OrganId"), 3));
    list.DeleteAction1->trigger();
    // Organisation 3 has no courses, so only the list's question is asked.
    QCOMPARE(m_prompter->texts().size(), 1);
    QCOMPARE(list.Grid1->RowCount(), 1);
}

void tst_Training::theOrganisationListChangesOnlyWhatWasStored()
{
    TTrainOrganListFrm list;
    QVERIFY(list.Grid1->DataSet()->Locate(QStringLiteral("OrganId"), 1));
    // Someone else deletes it meanwhile.
    TheDatabase->Execute(S("delete from TrainOrgans where OrganId=1"));
    QStringList titles;
    // Only the organisation edit dialog is driven; any other dialog is rejected. The same runner
    // serves both the edit and the new action below.
    SetModalRunner([&](QDialog &dialog) {
        auto *d = qobject_cast<TTrainOrganEditFrm *>(&dialog);
        if (!d)
            return int(QDialog::Rejected);
        titles << d->windowTitle();
        // An empty name is refused first.
        d->edtOrganization1->clear();
        // The first OK with an empty name is refused with a message before anything is written.
        d->OkBtn1->click();
        d->edtOrganization1->setText(S("华信职业培训"));
        d->OkBtn1->click();
        return d->result();
    });
    list.EditAction1->trigger();
    QCOMPARE(titles, QStringList{S("修改")});
    const QStringList shown = m_prompter->texts();
    QVERIFY(shown.size() >= 2);
    QCOMPARE(shown.at(0), S("\r机构名称必须填写\t"));
    // The second OK fails because the row is gone, and the grid keeps the old name rather than the
    // one typed.
    QCOMPARE(shown.at(1), S("\r保存失败, 记录不存在或被删除\t"));
    QCOMPARE(list.Grid1->DataSet()->FieldByName(QStringLiteral("Organization"))->AsString(),
        S("华信培训中心"));

    // A new one appears once it is stored.
    titles.clear();
    // The new dialog gets the same name through the runner and is stored. The grid then shows
    // three rows: the two it had plus this one.
    list.NewAction1->trigger();
    QCOMPARE(titles, QStringList{S("新建机构")});
    QCOMPARE(list.Grid1->RowCount(), 3);
    QCOMPARE(list.Grid1->DataSet()->FieldByName(QStringLiteral("Organization"))->AsString(),
        S("华信职业培训"));
    // Exactly one row holds the name, so the failed edit wrote nothing.
    QCOMPARE(count(S("select count(*) from TrainOrgans where Organization=:N"),
                 {MakeParameter(QStringLiteral("N"), S("华信职业培训"))}),
        1);
}

void tst_Training::theCourseDialogOffersOnlyStoredOrganisations()
{
    TTrainCourseEditFrm dialog;
    RTrainCourse course;
    course.CourseId = 2;
    course.CourseName = S("财务基础");
    course.OrganId = 2;
    dialog.ShowRecord(course);
    QCOMPARE(dialog.cmbOrgan1->currentText(), S("市职业学院"));
    course.OrganId = 9;
    // Organisation 9 is not in the box, so Collect yields id 0 and no name rather than keeping 9.
    dialog.ShowRecord(course);
    QCOMPARE(dialog.Collect().OrganId, 0);
    QVERIFY(dialog.Collect().OrganName.isEmpty());

    // "..." adds an organisation only once it is stored.
    const int offered = dialog.cmbOrgan1->count();
    bool store = false;
    // Fills the organisation dialog and, depending on store, either stores it or cancels; only a
    // stored one is added to the box.
    SetModalRunner([&store](QDialog &d) {
        auto *organ = qobject_cast<TTrainOrganEditFrm *>(&d);
        organ->edtOrganization1->setText(S("夜校"));
        if (store)
            organ->OkBtn1->click();
        else
            organ->CancelBtn1Click();
        return organ->result();
    });
    dialog.btnOrgan1->click();
    QCOMPARE(dialog.cmbOrgan1->count(), offered);
    store = true;
    dialog.btnOrgan1->click();
    // Storing adds exactly one entry, selects it, and Collect reports its new id 3.
    QCOMPARE(dialog.cmbOrgan1->count(), offered + 1);
    QCOMPARE(dialog.cmbOrgan1->currentText(), S("夜校"));
    const RTrainCourse collected = dialog.Collect();
    QCOMPARE(collected.OrganId, 3);
    QCOMPARE(collected.OrganName, S("夜校"));

    // A course needs its name and does not end before it begins.
    dialog.OnPost = [](RTrainCourse &c) {
        return TTrainCourseSet::StoreRecord(c);
    };
    dialog.edtCourseName1->clear();
    dialog.OkBtn1->click();
    QCOMPARE(m_prompter->lastText(), S("\r课程名称必须填写\t"));
    dialog.edtCourseName1->setText(S("财务基础"));
    dialog.edtBeginDate1->SetAsDate(day(2025, 3, 2));
    dialog.edtEndDate1->SetAsDate(day(2025, 3, 1));
    dialog.OkBtn1->click();
    // An end date before the begin date is refused even though the name is now filled.
    QCOMPARE(m_prompter->lastText(), S("\r结束时间不能早于开课时间\t"));
    dialog.edtEndDate1->SetAsDate(day(2025, 3, 9));
    dialog.OkBtn1->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Course 2 existed, so storing updates it with organisation 3 instead of adding a row.
    QCOMPARE(count(S("select count(*) from TrainCourses where CourseId=2 and OrganId=3")), 1);
}

void tst_Training::thePickerChoosesACourseWithALayoutOfItsOwn()
{
    {
        TTrainCoursePickFrm picker;
        QVERIFY(!picker.OkBtn1->isEnabled());
        QCOMPARE(picker.Grid1->RowCount(), 3);
        // The picker's grid uses a layout key other than the course list's tag, so the two grids
        // keep separate layouts.
        QVERIFY(picker.Grid1->LayoutKey() != TrainCourseModule().ListTag);
    }

    TTrainEditFrm editor;
    REmployee zhang;
    zhang.Id = 1;
    zhang.Name = S("张三");
    zhang.Code = QStringLiteral("01");
    // NewFor starts a record for the employee with a department and a valid log date.
    editor.NewFor(zhang);
    QCOMPARE(editor.Record().TrnEmpdept, S("销售部"));
    QVERIFY(editor.Record().TrnLogdate.isValid());

    int located = 0;
    // Records the course the picker starts on, then moves to course 2 and confirms. The editor
    // then fills its course, organisation and course-info fields.
    SetModalRunner([&located](QDialog &dialog) {
        auto &picker = static_cast<TTrainCoursePickFrm &>(dialog);
        located = picker.Grid1->DataSet()->FieldByName(QStringLiteral("CourseId"))->AsInteger();
        picker.Grid1->DataSet()->Locate(QStringLiteral("CourseId"), 2);
        picker.OkBtn1->click();
        return picker.result();
    });
    editor.btnCourse1->click();
    QCOMPARE(editor.edtCourseName1->text(), S("财务基础"));
    QCOMPARE(editor.edtOrgan1->text(), S("市职业学院"));
    QVERIFY(editor.edtCourseInfo1->text().contains(S("课时 16")));
    QCOMPARE(editor.Collect().TrnCourseId, 2);
    // Opened again, the picker starts on the chosen course.
    editor.btnCourse1->click();
    // Only the second opening counts: it starts on course 2, the one chosen before.
    QCOMPARE(located, 2);

    // No courses: the picker picks nothing.
    TheDatabase->Execute(S("delete from TrainCourses"));
    TTrainCoursePickFrm empty;
    bool called = false;
    empty.SetPickHook([&called](const RTrainCourse &) {
        called = true;
        return true;
    });
    // With no rows, OK must not call the pick hook, and the dialog ends rejected.
    empty.OkBtn1->click();
    QVERIFY(!called);
    QCOMPARE(empty.result(), int(QDialog::Rejected));
}

void tst_Training::theEditWindowKeepsAnEmptyScoreEmpty()
{
    TTrainListFrm list;
    TTrainEditFrm *editor = list.CreateEditor();
    REmployee li;
    li.Id = 2;
    li.Name = S("李四");
    li.Code = QStringLiteral("0101");
    editor->NewFor(li);
    editor->OkBtn1->click();
    // A new record without a course is refused, and no row is added.
    QCOMPARE(m_prompter->lastText(), S("\r课程必须填写\t"));
    QCOMPARE(count(S("select count(*) from Trains")), 3);

    RTrainCourse course;
    course.CourseId = 1;
    course.CourseName = S("安全生产");
    course.OrganName = S("华信培训中心");
    editor->TakeCourse(course);
    editor->OkBtn1->click();
    QCOMPARE(editor->Record().TrnId, 4);
    // No score was typed, so the score is stored as null, not 0. The grid's new current row shows
    // null too.
    QVERIFY(isNull(S("select TrnPoint from Trains where TrnId=4")));
    QCOMPARE(list.Grid1->RowCount(), 4);
    QVERIFY(list.Grid1->DataSet()->FieldByName(QStringLiteral("TrnPoint"))->IsNull());
    QCOMPARE(list.Grid1->DataSet()->FieldByName(QStringLiteral("TrnCourseName"))->AsString(),
        S("安全生产"));

    // A typed score keeps two decimals.
    editor->EditAction1->trigger();
    editor->edtTrnPoint1->setText(QStringLiteral("86.456"));
    editor->OkBtn1->click();
    // 86.456 is stored rounded to two decimals, 86.46.
    QCOMPARE(scalar(S("select TrnPoint from Trains where TrnId=4")), 86.46);
    editor->close();
    // So does a batch update of the list.
    QVERIFY(BatchUpdate::Run(*list.Grid1->DataSet(), {3}, QStringLiteral("TrnPoint"),
        QStringLiteral("70.125"), list.Grid1->BatchHandler().BatchProc));
    QCOMPARE(scalar(S("select TrnPoint from Trains where TrnId=4")), 70.13);
}

void tst_Training::printingOneRecordPrintsThatRecord()
{
    QList<QPair<int, int>> printed;
    // For each report window, the runner records its group id with the row count, then -1 with the
    // first row's TrnId, and rejects every dialog.
    SetModalRunner([&printed](QDialog &dialog) {
        if (auto *frm = qobject_cast<TReporterFrm *>(&dialog)) {
            TDataSet *rows = frm->Reper()->Data().dataSet(QStringLiteral("d0"));
            rows->First();
            printed << qMakePair(frm->GroupId(), rows->RecordCount());
            printed << qMakePair(-1, rows->FieldByName(QStringLiteral("TrnId"))->AsInteger());
        }
        return int(QDialog::Rejected);
    });
    TTrainListFrm list;
    QVERIFY(list.Grid1->DataSet()->Locate(QStringLiteral("TrnId"), 2));
    TTrainEditFrm *editor = list.CreateEditor();
    RTrain shown;
    list.ModuleSet().ReadRecord(shown);
    editor->ShowView(shown);
    // Printing from the editor showing record 2 uses group 25 with just that one row.
    editor->PrintAction1->trigger();
    QCOMPARE(printed, (QList<QPair<int, int>>{{25, 1}, {-1, 2}}));
    printed.clear();
    // The list prints group 24 with all three records.
    list.PrintAction1->trigger();
    QCOMPARE(printed.first(), qMakePair(24, 3));
}

void tst_Training::theProfilePageAndTheListKeepToVisibleDepartments()
{
    {
        REmployees zhang;
        QVERIFY(FindEmployee(1, 0, zhang));
        TEmponEditFrm profile;
        profile.ShowEmployee(zhang);
        profile.ShowPage(S("培训记录"));
        auto *page = qobject_cast<TEmpTrainFra *>(profile.EventPage(S("培训记录")));
        QVERIFY(page);
        // The profile's training page lists only employee 1's record.
        QCOMPARE(idsOf(page->ModuleSet(), QStringLiteral("TrnId")), QList<int>{1});
    }

    TEmpTrainFra frame;
    QCOMPARE(frame.objectName(), QStringLiteral("EmpTrainFra"));
    REmployees zhang;
    zhang.Employee.Id = 1;
    frame.ShowEmployee(zhang);
    QCOMPARE(idsOf(frame.ModuleSet(), QStringLiteral("TrnId")), QList<int>{1});
    REmployees nobody;
    // An employee with no id leaves the frame's set unloaded.
    frame.ShowEmployee(nobody);
    QVERIFY(!frame.ModuleSet().Active());

    // 王五 (record 3) works in 02, which the operator does not see.
    TheDatabase->Execute(S("update empjoin set DutyDeptId='02' where EmpId=3"));
    TheOperatorRight.EmpRight.AllDepts = false;
    TheOperatorRight.EmpRight.Depts = {RShortDept{QStringLiteral("01")}};
    TTrainListFrm list;
    QCOMPARE(idsOf(list.ModuleSet(), QStringLiteral("TrnId")), (QList<int>{1, 2}));
    RTrain record;
    // FetchRecord with 3, 0 finds nothing. With 1, 1 it returns record 2 with its course's name
    // and hours joined in.
    QVERIFY(!TTrainSet::FetchRecord(3, 0, record));
    QVERIFY(TTrainSet::FetchRecord(1, 1, record));
    QCOMPARE(record.TrnId, 2);
    QCOMPARE(record.TrnCourseName, S("财务基础"));
    QCOMPARE(record.CrsHours.toInt(), 16);

    // "设置" opens the catalogues, owned by the list.
    auto *organs = list.findChild<QAction *>(QStringLiteral("OrganListAction1"));
    auto *courses = list.findChild<QAction *>(QStringLiteral("CourseListAction1"));
    QVERIFY(organs && courses);
    organs->trigger();
    courses->trigger();
    // Both catalogue windows are children of the list, so they are destroyed with it.
    QVERIFY(list.findChild<TTrainOrganListFrm *>());
    QVERIFY(list.findChild<TTrainCourseListFrm *>());
}

void tst_Training::eachRightIsChecked_data()
{
    // Each row is one right number, and the row name says which action it guards.
    QTest::addColumn<int>("right");
    QTest::newRow("delete an organisation") << 29;
    QTest::newRow("delete a course") << 30;
    QTest::newRow("delete a record") << 31;
    QTest::newRow("save a record") << 32;
    QTest::newRow("open an organisation") << 33;
    QTest::newRow("open a course") << 34;
}

void tst_Training::eachRightIsChecked()
{
    QFETCH(int, right);
    // Course 4 has no records and no organisation, and it is the course list's last row, so only
    // the right can stop its delete.
    addCourse(4, S("消防"), 0, 4, 50.0, at(2025, 5, 1, 0));
    // Counts organisations, courses, records, and records graded A, so any change made despite a
    // refusal shows up.
    const auto snapshot = [] {
        return QList<int>{count(S("select count(*) from TrainOrgans")),
            count(S("select count(*) from TrainCourses")), count(S("select count(*) from Trains")),
            count(S("select count(*) from Trains where TrnGrade='A'"))};
    };
    const QList<int> before = snapshot();
    // Grants every right from 29 to 34 except the one under test. For right 31 this gives
    // ",29,30,32,33,34,".
    QString rights = S(",");
    for (int r = 29; r <= 34; ++r)
        if (r != right)
            rights += QString::number(r) + S(",");
    loginWith(rights);
    // An Ok is queued for any question asked before the right is checked, and every dialog that
    // opens is rejected.
    m_prompter->answer(MessageButton::Ok);
    SetModalRunner([](QDialog &) { return int(QDialog::Rejected); });

    switch (right) {
    case 29: {
        TTrainOrganListFrm list;
        list.Grid1->DataSet()->Last();
        list.DeleteAction1->trigger();
        break;
    }
    case 30: {
        TTrainCourseListFrm list;
        list.Grid1->DataSet()->Last();
        list.DeleteAction1->trigger();
        break;
    }
    case 31: {
        TEmpTrainFra frame;
        REmployees zhang;
        zhang.Employee.Id = 1;
        frame.ShowEmployee(zhang);
        RunUserAction([&frame] { frame.DeleteRecord(); });
        break;
    }
    case 32: {
        TTrainListFrm list;
        TTrainEditFrm *editor = list.CreateEditor();
        RTrain record;
        list.ModuleSet().ReadRecord(record);
        editor->ShowEdit(record);
        editor->cmbTrnGrade1->setEditText(QStringLiteral("A"));
        editor->OkBtn1->click();
        // The refused save leaves the editor open, so Cancel closes it.
        editor->CancelBtn1->click();
        break;
    }
    case 33: {
        TTrainOrganListFrm list;
        list.EditAction1->trigger();
        break;
    }
    case 34: {
        TTrainCourseListFrm list;
        list.NewAction1->trigger();
        break;
    }
    }
    // Only this right's refusal is expected, and all four counts must be unchanged.
    QVERIFY(m_prompter->texts().contains(rightsMessage(right)));
    QCOMPARE(snapshot(), before);
}

QTEST_MAIN(tst_Training)
#include "tst_training.moc"
