#pragma once

#include "Configer.h"
#include "Database.h"
#include "Login.h"
#include "RecordSet.h"
#include "Schema.h"

#include <functional>
#include <memory>

class TSplashFrm;
class Tmain1Frm;

// The application-wide objects made before the database is connected: the
// one connection (TheDatabase), the shared record set, the company record and
// stores, the department tree. Freed in reverse order with the object.
class TProjectObjects
{
public:
    TProjectObjects();
    ~TProjectObjects();
    TProjectObjects(const TProjectObjects &) = delete;
    TProjectObjects &operator=(const TProjectObjects &) = delete;

    TDatabase &database() { return m_database; }

private:
    TDatabase m_database;
    TRecordSet m_shared;
};

// Lets the user edit the connection configuration (the connection dialog):
// true when they saved a new one (try again), false when they gave up.
using ConfigEditor = std::function<bool(TConfiger &cfg)>;

// Checks that the connected db is a database of this program and tells the
// user why not. An empty PostgreSQL database is offered the tables and seed
// data from the scripts in scriptsFolder (Schema::ScriptsFolder()). False
// (connection closed) when the database cannot be used.
bool CheckDatabase(TDatabase &db, const QString &scriptsFolder);

// The connect loop of the start-up: connect with cfg, check the database
// (CheckDatabase) and run ready, the start-up's loading, which tells the user
// itself why it failed. While any of it fails, editConfiguration gets the
// configuration. Returns whether db is connected and ready.
bool ConnectDatabase(TDatabase &db, TConfiger &cfg, const ConfigEditor &editConfiguration,
    const QString &scriptsFolder = Schema::ScriptsFolder(),
    const std::function<bool()> &ready = {});

// The field labels, the company record and the department tree, read once
// the database is connected.
void CreateStartupObjects();

// The start-up from the splash to a logged-in main window: connect (showing
// the connection dialog until a database of this program is reached or the
// user gives up), load the field labels, the company record and the
// department tree, create the main window, log in. "cfg.ini" and the default
// database are the user's (Locations::ConfigFolder(), DataFolder()), the
// scripts and "splash.jpg" are shipped (Locations::SharedFolder()); a missing
// default database is a first start (FirstStart.h). While it runs, every
// message hides the splash first, and so do the connection dialog and the
// login window: the splash never covers a window that waits for the user.
// Modal windows run through RunModal, messages through the installed
// prompter.
class TStartup
{
public:
    explicit TStartup(TDatabase &db);
    ~TStartup();
    TStartup(const TStartup &) = delete;
    TStartup &operator=(const TStartup &) = delete;

    // Shows the connection dialog before the first attempt, so a workstation
    // whose default database works can still be pointed at a server.
    void SetAskFirst(bool askFirst) { m_askFirst = askFirst; }

    // The main window with the logged-in operator's list, not yet shown; or
    // nullptr when the program ends here with ExitCode().
    std::unique_ptr<Tmain1Frm> Run();
    // 0 after the user gave up (connection dialog or login cancelled), 1 after
    // an error the user was shown.
    int ExitCode() const { return m_exitCode; }

    // The steps of Run().
    bool Connect();
    // Shows the login window; false with ExitCode() set when cancelled or
    // when its queries failed (the error shown).
    bool LogIn();
    // The login window with its "数据库..." button: ChangeConnection when the
    // user asked for another database; Cancelled also after a failed query
    // (ExitCode() says which).
    TLoginOutcome LogInOrChangeConnection();
    // The connection dialog asked for from the login window: false when the
    // user kept the connection as it is; otherwise the connect loop runs with
    // the new configuration and *connected says whether it ended connected.
    bool ChangeConnection(bool *connected);

private:
    bool connect(bool askFirst);
    void showHint(const QString &text);
    void hideSplash();

    class SplashPrompter;
    TDatabase &m_db;
    std::unique_ptr<TSplashFrm> m_splash;
    int m_exitCode = 0;
    bool m_askFirst = false;
};
