/*
 * Tests the options editor as the windows open it: through EditOptions with page flags, with
 * runEditor replacing the modal loop by a script that drives the dialog. init rebuilds the project
 * objects, startup data and field labels, then logs in as sa; cleanup undoes this in reverse
 * order. The tests cover which pages each flag set shows, the missing-right refusal, how saved
 * labels and pick lists reach new and open windows, value clamping, and defaults. They also cover
 * a save that fails part-way and the question asked when closing with changes. Results are checked
 * by reading the keyvalue and options tables directly, not through the cached settings.
 */
#include "CertificateOptionU.h"
#include "ContractOptionU.h"
#include "EmpOptionLabel.h"
#include "EmployeeSet.h"
#include "FieldLabels.h"
#include "Operator.h"
#include "OptionEditor.h"
#include "OptionOpener.h"
#include "PickList.h"
#include "PostmoveList.h"
#include "Pub.h"
#include "RetirementOptionU.h"
#include "TestOptionU.h"
#include "TestSupport.h"
#include "qmDBGrids.h"
#include "qmProj.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Returns a null QVariant when no row comes back, so the callers then get an empty string or 0.
QVariant scalar(const QString &sql, const TDBParameters &params = {})
{
    TDataSet set;
    TheDatabase->Fill(set, sql, params);
    return set.IsEmpty() ? QVariant() : set.Fields(0)->Value();
}

QString storedText(int key)
{
    return scalar(QStringLiteral("select Vstr from keyvalue where KeyId=:KeyId"),
        {MakeParameter(QStringLiteral("KeyId"), key)})
        .toString();
}

int storedInt(int key)
{
    return scalar(QStringLiteral("select Vint from keyvalue where KeyId=:KeyId"),
        {MakeParameter(QStringLiteral("KeyId"), key)})
        .toInt();
}

// where must compare against the parameter :V, which is bound to value.
QString storedList(const QString &where, const QVariant &value)
{
    return scalar(QStringLiteral("select List from options where ") + where,
        {MakeParameter(QStringLiteral("V"), value)})
        .toString();
}

QString listAt(int key)
{
    return storedList(QStringLiteral("[Key]=:V"), key);
}

QString listNamed(const QString &label)
{
    return storedList(QStringLiteral("[Label]=:V"), label);
}

// Captions in page order, for comparing against the expected tab list.
QStringList tabCaptions(const TOptionEditorFrm &editor)
{
    QStringList captions;
    for (int i = 0; i < editor.PageCount(); ++i)
        captions << editor.PageCaption(i);
    return captions;
}

// The caption the form beside control shows.
QString rowCaption(QWidget *control)
{
    // Empty when the parent's layout is not a QFormLayout or the control has no label.
    auto *form = qobject_cast<QFormLayout *>(control->parentWidget()->layout());
    auto *label = form ? qobject_cast<QLabel *>(form->labelForField(control)) : nullptr;
    return label ? label->text() : QString();
}

using Script = std::function<void(TOptionEditorFrm &)>;

} // namespace

class tst_OptionEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngineRows(); }
    // Registers the editor with EditOptions; cleanupTestCase clears the opener again.
    void initTestCase() { TOptionEditorFrm::Install(); }
    void cleanupTestCase() { SetOptionsOpener(nullptr); }
    void init();
    void cleanup();

    void flagsChooseThePages_data();
    void flagsChooseThePages();
    void missingRightOpensNothing();
    void savedLabelsReachNewAndOpenWindows();
    void everyLabelEditCountsAsAChange();
    void pickListsAreEditedAsCopies();
    void otherWorkstationsListsAreKept();
    void assessmentListsAreEditedAsCopies();
    void reminderDaysAreStored_data();
    void reminderDaysAreStored();
    void retirementOptionsAreStored();
    void failingPageIsNamedAndEverythingStays();
    void closingWithChangesAsks_data();
    void closingWithChangesAsks();

private:
    // Opens the editor as the windows do, through EditOptions, and runs
    // script on it in place of the modal loop. Returns the dialog's result,
    // or -1 when no editor came.
    int runEditor(int flags, const Script &script);

    std::unique_ptr<EngineFixture> m_fixture;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

void tst_OptionEditor::init()
{
    QM_INIT_ENGINE(m_fixture);
    // FieldLabels is global, so a label saved by one test must not carry into the next.
    FieldLabels = TFieldLabels();
    CreateProjectObjects();
    LoadStartupData();
    m_prompter = std::make_unique<ScriptedPrompter>();
    // Every test starts as sa; tests that need fewer rights load another operator.
    TheOperator->Load(QStringLiteral("sa"));
}

void tst_OptionEditor::cleanup()
{
    SetModalRunner(nullptr);
    // Delivers pending deleteLater deletions before the project objects they may use are freed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_prompter.reset();
    TheOperator->Clear();
    FreeProjectObjects();
    FieldLabels = TFieldLabels();
    installGlobals(nullptr);
    m_fixture.reset();
}

// result stays -1 unless an editor reaches the runner; any other dialog is rejected without
// running the script.
int tst_OptionEditor::runEditor(int flags, const Script &script)
{
    int result = -1;
    SetModalRunner([&](QDialog &dialog) {
        auto *editor = qobject_cast<TOptionEditorFrm *>(&dialog);
        if (!editor)
            return int(QDialog::Rejected);
        script(*editor);
        result = editor->result();
        return result;
    });
    RunUserAction([flags] { EditOptions(flags); });
    // Cleared so that later dialogs in the same test do not reach this script.
    SetModalRunner(nullptr);
    return result;
}

void tst_OptionEditor::flagsChooseThePages_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QStringList>("tabs");
    // 63 is 1+2+4+8+16+32, the sum of all the single-page rows, and shows all six pages in a fixed
    // order; 24 is 8+16.
    QTest::newRow("main window") << 63
                                 << QStringList{"下拉选项", "标签定义", "合同选项", "证照选项",
                                        "考核选项", "退休选项"};
    QTest::newRow("retirement") << 32 << QStringList{"退休选项"};
    QTest::newRow("profile") << 24 << QStringList{"下拉选项", "标签定义"};
    QTest::newRow("contracts") << 1 << QStringList{"合同选项"};
    QTest::newRow("certificates") << 4 << QStringList{"证照选项"};
    QTest::newRow("assessments") << 2 << QStringList{"考核选项"};
}

void tst_OptionEditor::flagsChooseThePages()
{
    QFETCH(int, flags);
    QFETCH(QStringList, tabs);
    QStringList shown;
    QString title;
    int current = -1;
    runEditor(flags, [&](TOptionEditorFrm &editor) {
        shown = tabCaptions(editor);
        title = editor.windowTitle();
        current = editor.TabControl1->currentIndex();
    });
    QCOMPARE(shown, tabs);
    QCOMPARE(title, S("选项"));
    // The first page shown is always the current one, whatever the flags.
    QCOMPARE(current, 0);
}

void tst_OptionEditor::missingRightOpensNothing()
{
    TOperatorSet().AddOperator(
        QStringLiteral("li"), QStringLiteral("pw"), QStringLiteral(",10,"), {}, {}, {});
    TheOperator->Load(QStringLiteral("li"));
    QCOMPARE(runEditor(31, [](TOptionEditorFrm &) {}), -1);
    QCOMPARE(m_prompter->lastText(), S("\r\n对不起,您没有该功能的操作权限,请与管理员联系(6).\t"));
}

void tst_OptionEditor::savedLabelsReachNewAndOpenWindows()
{
    TheSettings->SetStr(101, S("备用"));
    LoadFieldLabels(*TheSettings);
    TPostmoveListFrm list;
    auto *edit = list.CreateEditor();
    REmployee employee;
    employee.Id = 1;
    edit->NewFor(employee);
    // Before the edit, the caption follows the stored duty label.
    QCOMPARE(rowCaption(edit->cmbDuty21), S("调后岗位"));

    QSignalSpy labels(&LabelNotifier::instance(), &LabelNotifier::labelsChanged);
    const int result = runEditor(OptionPages::Labels, [](TOptionEditorFrm &editor) {
        auto *page = editor.findChild<TEmpOptionLabelFra *>();
        QCOMPARE(page->edtEmpDuty1->text(), S("岗位"));
        QCOMPARE(page->edtStr[0]->text(), S("备用"));
        page->edtEmpDuty1->setText(S(" 职务 "));
        page->edtStr[0]->selectAll();
        QTest::keyClick(page->edtStr[0], Qt::Key_Delete);
        QVERIFY(page->Modified());
        editor.Button1->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    // One save emits exactly one labelsChanged, however many labels changed.
    QCOMPARE(labels.count(), 1);
    // The surrounding spaces are trimmed before storing. Clearing the first spare label stores an
    // empty text, and the untouched code label at key 125 keeps its default.
    QCOMPARE(storedText(126), S("职务"));
    QCOMPARE(storedText(101), QString());
    QCOMPARE(storedText(125), S("档案号"));

    // A set and grid built afterwards.
    TEmployeeSet employees;
    TqmGridcx grid;
    grid.SetDataSet(employees.Query());
    QCOMPARE(grid.ColumnCaption(grid.ColumnOf(QStringLiteral("DutyName"))), S("职务"));
    // With its label cleared, the spare field S1 falls back to its field name.
    QCOMPARE(employees.FieldByName(QStringLiteral("S1"))->DisplayLabel(), QStringLiteral("S1"));

    // The windows that were open.
    QCOMPARE(
        list.Grid1->ColumnCaption(list.Grid1->ColumnOf(QStringLiteral("Duty2"))), S("调后职务"));
    QCOMPARE(list.findChild<QLabel *>(QStringLiteral("lblDuty21"))->text(), S("调后职务"));
    QCOMPARE(rowCaption(edit->cmbDuty21), S("调后职务"));
}

void tst_OptionEditor::everyLabelEditCountsAsAChange()
{
    // The editor saves only changed pages, so no edit may change silently.
    TEmpOptionLabelFra page;
    const QList<QLineEdit *> edits = page.findChildren<QLineEdit *>();
    // The page must hold exactly 22 line edits; a new edit raises this count and has to be wired
    // to Modified too.
    QCOMPARE(edits.size(), 22);
    for (QLineEdit *edit : edits) {
        // Reloading each round leaves only one edit changed at a time, so every edit must set
        // Modified on its own.
        page.LoadOptions();
        QVERIFY(!page.Modified());
        edit->setText(edit->text() + QStringLiteral("x"));
        QVERIFY2(page.Modified(), qPrintable(edit->objectName()));
    }
    // Only the edit of the last round is left to save.
    page.SaveOptions();
    // Key 128 still holds its loaded text. The last edit in findChildren order was empty and
    // stores just the appended x at key 118.
    QCOMPARE(storedText(128), S("用工形式"));
    QCOMPARE(storedText(118), S("x"));
}

void tst_OptionEditor::pickListsAreEditedAsCopies()
{
    const QString folks = listAt(0);
    const QString diplomas = listAt(1);
    auto edit = [](TOptionEditorFrm &editor, bool confirm) {
        auto *page = editor.findChild<TEmpOptionPickItemsFra *>();
        QTreeWidget *tree = page->TreeView1;
        QCOMPARE(tree->topLevelItemCount(), 18);
        QCOMPARE(tree->topLevelItem(1)->text(0), S("学历"));
        QCOMPARE(tree->topLevelItem(17)->text(0), S("技能标准"));
        page->Memo1->setPlainText(S("汉族\n\n  回族  \n满族\n\n"));
        tree->setCurrentItem(tree->topLevelItem(1));
        page->Memo1->setPlainText(S("本科\n大专"));
        // The reward categories, which the reward windows offer.
        tree->setCurrentItem(tree->topLevelItem(11));
        QCOMPARE(tree->currentItem()->text(0), S("奖惩类别"));
        page->Memo1->setPlainText(S("嘉奖\n警告"));
        tree->setCurrentItem(tree->topLevelItem(0));
        QCOMPARE(page->Memo1->toPlainText(), S("汉族\n\n  回族  \n满族\n\n"));
        (confirm ? editor.Button1 : editor.Button2)->click();
    };

    QSignalSpy lists(&LabelNotifier::instance(), &LabelNotifier::pickListsChanged);
    QCOMPARE(runEditor(OptionPages::PickItems, [&](TOptionEditorFrm &e) { edit(e, false); }),
        int(QDialog::Rejected));
    // Cancel stores nothing, leaves the cached lists as they were, and emits no pickListsChanged.
    QCOMPARE(listAt(0), folks);
    QCOMPARE(listAt(1), diplomas);
    QCOMPARE(ThePickLists->GetList(0), folks);
    QCOMPARE(lists.count(), 0);

    QCOMPARE(runEditor(OptionPages::PickItems, [&](TOptionEditorFrm &e) { edit(e, true); }),
        int(QDialog::Accepted));
    // Saving drops blank lines and trims each line, turning the five typed lines with padding into
    // three clean ones.
    QCOMPARE(listAt(0), S("汉族\n回族\n满族"));
    QCOMPARE(listAt(1), S("本科\n大专"));
    QCOMPARE(listAt(11), S("嘉奖\n警告"));
    QCOMPARE(ThePickLists->GetList(0), S("汉族\n回族\n满族"));
    QCOMPARE(lists.count(), 1);
}

void tst_OptionEditor::otherWorkstationsListsAreKept()
{
    // The editor starts from what was saved last, not from what this
    // workstation read earlier; another workstation then saves the approvers
    // while the editor is open.
    ThePickLists->GetList(0);
    // Changes the stored list behind the cache that GetList just filled; the editor must show the
    // stored text.
    TheDatabase->Execute(S("update options set List='壮族' where [Key]=0"));
    const int result = runEditor(OptionPages::PickItems, [](TOptionEditorFrm &editor) {
        auto *page = editor.findChild<TEmpOptionPickItemsFra *>();
        QCOMPARE(page->Memo1->toPlainText(), S("壮族"));
        page->Memo1->setPlainText(S("汉族"));
        // Another workstation saving while the editor is open. Only items edited here are written,
        // so key 9 keeps that value.
        TheDatabase->Execute(S("update options set List='张总' where [Key]=9"));
        editor.Button1->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(listAt(0), S("汉族"));
    QCOMPARE(listAt(9), S("张总"));
}

void tst_OptionEditor::assessmentListsAreEditedAsCopies()
{
    // 考核期间 has no list yet: the page creates it when it is saved.
    TheDatabase->Execute(S("delete from options where [Label]='考核期间'"));
    // Reloads the cache so it no longer holds the deleted list.
    ThePickLists->Load(true);
    const QString kinds = listNamed(S("考核类别"));
    const int lastKey = scalar(S("select max([Key]) from options")).toInt();
    auto edit = [](TOptionEditorFrm &editor, bool confirm) {
        auto *page = editor.findChild<TTestOptionFra *>();
        QCOMPARE(page->ListBox1->count(), 3);
        QCOMPARE(page->lblName1->text(), S("考核类别"));
        page->Memo1->setPlainText(S("年度考核\n\n"));
        page->ListBox1->setCurrentRow(2);
        QCOMPARE(page->lblName1->text(), S("考核期间"));
        QCOMPARE(page->Memo1->toPlainText(), QString());
        page->Memo1->setPlainText(S(" 上半年\n下半年"));
        page->ListBox1->setCurrentRow(0);
        // Each list keeps its own unsaved text while the selection moves.
        QCOMPARE(page->Memo1->toPlainText(), S("年度考核\n\n"));
        (confirm ? editor.Button1 : editor.Button2)->click();
    };

    QCOMPARE(runEditor(OptionPages::Test, [&](TOptionEditorFrm &e) { edit(e, false); }),
        int(QDialog::Rejected));
    QCOMPARE(listNamed(S("考核类别")), kinds);
    QCOMPARE(scalar(S("select count(*) from options where [Label]='考核期间'")).toInt(), 0);

    QCOMPARE(runEditor(OptionPages::Test, [&](TOptionEditorFrm &e) { edit(e, true); }),
        int(QDialog::Accepted));
    QCOMPARE(listNamed(S("考核类别")), S("年度考核"));
    QCOMPARE(listNamed(S("考核期间")), S("上半年\n下半年"));
    // The list created on save takes the next key after the highest one present.
    QCOMPARE(scalar(S("select [Key] from options where [Label]='考核期间'")).toInt(), lastKey + 1);
    QCOMPARE(ThePickLists->GetListByLabel(S("考核期间")), S("上半年\n下半年"));
}

void tst_OptionEditor::reminderDaysAreStored_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("key");
    QTest::newRow("contracts") << int(OptionPages::Contract) << 122;
    QTest::newRow("certificates") << int(OptionPages::Certificate) << 123;
}

void tst_OptionEditor::reminderDaysAreStored()
{
    QFETCH(int, flags);
    QFETCH(int, key);
    TheSettings->SetInt(key, 45);
    int shown = -1;
    runEditor(flags, [&](TOptionEditorFrm &editor) {
        auto *page = editor.findChild<TReminderDaysFra *>();
        shown = page->edtDays1->value();
        // The spin box clamps 250 to its maximum, so 100 is what gets stored.
        page->edtDays1->setValue(250);
        editor.Button1->click();
    });
    QCOMPARE(shown, 45);
    QCOMPARE(storedInt(key), 100);
    QCOMPARE(TheSettings->GetInt(key), 100);
}

void tst_OptionEditor::retirementOptionsAreStored()
{
    // A database that holds neither setting shows the defaults.
    TheSettings->SetInt(140, 0);
    TheSettings->SetInt(141, 0);
    int months = -1;
    int base = -1;
    runEditor(OptionPages::Retirement, [&](TOptionEditorFrm &editor) {
        auto *page = editor.findChild<TRetirementOptionFra *>();
        months = page->edtMonths1->value();
        base = page->cbWomenBase1->currentData().toInt();
        page->edtMonths1->setValue(99);
        page->cbWomenBase1->setCurrentIndex(page->cbWomenBase1->findData(55));
        editor.Button1->click();
    });
    QCOMPARE(months, 6);
    QCOMPARE(base, 50);
    // 99 months clamps to 60; base 55 is stored as chosen.
    QCOMPARE(storedInt(140), 60);
    QCOMPARE(storedInt(141), 55);

    runEditor(OptionPages::Retirement, [&](TOptionEditorFrm &editor) {
        auto *page = editor.findChild<TRetirementOptionFra *>();
        months = page->edtMonths1->value();
        base = page->cbWomenBase1->currentData().toInt();
        editor.Button2->click();
    });
    // Reopening shows the values just stored, not the defaults.
    QCOMPARE(months, 60);
    QCOMPARE(base, 55);
}

void tst_OptionEditor::failingPageIsNamedAndEverythingStays()
{
    const int result = runEditor(OptionPages::All, [this](TOptionEditorFrm &editor) {
        auto *lists = editor.findChild<TEmpOptionPickItemsFra *>();
        auto *labels = editor.findChild<TEmpOptionLabelFra *>();
        auto *contract = editor.findChild<TContractOptionFra *>();
        lists->Memo1->setPlainText(S("汉族"));
        labels->edtEmpCode1->setText(S("档案号号"));
        contract->edtDays1->setValue(10);

        // Renaming keyvalue makes the labels page fail on save, while the pick-list page saved
        // before it still succeeds.
        TheDatabase->Execute(S("alter table keyvalue rename to keyvalue_gone"));
        editor.Button1->click();
        // The dialog stays open with no result. The failing page is named and made current, every
        // edit remains, and the global FieldLabels is left as it was.
        QCOMPARE(editor.result(), 0);
        QVERIFY(m_prompter->lastText().contains(S("“标签定义”没有保存成功")));
        QCOMPARE(editor.TabControl1->currentWidget(), labels);
        QCOMPARE(labels->edtEmpCode1->text(), S("档案号号"));
        QCOMPARE(contract->edtDays1->value(), 10);
        QCOMPARE(FieldLabels.Code, S("档案号"));
        // The page before the failing one was saved.
        QCOMPARE(listAt(0), S("汉族"));

        TheDatabase->Execute(S("alter table keyvalue_gone rename to keyvalue"));
        // With the table back, the second OK saves the remaining pages and closes.
        editor.Button1->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(storedText(125), S("档案号号"));
    QCOMPARE(FieldLabels.Code, S("档案号号"));
    QCOMPARE(storedInt(122), 10);
}

void tst_OptionEditor::closingWithChangesAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("stored");
    // Yes saves and accepts. No rejects and keeps the stored 30. Cancel keeps the dialog open, so
    // its result stays 0.
    QTest::newRow("save") << int(MessageButton::Yes) << int(QDialog::Accepted) << 7;
    QTest::newRow("discard") << int(MessageButton::No) << int(QDialog::Rejected) << 30;
    QTest::newRow("stay") << int(MessageButton::Cancel) << 0 << 30;
}

void tst_OptionEditor::closingWithChangesAsks()
{
    QFETCH(int, answer);
    QFETCH(int, result);
    QFETCH(int, stored);
    int asked = 0;
    const int closed = runEditor(OptionPages::Contract, [&](TOptionEditorFrm &editor) {
        // Unchanged, Escape closes without a question.
        editor.reject();
        QCOMPARE(editor.result(), int(QDialog::Rejected));
        editor.setResult(0);

        editor.findChild<TContractOptionFra *>()->edtDays1->setValue(7);
        m_prompter->answer(static_cast<MessageButton>(answer));
        QTest::keyClick(&editor, Qt::Key_Escape);
        // One prompt in all: the Escape after the change asked, and the unchanged rejection did
        // not.
        asked = m_prompter->shown().size();
    });
    QCOMPARE(asked, 1);
    QCOMPARE(m_prompter->lastText(), S("\r选项已修改, 是否保存?\t\t"));
    QCOMPARE(closed, result);
    QCOMPARE(storedInt(122), stored);
}

QTEST_MAIN(tst_OptionEditor)
#include "tst_optioneditor.moc"
