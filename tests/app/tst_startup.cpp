#include "DataSet.h"
#include "Error.h"
#include "Facade.h"
#include "FirstStart.h"
#include "Operator.h"
#include "Splash.h"
#include "Startup.h"
#include "TestSupport.h"
#include "a.h"
#include "main1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool splashVisible()
{
    for (const QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<const TSplashFrm *>(w) && w->isVisible())
            return true;
    return false;
}

// Records, with every message, whether the splash was on screen.
class WatchingPrompter : public ScriptedPrompter
{
public:
    QList<bool> splashShown;

    MessageButton message(MessageKind kind, const QString &caption, const QString &text,
        MessageButtons buttons, MessageButton defaultButton) override
    {
        splashShown << splashVisible();
        return ScriptedPrompter::message(kind, caption, text, buttons, defaultButton);
    }
};

// A modal window of the start-up and what it met when it came up.
struct Shown
{
    QString window;
    bool overSplash = false;
    int messagesBefore = 0;
    QString database;
};

} // namespace

// The start-up as a user meets it, from the splash to the main window, in a
// program folder of its own: the windows it shows run through the modal
// runner, its messages through the prompter.
class tst_Startup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartReachesTheLogin();
    void missingDefaultDatabaseIsMadeWithTheDemoOffered_data();
    void missingDefaultDatabaseIsMadeWithTheDemoOffered();
    void failedDemoLeavesNoFile();
    void foreignDatabaseBringsTheDialogBack();
    void askingFirstShowsTheDialogFirst();
    void loginReachesAnotherDatabase();
    void failingLoginQueryEndsTheProgram_data();
    void failingLoginQueryEndsTheProgram();

private:
    // Answers the windows of the start-up, noting each: the connection dialog
    // with onDialog (else cancelled), the login window as sa with an empty
    // password, confirmed when logIn, else cancelled.
    void runWindows(const std::function<void(QDialog &)> &onDialog, bool logIn);
    QString programFile(const QString &name) const { return m_folder->filePath(name); }
    // A database of this program as vuzoz26.db in the program's folder.
    void putDefaultDatabase();

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<EngineFixture> m_fixture;
    std::unique_ptr<WatchingPrompter> m_prompter;
    QList<Shown> m_shown;
};

void tst_Startup::initTestCase()
{
    PasswordHash::SetIterations(1000);
}

void tst_Startup::init()
{
    m_prompter.reset();
    m_prompter = std::make_unique<WatchingPrompter>();
    m_folder = std::make_unique<QTemporaryDir>();
    TConfiger::SetDefaultFolder(m_folder->path());
    m_shown.clear();
}

void tst_Startup::cleanup()
{
    SetModalRunner(nullptr);
    TheOperator->Clear();
    TheOperatorRight = ROperatorRight();
    m_fixture.reset();
    TConfiger::SetDefaultFolder(QString());
    m_folder.reset();
    m_prompter.reset();
}

void tst_Startup::putDefaultDatabase()
{
    QString why;
    bool skip = false;
    m_fixture = EngineFixture::create(QStringLiteral("sqlite"), &why, &skip);
    QVERIFY2(m_fixture, qPrintable(why));
    m_fixture->db().SetConnected(false);
    QVERIFY(QFile::copy(m_fixture->filePath(), programFile(QStringLiteral("vuzoz26.db"))));
}

void tst_Startup::runWindows(const std::function<void(QDialog &)> &onDialog, bool logIn)
{
    SetModalRunner([=](QDialog &dialog) {
        m_shown << Shown{dialog.objectName(), splashVisible(), int(m_prompter->shown().size()),
            TheDatabase->Connected() ? TheDatabase->DataSource() : QString()};
        dialog.show();
        if (dialog.objectName() == QLatin1String("LoginFrm")) {
            dialog.findChild<QComboBox *>(QStringLiteral("edtLoginId1"))
                ->setCurrentText(QStringLiteral("sa"));
            const char *button = logIn ? "OkBtn1" : "CancelBtn1";
            dialog.findChild<QPushButton *>(QLatin1String(button))->click();
        } else if (onDialog) {
            onDialog(dialog);
        } else {
            dialog.reject();
        }
        dialog.hide();
        return dialog.result();
    });
}

// No cfg.ini: the default database beside the program, straight to the login
// with nothing in the way; and the same on the next start, when cfg.ini holds
// the last login name only.
void tst_Startup::firstStartReachesTheLogin()
{
    putDefaultDatabase();
    if (QTest::currentTestFailed())
        return;

    {
        TProjectObjects objects;
        TmallX facade;
        runWindows(nullptr, true);
        TStartup startup(objects.database());
        std::unique_ptr<Tmain1Frm> window = startup.Run();
        QVERIFY(window);
        QCOMPARE(startup.ExitCode(), 0);
        QCOMPARE(m_shown.size(), 1);
        QCOMPARE(m_shown[0].window, QStringLiteral("LoginFrm"));
        QVERIFY(!m_shown[0].overSplash);
        QCOMPARE(m_shown[0].messagesBefore, 0);
        QCOMPARE(m_shown[0].database, programFile(QStringLiteral("vuzoz26.db")));
        QVERIFY(!splashVisible());
        QCOMPARE(TheOperator->LoginId, QStringLiteral("sa"));
        QCOMPARE(window->windowTitle(), QStringLiteral("澄岚人事档案管理系统 - 单机版 2.6.120130"));
        // After the login only its notice that sa has no password.
        QCOMPARE(m_prompter->shown().size(), 1);
        QVERIFY(m_prompter->lastText().contains(QStringLiteral("密码为空")));
    }

    m_shown.clear();
    m_prompter->clear();
    TProjectObjects objects;
    runWindows(nullptr, false);
    TStartup next(objects.database());
    QVERIFY(!next.Run());
    QCOMPARE(next.ExitCode(), 0);
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].window, QStringLiteral("LoginFrm"));
    QCOMPARE(m_prompter->shown().size(), 0);
}

void tst_Startup::missingDefaultDatabaseIsMadeWithTheDemoOffered_data()
{
    QTest::addColumn<MessageButton>("answer");
    QTest::addColumn<bool>("demo");
    QTest::newRow("declined") << MessageButton::No << false;
    QTest::newRow("taken") << MessageButton::Yes << true;
}

// A new user's first start: no database yet. The default one is made from
// the scripts and the demo company offered; taken, the login opens the demo,
// and cfg.ini keeps that choice with the default database a tick away.
void tst_Startup::missingDefaultDatabaseIsMadeWithTheDemoOffered()
{
    QFETCH(MessageButton, answer);
    QFETCH(bool, demo);
    m_prompter->answer(answer);
    const QString own = programFile(QStringLiteral("vuzoz26.db"));
    const QString demoFile = programFile(QStringLiteral("demo.db"));
    {
        TProjectObjects objects;
        runWindows(nullptr, false);
        TStartup startup(objects.database());
        QVERIFY(!startup.Run());
        QCOMPARE(startup.ExitCode(), 0);
        QCOMPARE(m_shown.size(), 1);
        QCOMPARE(m_shown[0].window, QStringLiteral("LoginFrm"));
        QCOMPARE(m_shown[0].database, demo ? demoFile : own);
    }
    QCOMPARE(m_prompter->shown().size(), 1);
    QVERIFY(m_prompter->lastText().contains(QStringLiteral("演示公司")));
    QCOMPARE(m_prompter->splashShown, QList<bool>{false});
    QVERIFY(QFileInfo::exists(own));
    QCOMPARE(QFileInfo::exists(demoFile), demo);
    QVERIFY(!QFileInfo::exists(demoFile + QStringLiteral(".partial")));

    TDatabase check;
    QVERIFY(check.Connect(TConfiger::SqliteConnectionString(demo ? demoFile : own)));
    TDataSet people;
    check.Fill(people, QStringLiteral("select count(*) from empjoin"));
    QCOMPARE(people.Fields(0)->AsInteger(), demo ? FirstStart::DemoEmployees : 0);
    TDataSet operators;
    check.Fill(operators, QStringLiteral("select count(*) from operator where LoginId='sa'"));
    QCOMPARE(operators.Fields(0)->AsInteger(), 1);
    check.SetConnected(false);

    const TConfiger saved;
    QCOMPARE(saved.UsesDefaultDatabase(), !demo);
    if (demo)
        QCOMPARE(saved.JetFile, demoFile);

    // The next start asks nothing and opens the same database.
    m_shown.clear();
    m_prompter->clear();
    TProjectObjects objects;
    TStartup next(objects.database());
    QVERIFY(!next.Run());
    QCOMPARE(m_prompter->shown().size(), 0);
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].database, demo ? demoFile : own);
}

// A database whose filling fails or is cancelled half-way never appears
// under its name, and no partial file stays behind.
void tst_Startup::failedDemoLeavesNoFile()
{
    const QString file = programFile(QStringLiteral("demo.db"));
    QString error;
    QVERIFY_THROWS_EXCEPTION(SilentAbort,
        Schema::CreateSqliteFile(
            file, Schema::ScriptsFolder(), &error, [](TDatabase &) { throw SilentAbort(); }));
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(!QFileInfo::exists(file + QStringLiteral(".partial")));

    // Without the scripts nothing is made either, and the reason is given.
    QVERIFY(!Schema::CreateSqliteFile(file, programFile(QStringLiteral("nowhere")), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(!QFileInfo::exists(file + QStringLiteral(".partial")));

    QVERIFY(Schema::CreateSqliteFile(file, Schema::ScriptsFolder(), &error));
    QVERIFY(!Schema::CreateSqliteFile(file, Schema::ScriptsFolder(), &error));
    QVERIFY(error.contains(QStringLiteral("已经存在")));
}

// A foreign file in cfg.ini: the reason, then the connection dialog, neither
// under the splash; choosing the default database there reaches the login,
// and that choice is what the next start reads.
void tst_Startup::foreignDatabaseBringsTheDialogBack()
{
    putDefaultDatabase();
    if (QTest::currentTestFailed())
        return;
    const QString foreign = programFile(QStringLiteral("orders.db"));
    {
        QFile empty(foreign);
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    {
        TConfiger cfg;
        cfg.ProviderIdx = TConfiger::SqliteFile;
        cfg.DefaultCon = false;
        cfg.JetFile = foreign;
        cfg.Save();
    }

    TProjectObjects objects;
    runWindows(
        [](QDialog &dialog) {
            QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("ComboBox1"))->currentIndex(),
                int(TConfiger::SqliteFile));
            dialog.findChild<QCheckBox *>(QStringLiteral("jetDefaultCheckBox1"))->setChecked(true);
            dialog.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        },
        false);
    TStartup startup(objects.database());
    QVERIFY(!startup.Run());
    QCOMPARE(startup.ExitCode(), 0);

    QCOMPARE(m_shown.size(), 2);
    QCOMPARE(m_shown[0].window, QStringLiteral("DBConfigFrm"));
    QVERIFY(!m_shown[0].overSplash);
    QCOMPARE(m_shown[0].messagesBefore, 1);
    QCOMPARE(m_shown[1].window, QStringLiteral("LoginFrm"));
    QVERIFY(!m_shown[1].overSplash);
    QCOMPARE(m_shown[1].database, programFile(QStringLiteral("vuzoz26.db")));
    QCOMPARE(m_prompter->shown().size(), 1);
    QCOMPARE(m_prompter->splashShown, QList<bool>{false});
    QVERIFY(m_prompter->lastText().contains(QStringLiteral("缺少本系统的数据表")));

    const TConfiger saved;
    QCOMPARE(saved.ProviderIdx, int(TConfiger::SqliteFile));
    QVERIFY(saved.DefaultCon);
}

// "qmrs26 --connect": the dialog comes before the default database is
// tried, so a workstation can be pointed at a server; cancelling it ends the
// program before anything was opened.
void tst_Startup::askingFirstShowsTheDialogFirst()
{
    putDefaultDatabase();
    if (QTest::currentTestFailed())
        return;

    TProjectObjects objects;
    runWindows(nullptr, false);
    TStartup startup(objects.database());
    startup.SetAskFirst(true);
    QVERIFY(!startup.Run());
    QCOMPARE(startup.ExitCode(), 0);
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].window, QStringLiteral("DBConfigFrm"));
    QVERIFY(!m_shown[0].overSplash);
    QCOMPARE(m_shown[0].database, QString());
    QCOMPARE(m_prompter->shown().size(), 0);
    QVERIFY(!QFile::exists(programFile(QStringLiteral("cfg.ini"))));
}

// A workstation whose default database works reaches a server from the login
// window: "数据库..." opens the connection dialog; cancelling it returns to the
// login on the same database, saving a new one logs in there, in a main
// window made for it.
void tst_Startup::loginReachesAnotherDatabase()
{
    putDefaultDatabase();
    if (QTest::currentTestFailed())
        return;
    const QString other = programFile(QStringLiteral("branch.db"));
    QVERIFY(QFile::copy(programFile(QStringLiteral("vuzoz26.db")), other));

    TProjectObjects objects;
    int logins = 0;
    int dialogs = 0;
    SetModalRunner([&](QDialog &dialog) {
        m_shown << Shown{dialog.objectName(), splashVisible(), int(m_prompter->shown().size()),
            TheDatabase->Connected() ? TheDatabase->DataSource() : QString()};
        dialog.show();
        if (dialog.objectName() == QLatin1String("LoginFrm")) {
            dialog.findChild<QComboBox *>(QStringLiteral("edtLoginId1"))
                ->setCurrentText(QStringLiteral("sa"));
            const char *button = ++logins < 3 ? "ConnectBtn1" : "OkBtn1";
            dialog.findChild<QPushButton *>(QLatin1String(button))->click();
        } else if (++dialogs == 1) {
            dialog.findChild<QPushButton *>(QStringLiteral("Button2"))->click();
        } else {
            dialog.findChild<QCheckBox *>(QStringLiteral("jetDefaultCheckBox1"))->setChecked(false);
            dialog.findChild<QLineEdit *>(QStringLiteral("jetfileEdit1"))->setText(other);
            dialog.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        }
        dialog.hide();
        return dialog.result();
    });
    TStartup startup(objects.database());
    std::unique_ptr<Tmain1Frm> window = startup.Run();
    QVERIFY(window);
    QCOMPARE(startup.ExitCode(), 0);

    QStringList windows;
    for (const Shown &shown : std::as_const(m_shown)) {
        windows << shown.window;
        QVERIFY(!shown.overSplash);
    }
    QCOMPARE(
        windows, QStringList({"LoginFrm", "DBConfigFrm", "LoginFrm", "DBConfigFrm", "LoginFrm"}));
    const QString first = programFile(QStringLiteral("vuzoz26.db"));
    QCOMPARE(m_shown[0].database, first);
    QCOMPARE(m_shown[2].database, first);
    QCOMPARE(m_shown[4].database, other);
    QCOMPARE(TheDatabase->DataSource(), other);
    QCOMPARE(TheOperator->LoginId, QStringLiteral("sa"));
    const TConfiger saved;
    QVERIFY(!saved.DefaultCon);
}

void tst_Startup::failingLoginQueryEndsTheProgram_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("whileOpen"); // the table goes after the window opened
    QTest::newRow("sqlite, as the window opens") << "sqlite" << false;
    QTest::newRow("sqlite, on 确定") << "sqlite" << true;
    QTest::newRow("pgsql, as the window opens") << "pgsql" << false;
    QTest::newRow("pgsql, on 确定") << "pgsql" << true;
}

// The login's queries fail (here: the operator table is gone): the error is
// shown and the start-up ends, without logging anybody in and without an
// exception escaping.
void tst_Startup::failingLoginQueryEndsTheProgram()
{
    QFETCH(QString, engine);
    QFETCH(bool, whileOpen);
    QString why;
    bool skip = false;
    m_fixture = EngineFixture::create(engine, &why, &skip);
    if (!m_fixture) {
        if (skip)
            QSKIP(qPrintable(why));
        QFAIL(qPrintable(why));
    }
    installGlobals(m_fixture.get());
    const auto dropOperators = [] {
        TheDatabase->Execute(QStringLiteral("drop table operator"));
    };
    if (!whileOpen)
        dropOperators();

    bool stayedOpen = false;
    SetModalRunner([&](QDialog &dialog) {
        dropOperators();
        dialog.show();
        dialog.findChild<QPushButton *>(QStringLiteral("OkBtn1"))->click();
        stayedOpen = dialog.isVisible();
        dialog.findChild<QPushButton *>(QStringLiteral("CancelBtn1"))->click();
        return dialog.result();
    });
    TStartup startup(*TheDatabase);
    QVERIFY(!startup.LogIn());
    // Failing as it opens ends the program with an error; failing on 确定
    // keeps the window, where the user may try again or cancel.
    QCOMPARE(startup.ExitCode(), whileOpen ? 0 : 1);
    QCOMPARE(stayedOpen, whileOpen);
    QCOMPARE(m_prompter->shown().size(), 1);
    QVERIFY2(m_prompter->lastText().contains(QStringLiteral("operator"), Qt::CaseInsensitive),
        qPrintable(m_prompter->lastText()));
    QVERIFY(TheOperator->LoginId.isEmpty());
    installGlobals(nullptr);
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
