/*
 * Runs the program's start-up. Run shows the splash, connects, creates the main window and logs
 * in, and it rebuilds the window whenever login asks for another connection. ConnectDatabase
 * retries through the configuration dialog until a connection passes CheckDatabase (which may
 * create tables and always upgrades the schema) and the start-up objects load, or until the user
 * cancels. For the whole of Run, SplashPrompter is the installed prompter, hiding the splash
 * before any message or input box. m_exitCode tells a failure (1) from a plain cancellation (0).
 */
#include "Startup.h"

#include "DBConfig.h"
#include "Database.h"
#include "DepartmentSet.h"
#include "Error.h"
#include "FirstStart.h"
#include "Login.h"
#include "Pub.h"
#include "SchemaUpgrade.h"
#include "Splash.h"
#include "Utils.h"
#include "a.h"
#include "main1.h"
#include "qmProj.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

namespace {

const QString ConnectingHint = QStringLiteral("正在连接数据库,请稍候...");

// How the user knows the database: the file, or the database on its server.
QString databaseName(const TDatabase &db)
{
    // File databases show as their native path; server databases as the catalog plus the server.
    if (!db.IsSqlServer())
        return QDir::toNativeSeparators(db.DataSource());
    return QStringLiteral("%1 (服务器 %2)")
        .arg(db.ConnectionValue(QStringLiteral("Initial Catalog")), db.DataSource());
}

// With more than six names, the first six are listed along with the total, such as six names
// followed by "等 8 张".
QString listOfTables(const QStringList &names)
{
    const int shown = 6;
    if (names.size() <= shown)
        return names.join(QStringLiteral("、"));
    return QStringLiteral("%1 等 %2 张")
        .arg(QStringList(names.mid(0, shown)).join(QStringLiteral("、")))
        .arg(names.size());
}

void connectionFailed(const QString &why)
{
    ShowInfo(QStringLiteral("连接时失败,提示如下:\r\n%1").arg(why));
}

// An empty PostgreSQL database is what a network installation starts from:
// offer to set it up rather than send the user to the command line.
bool offerToCreate(TDatabase &db, const QString &scriptsFolder)
{
    // Returns true only when the user agrees and creation succeeds.
    const QString name = databaseName(db);
    if (!AskYesNo(QStringLiteral("数据库 %1 是空的,还没有本系统的数据表.\r\n"
                                 "要在其中创建本系统的数据表和初始数据吗?")
                      .arg(name)))
        return false;
    QString error;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool created = Schema::CreateDatabase(db, scriptsFolder, &error);
    QGuiApplication::restoreOverrideCursor();
    if (!created) {
        ShowInfo(QStringLiteral("创建数据表时失败,提示如下:\r\n%1").arg(error));
        return false;
    }
    ShowInfo(QStringLiteral("已在数据库 %1 中创建了本系统的数据表和初始数据.").arg(name));
    return true;
}

} // namespace

// The globals point at the members before the objects that use them are created; the destructor
// frees them in reverse order, then clears the globals.
TProjectObjects::TProjectObjects()
{
    TheDatabase = &m_database;
    SharedRecordSet = &m_shared;
    CreateProjectObjects();
    CreateDepartments();
}

TProjectObjects::~TProjectObjects()
{
    FreeDepartments();
    FreeProjectObjects();
    SharedRecordSet = nullptr;
    TheDatabase = nullptr;
}

bool CheckDatabase(TDatabase &db, const QString &scriptsFolder)
{
    bool usable = false;
    try {
        const QStringList missing = Schema::MissingTables(db);
        // Missing tables in a database that has other tables mean a foreign or damaged database,
        // which is reported, not created.
        if (missing.isEmpty())
            usable = true;
        else if (db.IsSqlServer() && Schema::TableNames(db).isEmpty())
            usable = offerToCreate(db, scriptsFolder);
        else
            connectionFailed(QStringLiteral("数据库 %1 中缺少本系统的数据表 %2,"
                                            "它不是本系统的数据库,或者已被破坏.")
                                 .arg(databaseName(db), listOfTables(missing)));
        // Every way to a database passes here: a database made by an older
        // version follows the schema before anything reads it, and one made
        // by a newer version is not written to.
        if (usable) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            try {
                Schema::UpgradeDatabase(db);
            } catch (...) {
                // The cursor is restored before the rethrow, so the error box caught below shows a
                // normal cursor.
                QGuiApplication::restoreOverrideCursor();
                throw;
            }
            QGuiApplication::restoreOverrideCursor();
        }
    } catch (const QmError &e) {
        usable = false;
        connectionFailed(e.message());
    }
    // Disconnecting an unusable database makes the caller's retry start from a closed connection.
    if (!usable)
        db.SetConnected(false);
    return usable;
}

// Each failed attempt, including a ready() that returns false after connecting, opens the
// configuration editor. Cancelling it returns false.
bool ConnectDatabase(TDatabase &db, TConfiger &cfg, const ConfigEditor &editConfiguration,
    const QString &scriptsFolder, const std::function<bool()> &ready)
{
    for (;;) {
        if (db.Connect(cfg.GetConnectionString()) && CheckDatabase(db, scriptsFolder)) {
            if (!ready || ready())
                return true;
            db.SetConnected(false);
        }
        if (!editConfiguration(cfg))
            return false;
        // Lets the closed dialog repaint before the next connection attempt blocks the event loop.
        QCoreApplication::processEvents();
    }
}

void CreateStartupObjects()
{
    LoadStartupData();
    TheDepartments->Load();
}

// The prompter of the start-up: the splash goes before any box appears.
class TStartup::SplashPrompter : public Prompter
{
public:
    // m_inner must be initialized before m_previous: it takes the current prompter before
    // setPrompter installs this one, and the destructor puts back what setPrompter returned. The
    // member order carries this.
    explicit SplashPrompter(TStartup &startup)
        : m_startup(startup)
        , m_inner(prompter())
        , m_previous(setPrompter(this))
    { }
    ~SplashPrompter() override { setPrompter(m_previous); }
    SplashPrompter(const SplashPrompter &) = delete;
    SplashPrompter &operator=(const SplashPrompter &) = delete;

    MessageButton message(MessageKind kind, const QString &caption, const QString &text,
        MessageButtons buttons, MessageButton defaultButton) override
    {
        m_startup.hideSplash();
        return m_inner.message(kind, caption, text, buttons, defaultButton);
    }
    bool inputText(
        const QString &caption, const QString &label, QString &value, int maxLength) override
    {
        m_startup.hideSplash();
        return m_inner.inputText(caption, label, value, maxLength);
    }

private:
    TStartup &m_startup;
    Prompter &m_inner;
    Prompter *m_previous;
};

TStartup::TStartup(TDatabase &db)
    : m_db(db)
{ }

TStartup::~TStartup() = default;

// Shows the splash again if a dialog hid it; does nothing when there is no splash.
void TStartup::showHint(const QString &text)
{
    if (!m_splash)
        return;
    m_splash->show();
    m_splash->ShowHint(text);
    QCoreApplication::processEvents();
}

// Processes events so the hide takes effect before a modal box opens.
void TStartup::hideSplash()
{
    if (m_splash && m_splash->isVisible()) {
        m_splash->hide();
        QCoreApplication::processEvents();
    }
}

bool TStartup::Connect()
{
    return connect(m_askFirst);
}

// *connected is preset, so on cancel the caller sees that the old connection stays as it was. The
// dialog's scope closes before connecting, and the new attempt reads a fresh TConfiger.
bool TStartup::ChangeConnection(bool *connected)
{
    *connected = m_db.Connected();
    {
        TConfiger cfg;
        TDBConfigFrm dialog(cfg);
        if (RunModal(dialog) != QDialog::Accepted)
            return false;
    }
    m_db.SetConnected(false);
    // A new splash is needed because login destroyed the previous one.
    m_splash = std::make_unique<TSplashFrm>();
    showHint(ConnectingHint);
    *connected = connect(false);
    return true;
}

bool TStartup::connect(bool askFirst)
{
    TConfiger cfg;
    // One dialog for all attempts, so a retry shows the user's last entries.
    std::unique_ptr<TDBConfigFrm> dialog;
    const auto edit = [&](TConfiger &c) {
        hideSplash();
        if (!dialog)
            dialog = std::make_unique<TDBConfigFrm>(c);
        if (RunModal(*dialog) != QDialog::Accepted)
            return false;
        FirstStart::Prepare(c);
        showHint(ConnectingHint);
        return true;
    };
    const auto ready = [this] {
        showHint(QStringLiteral("连接成功,正在创建对象..."));
        // If loading the start-up objects fails, ready returns false and ConnectDatabase
        // disconnects and asks again.
        return RunUserAction(CreateStartupObjects);
    };
    if (askFirst) {
        if (!edit(cfg))
            return false;
    } else {
        FirstStart::Prepare(cfg);
        showHint(ConnectingHint);
    }
    return ConnectDatabase(m_db, cfg, edit, Schema::ScriptsFolder(), ready);
}

TLoginOutcome TStartup::LogInOrChangeConnection()
{
    // The splash goes before the login dialog opens.
    m_splash.reset();
    TLoginOutcome outcome = TLoginOutcome::Cancelled;
    // A failure inside login ends the start-up with exit code 1.
    if (!RunUserAction([&outcome] { outcome = LoginOrChangeConnection(); })) {
        m_exitCode = 1;
        return TLoginOutcome::Cancelled;
    }
    m_exitCode = 0;
    return outcome;
}

bool TStartup::LogIn()
{
    return LogInOrChangeConnection() == TLoginOutcome::LoggedIn;
}

std::unique_ptr<Tmain1Frm> TStartup::Run()
{
    // The guard lives for the whole of Run and restores the previous prompter on every return.
    SplashPrompter guard(*this);
    m_exitCode = 0;
    m_splash = std::make_unique<TSplashFrm>();
    showHint(ConnectingHint);
    if (!Connect()) {
        m_splash.reset();
        return nullptr;
    }

    for (;;) {
        std::unique_ptr<Tmain1Frm> window;
        // The window exists before login, because logging in needs it; OperatorChanged fills it
        // afterwards.
        if (!RunUserAction([&window] { window = std::make_unique<Tmain1Frm>(); })) {
            m_splash.reset();
            m_exitCode = 1;
            return nullptr;
        }
        // The title names the product already.
        TFormHelper::SetTitleAsIs(window.get(), window->windowTitle());

        switch (LogInOrChangeConnection()) {
        case TLoginOutcome::LoggedIn:
            // The list and the reminders fill for the operator; a failure
            // leaves the window usable (the user can refresh), having said why.
            RunUserAction([&window] { window->OperatorChanged(); });
            return window;
        case TLoginOutcome::Cancelled:
            return nullptr;
        case TLoginOutcome::ChangeConnection:
            break;
        }
        // The main window was made over the old database's labels, pick lists
        // and departments: it goes, and a new one is made for the new one.
        window.reset();
        bool connected = true;
        // Cancelling the dialog keeps the old connection and loops to a new window; trying a
        // connection that fails ends the start-up.
        if (ChangeConnection(&connected) && !connected) {
            m_splash.reset();
            return nullptr;
        }
    }
}
