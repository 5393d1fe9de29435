/*
 * Drives the salary-and-account editor and the custom-fields editor through their save buttons,
 * then reads back what landed in empjoin and employee. init stores one employee with GangchiBZ 800
 * and F2 3.5, the values a refused entry must leave unchanged. numberBoxes runs the same four
 * inputs against both editors. The other two tests cover pick lists, text columns, field labels
 * and an unchecked date.
 */
#include "EmpEditOther.h"
#include "EmpSaryEdit.h"
#include "EmployeeSet.h"
#include "FieldLabels.h"
#include "Operator.h"
#include "PickListCombo.h"
#include "TestSupport.h"
#include "qmCtrls.h"
#include "qmDateTimePicker.h"
#include "qmProj.h"

#include <QLabel>
#include <QtTest>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Runs sql with empId bound to :Id; the caller owns the filled dataset and reads its fields by
// position.
std::unique_ptr<TDataSet> stored(const QString &sql, int empId)
{
    auto set = std::make_unique<TDataSet>();
    TheDatabase->Fill(*set, sql, {MakeParameter(S("Id"), empId)});
    return set;
}

} // namespace

// The account and wage-grade dialog and the custom-fields dialog: what is
// typed reaches the database as numbers, NULLs and texts, never as text in a
// number column.
class tst_PersonalData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init();
    void cleanup();

    void numberBoxes_data();
    void numberBoxes();
    void accountDialogOffersItsPickListsAndStoresTexts();
    void customFieldsCarryTheirLabelsAndEmptyDatesStoreNull();

private:
    std::unique_ptr<EngineFixture> m_fixture;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    REmployee m_employee;
};

void tst_PersonalData::init()
{
    QM_INIT_ENGINE(m_fixture);
    // Project-wide objects created per test, which cleanup releases with FreeProjectObjects.
    CreateProjectObjects();
    m_prompter = std::make_unique<ScriptedPrompter>();
    // Labels are reset so names set by one test never show in the next.
    FieldLabels = TFieldLabels();
    m_employee = REmployee();
    m_employee.Name = S("韩梅");
    m_employee.Code = S("D-1");
    QVERIFY(TEmployeeSet::SaveInTransaction(m_employee));
    m_employee.GangchiBZ = 800.0;
    m_employee.F2 = 3.5;
    // These two values are the baseline the refused rows compare against.
    QVERIFY(TEmployeeSet::SaveSalaryInfo(m_employee));
    QVERIFY(TEmployeeSet::SaveOtherFields(m_employee));
}

// Releases in reverse order of init, the fixture last.
void tst_PersonalData::cleanup()
{
    m_prompter.reset();
    FreeProjectObjects();
    installGlobals(nullptr);
    m_fixture.reset();
}

void tst_PersonalData::numberBoxes_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<bool>("refused");
    // Four inputs per editor: a number, an empty box stored as NULL, text that is refused, and
    // zero, which must store 0.0 rather than NULL.
    for (const char *dialog : {"account", "custom"}) {
        const QString d = QString::fromLatin1(dialog);
        QTest::newRow(qPrintable(d + S(" number"))) << d << S("12.5") << QVariant(12.5) << false;
        QTest::newRow(qPrintable(d + S(" empty"))) << d << S("") << QVariant() << false;
        QTest::newRow(qPrintable(d + S(" text"))) << d << S("abc") << QVariant() << true;
        QTest::newRow(qPrintable(d + S(" zero"))) << d << S("0") << QVariant(0.0) << false;
    }
}

void tst_PersonalData::numberBoxes()
{
    QFETCH(QString, dialog);
    QFETCH(QString, typed);
    QFETCH(QVariant, expected);
    QFETCH(bool, refused);
    const bool account = dialog == QLatin1String("account");
    std::unique_ptr<TEntryDlg> form;
    QWidget *box = nullptr;
    if (account) {
        auto *salary = new TEmpSaryEditFrm;
        salary->FillForm(m_employee);
        QCOMPARE(salary->edtGangchiBZ1->currentText(), S("800"));
        salary->edtGangchiBZ1->setEditText(typed);
        box = salary->edtGangchiBZ1;
        form.reset(salary);
    } else {
        auto *other = new TEmpEditOtherFrm;
        other->FillForm(m_employee);
        // edtFloat is zero-based, so index 1 edits F2 and shows the 3.5 from init.
        QCOMPARE(other->edtFloat[1]->text(), S("3.5"));
        // What typing cannot put there, pasting from elsewhere still might.
        other->edtFloat[1]->setText(typed);
        box = other->edtFloat[1];
        form.reset(other);
    }
    // Shown so that focus can move and focusWidget reports the refused box.
    form->show();
    form->Button1Click();
    const QString column = account ? S("GangchiBZ") : S("F2");
    const auto row = stored(account ? S("select GangchiBZ from empjoin where EmpId=:Id")
                                    : S("select F2 from employee where Id=:Id"),
        m_employee.Id);
    if (refused) {
        QVERIFY(form->result() != QDialog::Accepted);
        QCOMPARE(m_prompter->lastText(), S("\r\n\"abc\" 不是有效的数字.\t"));
        QCOMPARE(form->focusWidget(), box);
        // A refusal keeps the box focused and leaves the stored value at its init baseline.
        QCOMPARE(row->Fields(0)->AsFloat(), account ? 800.0 : 3.5);
        return;
    }
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QVERIFY(m_prompter->shown().isEmpty());
    // An empty box must store NULL; any other accepted entry, 0 included, must store that number.
    if (expected.isNull()) {
        QVERIFY2(row->Fields(0)->IsNull(), qPrintable(column));
    } else {
        QVERIFY(!row->Fields(0)->IsNull());
        QCOMPARE(row->Fields(0)->AsFloat(), expected.toDouble());
    }
}

void tst_PersonalData::accountDialogOffersItsPickListsAndStoresTexts()
{
    // List 25 gets two entries, which edtGangchi1 offers; edtJinengBZ1 is bound to list 28.
    ThePickLists->SetList(25, S("一岗\r\n二岗"), true);
    TEmpSaryEditFrm form;
    QCOMPARE(form.windowTitle(), S("修改"));
    QCOMPARE(form.edtGangchi1->count(), 2);
    QCOMPARE(form.edtJinengBZ1->ListIndex(), 28);
    form.FillForm(m_employee);
    form.edtBankId1->setText(S("6222020200112233445"));
    // Text not in the list is still accepted and stored as typed.
    form.edtGangchi1->setEditText(S("三岗"));
    QCOMPARE(form.edtBankId1->maxLength(), 50);
    int calls = 0;
    form.OnSave = [&](REmployee &e) {
        ++calls;
        return TEmployeeSet::SaveSalaryInfo(e);
    };
    form.Button1Click();
    // OnSave runs exactly once per save.
    QCOMPARE(calls, 1);
    QCOMPARE(form.Record().Gangchi, S("三岗"));
    const auto row
        = stored(S("select BankId, Gangchi from empjoin where EmpId=:Id"), m_employee.Id);
    QCOMPARE(row->Fields(0)->AsString(), S("6222020200112233445"));
    QCOMPARE(row->Fields(1)->AsString(), S("三岗"));
}

void tst_PersonalData::customFieldsCarryTheirLabelsAndEmptyDatesStoreNull()
{
    // The label arrays are zero-based while the label widgets count from 1: S[0] names lblStr1 and
    // D[2] names lblDate3.
    FieldLabels.S[0] = S("籍贯省");
    FieldLabels.D[2] = S("退伍日期");
    m_employee.D3 = QDateTime(QDate(2001, 12, 1), QTime(0, 0));
    QVERIFY(TEmployeeSet::SaveOtherFields(m_employee));
    TEmpEditOtherFrm form;
    QCOMPARE(form.windowTitle(), S("其他"));
    QCOMPARE(form.findChild<QLabel *>(S("lblStr1"))->text(), S("籍贯省"));
    QCOMPARE(form.findChild<QLabel *>(S("lblDate3"))->text(), S("退伍日期"));
    // An unnamed field shows its own name, as the lists do.
    QCOMPARE(form.findChild<QLabel *>(S("lblFloat1"))->text(), S("F1"));
    form.FillForm(m_employee);
    QVERIFY(!form.edtDate[2]->AsDate().isNull());
    // Unchecking the picker must store NULL in D3, which was saved with a date just above.
    form.edtDate[2]->SetChecked(false);
    form.edtStr[0]->setText(S("江苏"));
    QCOMPARE(form.edtStr[11]->maxLength(), 50);
    form.edtOtherNote1->setPlainText(S("备注一\n备注二"));
    form.Button1Click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    const auto row
        = stored(S("select S1, D3, OtherNote from employee where Id=:Id"), m_employee.Id);
    QCOMPARE(row->Fields(0)->AsString(), S("江苏"));
    QVERIFY(row->Fields(1)->IsNull());
    // The line break in the note survives the round trip.
    QCOMPARE(row->Fields(2)->AsString(), S("备注一\n备注二"));
}

QTEST_MAIN(tst_PersonalData)
#include "tst_personaldata.moc"
