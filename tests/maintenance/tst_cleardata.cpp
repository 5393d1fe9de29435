/*
 * Tests the data-clearing dialog (ClearData) and ClearUserData against every engine row, judging
 * each run by row counts of the tables it should empty and those it must keep. init seeds the
 * maintenance fixture and adds an operator li whose XRights carry department-visibility lines plus
 * a gz_operatordepts row. run() replaces the dialog's modal loop with a runner. The runner checks
 * the dialog opened with no scope chosen and the backup ticked, lets the test fill it, presses OK,
 * and on refusal records whether the scope and backup file survived. The fixture's chooser and
 * prompter are given their answers before run, since the dialog asks them while OK is handled.
 */
#include "ClearData.h"
#include "Error.h"
#include "MaintenanceFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The sources hold UTF-8 literals for captions and messages, so they are decoded explicitly before
// comparing with what the dialog shows.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// The table name is spliced into the SQL as text, so bracketed names such as [backup] are passed
// with their brackets.
int count(const QString &table)
{
    TDataSet set;
    TheDatabase->Fill(set, QStringLiteral("select count(*) from %1").arg(table));
    return set.Fields(0)->AsInteger();
}

QString xrights(const QString &login)
{
    TDataSet set;
    TheDatabase->Fill(set, QStringLiteral("select XRights from operator where LoginId=:L"),
        {MakeParameter(QStringLiteral("L"), login)});
    return set.Fields(0)->AsString();
}

// What a clearing of details empties, and what a clearing of everything
// empties on top.
const QStringList detailTables{"gz_month", "gz_monthemp", "gz_accountemp", "certificates", "tests",
    "Zpapply", "Zpjobs", "Trains", "TrainCourses", "TrainOrgans", "contracts", "postmove",
    "rewards", "vacation", "emptrials"};
// Emptied only by the everything scope; the details scope must leave their counts unchanged.
const QStringList employeeTables{"empback", "empjout", "empjoin", "photo", "empimages",
    "relationship", "workstory", "education", "employee", "department", "gz_operatordepts"};
// What neither scope touches.
const QStringList keptTables{"operator", "Company", "keyvalue", "options", "report", "agecount",
    "syscols", "[backup]", "gz_account", "gz_accountfields", "gz_operatorights"};

} // namespace

class tst_ClearData : public QObject
{
    Q_OBJECT

private slots:
    // Global data rows make every test below run once per engine row.
    void initTestCase_data() { addEngineRows(); }
    void init()
    {
        // A fresh engine per test function, so each test starts from the same row counts.
        QM_INIT_ENGINE(m_fixture);
        m_setup.setUp(80);
        // An operator who sees two departments, with a line of another module.
        TOperatorSet().AddOperator(
            QStringLiteral("li"), QStringLiteral("pw"), QStringLiteral(",1,"), {}, {}, {});
        // Lines are separated by CRLF. The scopes test expects only the two EmpViewDept lines to
        // go when departments are cleared, with SalaryView and EmpViewAllDept left in place.
        TheDatabase->Execute(QStringLiteral("update operator set XRights=:X where LoginId='li'"),
            {MakeParameter(QStringLiteral("X"),
                QStringLiteral(
                    "SalaryView=1\r\nEmpViewAllDept=0\r\nEmpViewDept=01\r\nEmpViewDept=0102"))});
        // Gives gz_operatordepts a row for li, which the everything scope must empty.
        TheDatabase->Execute(
            QStringLiteral("insert into gz_operatordepts (LoginId, DeptId) values ('li', '01')"));
    }
    void cleanup()
    {
        // Torn down while the engine fixture still exists; the fixture is reset only afterwards.
        m_setup.tearDown();
        m_fixture.reset();
    }

    void scopes_data();
    void scopes();
    void refusalsKeepTheDialogOpenAndTheData_data();
    void refusalsKeepTheDialogOpenAndTheData();
    void failingStatementClearsNothing();

private:
    // One snapshot over all three lists, so a single QMap comparison checks every table at once.
    QMap<QString, int> counts() const
    {
        QMap<QString, int> result;
        for (const QStringList &tables : {detailTables, employeeTables, keptTables})
            for (const QString &table : tables)
                result[table] = count(table);
        return result;
    }
    // Opens the dialog; fill chooses and types, then OK is pressed. Returns
    // whether the dialog closed with OK.
    bool run(const std::function<void(TClearDataFrm &)> &fill)
    {
        bool accepted = false;
        // Runs in place of the dialog's modal loop, and its return value becomes the dialog's
        // result.
        SetModalRunner([&](QDialog &dialog) {
            auto &frm = static_cast<TClearDataFrm &>(dialog);
            // Opened with no scope chosen and the backup ticked.
            m_openedFresh = frm.windowTitle() == S("数据清理") && !frm.RadioButton1->isChecked()
                && !frm.RadioButton2->isChecked() && frm.CheckBox1->isChecked();
            fill(frm);
            // A refusal at any step leaves the result at something other than Accepted, and the
            // dialog stays open.
            frm.OkBtn1->click();
            accepted = frm.result() == QDialog::Accepted;
            // Recorded only on refusal, for the refusal test to check that the choices were kept.
            if (!accepted) {
                m_scopeKept = frm.RadioButton1->isChecked() || frm.RadioButton2->isChecked();
                m_backupFile = frm.BackupFile();
            }
            return frm.result();
        });
        // Opens the dialog, which reaches the runner above.
        ClearData();
        if (!m_openedFresh)
            qWarning("the dialog did not open fresh");
        // A dialog that opened with a stale scope or an unticked backup fails the run even if it
        // was accepted.
        return accepted && m_openedFresh;
    }

    std::unique_ptr<EngineFixture> m_fixture;
    MaintenanceFixture m_setup;
    QTemporaryDir m_dir;
    bool m_scopeKept = false;
    bool m_openedFresh = false;
    QString m_backupFile;
};

void tst_ClearData::scopes_data()
{
    QTest::addColumn<bool>("everything");
    QTest::newRow("details") << false;
    QTest::newRow("everything") << true;
}

void tst_ClearData::scopes()
{
    QFETCH(bool, everything);
    // Every listed table must hold rows first; otherwise a zero count afterwards would prove
    // nothing.
    const QMap<QString, int> before = counts();
    for (const char *table : {"postmove", "gz_monthemp", "employee", "department", "relationship",
             "workstory", "education", "photo", "empjoin"})
        QVERIFY2(before[table] > 0,
            qPrintable(
                QString::fromLatin1(table) + QStringLiteral(" ") + QString::number(before[table])));
    // Kept in the temporary directory, which lives as long as the test object.
    const QString backup = QDir(m_dir.path()).filePath(QStringLiteral("before-clearing.bak"));
    m_setup.chooser->answer(backup);
    m_setup.prompter->answer(MessageButton::Ok);
    QVERIFY(run([&](TClearDataFrm &frm) {
        (everything ? frm.RadioButton2 : frm.RadioButton1)->setChecked(true);
        frm.edtConfirm1->setText(S("清除"));
    }));
    // The confirmation question must have been put before the data went.
    QVERIFY(m_setup.prompter->texts().contains(S("\r您确定要删除 所选中的数据 吗?\t\t")));
    // li saw two departments only: clearing them all lets li see everyone, and
    // the administrator is told so.
    if (everything)
        QVERIFY2(m_setup.prompter->lastText().contains(S("请重新设置其可查看的部门: li")),
            qPrintable(m_setup.prompter->lastText()));
    else
        QCOMPARE(m_setup.prompter->lastText(), S("\r\n操作已完成,软件将需要重新启动!\t"));
    // A successful clear requests exactly one restart.
    QCOMPARE(m_setup.restarts, 1);
    QVERIFY(Backup::AutoBackupSkipped());

    const QMap<QString, int> after = counts();
    for (const QString &table : detailTables)
        QVERIFY2(after[table] == 0, qPrintable(table));
    for (const QString &table : employeeTables)
        QVERIFY2(after[table] == (everything ? 0 : before[table]), qPrintable(table));
    for (const QString &table : keptTables)
        QVERIFY2(after[table] == before[table], qPrintable(table));
    // The visibility lines go with the departments; the other lines stay.
    QCOMPARE(xrights(QStringLiteral("li")),
        everything ? S("SalaryView=1\r\nEmpViewAllDept=0")
                   : S("SalaryView=1\r\nEmpViewAllDept=0\r\nEmpViewDept=01\r\nEmpViewDept=0102"));

    // The backup taken first holds the data as it was.
    Backup::RestoreFrom(*TheDatabase, backup, m_dir.path());
    QCOMPARE(counts(), before);
}

void tst_ClearData::refusalsKeepTheDialogOpenAndTheData_data()
{
    // Each row stops at a different step: no scope, missing or wrong word, question cancelled, no
    // backup file chosen, or the backup cannot be written.
    QTest::addColumn<int>("scope"); // 0 none, 1 details, 2 everything
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("confirm");
    QTest::addColumn<QString>("backupTo");
    QTest::addColumn<QString>("message");
    QTest::newRow("no scope") << 0 << "清除" << int(MessageButton::Ok) << "x.bak"
                              << S("\r\n必须选择要清除的数据范围!\t");
    QTest::newRow("word missing") << 2 << "" << int(MessageButton::Ok) << "x.bak"
                                  << S("\r\n请在确认框中输入“清除”二字,以确认清除数据.\t");
    QTest::newRow("wrong word") << 1 << "删除" << int(MessageButton::Ok) << "x.bak"
                                << S("\r\n请在确认框中输入“清除”二字,以确认清除数据.\t");
    QTest::newRow("question cancelled") << 2 << "清除" << int(MessageButton::Cancel) << "x.bak"
                                        << S("\r您确定要删除 所选中的数据 吗?\t\t");
    QTest::newRow("backup cancelled")
        << 2 << "清除" << int(MessageButton::Ok) << "" << S("\r您确定要删除 所选中的数据 吗?\t\t");
    QTest::newRow("backup failed")
        << 1 << "清除" << int(MessageButton::Ok) << "missing/x.bak" << S("备份失败,数据没有清除");
}

void tst_ClearData::refusalsKeepTheDialogOpenAndTheData()
{
    QFETCH(int, scope);
    QFETCH(QString, word);
    QFETCH(int, confirm);
    QFETCH(QString, backupTo);
    QFETCH(QString, message);
    const QMap<QString, int> before = counts();
    // An empty backupTo gives the chooser a null answer, as when the file dialog is cancelled.
    m_setup.chooser->answer(backupTo.isEmpty() ? QString() : QDir(m_dir.path()).filePath(backupTo));
    m_setup.prompter->answer(MessageButton(confirm));
    QVERIFY(!run([&](TClearDataFrm &frm) {
        if (scope)
            (scope == 2 ? frm.RadioButton2 : frm.RadioButton1)->setChecked(true);
        frm.edtConfirm1->setText(word);
    }));
    QVERIFY2(
        m_setup.prompter->lastText().contains(message), qPrintable(m_setup.prompter->lastText()));
    // A chosen scope survives the refusal; with none chosen, none appears.
    QCOMPARE(m_scopeKept, scope != 0);
    QCOMPARE(counts(), before);
    QCOMPARE(m_setup.restarts, 0);
    QVERIFY(!Backup::AutoBackupSkipped());
}

void tst_ClearData::failingStatementClearsNothing()
{
    // A table gone half-way through: every delete before it is undone.
    TheDatabase->Execute(QStringLiteral("drop table vacation"));
    // Counted by hand because counts() would query the dropped vacation table.
    const QMap<QString, int> before = [] {
        QMap<QString, int> c;
        for (const char *table : {"postmove", "rewards", "contracts", "gz_monthemp", "employee"})
            c[table] = count(table);
        return c;
    }();
    QCOMPARE(before.value(QStringLiteral("employee")) > 0, true);
    // The failing statement throws QmError, and the deletes that ran before it must be rolled
    // back.
    QVERIFY_THROWS_EXCEPTION(QmError, ClearUserData(TClearScope::Everything));
    for (auto it = before.begin(); it != before.end(); ++it)
        QVERIFY2(count(it.key()) == it.value(), qPrintable(it.key()));
    // No transaction may be left open after the failure.
    QCOMPARE(TheDatabase->TransactionLevel(), 0);

    // Through the dialog: the error is shown and the dialog stays open.
    m_setup.prompter->answer(MessageButton::Ok);
    QVERIFY(!run([&](TClearDataFrm &frm) {
        frm.RadioButton1->setChecked(true);
        // The backup is unticked, and the chooser is given no answer in this test.
        frm.CheckBox1->setChecked(false);
        frm.edtConfirm1->setText(S("清除"));
    }));
    // The last message shown is of the error kind.
    QCOMPARE(m_setup.prompter->shown().last().kind, MessageKind::Error);
    QCOMPARE(count(QStringLiteral("postmove")), before.value(QStringLiteral("postmove")));
    QCOMPARE(m_setup.restarts, 0);
}

QTEST_MAIN(tst_ClearData)
#include "tst_cleardata.moc"
