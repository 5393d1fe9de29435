/*
 * Each history test body is written once and run for every kind. forKind hands the body the kind's
 * column spec and a Kind tag carrying its editor and set types, and the body then walks
 * spec.Columns to reach controls, record members and stored columns. Editors are driven directly
 * through FillForm, widget edits and Button1Click. ScriptedPrompter records the messages, and
 * SetModalRunner takes the place of the modal dialogs that the profile pages open. Each run has a
 * fresh fixture holding one stored employee, whose id is kept in m_empId.
 */
#include "EmployeeSet.h"
#include "HistoryEditor.h"
#include "HistoryPage.h"
#include "Operator.h"
#include "TestSupport.h"
#include "qmDBGrids.h"

#include <QPushButton>
#include <QtTest>

namespace {

// UTF-8 literal helper for the non-ASCII names, texts and expected messages.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// Stores a minimal employee, with only name and code, and returns its id, or 0 if the save fails.
int storeEmployee(const QString &name)
{
    REmployee e;
    e.Name = name;
    e.Code = S("H-") + name;
    return TEmployeeSet::SaveInTransaction(e) ? e.Id : 0;
}

// Reads one row by Id into an owned data set; an empty set means the row is absent. The table name
// is put in with arg, and the id is bound as a parameter.
std::unique_ptr<TDataSet> rowOf(const QString &table, int id)
{
    auto set = std::make_unique<TDataSet>();
    TheDatabase->Fill(
        *set, S("select * from %1 where Id=:Id").arg(table), {MakeParameter(S("Id"), id)});
    return set;
}

// A kind's editor and set types, for tests written once for all three.
template <typename E, typename T> struct Kind
{
    using Editor = E;
    using Set = T;
};

// Any kind other than relation or workstory runs as education. The second argument is a value used
// only for its types: the generic lambdas recover Editor and Set from its decltype.
template <typename Body> void forKind(const QString &kind, Body &&body)
{
    if (kind == QLatin1String("relation"))
        body(RelationshipHistory(), Kind<TRelationEditorFrm, TRelationshipSet>());
    else if (kind == QLatin1String("workstory"))
        body(WorkstoryHistory(), Kind<TWorkstoryEditorFrm, TWorkstorySet>());
    else
        body(EducationHistory(), Kind<TEducationEditorFrm, TEducationSet>());
}

// One data row per kind, named by the kind, shared by the per-kind tests.
void addKindRows()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"relation", "workstory", "education"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// Fills every text box of an editor to its column's length (so the longest
// text must fit on both engines) and every memo with two lines; the dates
// stay unticked.
template <typename Spec> void fillTexts(QWidget &editor, const Spec &spec, const QString &with)
{
    // Each control is found by the spec's Control name; date columns are skipped, so their editors
    // stay unticked.
    for (const auto &c : spec.Columns) {
        if (c.IsDate())
            continue;
        // A plain text is the prefix padded with one repeated character and cut to c.Size. For
        // example, prefix 值1 with size 30 gives those two characters followed by 28 padding
        // characters.
        if (c.IsMemo())
            editor.findChild<QPlainTextEdit *>(c.Control)->setPlainText(with + S("\n第二行"));
        else
            editor.findChild<QLineEdit *>(c.Control)->setText(
                (with + QString(c.Size, QChar(0x5B57))).left(c.Size));
    }
}

// Rebuilds the text that fillTexts put into the named column, so stored values can be compared. A
// name that is not in the spec gives an empty string, and the two functions must stay in step.
template <typename Spec>
QString expectedText(const Spec &spec, const QString &name, const QString &with)
{
    for (const auto &c : spec.Columns)
        if (c.Name == name)
            return c.IsMemo() ? with + S("\n第二行")
                              : (with + QString(c.Size, QChar(0x5B57))).left(c.Size);
    return QString();
}

} // namespace

// The three history kinds (relations, work, education): one table of cases
// run for each, their editors, and the profile page that lists them.
class tst_History : public QObject
{
    Q_OBJECT
private slots:
    // Global data: every slot runs once per engine row.
    void initTestCase_data() { addEngineRows(); }
    void init();
    void cleanup();

    void newRowsGetTheNextIdAndEmptyDatesStayNull_data() { addKindRows(); }
    void newRowsGetTheNextIdAndEmptyDatesStayNull();
    void changingARowDeletedElsewhereSaysSoAndKeepsTheList_data() { addKindRows(); }
    void changingARowDeletedElsewhereSaysSoAndKeepsTheList();
    void periodEndBeforeItsStartIsRefused_data();
    void periodEndBeforeItsStartIsRefused();
    void closingAChangedEditorAsks_data();
    void closingAChangedEditorAsks();
    void textLongerThanItsColumnIsShownWholeAndRefused();

    void pageReadsItsEmployeeOnlyWhenShown();
    void pageAddsEditsAndDeletesThroughTheEditor();
    void pageChangesNeedRightNine();

private:
    std::unique_ptr<EngineFixture> m_fixture;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // Id of the employee stored in init; the history rows belong to it unless a test stores
    // another employee.
    int m_empId = 0;
};

void tst_History::init()
{
    QM_INIT_ENGINE(m_fixture);
    m_prompter = std::make_unique<ScriptedPrompter>();
    TheOperator->Clear();
    TheOperator->LoginId = S("sa");
    TheOperatorRight = ROperatorRight();
    // Every test starts with one employee, and if that save failed the test fails here before its
    // body runs.
    m_empId = storeEmployee(S("周明"));
    QVERIFY(m_empId > 0);
}

void tst_History::cleanup()
{
    // Clears the modal runner a page test may have set and the operator a rights test changed,
    // then drops the prompter and the database.
    SetModalRunner(nullptr);
    TheOperator->Clear();
    m_prompter.reset();
    m_fixture.reset();
}

void tst_History::newRowsGetTheNextIdAndEmptyDatesStayNull()
{
    QFETCH(QString, kind);
    // R is the record type returned by the editor's Record(), with const and reference removed.
    forKind(kind, [&](const auto &spec, auto types) {
        using Editor = typename decltype(types)::Editor;
        using R = std::decay_t<decltype(std::declval<Editor>().Record())>;
        typename decltype(types)::Set set;
        set.Load(m_empId);
        // Two saves on a fresh database must give the new rows ids 1 and then 2.
        for (int expectedId : {1, 2}) {
            Editor editor;
            R record;
            record.EmpId = m_empId;
            editor.FillForm(record);
            // The save callback posts to the same set, so the listing gains the row without a
            // reload.
            editor.OnSave = [&set](R &r) {
                return set.PostRecord(r);
            };
            // Every text box takes at most its column's length.
            for (const auto &c : spec.Columns)
                if (!c.IsDate() && !c.IsMemo())
                    QCOMPARE(
                        editor.template findChild<QLineEdit *>(c.Control)->maxLength(), c.Size);
            fillTexts(editor, spec, S("值%1").arg(expectedId));
            // Saving must accept the dialog, give the record its new id and show no message.
            editor.Button1Click();
            QCOMPARE(editor.result(), int(QDialog::Accepted));
            QCOMPARE(editor.Record().Id, expectedId);
            QVERIFY(m_prompter->shown().isEmpty());

            // Date columns were left unticked, so they must be stored as NULL; each text column
            // must hold what fillTexts typed.
            const auto stored = rowOf(spec.Writes.table, expectedId);
            QCOMPARE(stored->RecordCount(), 1);
            QCOMPARE(stored->FieldByName(S("EmpId"))->AsInteger(), m_empId);
            for (const auto &c : spec.Columns) {
                if (c.IsDate())
                    QVERIFY2(stored->FieldByName(c.Name)->IsNull(), qPrintable(c.Name));
                else
                    QCOMPARE(stored->FieldByName(c.Name)->AsString(),
                        expectedText(spec, c.Name, S("值%1").arg(expectedId)));
            }
        }
        // The list shows both without a new select, dates still empty.
        QCOMPARE(set.Query()->RecordCount(), 2);
        // c.Date is a pointer to a member of R, read through .* on the last listed record.
        set.Query()->Last();
        const R last = set.ReadRecord();
        QCOMPARE(last.Id, 2);
        for (const auto &c : spec.Columns)
            if (c.IsDate())
                QVERIFY(!(last.*(c.Date)).isValid());
    });
}

void tst_History::changingARowDeletedElsewhereSaysSoAndKeepsTheList()
{
    QFETCH(QString, kind);
    forKind(kind, [&](const auto &spec, auto types) {
        using Editor = typename decltype(types)::Editor;
        using R = std::decay_t<decltype(std::declval<Editor>().Record())>;
        typename decltype(types)::Set set;
        set.Load(m_empId);
        // The first plain text column of the spec; its Text member pointer and Control name reach
        // the record field and the editor widget.
        const auto &firstText = *std::find_if(spec.Columns.begin(), spec.Columns.end(),
            [](const auto &c) { return !c.IsDate() && !c.IsMemo(); });
        R record;
        record.EmpId = m_empId;
        record.*(firstText.Text) = S("旧");
        // Every row is deleted behind the set's back, so the listing still shows the posted row.
        QVERIFY(set.PostRecord(record));
        TheDatabase->Execute(S("delete from %1").arg(spec.Writes.table));

        Editor editor;
        editor.FillForm(set.ReadRecord());
        editor.OnSave = [&set](R &r) {
            return set.PostRecord(r);
        };
        editor.template findChild<QLineEdit *>(firstText.Control)->setText(S("新"));
        // The update finds no row: the editor stays open, the exact message is shown, and the
        // listed row keeps its old text.
        editor.Button1Click();
        QVERIFY(editor.result() != QDialog::Accepted);
        QCOMPARE(m_prompter->lastText(), S("\r\n保存失败, 记录不存在或被删除\t"));
        QCOMPARE(set.Query()->RecordCount(), 1);
        QCOMPARE(set.ReadRecord().*(firstText.Text), S("旧"));
        // Nothing came back either.
        QCOMPARE(rowOf(spec.Writes.table, record.Id)->RecordCount(), 0);

        // A delete that finds no row says false and keeps the row listed.
        QVERIFY(!set.DeleteCurrent());
        QCOMPARE(set.Query()->RecordCount(), 1);
    });
}

// For each period kind: an end one day before the start is refused, while equal dates and an empty
// end are stored.
void tst_History::periodEndBeforeItsStartIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QDateTime>("begin");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<bool>("stored");
    for (const char *kind : {"workstory", "education"}) {
        const QString k = QString::fromLatin1(kind);
        QTest::newRow(qPrintable(k + S(" end before start")))
            << k << day(2010, 9, 1) << day(2010, 8, 31) << false;
        QTest::newRow(qPrintable(k + S(" one day")))
            << k << day(2010, 9, 1) << day(2010, 9, 1) << true;
        QTest::newRow(qPrintable(k + S(" open end")))
            << k << day(2010, 9, 1) << QDateTime() << true;
    }
}

void tst_History::periodEndBeforeItsStartIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QDateTime, begin);
    QFETCH(QDateTime, end);
    QFETCH(bool, stored);
    forKind(kind, [&](const auto &spec, auto types) {
        using Editor = typename decltype(types)::Editor;
        using R = std::decay_t<decltype(std::declval<Editor>().Record())>;
        R record;
        record.EmpId = m_empId;
        record.*(spec.Begin) = begin;
        // An invalid end becomes a null QVariant, which means an open period.
        record.*(spec.End) = end.isValid() ? QVariant(end) : QVariant();
        Editor editor;
        editor.FillForm(record);
        // Shown so that focus can move; on refusal, focus must land on the end-date box
        // edtEndDate1.
        editor.show();
        editor.Button1Click();
        // No OnSave is set here, yet when the editor accepts, the test expects row 1 to be in the
        // table.
        QCOMPARE(editor.result() == QDialog::Accepted, stored);
        QCOMPARE(rowOf(spec.Writes.table, 1)->RecordCount(), stored ? 1 : 0);
        if (!stored) {
            QCOMPARE(m_prompter->lastText(), S("\r\n结止日期不能早于开始日期\t"));
            QCOMPARE(editor.focusWidget(), editor.template findChild<QWidget *>(S("edtEndDate1")));
            // The class operation refuses it too, whoever calls it.
            QVERIFY_THROWS_EXCEPTION(QmError, spec.StoreRecord(record));
        }
    });
}

// Escape on an unchanged editor closes it at once. On a changed editor it asks: No closes without
// saving, Cancel keeps it open, and Yes saves and closes.
void tst_History::closingAChangedEditorAsks_data()
{
    QTest::addColumn<bool>("change");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("stored");
    QTest::newRow("unchanged closes at once") << false << 0 << false << true << false;
    QTest::newRow("changed, no") << true << int(MessageButton::No) << true << true << false;
    QTest::newRow("changed, cancel")
        << true << int(MessageButton::Cancel) << true << false << false;
    QTest::newRow("changed, yes") << true << int(MessageButton::Yes) << true << true << true;
}

void tst_History::closingAChangedEditorAsks()
{
    QFETCH(bool, change);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    QFETCH(bool, stored);
    TRelationEditorFrm editor;
    TRelationshipData record;
    record.EmpId = m_empId;
    editor.FillForm(record);
    editor.show();
    if (change)
        editor.findChild<QLineEdit *>(S("edtCompellation1"))->setText(S("周红"));
    // An answer of 0 scripts no reply; it is used only where no question is expected.
    if (answer)
        m_prompter->answer(MessageButton(answer));
    // Escape takes the close path that checks the form for changes.
    QTest::keyClick(&editor, Qt::Key_Escape);
    QCOMPARE(!m_prompter->shown().isEmpty(), asked);
    if (asked)
        QCOMPARE(m_prompter->shown().first().text, S("\r社会关系已修改, 是否保存?\t\t"));
    QCOMPARE(!editor.isVisible(), closed);
    // Only the Yes answer may have stored the relation, as row 1.
    QCOMPARE(rowOf(S("relationship"), 1)->RecordCount(), stored ? 1 : 0);

    // "取消" is the user's own choice: no question.
    if (editor.isVisible()) {
        m_prompter->clear();
        editor.Button2->click();
        QVERIFY(!editor.isVisible());
        QVERIFY(m_prompter->shown().isEmpty());
    }
}

void tst_History::textLongerThanItsColumnIsShownWholeAndRefused()
{
    // engine is the global data column from addEngineRows.
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("only SQLite keeps a text longer than its column");
    // A 35-character name for a column whose limit, according to the expected message, is 30.
    const QString longName = QString(35, QChar(0x540D));
    // As an older program or a tool could have stored it: an expression
    // passes the statement layer's length check, which looks at plain values.
    TheDatabase->Execute(S("insert into relationship(Id, EmpId, Name) values (1, :E, :N || '')"),
        {MakeParameter(S("E"), m_empId), MakeParameter(S("N"), longName)});
    TRelationshipSet set;
    set.Load(m_empId);
    TRelationEditorFrm editor;
    editor.FillForm(set.ReadRecord());
    editor.OnSave = [&set](TRelationshipData &r) {
        return set.PostRecord(r);
    };
    auto *name = editor.findChild<QLineEdit *>(S("edtCompellation1"));
    // The editor shows all 35 characters instead of cutting them to the box's length.
    QCOMPARE(name->text(), longName);
    // Saving is refused with a message giving the limit and the current length, and the stored row
    // keeps all 35 characters.
    editor.Button1Click();
    QVERIFY(editor.result() != QDialog::Accepted);
    QCOMPARE(m_prompter->lastText(),
        S("\r\n“姓名”最多只能填写 30 个字(现在是 35 个字), 请删减后再保存.\t"));
    QCOMPARE(rowOf(S("relationship"), 1)->FieldByName(S("Name"))->AsString(), longName);
    // Cut to 30 characters, the same save succeeds.
    name->setText(longName.left(30));
    editor.Button1Click();
    QCOMPARE(editor.result(), int(QDialog::Accepted));
}

void tst_History::pageReadsItsEmployeeOnlyWhenShown()
{
    const int other = storeEmployee(S("吴亮"));
    // One education row for m_empId and two for the other employee, so counts and schools show
    // which employee the page is reading.
    for (int emp : {m_empId, other, other}) {
        TEducationData e;
        e.EmpId = emp;
        e.School = emp == m_empId ? S("第一中学") : S("第二中学");
        QVERIFY(TEducationSet::StoreRecord(e));
    }
    TEmpEducationFra page;
    QCOMPARE(page.objectName(), S("pnlEducation1"));
    page.SetEmployee(m_empId);
    // Nothing is read until the page is shown, so Set() is null before show.
    QVERIFY(!page.Set());
    page.show();
    QVERIFY(page.Set());
    QCOMPARE(page.Set()->Query()->RecordCount(), 1);
    // Once the page is shown, the grid is bound to the set's query and uses layout key 40.
    QCOMPARE(page.Grid1->DataSet(), page.Set()->Query());
    QCOMPARE(page.Grid1->LayoutKey(), 40);

    // Hidden, a new employee waits for the next show.
    page.hide();
    page.SetEmployee(other);
    // While the page is hidden, the set still holds the first employee's row.
    QCOMPARE(page.Set()->ReadRecord().School, S("第一中学"));
    page.show();
    QCOMPARE(page.Set()->Query()->RecordCount(), 2);
    QCOMPARE(page.Set()->ReadRecord().School, S("第二中学"));
}

void tst_History::pageAddsEditsAndDeletesThroughTheEditor()
{
    TEmpWorkstoryFra page;
    page.SetEmployee(m_empId);
    page.show();
    QString typed = S("苏州精密机械有限公司");
    QStringList shownCaptions;
    // Stands in for running the editor dialog: it records the title, types the current value of
    // typed into the company box and clicks save, then returns the dialog's result.
    SetModalRunner([&](QDialog &dialog) {
        shownCaptions << dialog.windowTitle();
        dialog.findChild<QLineEdit *>(S("edtCompany1"))->setText(typed);
        dialog.findChild<QPushButton *>(S("Button1"))->click();
        return dialog.result();
    });
    // Button1 adds a row for the page's employee through the editor.
    page.Button1->click();
    QCOMPARE(page.Set()->Query()->RecordCount(), 1);
    QCOMPARE(page.Set()->ReadRecord().EmpId, m_empId);

    typed = S("无锡电子有限公司");
    // Button2 edits the current row. typed is captured by reference, so the new company name lands
    // in row 1, and both dialogs share one title.
    page.Button2->click();
    QCOMPARE(shownCaptions, (QStringList{S("工作经历"), S("工作经历")}));
    QCOMPARE(page.Set()->Query()->RecordCount(), 1);
    QCOMPARE(rowOf(S("workstory"), 1)->FieldByName(S("Company"))->AsString(), typed);

    // Delete asks first; "取消" keeps the row.
    m_prompter->answer(MessageButton::Cancel);
    page.Button3->click();
    QCOMPARE(m_prompter->lastText(), S("\r\n确定要删除吗?\t"));
    QCOMPARE(page.Set()->Query()->RecordCount(), 1);
    // Ok confirms, and the row leaves both the listing and the table.
    m_prompter->answer(MessageButton::Ok);
    page.Button3->click();
    QCOMPARE(page.Set()->Query()->RecordCount(), 0);
    QCOMPARE(rowOf(S("workstory"), 1)->RecordCount(), 0);

    // On an empty list "修改" and "删除" do nothing.
    m_prompter->clear();
    shownCaptions.clear();
    page.Button2->click();
    page.Button3->click();
    QVERIFY(shownCaptions.isEmpty());
    QVERIFY(m_prompter->shown().isEmpty());
}

void tst_History::pageChangesNeedRightNine()
{
    TRelationshipData kept;
    kept.EmpId = m_empId;
    kept.Name = S("周父");
    QVERIFY(TRelationshipSet::StoreRecord(kept));
    // A login with right 11 but not right 9.
    TheOperator->Clear();
    TheOperator->LoginId = S("li");
    TheOperator->Rights = S(",11,");
    TEmpRelationFra page;
    page.SetEmployee(m_empId);
    page.show();
    int opened = 0;
    // Counts dialogs that would have opened; none may open.
    SetModalRunner([&](QDialog &) {
        ++opened;
        return 0;
    });
    // Each button shows a refusal naming (9), three messages in all, and the stored row stays
    // listed.
    for (QPushButton *button : {page.Button1, page.Button2, page.Button3})
        button->click();
    QCOMPARE(opened, 0);
    QCOMPARE(m_prompter->shown().size(), 3);
    QVERIFY(m_prompter->lastText().contains(S("(9)")));
    QCOMPARE(page.Set()->Query()->RecordCount(), 1);
}

// Generates main, which runs every slot once per engine row.
QTEST_MAIN(tst_History)
#include "tst_history.moc"
