/*
 * Drives the operator editor, the operator list window and the password change dialog offscreen
 * against each engine row, checking both the widgets and the rows they write. Every modal show
 * goes through SetModalRunner: scriptShows installs a runner that hands each show of the named
 * dialog the next scripted function, which fills fields and presses buttons, and m_shows counts
 * the shows. Messages go to a ScriptedPrompter that records them and returns queued answers. init
 * seeds alice and bob through TOperatorSet, so their passwords are stored hashed; cleanup removes
 * the runner before dropping the fixture.
 */
#include "Error.h"
#include "Operator.h"
#include "OperatorEditor.h"
#include "OperatorList.h"
#include "PasswordChanger.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

// The operator editor, the operator list window and the password change,
// offscreen with scripted dialogs, on both engines.
class tst_OperatorWindows : public QObject
{
    Q_OBJECT
private slots:
    // Each test runs once per engine row, with its own fixture.
    void initTestCase_data() { addEngineRows(); }
    void initTestCase();
    void init();
    void cleanup();

    void editorRefusesIncompleteEntries_data();
    void editorRefusesIncompleteEntries();
    void editorTicksFollowTheRightsString();

    void listShowsOperatorsButSa();
    void addThroughTheList();
    void addOfTakenNameShowsEditorAgain();
    void saveThatCannotStoreVisibilityStoresNothing_data();
    void saveThatCannotStoreVisibilityStoresNothing();
    void editThroughTheList_data();
    void editThroughTheList();
    void editOfVanishedOperatorShowsEditorAgain();
    void deptPageWritesVisibilityThroughTheList();
    void deleteThroughTheList_data();
    void deleteThroughTheList();
    void deletingTheLoggedInOperatorIsRefused_data();
    void deletingTheLoggedInOperatorIsRefused();

    void changePassword_data();
    void changePassword();
    void changerRefusesDifferentNewPasswords();

private:
    // One show of a dialog: a function that fills and presses it.
    using Show = std::function<void(QDialog &)>;
    void scriptShows(const QString &dialogName, QList<Show> shows);
    static QListWidgetItem *rightItem(QDialog &editor, int number);
    static QListWidgetItem *listItem(TOperatorsFrm &frm, const QString &loginId);
    static void press(QDialog &dialog, const char *button);
    static void setText(QDialog &dialog, const char *edit, const QString &text);
    static QString column(const QString &loginId, const QString &name);
    static bool passwordIs(const QString &loginId, const QString &password);
    static void doubleClick(QWidget *widget, const QPoint &pos);

    std::unique_ptr<EngineFixture> m_fixture;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // Counts every modal show, including an unexpected one that the runner turns away, so tests
    // can check how often a dialog reopened; init resets it.
    int m_shows = 0;
};

void tst_OperatorWindows::initTestCase()
{
    PasswordHash::SetIterations(1000);
}

void tst_OperatorWindows::init()
{
    // A skipped row leaves the previous prompter in place; it must go before
    // the next one installs itself.
    m_prompter.reset();
    m_prompter = std::make_unique<ScriptedPrompter>();
    QM_INIT_ENGINE(m_fixture);
    m_shows = 0;
    // alice gets rights 9 and 10002, note "note", contact 555 and name "Alice"; bob has only a
    // password. Later tests compare against these values.
    TOperatorSet set;
    set.AddOperator(QStringLiteral("alice"), QStringLiteral("pw-a"), QStringLiteral(",9,,10002,"),
        QStringLiteral("note"), QStringLiteral("555"), QStringLiteral("Alice"));
    set.AddOperator(
        QStringLiteral("bob"), QStringLiteral("pw-b"), QString(), QString(), QString(), QString());
}

void tst_OperatorWindows::cleanup()
{
    // Removed first, so no later dialog is handed to scripts that captured this test object.
    SetModalRunner(nullptr);
    TheOperator->Clear();
    m_fixture.reset();
    m_prompter.reset();
}

// Each show counts in m_shows. A show of another dialog, or one after the script runs out, logs a
// warning and returns Rejected without displaying anything, which the caller treats as a cancel.
// Otherwise the dialog is shown, the first function runs and is consumed, and the result its
// buttons set is returned.
void tst_OperatorWindows::scriptShows(const QString &dialogName, QList<Show> shows)
{
    // mutable lets takeFirst shorten the lambda's own copy of the list, so successive shows get
    // successive functions.
    SetModalRunner([this, dialogName, shows](QDialog &dialog) mutable {
        ++m_shows;
        if (dialog.objectName() != dialogName || shows.isEmpty()) {
            qWarning("unexpected show of %s", qPrintable(dialog.objectName()));
            return int(QDialog::Rejected);
        }
        // Shown before the script runs, so clicks reach visible widgets and the script can check
        // that a refused OK leaves the dialog open.
        dialog.show();
        shows.takeFirst()(dialog);
        dialog.hide();
        return dialog.result();
    });
}

QListWidgetItem *tst_OperatorWindows::rightItem(QDialog &editor, int number)
{
    // Each list item carries its right number under Qt::UserRole; the result is null when no item
    // has that number or the list is missing.
    auto *list = editor.findChild<QListWidget *>(QStringLiteral("CheckListBox1"));
    for (int i = 0; list && i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toInt() == number)
            return list->item(i);
    return nullptr;
}

QListWidgetItem *tst_OperatorWindows::listItem(TOperatorsFrm &frm, const QString &loginId)
{
    // Matches the whole login text, so "alice" never finds a longer name.
    const auto items = frm.ListView1->findItems(loginId, Qt::MatchExactly);
    return items.isEmpty() ? nullptr : items.first();
}

void tst_OperatorWindows::press(QDialog &dialog, const char *button)
{
    auto *b = dialog.findChild<QPushButton *>(QLatin1String(button));
    QVERIFY2(b, button);
    QTest::mouseClick(b, Qt::LeftButton);
}

void tst_OperatorWindows::setText(QDialog &dialog, const char *edit, const QString &text)
{
    auto *e = dialog.findChild<QLineEdit *>(QLatin1String(edit));
    QVERIFY2(e, edit);
    e->setText(text);
}

QString tst_OperatorWindows::column(const QString &loginId, const QString &name)
{
    TDataSet set;
    TheDatabase->Fill(set,
        QStringLiteral("select %1 from operator where LoginId=:LoginId").arg(name),
        {MakeParameter(QStringLiteral("LoginId"), loginId)});
    return set.IsEmpty() ? QStringLiteral("<no row>") : set.Fields(0)->AsString();
}

// Loads a fresh TOperator from the row, so the answer reflects what was stored rather than any
// operator held in memory; false when the row is gone.
bool tst_OperatorWindows::passwordIs(const QString &loginId, const QString &password)
{
    TOperator op;
    return op.Load(loginId) && op.CheckPassword(password);
}

// A double click as the mouse delivers it: the first click, then the
// double-click press and its release (item views ignore a lone double click).
void tst_OperatorWindows::doubleClick(QWidget *widget, const QPoint &pos)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

// ---------------------------------------------------------------- editor

void tst_OperatorWindows::editorRefusesIncompleteEntries_data()
{
    QTest::addColumn<QString>("loginId");
    QTest::addColumn<QString>("password1");
    QTest::addColumn<QString>("password2");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // An empty message and focus mean the entry should be accepted.
    QTest::newRow("no login name") << ""
                                   << "a"
                                   << "a"
                                   << "必须填写登陆名."
                                   << "edtUserId1";
    // A login made only of blanks counts as missing.
    QTest::newRow("blank login name") << "  "
                                      << "a"
                                      << "a"
                                      << "必须填写登陆名."
                                      << "edtUserId1";
    QTest::newRow("passwords differ") << "carol"
                                      << "a"
                                      << "b"
                                      << "两次输入的密码不一样,请重新输入."
                                      << "edtPassword1";
    // One empty confirmation box counts as a mismatch.
    QTest::newRow("second password missing") << "carol"
                                             << "a"
                                             << ""
                                             << "两次输入的密码不一样,请重新输入."
                                             << "edtPassword1";
    QTest::newRow("complete") << "carol"
                              << "a"
                              << "a"
                              << ""
                              << "";
    // Both password boxes empty is accepted, so a new operator may have no password.
    QTest::newRow("no password") << "carol"
                                 << ""
                                 << ""
                                 << ""
                                 << "";
}

void tst_OperatorWindows::editorRefusesIncompleteEntries()
{
    QFETCH(QString, loginId);
    QFETCH(QString, password1);
    QFETCH(QString, password2);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TOperatorEditorFrm editor;
    // Clear puts the editor in its new-operator state before showing it.
    editor.Clear();
    editor.show();
    // The window must be active for focusWidget below to report the field the editor moved focus
    // to.
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    editor.edtUserId1->setText(loginId);
    editor.edtPassword1->setText(password1);
    editor.edtPassword2->setText(password2);
    QTest::mouseClick(editor.OkBtn1, Qt::LeftButton);

    if (message.isEmpty()) {
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        QVERIFY(m_prompter->shown().isEmpty());
        // Password() returns what was typed in the first box.
        QCOMPARE(editor.Password(), password1);
        return;
    }
    QVERIFY(editor.isVisible());
    QVERIFY(editor.result() != QDialog::Accepted);
    QCOMPARE(m_prompter->shown().size(), 1);
    QCOMPARE(m_prompter->lastText().trimmed(), message);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // After a mismatch both password boxes are emptied, so the user types them again.
    if (focus == QLatin1String("edtPassword1")) {
        QVERIFY(editor.edtPassword1->text().isEmpty());
        QVERIFY(editor.edtPassword2->text().isEmpty());
    }
}

void tst_OperatorWindows::editorTicksFollowTheRightsString()
{
    TOperatorEditorFrm editor;
    // One list item per catalogue entry.
    QCOMPARE(editor.CheckListBox1->count(), RightsCatalogue().size());
    // 52 has no entry; 100001 must not tick 10001-like neighbours.
    editor.SetRightsValue(QStringLiteral(",38,,35,,52,,100001,"));
    // Worked case: 38 and 35 come back in catalogue order, 52 has no item and is dropped, and
    // 100001 ticks only its own item.
    QCOMPARE(editor.RightsValue(), QStringLiteral(",35,,38,,100001,"));

    editor.show();
    // Exposure is needed so item rectangles and mouse events are valid.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QListWidgetItem *item = rightItem(editor, 9);
    QVERIFY(item);
    // Scrolled into view so the centre point falls inside the viewport.
    editor.CheckListBox1->scrollToItem(item);
    const QPoint centre = editor.CheckListBox1->visualItemRect(item).center();
    // A double click toggles the tick; 9 goes first in the text because the catalogue lists it
    // before 35.
    doubleClick(editor.CheckListBox1->viewport(), centre);
    QCOMPARE(editor.RightsValue(), QStringLiteral(",9,,35,,38,,100001,"));
    doubleClick(editor.CheckListBox1->viewport(), centre);
    QCOMPARE(editor.RightsValue(), QStringLiteral(",35,,38,,100001,"));

    // An empty string unticks every item, and the result is empty again.
    editor.SetRightsValue(QString());
    QCOMPARE(editor.RightsValue(), QString());
}

// ---------------------------------------------------------------- list window

void tst_OperatorWindows::listShowsOperatorsButSa()
{
    TOperatorsFrm frm;
    QCOMPARE(frm.windowTitle(), QStringLiteral("操作员及权限"));
    QStringList shown;
    for (int i = 0; i < frm.ListView1->count(); ++i)
        shown << frm.ListView1->item(i)->text();
    // The sa row exists but is not listed; the list shows alice and bob in that order.
    QCOMPARE(shown, (QStringList{"alice", "bob"}));
    // Properties and Delete are enabled only while an operator is selected.
    QVERIFY(!frm.btnProp1->isEnabled());
    QVERIFY(!frm.btnDelete1->isEnabled());
    listItem(frm, QStringLiteral("alice"))->setSelected(true);
    QVERIFY(frm.btnProp1->isEnabled());
    QVERIFY(frm.btnDelete1->isEnabled());
    frm.ListView1->clearSelection();
    QVERIFY(!frm.btnProp1->isEnabled());
    QVERIFY(!frm.btnDelete1->isEnabled());
}

void tst_OperatorWindows::addThroughTheList()
{
    TOperatorsFrm frm;
    scriptShows(QStringLiteral("OperatorEditorFrm"), {[](QDialog &editor) {
        // For a new operator the login field is editable.
        QVERIFY(!editor.findChild<QLineEdit *>(QStringLiteral("edtUserId1"))->isReadOnly());
        setText(editor, "edtUserId1", QStringLiteral("carol"));
        setText(editor, "edtName1", QStringLiteral("Carol"));
        setText(editor, "edtContact1", QStringLiteral("666"));
        setText(editor, "edtNote1", QStringLiteral("new"));
        setText(editor, "edtPassword1", QStringLiteral("pw-c"));
        setText(editor, "edtPassword2", QStringLiteral("pw-c"));
        // Ticked as 10002 then 38, yet stored as ",38,,10002," in catalogue order.
        rightItem(editor, 10002)->setCheckState(Qt::Checked);
        rightItem(editor, 38)->setCheckState(Qt::Checked);
        press(editor, "OkBtn1");
    }});
    // Add runs the editor through the modal runner, so the save has finished when the click
    // returns.
    QTest::mouseClick(frm.btnAdd1, Qt::LeftButton);

    QCOMPARE(m_shows, 1);
    QVERIFY(m_prompter->shown().isEmpty());
    QListWidgetItem *item = listItem(frm, QStringLiteral("carol"));
    QVERIFY(item);
    // The new operator is added to the list and selected.
    QVERIFY(item->isSelected());
    QCOMPARE(column(QStringLiteral("carol"), QStringLiteral("Name")), QStringLiteral("Carol"));
    QCOMPARE(column(QStringLiteral("carol"), QStringLiteral("Contact")), QStringLiteral("666"));
    QCOMPARE(column(QStringLiteral("carol"), QStringLiteral("Note")), QStringLiteral("new"));
    QCOMPARE(
        column(QStringLiteral("carol"), QStringLiteral("Rights")), QStringLiteral(",38,,10002,"));
    // The department page was left alone, so a new operator is stored as seeing every department.
    QCOMPARE(column(QStringLiteral("carol"), QStringLiteral("XRights")),
        QStringLiteral("EmpViewAllDept=1"));
    QVERIFY(passwordIs(QStringLiteral("carol"), QStringLiteral("pw-c")));
}

void tst_OperatorWindows::addOfTakenNameShowsEditorAgain()
{
    TOperatorsFrm frm;
    scriptShows(QStringLiteral("OperatorEditorFrm"),
        {[](QDialog &editor) {
             setText(editor, "edtUserId1", QStringLiteral("ALICE"));
             setText(editor, "edtName1", QStringLiteral("Impostor"));
             press(editor, "OkBtn1");
         },
            [](QDialog &editor) {
                // What the user typed is still there to correct.
                QCOMPARE(editor.findChild<QLineEdit *>(QStringLiteral("edtUserId1"))->text(),
                    QStringLiteral("ALICE"));
                press(editor, "CancelBtn1");
            }});
    QTest::mouseClick(frm.btnAdd1, Qt::LeftButton);

    QCOMPARE(m_shows, 2);
    // A single message reports the taken name; the list still holds two entries, alice's row is
    // unchanged and no "ALICE" row exists.
    QCOMPARE(m_prompter->shown().size(), 1);
    QVERIFY2(m_prompter->lastText().contains(QStringLiteral("已经存在")),
        qPrintable(m_prompter->lastText()));
    QCOMPARE(frm.ListView1->count(), 2);
    QCOMPARE(column(QStringLiteral("alice"), QStringLiteral("Name")), QStringLiteral("Alice"));
    QCOMPARE(column(QStringLiteral("ALICE"), QStringLiteral("Name")), QStringLiteral("<no row>"));
}

void tst_OperatorWindows::saveThatCannotStoreVisibilityStoresNothing_data()
{
    QTest::addColumn<bool>("edit");
    QTest::newRow("add") << false;
    QTest::newRow("edit") << true;
}

void tst_OperatorWindows::saveThatCannotStoreVisibilityStoresNothing()
{
    QFETCH(bool, edit);
    // Any write of the visibility lines fails.
    if (TheDatabase->IsSqlServer()) {
        TheDatabase->Execute(
            QStringLiteral("create function qm_refuse() returns trigger as "
                           "'begin raise exception ''refused''; end' language plpgsql"));
        TheDatabase->Execute(QStringLiteral(
            "create trigger qm_refuse before update on [operator] for each row "
            "when (new.XRights is distinct from old.XRights) execute function qm_refuse()"));
    } else {
        TheDatabase->Execute(
            QStringLiteral("create trigger qm_refuse before update of XRights on "
                           "[operator] begin select raise(abort, 'refused'); end"));
    }
    // Add uses the new login carol; edit works on alice, who must be selected first.
    const QString loginId = edit ? QStringLiteral("alice") : QStringLiteral("carol");
    TOperatorsFrm frm;
    if (edit)
        listItem(frm, loginId)->setSelected(true);
    scriptShows(QStringLiteral("OperatorEditorFrm"),
        {[&](QDialog &editor) {
             setText(editor, "edtUserId1", loginId);
             setText(editor, "edtName1", QStringLiteral("Carol"));
             setText(editor, "edtPassword1", QStringLiteral("pw-new"));
             setText(editor, "edtPassword2", QStringLiteral("pw-new"));
             rightItem(editor, 10)->setCheckState(Qt::Checked);
             press(editor, "OkBtn1");
         },
            [&](QDialog &editor) {
                // Shown again with what was typed, to correct or cancel.
                QCOMPARE(editor.findChild<QLineEdit *>(QStringLiteral("edtName1"))->text(),
                    QStringLiteral("Carol"));
                press(editor, "CancelBtn1");
            },
            [](QDialog &editor) {
                // The list's own copy was not changed either.
                QCOMPARE(editor.findChild<QLineEdit *>(QStringLiteral("edtName1"))->text(),
                    QStringLiteral("Alice"));
                QCOMPARE(rightItem(editor, 10)->checkState(), Qt::Unchecked);
                press(editor, "CancelBtn1");
            }});
    QTest::mouseClick(edit ? frm.btnProp1 : frm.btnAdd1, Qt::LeftButton);

    // Two shows: the refused save and the reopened editor, which is cancelled.
    QCOMPARE(m_shows, 2);
    QVERIFY2(m_prompter->lastText().contains(QStringLiteral("refused")),
        qPrintable(m_prompter->lastText()));
    // For an add the XRights write fails as well, and afterwards no carol row and no list entry
    // remain.
    if (!edit) {
        QCOMPARE(column(loginId, QStringLiteral("Name")), QStringLiteral("<no row>"));
        QVERIFY(!listItem(frm, loginId));
        return;
    }
    // For an edit, name, rights, visibility and password all stay as init stored them.
    QCOMPARE(column(loginId, QStringLiteral("Name")), QStringLiteral("Alice"));
    QCOMPARE(column(loginId, QStringLiteral("Rights")), QStringLiteral(",9,,10002,"));
    QCOMPARE(column(loginId, QStringLiteral("XRights")), QString());
    QVERIFY(passwordIs(loginId, QStringLiteral("pw-a")));
    // The third show opens the editor again from the list's copy, and its script checks that copy
    // was not changed.
    QTest::mouseClick(frm.btnProp1, Qt::LeftButton);
    QCOMPARE(m_shows, 3);
}

void tst_OperatorWindows::editThroughTheList_data()
{
    QTest::addColumn<QString>("newPassword");
    QTest::newRow("password boxes left empty") << "";
    QTest::newRow("new password") << "pw-new";
}

void tst_OperatorWindows::editThroughTheList()
{
    QFETCH(QString, newPassword);
    TOperatorsFrm frm;
    listItem(frm, QStringLiteral("alice"))->setSelected(true);
    scriptShows(QStringLiteral("OperatorEditorFrm"), {[newPassword](QDialog &editor) {
        auto *login = editor.findChild<QLineEdit *>(QStringLiteral("edtUserId1"));
        QCOMPARE(login->text(), QStringLiteral("alice"));
        // On edit the login cannot be changed.
        QVERIFY(login->isReadOnly());
        // The stored password is never shown, not even as its hash.
        QVERIFY(editor.findChild<QLineEdit *>(QStringLiteral("edtPassword1"))->text().isEmpty());
        QVERIFY(editor.findChild<QLineEdit *>(QStringLiteral("edtPassword2"))->text().isEmpty());
        QCOMPARE(editor.findChild<QLineEdit *>(QStringLiteral("edtName1"))->text(),
            QStringLiteral("Alice"));
        QCOMPARE(editor.findChild<QLineEdit *>(QStringLiteral("edtContact1"))->text(),
            QStringLiteral("555"));
        QCOMPARE(editor.findChild<QLineEdit *>(QStringLiteral("edtNote1"))->text(),
            QStringLiteral("note"));
        QCOMPARE(rightItem(editor, 9)->checkState(), Qt::Checked);
        QCOMPARE(rightItem(editor, 10002)->checkState(), Qt::Checked);
        QCOMPARE(rightItem(editor, 10)->checkState(), Qt::Unchecked);

        setText(editor, "edtName1", QStringLiteral("Alice L."));
        setText(editor, "edtPassword1", newPassword);
        setText(editor, "edtPassword2", newPassword);
        rightItem(editor, 9)->setCheckState(Qt::Unchecked);
        rightItem(editor, 10)->setCheckState(Qt::Checked);
        press(editor, "OkBtn1");
    }});
    QTest::mouseClick(frm.btnProp1, Qt::LeftButton);

    QCOMPARE(m_shows, 1);
    QVERIFY(m_prompter->shown().isEmpty());
    QCOMPARE(column(QStringLiteral("alice"), QStringLiteral("Name")), QStringLiteral("Alice L."));
    // Worked case: alice had 9 and 10002; unticking 9 and ticking 10 gives ",10,,10002,".
    QCOMPARE(
        column(QStringLiteral("alice"), QStringLiteral("Rights")), QStringLiteral(",10,,10002,"));
    // Empty boxes keep pw-a; a typed password replaces it.
    QCOMPARE(passwordIs(QStringLiteral("alice"), QStringLiteral("pw-a")), newPassword.isEmpty());
    if (!newPassword.isEmpty())
        QVERIFY(passwordIs(QStringLiteral("alice"), newPassword));
}

void tst_OperatorWindows::editOfVanishedOperatorShowsEditorAgain()
{
    TOperatorsFrm frm;
    listItem(frm, QStringLiteral("bob"))->setSelected(true);
    // Deleted after the list was loaded, so the editor opens from the list's stale copy.
    TheDatabase->Execute(QStringLiteral("delete from operator where LoginId='bob'"));
    scriptShows(QStringLiteral("OperatorEditorFrm"),
        {[](QDialog &editor) {
             setText(editor, "edtName1", QStringLiteral("Bob"));
             press(editor, "OkBtn1");
         },
            [](QDialog &editor) {
                press(editor, "CancelBtn1");
            }});
    // The window must be shown and exposed for the item rectangle and mouse events to work.
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    // Double-clicking an item opens the editor the same way Properties does.
    doubleClick(frm.ListView1->viewport(),
        frm.ListView1->visualItemRect(listItem(frm, QStringLiteral("bob"))).center());

    QCOMPARE(m_shows, 2);
    QCOMPARE(m_prompter->shown().size(), 1);
    // The save affects no row; the message is shown, the editor reopens and is cancelled.
    QVERIFY2(m_prompter->lastText().contains(QStringLiteral("没有返回operator的成功标记")),
        qPrintable(m_prompter->lastText()));
    // bob is not recreated by the failed save.
    QCOMPARE(column(QStringLiteral("bob"), QStringLiteral("Name")), QStringLiteral("<no row>"));
}

void tst_OperatorWindows::deptPageWritesVisibilityThroughTheList()
{
    // Codes nest by prefix: 0101 goes under 01, and 020301 goes under 0203 under 02.
    for (const char *dept : {"01", "0101", "02", "0203", "020301", "99"})
        TheDatabase->Execute(
            QStringLiteral("insert into department(Code, Name) values('%1', 'd%1')")
                .arg(QLatin1String(dept)));
    // 0501's parent is missing; 05 is a code the table does not list.
    TheDatabase->Execute(QStringLiteral("insert into department(Code, Name) values('0501', 'x')"));
    // alice's rights mix Gz and Emp lines, with employee visibility limited to 05, a code the
    // table does not hold.
    TheDatabase->Execute(
        QStringLiteral("update operator set XRights=:XRights where LoginId='alice'"),
        {MakeParameter(QStringLiteral("XRights"),
            QStringLiteral(
                "GzViewAllDept=1\r\nEmpViewAllDept=0\r\nEmpViewDept=05\r\nGzViewDept=05"))});

    TOperatorsFrm frm;
    listItem(frm, QStringLiteral("alice"))->setSelected(true);
    // Finds a tree item by the code in column 0, or returns null when the code is absent.
    const auto treeItem = [](QDialog &editor, const QString &code) -> QTreeWidgetItem * {
        auto *tree = editor.findChild<QTreeWidget *>(QStringLiteral("DeptTree1"));
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0) == code)
                return *it;
        return nullptr;
    };
    scriptShows(QStringLiteral("OperatorEditorFrm"),
        {[this, treeItem](QDialog &editor) {
             auto *all = editor.findChild<QCheckBox *>(QStringLiteral("chkAllDepts1"));
             auto *tree = editor.findChild<QTreeWidget *>(QStringLiteral("DeptTree1"));
             QVERIFY(editor.findChild<QWidget *>(QStringLiteral("DeptPage1")));
             QVERIFY(all && tree);
             QVERIFY(!all->isChecked());
             QVERIFY(tree->isEnabled());
             // 01, 02, 99, the orphan 0501 and the unlisted 05.
             QCOMPARE(tree->topLevelItemCount(), 5);
             QCOMPARE(treeItem(editor, QStringLiteral("020301"))->parent(),
                 treeItem(editor, QStringLiteral("0203")));
             QCOMPARE(treeItem(editor, QStringLiteral("0501"))->parent(), nullptr);
             // A code named in the rights appears ticked even though the table lacks it.
             QCOMPARE(treeItem(editor, QStringLiteral("05"))->checkState(0), Qt::Checked);
             // Ticking the all-departments box disables the tree; unticking enables it again.
             all->setChecked(true);
             QVERIFY(!tree->isEnabled());
             all->setChecked(false);
             QVERIFY(tree->isEnabled());

             // Nothing ticked would let the reader show every department.
             treeItem(editor, QStringLiteral("05"))->setCheckState(0, Qt::Unchecked);
             // The refused OK shows one message and leaves the editor open for correction.
             press(editor, "OkBtn1");
             QCOMPARE(m_prompter->shown().size(), 1);
             QVERIFY(editor.isVisible());

             treeItem(editor, QStringLiteral("01"))->setCheckState(0, Qt::Checked);
             treeItem(editor, QStringLiteral("0203"))->setCheckState(0, Qt::Checked);
             // The second OK in the same show saves, so m_shows is 1 afterwards.
             press(editor, "OkBtn1");
         },
            [treeItem](QDialog &editor) {
                QVERIFY(
                    !editor.findChild<QCheckBox *>(QStringLiteral("chkAllDepts1"))->isChecked());
                QStringList ticked;
                auto *tree = editor.findChild<QTreeWidget *>(QStringLiteral("DeptTree1"));
                for (QTreeWidgetItemIterator it(tree); *it; ++it)
                    if ((*it)->checkState(0) == Qt::Checked)
                        ticked << (*it)->text(0);
                QCOMPARE(ticked, QStringList({"01", "0203"}));
                // 05 is gone from the tree, since it is no longer in the rights and the table does
                // not hold it.
                QVERIFY(!treeItem(editor, QStringLiteral("05")));
                press(editor, "CancelBtn1");
            }});
    QTest::mouseClick(frm.btnProp1, Qt::LeftButton);
    QCOMPARE(m_shows, 1);

    const QString xrights = column(QStringLiteral("alice"), QStringLiteral("XRights"));
    // The Gz lines are kept ahead of the Emp lines, which are rewritten from the page, although
    // the stored text had them mixed.
    QCOMPARE(xrights.split(QStringLiteral("\r\n")),
        QStringList({"GzViewAllDept=1", "GzViewDept=05", "EmpViewAllDept=0", "EmpViewDept=01",
            "EmpViewDept=0203"}));
    const ROperatorRights loaded = LoadOperatorRight(QStringLiteral("alice"));
    QCOMPARE(loaded.size(), 1);
    // The stored lines read back into the same restriction that a reader of the list would apply.
    QCOMPARE(DeptRestriction(loaded.first().EmpRight),
        QStringLiteral(" and (DutyDeptId like '01%' or DutyDeptId like '0203%')"));

    QTest::mouseClick(frm.btnProp1, Qt::LeftButton);
    QCOMPARE(m_shows, 2);

    // A new operator starts out seeing every department.
    frm.Editor()->Clear();
    // The list reuses one editor; Clear resets it so a new operator starts with all departments
    // ticked.
    QVERIFY(frm.Editor()->chkAllDepts1->isChecked());
    QVERIFY(frm.Editor()->DeptRights().AllDepts);
}

void tst_OperatorWindows::deleteThroughTheList_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("confirmed") << true;
    QTest::newRow("declined") << false;
}

void tst_OperatorWindows::deleteThroughTheList()
{
    QFETCH(bool, confirmed);
    TOperatorsFrm frm;
    listItem(frm, QStringLiteral("alice"))->setSelected(true);
    // Queued before the click: Ok confirms the deletion and Cancel declines it.
    m_prompter->answer(confirmed ? MessageButton::Ok : MessageButton::Cancel);
    QTest::mouseClick(frm.btnDelete1, Qt::LeftButton);

    QCOMPARE(m_prompter->shown().size(), 1);
    // The confirmation names the operator being deleted.
    QVERIFY(m_prompter->lastText().contains(QStringLiteral("alice")));
    QCOMPARE(listItem(frm, QStringLiteral("alice")) == nullptr, confirmed);
    QCOMPARE(column(QStringLiteral("alice"), QStringLiteral("LoginId")),
        confirmed ? QStringLiteral("<no row>") : QStringLiteral("alice"));
    QCOMPARE(column(QStringLiteral("bob"), QStringLiteral("LoginId")), QStringLiteral("bob"));
    // After a deletion nothing is selected, so Delete is disabled.
    QCOMPARE(frm.btnDelete1->isEnabled(), !confirmed);
}

void tst_OperatorWindows::deletingTheLoggedInOperatorIsRefused_data()
{
    QTest::addColumn<QString>("loggedIn");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("refused");
    QTest::newRow("itself") << "alice"
                            << "alice" << true;
    QTest::newRow("itself, typed in another case at login") << "ALICE"
                                                            << "alice" << true;
    QTest::newRow("another operator") << "alice"
                                      << "bob" << false;
}

void tst_OperatorWindows::deletingTheLoggedInOperatorIsRefused()
{
    QFETCH(QString, loggedIn);
    QFETCH(QString, selected);
    QFETCH(bool, refused);
    // Load sets the global TheOperator, which the list compares against the selection regardless
    // of case.
    QVERIFY(TheOperator->Load(loggedIn));
    TOperatorsFrm frm;
    listItem(frm, selected)->setSelected(true);
    // Ok is queued so that, had the refusal been a question, it would have confirmed the deletion.
    m_prompter->answer(MessageButton::Ok);
    QTest::mouseClick(frm.btnDelete1, Qt::LeftButton);

    // Refused at once, with no question that could be confirmed.
    QCOMPARE(m_prompter->shown().size(), 1);
    // Deleting another operator shows a Warning-kind confirmation; the refusal is of another kind.
    QCOMPARE(m_prompter->shown().first().kind == MessageKind::Warning, !refused);
    QCOMPARE(column(selected, QStringLiteral("LoginId")),
        refused ? selected : QStringLiteral("<no row>"));
    QCOMPARE(listItem(frm, selected) != nullptr, refused);
    if (!refused)
        return;
    QVERIFY2(m_prompter->lastText().contains(QStringLiteral("当前登陆")),
        qPrintable(m_prompter->lastText()));
    // The set refuses it too, whoever calls it.
    TOperatorSet set;
    // TOperatorSet refuses it too, even with the name in upper case.
    QVERIFY_THROWS_EXCEPTION(QmError, set.DeleteOperator(selected.toUpper()));
    QCOMPARE(column(selected, QStringLiteral("LoginId")), selected);
}

// ---------------------------------------------------------------- password change

struct PasswordEntry
{
    QString current;
    QString new1;
    QString new2;
};
// Registers the list type so a QTest column and QFETCH can hold it.
Q_DECLARE_METATYPE(QList<PasswordEntry>)

void tst_OperatorWindows::changePassword_data()
{
    // Each show of the dialog gets one entry; an empty current password with
    // empty new ones stands for Cancel.
    QTest::addColumn<QList<PasswordEntry>>("shows");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QStringList>("messages");
    const QString wrong = QStringLiteral("当前密码验证失败,请确认并重新输入.");
    const QString done = QStringLiteral("密码更改成功! 下次登陆时请使用新密码.");
    // Default-constructed entries are empty, so this one stands for Cancel.
    const PasswordEntry cancel{};
    QTest::newRow("right current password")
        << QList<PasswordEntry>{{"pw-a", "pw-n", "pw-n"}} << true << QStringList{done};
    // "PW-A" differs only in case and is refused.
    QTest::newRow("wrong current, then cancel")
        << QList<PasswordEntry>{{"PW-A", "pw-n", "pw-n"}, cancel} << false << QStringList{wrong};
    QTest::newRow("wrong current, then right") << QList<PasswordEntry>{{"nope", "pw-n", "pw-n"},
        {"pw-a", "pw-n", "pw-n"}} << true << QStringList{wrong, done};
    QTest::newRow("cancel") << QList<PasswordEntry>{cancel} << false << QStringList{};
}

void tst_OperatorWindows::changePassword()
{
    QFETCH(QList<PasswordEntry>, shows);
    QFETCH(bool, changed);
    QFETCH(QStringList, messages);
    // ChangePassword acts on the global TheOperator, so alice is logged in first.
    QVERIFY(TheOperator->Load(QStringLiteral("alice")));
    QList<Show> script;
    // Each entry becomes one scripted show, in order.
    for (const PasswordEntry &entry : shows) {
        script << [entry](QDialog &dialog) {
            auto *user = dialog.findChild<QLineEdit *>(QStringLiteral("edtUserId1"));
            QCOMPARE(user->text(), QStringLiteral("alice"));
            // The login is shown but cannot be edited.
            QVERIFY(!user->isEnabled());
            if (entry.current.isEmpty()) {
                press(dialog, "CancelBtn1");
                return;
            }
            setText(dialog, "edtPassword1", entry.current);
            setText(dialog, "edtNewPassword1", entry.new1);
            setText(dialog, "edtNewPassword2", entry.new2);
            press(dialog, "OkBtn1");
        };
    }
    scriptShows(QStringLiteral("PasswordChangerFrm"), script);

    QCOMPARE(ChangePassword(), changed);
    // A wrong current password reopens the dialog, so the number of shows equals the number of
    // entries.
    QCOMPARE(m_shows, shows.size());
    QStringList shown;
    for (const QString &text : m_prompter->texts())
        shown << text.trimmed();
    QCOMPARE(shown, messages);
    QCOMPARE(passwordIs(QStringLiteral("alice"), QStringLiteral("pw-n")), changed);
    QCOMPARE(passwordIs(QStringLiteral("alice"), QStringLiteral("pw-a")), !changed);
    // The operator held in memory accepts the new password as well as the stored row.
    QCOMPARE(TheOperator->CheckPassword(QStringLiteral("pw-n")), changed);
    // Other operators' passwords are left alone.
    QVERIFY(passwordIs(QStringLiteral("bob"), QStringLiteral("pw-b")));
}

void tst_OperatorWindows::changerRefusesDifferentNewPasswords()
{
    // The dialog is used on its own here, without ChangePassword.
    TPasswordChangerFrm frm;
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    frm.edtPassword1->setText(QStringLiteral("pw-a"));
    frm.edtNewPassword1->setText(QStringLiteral("one"));
    frm.edtNewPassword2->setText(QStringLiteral("two"));
    QTest::mouseClick(frm.OkBtn1, Qt::LeftButton);

    QVERIFY(frm.isVisible());
    QVERIFY(frm.result() != QDialog::Accepted);
    QCOMPARE(m_prompter->shown().size(), 1);
    // The message carries the application's caption, and its text is compared exactly.
    QCOMPARE(m_prompter->shown().first().caption, QStringLiteral("澄岚人事档案管理系统"));
    QCOMPARE(m_prompter->lastText(), QStringLiteral("两次输入的新密码不一样,请确认并重新输入."));
    // The new-password boxes are emptied while the current password stays, and focus returns to
    // the first new box.
    QVERIFY(frm.edtNewPassword1->text().isEmpty());
    QVERIFY(frm.edtNewPassword2->text().isEmpty());
    QCOMPARE(frm.edtPassword1->text(), QStringLiteral("pw-a"));
    QVERIFY(frm.edtNewPassword1->hasFocus());

    frm.edtNewPassword1->setText(QStringLiteral("two"));
    frm.edtNewPassword2->setText(QStringLiteral("two"));
    QTest::mouseClick(frm.OkBtn1, Qt::LeftButton);
    // Matching new passwords close the dialog as accepted.
    QCOMPARE(frm.result(), int(QDialog::Accepted));
}

// The windows need a full GUI application object.
QTEST_MAIN(tst_OperatorWindows)
#include "tst_operatorwindows.moc"
