// Text boxes and saves against the lengths of their columns, on both engines:
// each kind of box (a plain dialog, the operator editor, the department
// window, a record module's editor, a data-aware control over the employee
// list) takes no more than its column holds, and a longer text that reaches a
// save some other way is refused with a message while nothing is written.
#include "CertificateEdit.h"
#include "ColumnLimit.h"
#include "Company.h"
#include "CompanyInfo.h"
#include "ContractEditor.h"
#include "DepartmentSet.h"
#include "DeptPick.h"
#include "EmployeeSet.h"
#include "EmployeeWhere.h"
#include "Error.h"
#include "Operator.h"
#include "OperatorEditor.h"
#include "PostmoveEditor.h"
#include "RecordFixture.h"
#include "TestSupport.h"
#include "VacationEditor.h"
#include "qmDBCtrls.h"
#include "qmProj.h"
#include "qmRep.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

using namespace RecordFixture;

namespace {

// A window made for one row, the box under test in it, and whatever else
// must live as long (the set a data-aware control is bound to).
struct BoxUnderTest
{
    // Owns the window; deleting it deletes the box with it.
    std::unique_ptr<QWidget> window;
    // Points into window; null when no child has the searched name.
    QWidget *box = nullptr;
    // Type-erased owner of whatever must outlive the box, such as the employee set a data-aware
    // edit reads from; null otherwise.
    std::shared_ptr<void> keep;
};
using MakeBox = std::function<BoxUnderTest()>;

// Takes ownership of window and looks the box up by object name; the template keyword is needed
// because W is a dependent type.
template <typename W> BoxUnderTest boxOf(W *window, const char *name)
{
    window->resize(640, 480);
    QWidget *box = window->template findChild<QWidget *>(QLatin1String(name));
    return {std::unique_ptr<QWidget>(window), box, nullptr};
}

// Matches employee 1 as addStaff inserts it: id 1, the same name and code 01.
REmployee firstEmployee()
{
    REmployee e;
    e.Id = 1;
    e.EmpId = 1;
    e.Name = S("张三");
    e.Code = QStringLiteral("01");
    return e;
}

// Opens the editor on a new record for employee 1 before the box is looked up.
template <typename Frm> BoxUnderTest recordBox(const char *name)
{
    auto *frm = new Frm;
    frm->NewFor(firstEmployee());
    return boxOf(frm, name);
}

BoxUnderTest departmentBox(const char *name)
{
    auto *frm = new TDeptPickFrm;
    // AddAction1 is triggered before the box is looked up, as a user adding a department would do.
    frm->AddAction1->trigger();
    return boxOf(frm, name);
}

// A data-aware edit over a column of the employee list, as a profile
// window built on them would have it.
BoxUnderTest employeeBox(const char *field)
{
    // The set is shared into keep so it lives as long as the edit bound to its query.
    auto set = std::make_shared<TEmployeeSet>();
    TEmployeeWhere where;
    BuildEmployeeQuery(*set, where);
    // The holder owns the edit as a Qt child and is the window that gets shown.
    auto *holder = new QWidget;
    auto *edit = new TqmDBEdit(holder);
    edit->Bind(set->Query(), QLatin1String(field));
    BoxUnderTest result{std::unique_ptr<QWidget>(holder), edit, set};
    return result;
}

// Key presses that carry text, as an input method delivers Chinese
// (QTest::keyClicks takes Latin-1 only).
void typeKeys(QWidget *widget, const QString &text)
{
    // Each QChar becomes one key click with no key code and the character as its text, the way
    // input-method text arrives.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// What the user can put into a box: every character typed after the text it
// holds.
QString typeInto(QWidget *box, const QString &text)
{
    // A combo is typed into through its line edit, so it must be editable.
    if (auto *combo = qobject_cast<QComboBox *>(box)) {
        typeKeys(combo->lineEdit(), text);
        return combo->currentText();
    }
    if (auto *memo = qobject_cast<QPlainTextEdit *>(box)) {
        typeKeys(memo, text);
        return memo->toPlainText();
    }
    // Any other box is taken to be a QLineEdit.
    auto *edit = qobject_cast<QLineEdit *>(box);
    typeKeys(edit, text);
    return edit->text();
}

void clear(QWidget *box)
{
    // Empties the box through SetLimitedText for its type, so typing starts from nothing whatever
    // the window loaded.
    if (auto *combo = qobject_cast<QComboBox *>(box))
        SetLimitedText(combo, QString());
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(box))
        SetLimitedText(memo, QString());
    else
        SetLimitedText(qobject_cast<QLineEdit *>(box), QString());
}

// A save and the message it gave; empty when it went through.
using Save = std::function<QString(ScriptedPrompter &)>;

// Only QmError is caught and turned into its message; any other exception passes out and fails the
// test.
QString errorOf(const std::function<void()> &save)
{
    try {
        save();
    } catch (const QmError &e) {
        return e.message();
    }
    return QString();
}

QString scalar(const QString &sql)
{
    TDataSet set;
    TheDatabase->Fill(set, sql);
    // The <no row> marker keeps a missing row apart from an empty value.
    return set.IsEmpty() ? QStringLiteral("<no row>") : set.Fields(0)->AsString();
}

QString tooLong(const char *caption, int limit)
{
    // The current count is always limit + 1, so each save row must overshoot by exactly one
    // character: 51 for 50, 21 for 20, 251 for 250.
    return QStringLiteral("“%1”最多只能填写 %2 个字(现在是 %3 个字), 请删减后再保存.")
        .arg(S(caption))
        .arg(limit)
        .arg(limit + 1);
}

} // namespace

// Both function types must be registered before they can be test data columns.
Q_DECLARE_METATYPE(MakeBox)
Q_DECLARE_METATYPE(Save)

class tst_ColumnLimits : public QObject
{
    Q_OBJECT
private slots:
    // Each test runs once per engine row from addEngineRows.
    void initTestCase_data() { addEngineRows(); }
    void init();
    void cleanup();

    void boxesTakeTheirColumnsLength_data();
    void boxesTakeTheirColumnsLength();
    void savesRefuseTextsLongerThanTheirColumn_data();
    void savesRefuseTextsLongerThanTheirColumn();

private:
    std::unique_ptr<EngineFixture> m_fixture;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

void tst_ColumnLimits::init()
{
    // A new ScriptedPrompter is in place before the engine and the project objects are created.
    m_prompter.reset();
    m_prompter = std::make_unique<ScriptedPrompter>();
    QM_INIT_ENGINE(m_fixture);
    // Setup runs in this order: engine, project objects, startup data, departments, the sa
    // operator, then the four employees of addStaff; cleanup undoes it in reverse.
    CreateProjectObjects();
    LoadStartupData();
    CreateDepartments();
    TheOperator->Load(QStringLiteral("sa"));
    addStaff();
}

void tst_ColumnLimits::cleanup()
{
    // Deletes objects queued with deleteLater while the project objects and departments still
    // exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TheOperator->Clear();
    FreeDepartments();
    FreeProjectObjects();
    m_fixture.reset();
    m_prompter.reset();
}

void tst_ColumnLimits::boxesTakeTheirColumnsLength_data()
{
    // Each row builds its own window and gives the column length at which the box must stop.
    QTest::addColumn<MakeBox>("make");
    QTest::addColumn<int>("length");
    QTest::newRow("company name") << MakeBox([] {
        return boxOf(new TCompanyInfoFrm, "EdtCompany1");
    }) << 100;
    QTest::newRow("company postcode")
        << MakeBox([] { return boxOf(new TCompanyInfoFrm, "edtZip1"); }) << 20;
    QTest::newRow("operator login name") << MakeBox([] {
        auto *editor = new TOperatorEditorFrm;
        // The login-name row clears the editor first; the password row uses the editor as it was
        // made.
        editor->Clear();
        return boxOf(editor, "edtUserId1");
    }) << 20;
    QTest::newRow("operator password")
        << MakeBox([] { return boxOf(new TOperatorEditorFrm, "edtPassword1"); }) << 200;
    QTest::newRow("department name") << MakeBox([] { return departmentBox("edtName1"); }) << 30;
    QTest::newRow("department description, a memo")
        << MakeBox([] { return departmentBox("memDescribe1"); }) << 50;
    // Combo rows are typed through the combo's line edit; the description row goes into a
    // QPlainTextEdit.
    QTest::newRow("post move reason, a pick list")
        << MakeBox([] { return recordBox<TPostmoveEditFrm>("cmbMoveReason1"); }) << 250;
    QTest::newRow("vacation approver")
        << MakeBox([] { return recordBox<TVacationEditFrm>("cmbSanctionman1"); }) << 30;
    QTest::newRow("contract type, a drop-down of the types in use")
        << MakeBox([] { return recordBox<TContractEditFrm>("cmbContractType1"); }) << 50;
    QTest::newRow("certificate number, in a record dialog")
        << MakeBox([] { return recordBox<TCertificateEditFrm>("edtCertCode1"); }) << 50;
    // The data-aware edits must stop at the employee columns' lengths: 30 for Name, 20 for Code.
    QTest::newRow("employee name") << MakeBox([] { return employeeBox("Name"); }) << 30;
    QTest::newRow("employee archive number") << MakeBox([] { return employeeBox("Code"); }) << 20;
}

void tst_ColumnLimits::boxesTakeTheirColumnsLength()
{
    QFETCH(MakeBox, make);
    QFETCH(int, length);
    // made owns the window, which is destroyed when the test function returns.
    BoxUnderTest made = make();
    QVERIFY(made.box);
    made.window->show();
    // The window is shown and waited on until it is active, and the box is focused, before any key
    // is sent.
    QVERIFY(QTest::qWaitForWindowActive(made.window.get()));
    made.box->setFocus();
    QVERIFY(made.box->isVisible());
    // Emptied so that the result is exactly the typed characters that fit.
    clear(made.box);

    // Characters, not bytes: PostgreSQL counts them so.
    const QString typed = typeInto(made.box, QString(length + 3, QChar(0x5b57)));
    // Three more characters than the column holds are typed, and exactly length of them must
    // remain; the character lies beyond Latin-1, so keyClicks could not send it.
    QCOMPARE(typed, QString(length, QChar(0x5b57)));
}

void tst_ColumnLimits::savesRefuseTextsLongerThanTheirColumn_data()
{
    QTest::addColumn<Save>("save");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("probe");

    // Each row makes one save with a text one character too long and returns its message; probe
    // reads what that save would have changed.
    QTest::newRow("company") << Save([](ScriptedPrompter &) {
        return errorOf([] {
            TCompany company;
            company.Load();
            // 51 characters against a limit of 50.
            company.Manager = QString(51, QLatin1Char('m'));
            company.Save();
        });
    }) << tooLong("负责人", 50)
                             << "select Manager from Company where Id=1";
    QTest::newRow("operator") << Save([](ScriptedPrompter &) {
        return errorOf([] {
            // The sixth argument, a 21-character name, overshoots its 20; the probe counts
            // operators, so no row may be added.
            TOperatorSet().AddOperator(QStringLiteral("carol"), QStringLiteral("pw"), QString(),
                QString(), QString(), QString(21, QLatin1Char('c')), RDeptRit{true, {}});
        });
    }) << tooLong("姓名", 20) << "select count(*) from operator";
    QTest::newRow("report title") << Save([](ScriptedPrompter &) {
        // A 21-character report title against a limit of 20.
        return errorOf([] { TRep::AddReport(QString(21, QChar(0x8868)), 1); });
    }) << tooLong("报表名称", 20) << "select count(*) from report";
    QTest::newRow("post move, with the employee's post")
        << Save([](ScriptedPrompter &) {
               // The probe joins the postmove count with employee 1's DutyName, so neither the
               // record nor the post change it carries may be written.
               return errorOf([] {
                   RPostmove m = move(1, day(2024, 5, 1), QStringLiteral("02"), S("经理"));
                   m.MoveReason = QString(251, QChar(0x56e0));
                   PostmoveModule().StoreRecord(m);
               });
           })
        << tooLong("调动原因", 250)
        << "select (select count(*) from postmove) || '/' || DutyName from empjoin where EmpId=1";
    QTest::newRow("employee") << Save([](ScriptedPrompter &prompter) {
        REmployee e;
        e.Name = S("赵六");
        e.IdCode = QString(51, QLatin1Char('9'));
        // This save reports through the prompter and returns false rather than throwing; its last
        // text, trimmed, is the message.
        if (TEmployeeSet::SaveInTransaction(e))
            return QString();
        return prompter.lastText().trimmed();
    }) << tooLong("身份证号", 50)
                              << "select count(*) from employee";
}

void tst_ColumnLimits::savesRefuseTextsLongerThanTheirColumn()
{
    QFETCH(Save, save);
    QFETCH(QString, message);
    QFETCH(QString, probe);
    // The probe value taken before the save must equal the one after it, showing that nothing was
    // written.
    const QString before = scalar(probe);
    QCOMPARE(save(*m_prompter), message);
    QCOMPARE(scalar(probe), before);
}

QTEST_MAIN(tst_ColumnLimits)
#include "tst_columnlimits.moc"
