/*
 * Tests that run once per database engine row. Each builds a small employee list with direct SQL
 * inserts and lists it the way the main window does through BuildEmployeeQuery. It then drives the
 * statistics window, the employee count, the age bracket set and window, and the count chart. init
 * gives every test a freshly created database with the seeded age brackets but no employees, and
 * cleanup tears everything down in the reverse order. rows() flattens a count's data set into Row
 * values so whole results compare with one QCOMPARE. Message boxes, file choosers and modal
 * dialogs are answered by scripted objects and runners, so no test waits for a user.
 */
#include "Agecount.h"
#include "AgecountSet.h"
#include "CountChart.h"
#include "EmployeeCount.h"
#include "EmployeeSet.h"
#include "EmployeeWhere.h"
#include "Error.h"
#include "GridExport.h"
#include "Operator.h"
#include "ReportExport.h"
#include "ReportFixtures.h"
#include "ReportRenderer.h"
#include "Reporter.h"
#include "Statistician.h"
#include "TestSupport.h"
#include "a.h"
#include "qmDBGrids.h"
#include "qmProj.h"
#include "qmRep.h"

#include <QAction>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintDialog>
#include <QPrinter>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

// Converts a UTF-8 literal so the Chinese captions and values compare equal to the QStrings the
// counting code produces.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// One employee of the fixture; an age of -1 leaves the birthday empty.
struct Person
{
    int id;
    const char *sex;
    const char *dept;
    int age;
    // Defaults to 汉族, so only the tests that count 民族 need to give a folk. An empty sex or dept is
    // stored as an empty string, which the counts report as 未填.
    const char *folk = "汉族";
};

// One line of a count: the group's display text, its head count and its share as the grid displays
// it, such as "66.67%".
struct Row
{
    QString item;
    int count;
    QString rate;
};

// Field-by-field equality, which QCOMPARE needs to compare two QList<Row> values.
bool operator==(const Row &a, const Row &b)
{
    return a.item == b.item && a.count == b.count && a.rate == b.rate;
}

// QTest prints mismatching Rows through this overload and frees the qstrdup buffer itself.
char *toString(const Row &r)
{
    return qstrdup(QStringLiteral("%1 %2 %3").arg(r.item).arg(r.count).arg(r.rate).toUtf8());
}

} // namespace

// Registers the list type so QFETCH can read it as a column of the _data tables.
Q_DECLARE_METATYPE(QList<Row>)

// Counting a list of employees read from a real database on each engine, the
// age brackets stored there, the window's chart, print and exports, and the
// way a count leads back to its people.
class tst_Statistics : public QObject
{
    Q_OBJECT
private slots:
    // Every test function runs once for each engine row added here, "sqlite" and "pgsql".
    void initTestCase_data() { addEngineRows(); }
    // Sets the password hash iteration count to 1000 for this run; cleanupTestCase sets it back to
    // 0.
    void initTestCase() { PasswordHash::SetIterations(1000); }
    void cleanupTestCase() { PasswordHash::SetIterations(0); }
    void init();
    void cleanup();

    void countsByAttribute_data();
    void countsByAttribute();
    void outsideEveryBracketAndWithoutValueAreCountedToo();
    void valuesThatReadAlikeAreOneGroup();
    void anEmptyListCountsNobody();
    void sharesSortAsNumbers();
    void attributeIsChosenByItsRowNotItsCaption();
    void countsStayThoseOfTheListGiven();

    void bracketsAreValidated_data();
    void bracketsAreValidated();
    void bracketsAreSavedTogetherOrNotAtAll();
    void bracketWindowCanAlwaysBeClosed();

    void countRowLeadsBackToItsPeople();
    void pieShowsTheLargestGroupsAndTheRest();
    void chartIsSavedAsPngOrPdf();
    void printsThroughGroup38();
    void spreadsheetGetsNumbers();
    void actionsCheckTheirRights_data();
    void actionsCheckTheirRights();

private:
    void exec(const QString &sql, const TDBParameters &params = {});
    void addDepartment(const QString &code, const QString &name);
    void addPeople(const QList<Person> &people);
    // The employees of the fixture as the main window lists them.
    std::unique_ptr<TEmployeeSet> list();
    static QList<Row> rows(const TEmployeeCount &count);
    void addDefaultPeople();

    std::unique_ptr<EngineFixture> m_fixture;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    QTemporaryDir m_dir;
};

void tst_Statistics::init()
{
    // QM_INIT_ENGINE fills m_fixture for the engine of the current data row. The project objects
    // and startup data are then created against that database.
    QM_INIT_ENGINE(m_fixture);
    CreateProjectObjects();
    LoadStartupData();
    // The prompter is made before any window can ask anything. Its constructor installs it and its
    // destructor reinstates the previous prompter.
    m_prompter = std::make_unique<ScriptedPrompter>();
    TheOperator->Load(QStringLiteral("sa"));
}

void tst_Statistics::cleanup()
{
    // The modal runner and file opener are cleared first because the lambdas given to them capture
    // locals of the finished test by reference.
    SetModalRunner(nullptr);
    GridExport::SetFileOpener(nullptr);
    m_prompter.reset();
    TheOperator->Clear();
    FreeProjectObjects();
    // TheDatabase and the shared record set are released before m_fixture is destroyed, whose
    // destructor disconnects and, on PostgreSQL, drops the test database.
    installGlobals(nullptr);
    m_fixture.reset();
}

void tst_Statistics::exec(const QString &sql, const TDBParameters &params)
{
    TheDatabase->Execute(sql, params);
}

void tst_Statistics::addDepartment(const QString &code, const QString &name)
{
    exec(QStringLiteral("insert into department(Code, Name) values (:Code, :Name)"),
        {MakeParameter(QStringLiteral("Code"), code), MakeParameter(QStringLiteral("Name"), name)});
}

void tst_Statistics::addPeople(const QList<Person> &people)
{
    // Each birthday lies in the current year minus the person's age, so a listed age of 30 lands
    // in the 30-39岁 bracket in any year. An age of -1 stores a null birthday.
    const int year = QDate::currentDate().year();
    for (const Person &p : people) {
        const QVariant birthday
            = p.age < 0 ? QVariant() : QVariant(QDateTime(QDate(year - p.age, 6, 15), QTime(0, 0)));
        // Each person becomes an employee row named 员工<id> and an empjoin row with code A<id> and
        // department dept. Both are needed for the person to appear in the list.
        exec(QStringLiteral("insert into employee(Id, Name, Sex, Folk, Birthday) "
                            "values (:Id, :Name, :Sex, :Folk, :Birthday)"),
            {MakeParameter(QStringLiteral("Id"), p.id),
                MakeParameter(QStringLiteral("Name"), QStringLiteral("员工%1").arg(p.id)),
                MakeParameter(QStringLiteral("Sex"), S(p.sex)),
                MakeParameter(QStringLiteral("Folk"), S(p.folk)),
                MakeParameter(QStringLiteral("Birthday"), birthday)});
        exec(QStringLiteral(
                 "insert into empjoin(EmpId, Code, DutyDeptId) values (:Id, :Code, :Dept)"),
            {MakeParameter(QStringLiteral("Id"), p.id),
                MakeParameter(QStringLiteral("Code"), QStringLiteral("A%1").arg(p.id)),
                MakeParameter(QStringLiteral("Dept"), S(p.dept))});
    }
}

void tst_Statistics::addDefaultPeople()
{
    // Pinyin order of the names (销售部, 研发部, 总部) is not the code order.
    addDepartment(QStringLiteral("01"), S("总部"));
    // 0101 sorts between 01 and 02 by code, which the department case of countsByAttribute relies
    // on.
    addDepartment(QStringLiteral("0101"), S("研发部"));
    addDepartment(QStringLiteral("02"), S("销售部"));
    // The fixture most tests use: a man of 30 in 0101, a man of 40 in 02 and a woman of 20 in 01.
    addPeople({{1, "男", "0101", 30}, {2, "男", "02", 40}, {3, "女", "01", 20}});
}

std::unique_ptr<TEmployeeSet> tst_Statistics::list()
{
    auto set = std::make_unique<TEmployeeSet>();
    TEmployeeWhere where;
    // An empty TEmployeeWhere builds the unfiltered query, so every inserted person is listed.
    BuildEmployeeQuery(*set, where);
    return set;
}

QList<Row> tst_Statistics::rows(const TEmployeeCount &count)
{
    QList<Row> list;
    // Item and rate are read as display text and the count as a value, each by the index of the
    // count's own field.
    const TDataSet &set = *count.DataSet();
    for (int r = 0; r < set.RecordCount(); ++r)
        list.append({set.DisplayTextAt(r, count.ItemField->Index()),
            set.ValueAt(r, count.CountField->Index()).toInt(),
            set.DisplayTextAt(r, count.RateField->Index())});
    return list;
}

void tst_Statistics::countsByAttribute_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QList<Row>>("expected");
    // Two men and one woman out of three give 2/3 = 66.67% and 1/3 = 33.33%.
    QTest::newRow("sex") << S("性别")
                         << QList<Row>{{S("男"), 2, S("66.67%")}, {S("女"), 1, S("33.33%")}};
    // Rows follow the department codes 01, 0101, 02, although they display the department names.
    QTest::newRow("departments in code order, by name")
        << S("部门")
        << QList<Row>{{S("总部"), 1, S("33.33%")}, {S("研发部"), 1, S("33.33%")},
               {S("销售部"), 1, S("33.33%")}};
    // Ages 20, 30 and 40: each lower bound is in its bracket, each upper
    // bound in the next one.
    QTest::newRow("ages at the brackets' edges")
        << S("年龄")
        << QList<Row>{{S("20岁以下"), 0, S("0.00%")}, {S("20-29岁"), 1, S("33.33%")},
               {S("30-39岁"), 1, S("33.33%")}, {S("40-49岁"), 1, S("33.33%")},
               {S("50-59岁"), 0, S("0.00%")}, {S("60岁以上"), 0, S("0.00%")}};
}

void tst_Statistics::countsByAttribute()
{
    // attribute is the exact caption of an entry in the window's attribute list.
    QFETCH(QString, attribute);
    QFETCH(QList<Row>, expected);
    addDefaultPeople();
    const auto employees = list();

    TStatisticianFrm frm;
    // The title joins the caption given here with the number of people listed, here 3.
    frm.ShowFor(*employees->Query(), S("在职人员"));
    QCOMPARE(frm.windowTitle(), S("统计 — 在职人员 3 人"));
    const QList<QListWidgetItem *> items = frm.ListBox1->findItems(attribute, Qt::MatchExactly);
    // Exactly one entry must carry the caption, so an ambiguous caption fails here rather than
    // counting the wrong attribute.
    QCOMPARE(items.size(), 1);
    frm.ListBox1->setCurrentItem(items.first());

    QCOMPARE(rows(frm.Counts()), expected);
    // The footer, tab, chart title and item column caption all follow the attribute chosen in the
    // list.
    QCOMPARE(frm.Grid1->FooterText(QStringLiteral("Itm")), S("合计:"));
    QCOMPARE(frm.Grid1->FooterText(QStringLiteral("Cnt")), QStringLiteral("3"));
    QCOMPARE(frm.TabControl2->tabText(0), attribute);
    QCOMPARE(frm.Chart1->Title(), attribute);
    QCOMPARE(frm.Grid1->ColumnCaption(frm.Grid1->ColumnOf(QStringLiteral("Itm"))), attribute);
}

void tst_Statistics::outsideEveryBracketAndWithoutValueAreCountedToo()
{
    // The seeded brackets are replaced by two whose upper bounds are exclusive. Age 30 falls in
    // 30-39岁, 25 in 20-29岁, 40 in neither (其他) and a missing birthday in 未填.
    exec(QStringLiteral("delete from agecount"));
    exec(S("insert into agecount(Id, ItemName, Agemin, Agemax) values (1, '30-39岁', 30, 40)"));
    exec(S("insert into agecount(Id, ItemName, Agemin, Agemax) values (2, '20-29岁', 20, 30)"));
    // Each of the four people makes up one group, so every share is 1/4 = 25.00%. 20-29岁 is listed
    // first although it has the higher Id.
    addPeople({{1, "男", "", 30}, {2, " 男 ", "", 40}, {3, "", "", -1}, {4, "女", "", 25}});
    const auto employees = list();
    TEmployeeCount count;
    count.SetSourceSet(*employees->Query());

    count.CountBy(S("年龄"));
    QCOMPARE(rows(count),
        (QList<Row>{{S("20-29岁"), 1, S("25.00%")}, {S("30-39岁"), 1, S("25.00%")},
            {S("其他"), 1, S("25.00%")}, {S("未填"), 1, S("25.00%")}}));
    // Blanks around a value do not make a group of their own.
    count.CountBy(S("性别"));
    // " 男 " joins 男 for 2 of 4 = 50.00%. The empty sex of person 3 counts as 未填.
    QCOMPARE(rows(count),
        (QList<Row>{
            {S("男"), 2, S("50.00%")}, {S("女"), 1, S("25.00%")}, {S("未填"), 1, S("25.00%")}}));
}

// Values are grouped by their stored bytes; bytes that are not UTF-8 (SQLite
// keeps them as written) read as the same replacement character, and what
// reads alike is counted as one.
void tst_Statistics::valuesThatReadAlikeAreOneGroup()
{
    // PostgreSQL rejects such bytes, so the case only applies to SQLite.
    if (m_fixture->engine() != QLatin1String("sqlite"))
        QSKIP("only SQLite keeps text that is not UTF-8");
    addPeople({{1, "男", "", 30}, {2, "男", "", 40}, {3, "女", "", 25}});
    exec(QStringLiteral("update employee set Folk=cast(x'ff' as text) where Id=1"));
    exec(QStringLiteral("update employee set Folk=cast(x'fe' as text) where Id=2"));
    const auto employees = list();
    TEmployeeCount count;
    count.SetSourceSet(*employees->Query());
    count.CountBy(S("民族"));
    // Person 3 keeps the default folk; persons 1 and 2 both display as U+FFFD and form one group
    // of 2/3.
    QCOMPARE(rows(count),
        (QList<Row>{
            {S("汉族"), 1, S("33.33%")}, {QString(QChar::ReplacementCharacter), 2, S("66.67%")}}));
}

void tst_Statistics::anEmptyListCountsNobody()
{
    const auto employees = list();
    TStatisticianFrm frm;
    // Without a caption the title shows only the count, here 0 people.
    frm.ShowFor(*employees->Query());
    QCOMPARE(frm.windowTitle(), S("统计 — 0 人"));
    QCOMPARE(frm.Counts().DataSet()->RecordCount(), 0);
    QCOMPARE(frm.Grid1->FooterText(QStringLiteral("Cnt")), QStringLiteral("0"));
    // Even with nobody listed, age still yields one row per seeded bracket, six rows at 0.00%,
    // while the chart shows no slices.
    frm.ListBox1->setCurrentItem(frm.ListBox1->findItems(S("年龄"), Qt::MatchExactly).first());
    const QList<Row> ages = rows(frm.Counts());
    QCOMPARE(ages.size(), 6);
    for (const Row &r : ages)
        QCOMPARE(r.rate, S("0.00%"));
    QVERIFY(frm.Chart1->Shown().isEmpty());
}

void tst_Statistics::sharesSortAsNumbers()
{
    // 9.09% < 18.18% < 72.73%, which as texts would sort the other way round.
    QList<Person> people;
    // Eleven people: eight 汉族, two 回族, one 满族, so the shares are 8/11 = 72.73%, 2/11 = 18.18% and
    // 1/11 = 9.09%.
    for (int id = 1; id <= 11; ++id)
        people.append({id, "男", "", 30, id <= 8 ? "汉族" : id <= 10 ? "回族" : "满族"});
    addPeople(people);
    const auto employees = list();
    TEmployeeCount count;
    count.SetSourceSet(*employees->Query());
    count.CountBy(S("民族"));
    // Sorting ascending on the rate field must compare the stored numbers, not the displayed
    // percentages.
    count.DataSet()->Sort({{count.RateField->Index()}});
    QStringList order;
    for (const Row &r : rows(count))
        order << r.item + QLatin1Char(' ') + r.rate;
    QCOMPARE(order, (QStringList{S("满族 9.09%"), S("回族 18.18%"), S("汉族 72.73%")}));
}

void tst_Statistics::attributeIsChosenByItsRowNotItsCaption()
{
    addDefaultPeople();
    // Everyone gets a post of 经理 and a technical title of 工程师, so the two attributes give
    // different first groups.
    exec(S("update empjoin set DutyName='经理'"));
    exec(S("update employee set JobTitle='工程师'"));
    const auto employees = list();
    // A custom label may give the post the technical title's caption.
    employees->FieldByName(QStringLiteral("DutyName"))->SetDisplayLabel(S("职称"));

    TStatisticianFrm frm;
    frm.ShowFor(*employees->Query());
    const QList<QListWidgetItem *> both = frm.ListBox1->findItems(S("职称"), Qt::MatchExactly);
    // Two list entries now carry the caption 职称: the relabelled post first, then the technical
    // title.
    QCOMPARE(both.size(), 2);
    frm.ListBox1->setCurrentItem(both[0]);
    QCOMPARE(rows(frm.Counts()).first().item, S("经理"));
    frm.ListBox1->setCurrentItem(both[1]);
    QCOMPARE(rows(frm.Counts()).first().item, S("工程师"));
}

void tst_Statistics::countsStayThoseOfTheListGiven()
{
    addDefaultPeople();
    const auto employees = list();
    TStatisticianFrm frm;
    frm.ShowFor(*employees->Query());
    // The main window goes on to list other people meanwhile.
    TEmployeeWhere where;
    where.SexFld->SetValue(S("女"));
    // Rebuilding the shared employee set around women only leaves it with one record.
    BuildEmployeeQuery(*employees, where);
    QCOMPARE(employees->Query()->RecordCount(), 1);
    // Moving to another row and back forces a recount, which must still read the three people the
    // window was shown.
    frm.ListBox1->setCurrentRow(1);
    frm.ListBox1->setCurrentRow(0);
    QCOMPARE(rows(frm.Counts()).size(), 2);
    QCOMPARE(frm.Grid1->FooterText(QStringLiteral("Cnt")), QStringLiteral("3"));
}

void tst_Statistics::bracketsAreValidated_data()
{
    // Each bracket is a name, lower bound, upper bound triple; an empty problem means the set is
    // valid.
    QTest::addColumn<QVariantList>("brackets"); // name, min, max triples
    QTest::addColumn<QString>("problem");
    // Upper bounds are exclusive, so 0-20 and 20-30 adjoin without overlapping, while 30-30 is
    // empty and refused.
    QTest::newRow("adjoining brackets")
        << QVariantList{S("少年"), 0, 20, S("青年"), 20, 30} << QString();
    QTest::newRow("lower bound not below upper") << QVariantList{
        S("三十"), 30, 30} << S("年龄段 \"三十\": 年龄下限(30)必须小于年龄上限(30).");
    QTest::newRow("overlapping") << QVariantList{S("甲"), 20, 30, S("乙"), 25,
        40} << S("年龄段 \"乙\" (25-40) 与 \"甲\" (20-30) 重叠: 一个年龄只能属于一个年龄段.");
    QTest::newRow("empty bound") << QVariantList{S("甲"), QVariant(), 30}
                                 << S("年龄段 \"甲\": 年龄下限和年龄上限都必须填写.");
    QTest::newRow("no name") << QVariantList{QString(), 10, 30}
                             << S("第 1 行: 请填写年龄段的名称.");
    QTest::newRow("negative age") << QVariantList{S("甲"), -5, 30}
                                  << S("年龄段 \"甲\": 年龄下限不能小于 0.");
}

void tst_Statistics::bracketsAreValidated()
{
    QFETCH(QVariantList, brackets);
    QFETCH(QString, problem);
    // The table starts empty, so whatever is stored afterwards came from this save.
    exec(QStringLiteral("delete from agecount"));
    TAgecountSet set;
    set.OpenAll();
    for (int i = 0; i < brackets.size(); i += 3) {
        set.AppendBracket();
        set.Query()->Edit();
        set.ItemNameField->SetValue(brackets[i]);
        set.AgeminField->SetValue(brackets[i + 1]);
        set.AgemaxField->SetValue(brackets[i + 2]);
        set.Query()->Post();
    }
    // Validate and SaveBrackets must report the same message, and a valid set raises nothing,
    // leaving raised empty.
    QCOMPARE(set.Validate(), problem);
    QString raised;
    try {
        set.SaveBrackets();
    } catch (const QmError &e) {
        raised = e.message();
    }
    QCOMPARE(raised, problem);
    TAgecountSet stored;
    stored.OpenAll();
    // A refused save stores none of the brackets, so only a valid set leaves one row per triple.
    QCOMPARE(stored.Query()->RecordCount(), problem.isEmpty() ? brackets.size() / 3 : 0);
}

void tst_Statistics::bracketsAreSavedTogetherOrNotAtAll()
{
    TAgecountSet set;
    set.OpenAll();
    // The seeded six brackets, read in order, start with 20岁以下.
    QCOMPARE(set.Query()->RecordCount(), 6);
    QCOMPARE(set.Brackets().first().ItemName, S("20岁以下"));

    // Deleted rows and a new one: the new bracket takes the highest Id plus 1.
    set.Query()->Last();
    // Deleting a stored row queues a delete, while appending and deleting again leaves no
    // statement at all.
    set.DeleteBracket(); // 60岁以上, stored
    set.AppendBracket();
    set.DeleteBracket(); // never stored: no statement
    set.AppendBracket();
    set.Query()->Edit();
    set.ItemNameField->SetValue(S("60岁以上"));
    set.AgeminField->SetValue(60);
    set.AgemaxField->SetValue(120);
    set.Query()->Post();
    QVERIFY(set.Modified());
    set.SaveBrackets();
    QVERIFY(!set.Modified());
    // The deletion came first in the same transaction, so its Id is free again.
    QCOMPARE(set.Brackets().last().Id, 6);
    RAgeBrackets stored = TAgecountSet::ReadBrackets();
    QCOMPARE(stored.size(), 6);
    QCOMPARE(stored.last().Id, 6);
    QCOMPARE(stored.last().Agemax, 120);

    // A bracket another workstation removed fails the whole save, named.
    exec(QStringLiteral("delete from agecount where Id=2"));
    set.Query()->First();
    set.Query()->Next();
    set.Query()->Edit();
    set.AgemaxField->SetValue(29);
    set.Query()->Post();
    set.Query()->First();
    set.DeleteBracket();
    set.AppendBracket();
    set.Query()->Edit();
    set.AgeminField->SetValue(150);
    set.AgemaxField->SetValue(160);
    set.Query()->Post();
    // The failing save is repeated inside try only to read its message, which
    // QVERIFY_THROWS_EXCEPTION does not expose.
    QVERIFY_THROWS_EXCEPTION(QmError, set.SaveBrackets());
    try {
        set.SaveBrackets();
    } catch (const QmError &e) {
        QCOMPARE(e.message(), S("年龄段 \"20-29岁\" 保存失败: 它已被其他用户删除."));
    }
    stored = TAgecountSet::ReadBrackets();
    // Nothing of the failed save is kept: the first bracket is still there and the last is still
    // the 60-120 one saved earlier.
    QCOMPARE(stored.size(), 5);
    QCOMPARE(stored.first().ItemName, S("20岁以下"));
    QCOMPARE(stored.last().Agemax, 120);
}

void tst_Statistics::bracketWindowCanAlwaysBeClosed()
{
    {
        TAgecountFrm frm;
        QCOMPARE(frm.Grid1->LayoutKey(), 10);
        frm.ToolButton2->click();
        // ToolButton2 appends a row to the six stored brackets.
        QCOMPARE(frm.Brackets().Query()->RecordCount(), 7);
        // 20-30 overlaps 20-29岁: refused; "No" keeps the window open.
        m_prompter->answer(MessageButton::No);
        // The first scripted answer, No, is taken for the question about the refused brackets, so
        // the window stays open.
        QVERIFY(!frm.CanClose());
        QVERIFY(m_prompter->lastText().contains(S("重叠")));
        // "Yes" leaves without saving anything.
        m_prompter->answer(MessageButton::Yes);
        QVERIFY(frm.CanClose());
        QVERIFY(!frm.Saved());
    }
    // Leaving with Yes discards the appended row, so six brackets remain stored.
    QCOMPARE(TAgecountSet::ReadBrackets().size(), 6);

    // All rows deleted: the window closes and the table is empty.
    TAgecountFrm frm;
    // ToolButton5 deletes the current row; the loop ends when none are left.
    while (frm.Brackets().Query()->RecordCount() > 0)
        frm.ToolButton5->click();
    m_prompter->clear();
    // An empty set is saved on close without any message.
    QVERIFY(frm.CanClose());
    QVERIFY(m_prompter->shown().isEmpty());
    QVERIFY(frm.Saved());
    QCOMPARE(TAgecountSet::ReadBrackets().size(), 0);
}

void tst_Statistics::countRowLeadsBackToItsPeople()
{
    addDefaultPeople();
    // Person 4 has no sex and no birthday, so several attributes get a 未填 group.
    addPeople({{4, "", "02", -1}});
    const auto employees = list();
    TStatisticianFrm frm;
    frm.ShowFor(*employees->Query());
    QSignalSpy chosen(&frm, &TStatisticianFrm::employeesChosen);

    // Every row of every attribute leads to exactly the people it counts.
    for (int item = 0; item < frm.ListBox1->count(); ++item) {
        frm.ListBox1->setCurrentRow(item);
        const TDataSet &counts = *frm.Counts().DataSet();
        for (int r = 0; r < counts.RecordCount(); ++r) {
            frm.DrillDown(r);
            // Each DrillDown emits employeesChosen with a caption and the Ids of the row's people;
            // takeLast reads the latest emission.
            const QVector<int> ids = chosen.takeLast().at(1).value<QVector<int>>();
            QCOMPARE(ids.size(), counts.ValueAt(r, frm.Counts().CountField->Index()).toInt());

            TEmployeeWhere where;
            where.SetEmpIds(ids);
            TEmployeeSet listed;
            BuildEmployeeQuery(listed, where);
            QVector<int> found;
            for (int k = 0; k < listed.Query()->RecordCount(); ++k)
                found << listed.Query()->ValueAt(k, listed.IdField()->Index()).toInt();
            // Listing by those Ids must return the same people in the same order.
            QCOMPARE(found, ids);
        }
    }

    frm.ListBox1->setCurrentItem(frm.ListBox1->findItems(S("性别"), Qt::MatchExactly).first());
    // Row 2 of the sex count is 未填, after 男 and 女.
    frm.DrillDown(2);
    const QList<QVariant> blank = chosen.takeLast();
    QCOMPARE(blank.at(0).toString(), S("性别: 未填"));
    QCOMPARE(blank.at(1).value<QVector<int>>(), QVector<int>{4});
}

void tst_Statistics::pieShowsTheLargestGroupsAndTheRest()
{
    // 15 groups of 15, 14, ... 1 people: the twelve largest, then the
    // three smallest (3 + 2 + 1) as "其他".
    QVector<TCountChart::Slice> counts;
    // The counts sum to 120, and a group of 0 is added, which never gets a slice.
    for (int i = 0; i < 15; ++i)
        counts.append({QStringLiteral("G%1").arg(i), 15 - i});
    counts.append({S("空"), 0});
    TCountChart chart;
    chart.resize(800, 600);
    chart.ShowCounts(S("籍贯"), counts);
    QPieSeries *pie = chart.Series1();
    QVERIFY(pie);
    // Twelve slices plus 其他 make 13. The rest is 3 + 2 + 1 = 6, and 6/120 = 5.00%.
    QCOMPARE(pie->count(), 13);
    QCOMPARE(pie->slices().at(0)->value(), 15.0);
    QCOMPARE(pie->slices().last()->label(), S("其他 6 (5.00%)"));

    // A group already called "其他" takes the rest instead of a second slice.
    counts[0].Label = S("其他");
    chart.ShowCounts(S("年龄"), counts);
    QCOMPARE(chart.Shown().size(), 12);
    QCOMPARE(chart.Shown().last().Label, S("其他"));
    QCOMPARE(chart.Shown().last().Count, 21);

    // A bar chart has no pie series but still exactly one series.
    chart.SetKind(TCountChart::Kind::Bar);
    QVERIFY(!chart.Series1());
    QCOMPARE(chart.chart()->series().size(), 1);

    const QImage image = chart.RenderImage(QSize(400, 300));
    // The image comes back at the chart's 800×600 size, not the size asked for.
    QCOMPARE(image.size(), QSize(800, 600));
    int coloured = 0;
    // Every seventh pixel in both directions is sampled, and strongly saturated samples are
    // counted as drawn bars.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (image.pixelColor(x, y).saturation() > 80)
                ++coloured;
    QVERIFY2(coloured > 100, "the bars are drawn");
}

void tst_Statistics::chartIsSavedAsPngOrPdf()
{
    addDefaultPeople();
    const auto employees = list();
    TStatisticianFrm frm;
    frm.ShowFor(*employees->Query());
    ScriptedFileChooser chooser;
    const QString png = m_dir.filePath(QStringLiteral("chart"));
    const QString pdf = m_dir.filePath(QStringLiteral("chart.PDF"));
    // The first answer has no suffix, so the chooser appends the default suffix; the loaded file
    // is therefore png + ".png".
    chooser.answer(png);
    chooser.answer(pdf);
    // An empty answer cancels the third save, which must still have asked.
    chooser.answer(QString());
    frm.SaveChartAction1->trigger();
    frm.BarAction1->trigger();
    frm.SaveChartAction1->trigger();
    frm.SaveChartAction1->trigger(); // cancelled
    QCOMPARE(chooser.asked().size(), 3);
    QCOMPARE(chooser.asked().first().kind, QStringLiteral("save"));

    QImage image;
    QVERIFY(image.load(png + QStringLiteral(".png")));
    QVERIFY(image.width() >= 600);
    QString error;
    const QString text = ReportFixtures::pdfText(pdf, &error);
    QVERIFY2(!text.isEmpty(), qPrintable(error));
    QVERIFY(text.contains(S("性别")));
    // The two completed saves account for the two messages shown.
    QCOMPARE(m_prompter->shown().size(), 2);
}

void tst_Statistics::printsThroughGroup38()
{
    addDefaultPeople();
    const auto employees = list();
    TStatisticianFrm frm;
    frm.ShowFor(*employees->Query());
    QString text;
    QString error;
    const QString pdf = m_dir.filePath(QStringLiteral("counts.pdf"));
    // The reporter dialog is never run. For group 38 with at least one template, the first
    // template is loaded and rendered straight to a PDF, and the dialog is reported as rejected.
    SetModalRunner([&](QDialog &dialog) {
        auto *reporter = qobject_cast<TReporterFrm *>(&dialog);
        if (!reporter || reporter->GroupId() != 38 || reporter->ListBox1->count() == 0)
            return int(QDialog::Rejected);
        reporter->Reper()->LoadTemplate(reporter->ListBox1->item(0)->data(Qt::UserRole).toInt());
        ReportRenderer renderer(reporter->Reper()->Report(), reporter->Reper()->Data());
        if (ReportExport::WritePdf(renderer, pdf, &error))
            text = ReportFixtures::pdfText(pdf, &error);
        return int(QDialog::Rejected);
    });
    frm.PrintAction1->trigger();
    QVERIFY2(!text.isEmpty(), qPrintable(error));
    // With whitespace removed, the footer reads as the caption 合计, the total 3 and 100.00% run
    // together.
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    for (const QString &expected :
        {S("人员统计表"), S("性别"), S("男"), S("66.67%"), S("女"), S("33.33%"), S("合计3100.00%")})
        QVERIFY2(text.contains(expected), qPrintable(expected + " in " + text));

    // The chart prints on the printer the dialog chose.
    const QString chart = m_dir.filePath(QStringLiteral("chart-print.pdf"));
    // The print dialog is accepted with its printer set to write a PDF file, so the chart's output
    // can be read back.
    SetModalRunner([&](QDialog &dialog) {
        auto *print = qobject_cast<QPrintDialog *>(&dialog);
        if (!print)
            return int(QDialog::Rejected);
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(chart);
        return int(QDialog::Accepted);
    });
    frm.PrintChartAction1->trigger();
    const QString printed = ReportFixtures::pdfText(chart, &error);
    QVERIFY2(printed.contains(S("性别")), qPrintable(error + printed));
}

void tst_Statistics::spreadsheetGetsNumbers()
{
    addDefaultPeople();
    const auto employees = list();
    TStatisticianFrm frm;
    frm.ShowFor(*employees->Query());
    const QString xlsx = m_dir.filePath(QStringLiteral("counts.xlsx"));
    const QString html = m_dir.filePath(QStringLiteral("counts.html"));
    ScriptedFileChooser chooser;
    chooser.answer(xlsx);
    chooser.answer(html);
    // The file opener is given one that only returns true, so exporting opens nothing.
    GridExport::SetFileOpener([](const QString &) { return true; });
    frm.ExportExcelAction1->trigger();
    frm.ExportHtmlAction1->trigger();

    const QString sheet = QString::fromUtf8(
        ReportFixtures::zipEntry(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
    // Row 2 is 男: the caption a shared string, the count and share numbers.
    const QRegularExpression row2(QStringLiteral("<row r=\"2\".*?</row>"));
    const QString men = row2.match(sheet).captured(0);
    QVERIFY2(
        men.contains(QRegularExpression(QStringLiteral("<c r=\"A2\"[^>]*t=\"(s|str|inlineStr)\""))),
        qPrintable(men));
    // The count and the share must be written as numbers: 2 and 0.6666…, not "66.67%" text.
    QVERIFY2(men.contains(QRegularExpression(QStringLiteral("<c r=\"B2\"[^>]*><v>2</v>"))),
        qPrintable(men));
    QVERIFY2(men.contains(QRegularExpression(QStringLiteral("<c r=\"C2\"[^>]*><v>0.6666"))),
        qPrintable(men));
    const QString styles
        = QString::fromUtf8(ReportFixtures::zipEntry(xlsx, QStringLiteral("xl/styles.xml")));
    // Either a custom 0.00% format or built-in number format 10, which is 0.00% in SpreadsheetML,
    // shows the share as a percentage.
    QVERIFY(styles.contains(QStringLiteral("formatCode=\"0.00%\""))
        || styles.contains(QStringLiteral("numFmtId=\"10\"")));

    QFile page(html);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(page.readAll());
    // The HTML export writes the displayed texts, each followed by &nbsp; in a nowrap cell.
    QVERIFY(content.contains(S("<td nowrap>66.67%&nbsp;</td>")));
    QVERIFY(content.contains(S("<td nowrap>性别&nbsp;</td>")));
}

void tst_Statistics::actionsCheckTheirRights_data()
{
    QTest::addColumn<QString>("action");
    // right is the number the refusal message must end with for that action.
    QTest::addColumn<int>("right");
    QTest::newRow("print") << QStringLiteral("PrintAction1") << 10002;
    QTest::newRow("print the chart") << QStringLiteral("PrintChartAction1") << 10002;
    QTest::newRow("spreadsheet") << QStringLiteral("ExportExcelAction1") << 10004;
    QTest::newRow("web page") << QStringLiteral("ExportHtmlAction1") << 10004;
    QTest::newRow("save the chart") << QStringLiteral("SaveChartAction1") << 10004;
    QTest::newRow("age brackets") << QStringLiteral("ConfigAction1") << 6;
}

void tst_Statistics::actionsCheckTheirRights()
{
    QFETCH(QString, action);
    QFETCH(int, right);
    addDefaultPeople();
    const auto employees = list();
    TStatisticianFrm frm;
    frm.ShowFor(*employees->Query());
    // A second operator, li, with rights ",9,", is added and logged in, replacing sa.
    TOperatorSet().AddOperator(
        QStringLiteral("li"), QStringLiteral("pw"), QStringLiteral(",9,"), {}, {}, {});
    TheOperator->Load(QStringLiteral("li"));
    int dialogs = 0;
    SetModalRunner([&dialogs](QDialog &) {
        ++dialogs;
        return int(QDialog::Rejected);
    });
    ScriptedFileChooser chooser;
    // The action must refuse before any dialog runs or any file is asked for.
    frm.findChild<QAction *>(action)->trigger();
    QCOMPARE(dialogs, 0);
    QVERIFY(chooser.asked().isEmpty());
    QCOMPARE(m_prompter->lastText(),
        QStringLiteral("\r\n对不起,您没有该功能的操作权限,请与管理员联系(%1).\t").arg(right));
}

QTEST_MAIN(tst_Statistics)
#include "tst_statistics.moc"
