/*
 * Tests ConnectDatabase, the start-up connect loop, against SQLite copies of a fixture database
 * and, when QM_TEST_PG names a server, against PostgreSQL. Each test writes a configuration into a
 * fresh temporary folder and calls ConnectDatabase with an edit callback. That callback stands in
 * for the connection dialog: it counts how often it is shown and returns whether the user saved
 * and wants another try. Messages shown by the loop are read back from the ScriptedPrompter
 * through shown() and lastText(). The assertions cover how many edits and messages each case
 * costs, which database ends up connected, and that failed attempts leave files, folders and
 * databases as they were.
 */
#include "ConnectionString.h"
#include "Database.h"
#include "Error.h"
#include "Schema.h"
#include "SchemaUpgrade.h"
#include "Startup.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>

namespace {

// Combined with the process id, this makes each empty database name unique, both within one run
// and across test processes running at the same time. For example, the second call in process 4711
// creates qmt_empty_4711_2.
std::atomic<int> emptyCounter{0};

// A new database without any table on the PostgreSQL test server, as
// createdb makes it; dropped again with the object.
class EmptyPostgres
{
public:
    // Nothing is dropped when create failed before m_name was set. The drop runs over the admin
    // connection, not the new database, because PostgreSQL cannot drop a database while it is
    // connected to it. Errors are swallowed so that the destructor never throws.
    ~EmptyPostgres()
    {
        if (m_name.isEmpty())
            return;
        TDatabase admin;
        ScriptedPrompter quiet;
        if (admin.Connect(qEnvironmentVariable("QM_TEST_PG"))) {
            try {
                admin.Execute(QStringLiteral("drop database if exists %1").arg(m_name));
            } catch (const QmError &) { }
        }
    }

    // False with *why set (and *skip when there is no server to ask).
    bool create(QString *why, bool *skip)
    {
        // skip is set before the early return, so the caller always sees it. It is true only when
        // no server is configured and PostgreSQL is not required; a required server that is
        // missing makes the test fail instead of skipping.
        const QString admin = qEnvironmentVariable("QM_TEST_PG");
        *skip = admin.isEmpty() && !EngineFixture::postgresRequired();
        if (admin.isEmpty()) {
            *why = QStringLiteral("QM_TEST_PG is not set: no PostgreSQL test server");
            return false;
        }
        const QString name = QStringLiteral("qmt_empty_%1_%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(++emptyCounter);
        TDatabase adminDb;
        ScriptedPrompter quiet;
        if (!adminDb.Connect(admin)) {
            *why = adminDb.LastConnectError();
            return false;
        }
        try {
            // Creating from template0 gives a database with no user tables, whatever template1
            // contains.
            adminDb.Execute(QStringLiteral("create database %1 template template0").arg(name));
        } catch (const QmError &e) {
            *why = e.message();
            return false;
        }
        m_name = name;
        // Keeps the admin server, port and credentials so that configure can point a configuration
        // at the new database with the same login.
        for (const char *key : {"Data Source", "Port", "User ID", "Password"})
            m_values[QLatin1String(key)] = ConnectionString::value(admin, QLatin1String(key));
        return true;
    }

    // Points cfg at the database, as the connection dialog would, and saves.
    void configure(TConfiger &cfg) const
    {
        cfg.ProviderIdx = TConfiger::PostgresServer;
        cfg.MssqlServer = m_values.value(QStringLiteral("Data Source"));
        const QString port = m_values.value(QStringLiteral("Port"));
        // An empty port falls back to 5432, the PostgreSQL default. The server settings are kept
        // in the Mssql* fields for the PostgreSQL provider as well.
        cfg.MssqlPort = port.isEmpty() ? 5432 : port.toInt();
        cfg.MssqlDb = m_name;
        cfg.MssqlUser = m_values.value(QStringLiteral("User ID"));
        cfg.MssqlPw = m_values.value(QStringLiteral("Password"));
        cfg.Save();
    }

    // Configures a TConfiger in the object's own temporary folder, so the test's cfg.ini is left
    // alone. The "<cannot connect>" entry makes a comparison with an empty list fail, instead of
    // pass, when the database cannot be reached.
    QStringList tables() const
    {
        TDatabase db;
        TConfiger cfg(m_folder.path());
        configure(cfg);
        if (!db.Connect(cfg.GetConnectionString()))
            return {QStringLiteral("<cannot connect>")};
        return Schema::TableNames(db);
    }

private:
    QString m_name;
    QHash<QString, QString> m_values;
    QTemporaryDir m_folder;
};

} // namespace

// The connect loop of the start-up: what counts as a connection, what the user
// is told, and that no configuration locks the program out.
class tst_Connect : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void missingConfigurationOpensTheDefaultDatabase();
    void brokenThenGoodConnectsAfterOneEdit_data();
    void brokenThenGoodConnectsAfterOneEdit();
    void cancelGivesUp();
    void connectsToRealDatabase_data();
    void connectsToRealDatabase();
    void missingFileIsNeverCreated_data();
    void missingFileIsNeverCreated();
    void foreignDatabaseIsAFailedConnection_data();
    void foreignDatabaseIsAFailedConnection();
    void emptyPostgresIsOfferedTheTables_data();
    void emptyPostgresIsOfferedTheTables();
    void failedLoadingBringsTheDialogBack();
    void olderDatabaseIsUpgradedAndNewerRefused();

private:
    static QString companyName(TDatabase &db);
    std::unique_ptr<EngineFixture> sqliteFixture();
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

// Runs before every test function and every data row, so each case starts with an empty folder and
// a prompter with no recorded messages.
void tst_Connect::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_prompter = std::make_unique<ScriptedPrompter>();
}

void tst_Connect::cleanup()
{
    m_prompter.reset();
    m_dir.reset();
}

// A database from before the schema version was recorded follows the schema
// on connect; one that a newer program upgraded is not used.
void tst_Connect::olderDatabaseIsUpgradedAndNewerRefused()
{
    // Deleting the version key and one index makes the copy look like a database from before the
    // version was recorded. The fixture's connection is closed before the file is copied. Under
    // the name vuzoz26.db in the configuration folder, the copy is what an unconfigured TConfiger
    // opens, as missingConfigurationOpensTheDefaultDatabase checks. The connect is then expected
    // to raise the version to the latest and recreate the index.
    auto fixture = sqliteFixture();
    QVERIFY(fixture);
    TDatabase &old = fixture->db();
    old.Execute(QStringLiteral("delete from keyvalue where KeyId=%1").arg(Schema::VersionKey));
    old.Execute(QStringLiteral("drop index ix_contracts_Invalidate"));
    old.SetConnected(false);
    QVERIFY(QFile::copy(fixture->filePath(), m_dir->filePath(QStringLiteral("vuzoz26.db"))));

    TDatabase db;
    TConfiger cfg(m_dir->path());
    int edits = 0;
    const auto giveUp = [&](TConfiger &) {
        ++edits;
        return false;
    };
    QVERIFY(ConnectDatabase(db, cfg, giveUp));
    QCOMPARE(edits, 0);
    QCOMPARE(Schema::DatabaseVersion(db), Schema::LatestVersion());
    TDataSet index;
    db.Fill(index,
        QStringLiteral("select name from sqlite_master where name='ix_contracts_Invalidate'"));
    QCOMPARE(index.RecordCount(), 1);

    // Recording a version one above the latest imitates a database upgraded by a newer program.
    // The reconnect must fail after exactly one edit, which gives up, and the last message must
    // mention the newer program.
    db.Execute(QStringLiteral("update keyvalue set Vint=%1 where KeyId=%2")
                   .arg(Schema::LatestVersion() + 1)
                   .arg(Schema::VersionKey));
    db.SetConnected(false);
    QVERIFY(!ConnectDatabase(db, cfg, giveUp));
    QCOMPARE(edits, 1);
    QVERIFY(!db.Connected());
    QVERIFY2(m_prompter->lastText().contains(QStringLiteral("新版本的程序")),
        qPrintable(m_prompter->lastText()));
}

// Returns an empty string unless exactly one Company row has Id 1, so comparing against the seeded
// name also fails on an empty or foreign database.
QString tst_Connect::companyName(TDatabase &db)
{
    TDataSet set;
    db.Fill(set, QStringLiteral("select CompanyName from Company where Id = 1"));
    return set.RecordCount() == 1 ? set.FieldByName(QStringLiteral("CompanyName"))->AsString()
                                  : QString();
}

// Closes the fixture's own connection so its file can be copied or opened by the test. On failure
// it logs why and returns null for the caller's QVERIFY. The skip flag is ignored, so a missing
// SQLite fixture always fails the test.
std::unique_ptr<EngineFixture> tst_Connect::sqliteFixture()
{
    QString why;
    bool skip = false;
    auto fixture = EngineFixture::create(QStringLiteral("sqlite"), &why, &skip);
    if (!fixture)
        qWarning("%s", qPrintable(why));
    else
        fixture->db().SetConnected(false);
    return fixture;
}

// With no cfg.ini, ConnectDatabase is expected to open vuzoz26.db in the configuration folder
// without any edit or message.
void tst_Connect::missingConfigurationOpensTheDefaultDatabase()
{
    auto fixture = sqliteFixture();
    QVERIFY(fixture);
    const QString file = m_dir->filePath(QStringLiteral("vuzoz26.db"));
    QVERIFY(QFile::copy(fixture->filePath(), file));

    TDatabase db;
    TConfiger cfg(m_dir->path());
    int edits = 0;
    QVERIFY(ConnectDatabase(db, cfg, [&](TConfiger &) {
        ++edits;
        return false;
    }));
    QCOMPARE(edits, 0);
    QCOMPARE(m_prompter->shown().size(), 0);
    QCOMPARE(db.DataSource(), file);
    QCOMPARE(companyName(db), QStringLiteral("我的公司"));
    db.SetConnected(false);
    // Connecting wrote nothing.
    QVERIFY(!QFile::exists(cfg.iniPath()));
}

void tst_Connect::brokenThenGoodConnectsAfterOneEdit_data()
{
    // The first two rows name a file in the temporary folder; the last names a server address.
    QTest::addColumn<int>("provider");
    QTest::addColumn<QString>("target"); // file name in the temporary folder, or server
    QTest::newRow("missing file") << 1 << QStringLiteral("nothere.db");
    QTest::newRow("not a database") << 1 << QStringLiteral("junk.db");
    QTest::newRow("server refuses") << 0 << QStringLiteral("127.0.0.1");
}

void tst_Connect::brokenThenGoodConnectsAfterOneEdit()
{
    QFETCH(int, provider);
    QFETCH(QString, target);
    auto fixture = sqliteFixture();
    QVERIFY(fixture);

    {
        // 4096 bytes of 'x' make a file that exists but is not a SQLite database.
        QFile junk(m_dir->filePath(QStringLiteral("junk.db")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
    }
    // The probe listens on a free port chosen by the system and closes at the end of the scope, so
    // connecting to that port is refused.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    {
        // Both the file field and the server fields are set to target, so whichever provider the
        // row selects points at something broken.
        TConfiger broken(m_dir->path());
        broken.ProviderIdx = provider;
        broken.DefaultCon = false;
        broken.JetFile = m_dir->filePath(target);
        broken.MssqlServer = target;
        broken.MssqlPort = closedPort;
        broken.MssqlDb = QStringLiteral("hr");
        broken.MssqlUser = QStringLiteral("postgres");
        broken.Save();
    }

    TDatabase db;
    TConfiger cfg(m_dir->path());
    int edits = 0;
    // The callback acts like a user who fixes the dialog on the first try: it switches to the
    // fixture's SQLite file, saves and returns true to retry. Exactly one edit and one failure
    // message are expected.
    const bool connected = ConnectDatabase(db, cfg, [&](TConfiger &c) {
        ++edits;
        c.ProviderIdx = TConfiger::SqliteFile;
        c.DefaultCon = false;
        c.JetFile = fixture->filePath();
        c.Save();
        return true;
    });
    QVERIFY(connected);
    QCOMPARE(edits, 1);
    QCOMPARE(m_prompter->shown().size(), 1);
    QVERIFY(m_prompter->lastText().startsWith(QStringLiteral("\r\n连接时失败")));
    QCOMPARE(db.DataSource(), fixture->filePath());
    QCOMPARE(companyName(db), QStringLiteral("我的公司"));
    // The next start finds the working configuration at once.
    QCOMPARE(TConfiger(m_dir->path()).GetConnectionString(), cfg.GetConnectionString());
}

void tst_Connect::cancelGivesUp()
{
    TDatabase db;
    TConfiger cfg(m_dir->path());
    cfg.ProviderIdx = TConfiger::SqliteFile;
    cfg.DefaultCon = false;
    cfg.JetFile = m_dir->filePath(QStringLiteral("nothere.db"));
    cfg.Save();
    int edits = 0;
    TConfiger *edited = nullptr;
    // The callback returns true for edits 1 and 2 and false for edit 3, so there are three failed
    // attempts and three messages. edited == &cfg shows that the dialog edits the caller's own
    // configuration.
    QVERIFY(!ConnectDatabase(db, cfg, [&](TConfiger &c) {
        edited = &c;
        return ++edits < 3;
    }));
    // Two saved edits without a fix mean two more attempts, then the user gave up.
    QCOMPARE(edits, 3);
    QCOMPARE(m_prompter->shown().size(), 3);
    QCOMPARE(edited, &cfg);
    QVERIFY(!db.Connected());
}

void tst_Connect::connectsToRealDatabase_data()
{
    addEngineRows();
}

// Through the file: the configuration is saved, read back by a new TConfiger
// and connected without any edit. The SQLite file sits in a folder whose name
// needs quoting and percent-encoding on the way.
void tst_Connect::connectsToRealDatabase()
{
    QFETCH(QString, engine);
    QString why;
    bool skip = false;
    auto fixture = EngineFixture::create(engine, &why, &skip);
    if (!fixture) {
        if (skip)
            QSKIP(qPrintable(why));
        QFAIL(qPrintable(why));
    }
    const QString fixtureString = fixture->connectionString();
    {
        TConfiger saved(m_dir->path());
        if (engine == QLatin1String("sqlite")) {
            // The folder and file names contain a space, ';', '#', '?' and '='. A connection
            // string or file URI would split on these characters if they were passed through
            // unescaped.
            const QString folder = m_dir->filePath(QStringLiteral("人事 档案;#1"));
            QVERIFY(QDir().mkpath(folder));
            const QString file = QDir(folder).filePath(QStringLiteral("hr?x=1.db"));
            fixture->db().SetConnected(false);
            QVERIFY(QFile::copy(fixture->filePath(), file));
            saved.ProviderIdx = TConfiger::SqliteFile;
            saved.DefaultCon = false;
            saved.JetFile = file;
        } else {
            // The PostgreSQL fields are copied from the fixture's connection string; Initial
            // Catalog supplies the database name.
            saved.ProviderIdx = TConfiger::PostgresServer;
            saved.MssqlServer
                = ConnectionString::value(fixtureString, QStringLiteral("Data Source"));
            const QString port = ConnectionString::value(fixtureString, QStringLiteral("Port"));
            saved.MssqlPort = port.isEmpty() ? 5432 : port.toInt();
            saved.MssqlDb
                = ConnectionString::value(fixtureString, QStringLiteral("Initial Catalog"));
            saved.MssqlUser = ConnectionString::value(fixtureString, QStringLiteral("User ID"));
            saved.MssqlPw = ConnectionString::value(fixtureString, QStringLiteral("Password"));
        }
        saved.Save();
    }

    TDatabase db;
    TConfiger cfg(m_dir->path());
    int edits = 0;
    QVERIFY(ConnectDatabase(db, cfg, [&](TConfiger &) {
        ++edits;
        return false;
    }));
    QCOMPARE(edits, 0);
    QCOMPARE(m_prompter->shown().size(), 0);
    // IsSqlServer is expected to be true only for the pgsql row.
    QCOMPARE(db.IsSqlServer(), engine == QLatin1String("pgsql"));
    QCOMPARE(companyName(db), QStringLiteral("我的公司"));
    db.SetConnected(false);
}

void tst_Connect::missingFileIsNeverCreated_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << QStringLiteral("nothere.db");
    QTest::newRow("missing folder") << QStringLiteral("sub/nothere.db");
    // In the SQLite URI form, mode=rwc would ask for the file to be created. The blank row leaves
    // JetFile empty.
    QTest::newRow("uri-like name") << QStringLiteral("x.db?mode=rwc");
    QTest::newRow("blank name") << QString();
}

void tst_Connect::missingFileIsNeverCreated()
{
    QFETCH(QString, name);
    TConfiger cfg(m_dir->path());
    cfg.ProviderIdx = TConfiger::SqliteFile;
    cfg.DefaultCon = false;
    cfg.JetFile = name.isEmpty() ? QString() : m_dir->filePath(name);
    cfg.Save();

    TDatabase db;
    QVERIFY(!ConnectDatabase(db, cfg, [](TConfiger &) { return false; }));
    QCOMPARE(m_prompter->shown().size(), 1);
    // After the failure, the folder must hold only the cfg.ini the test saved: no database file,
    // no subfolder and no journal.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{QStringLiteral("cfg.ini")});
}

void tst_Connect::foreignDatabaseIsAFailedConnection_data()
{
    QTest::addColumn<QString>("setup"); // SQL run on a fresh SQLite file
    QTest::addColumn<QString>("named"); // what the message names
    // A setup starting with '@' begins from a copy of this program's database; otherwise it begins
    // from an empty file. The rest of the setup is split on ';' into separate statements. The
    // named column is the text that must follow the missing-tables prefix in the message.
    QTest::newRow("another program's database")
        << "create table orders(id integer primary key, total real)"
        << "employee、empjoin、empjout、empback、emptrials、photo 等 37 张";
    QTest::newRow("a database without any table") << ""
                                                  << "employee、empjoin";
    QTest::newRow("this program's database missing two tables")
        << "@drop table vacation; drop table report"
        << "vacation、report";
}

// A database that opens but is not one of this program's is a failed
// connection: the user is told what is missing and gets the dialog again, on
// every start until the configuration is mended; the file is left alone.
void tst_Connect::foreignDatabaseIsAFailedConnection()
{
    QFETCH(QString, setup);
    QFETCH(QString, named);
    const QString file = m_dir->filePath(QStringLiteral("other.db"));
    std::unique_ptr<EngineFixture> fixture = sqliteFixture();
    QVERIFY(fixture);
    if (setup.startsWith(QLatin1Char('@'))) {
        QVERIFY(QFile::copy(fixture->filePath(), file));
        setup.remove(0, 1);
    } else {
        QFile created(file);
        QVERIFY(created.open(QIODevice::WriteOnly));
    }
    {
        TDatabase raw;
        QVERIFY(raw.Connect(TConfiger::SqliteConnectionString(file)));
        for (const QString &statement : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            raw.Execute(statement);
    }
    // The table list taken before the connect attempts; at the end it must come back unchanged.
    const QStringList before = [&] {
        TDatabase raw;
        raw.Connect(TConfiger::SqliteConnectionString(file));
        return Schema::TableNames(raw);
    }();
    {
        TConfiger chosen(m_dir->path());
        chosen.ProviderIdx = TConfiger::SqliteFile;
        chosen.DefaultCon = false;
        chosen.JetFile = file;
        chosen.Save();
    }

    // Two starts. On the first, the user gives up and the connect fails. On the second, the user
    // picks the fixture and the connect succeeds. Each start must show one message naming the file
    // with native separators and the missing tables.
    for (int start = 1; start <= 2; ++start) {
        m_prompter->clear();
        TDatabase db;
        TConfiger cfg(m_dir->path());
        int edits = 0;
        const bool connected = ConnectDatabase(db, cfg, [&](TConfiger &c) {
            ++edits;
            if (start == 1)
                return false;
            // The second time the user picks a database of this program.
            c.JetFile = fixture->filePath();
            c.Save();
            return true;
        });
        QCOMPARE(connected, start == 2);
        QCOMPARE(edits, 1);
        QCOMPARE(db.Connected(), start == 2);
        QCOMPARE(m_prompter->shown().size(), 1);
        const QString text = m_prompter->lastText();
        QVERIFY2(text.startsWith(QStringLiteral("\r\n连接时失败,提示如下:\r\n数据库 ")),
            qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(file)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("缺少本系统的数据表 ") + named), qPrintable(text));
        db.SetConnected(false);
    }
    TDatabase raw;
    QVERIFY(raw.Connect(TConfiger::SqliteConnectionString(file)));
    QCOMPARE(Schema::TableNames(raw), before);
}

void tst_Connect::emptyPostgresIsOfferedTheTables_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("brokenScripts");
    QTest::newRow("yes") << true << false;
    QTest::newRow("no") << false << false;
    QTest::newRow("yes, but a script fails") << true << true;
}

// An empty PostgreSQL database (createdb) is where a network installation
// starts: the program offers the tables and seed data. Declined or failed, it
// is a failed connection, and the database stays as empty as it was.
void tst_Connect::emptyPostgresIsOfferedTheTables()
{
    QFETCH(bool, yes);
    QFETCH(bool, brokenScripts);
    EmptyPostgres empty;
    QString why;
    bool skip = false;
    if (!empty.create(&why, &skip)) {
        if (skip)
            QSKIP(qPrintable(why));
        QFAIL(qPrintable(why));
    }
    // The broken scripts folder keeps the real schema script but uses a seed.sql whose second
    // insert targets a table that does not exist, so setup fails partway through. The test then
    // expects the database to have no tables at all.
    QString scripts = EngineFixture::scriptsDir();
    if (brokenScripts) {
        scripts = m_dir->filePath(QStringLiteral("db"));
        QVERIFY(QDir().mkpath(scripts + QStringLiteral("/reports")));
        QVERIFY(QFile::copy(QDir(EngineFixture::scriptsDir()).filePath("schema.pgsql.sql"),
            QDir(scripts).filePath("schema.pgsql.sql")));
        QFile seed(QDir(scripts).filePath("seed.sql"));
        QVERIFY(seed.open(QIODevice::WriteOnly));
        seed.write(
            "insert into operator(LoginId) values ('a');\ninsert into nosuchtable values (1);\n");
    }
    {
        TConfiger chosen(m_dir->path());
        empty.configure(chosen);
    }
    // Sets the answer the prompter gives to the confirmation asking whether to create the tables.
    m_prompter->answer(yes ? MessageButton::Yes : MessageButton::No);

    TDatabase db;
    TConfiger cfg(m_dir->path());
    int edits = 0;
    const bool connected = ConnectDatabase(
        db, cfg,
        [&](TConfiger &) {
            ++edits;
            return false;
        },
        scripts);
    // The database is created only when the user confirms and the scripts work. That case has no
    // edit and two messages: the confirmation and the success notice. A refusal shows one message
    // and costs one edit. Failing scripts show a second message that names the failing table.
    const bool created = yes && !brokenScripts;
    QCOMPARE(connected, created);
    QCOMPARE(edits, created ? 0 : 1);
    const QList<ScriptedPrompter::Shown> shown = m_prompter->shown();
    QCOMPARE(shown.size(), yes ? 2 : 1);
    QCOMPARE(shown[0].kind, MessageKind::Confirmation);
    QVERIFY2(shown[0].text.contains(QStringLiteral("是空的")), qPrintable(shown[0].text));
    QVERIFY2(shown[0].text.contains(QStringLiteral("创建本系统的数据表和初始数据")),
        qPrintable(shown[0].text));
    if (created) {
        QVERIFY(shown[1].text.contains(QStringLiteral("已在数据库")));
        QCOMPARE(Schema::MissingTables(db), QStringList());
        QCOMPARE(companyName(db), QStringLiteral("我的公司"));
        TDataSet reports;
        db.Fill(reports, QStringLiteral("select count(*) from report"));
        QVERIFY(reports.Fields(0)->AsInteger() > 0);
        db.SetConnected(false);

        // The next start uses it at once.
        m_prompter->clear();
        TDatabase next;
        TConfiger again(m_dir->path());
        // The scripts folder is passed again so that the second start runs under the same
        // conditions.
        QVERIFY(ConnectDatabase(
            next, again, [](TConfiger &) { return false; }, scripts));
        QCOMPARE(m_prompter->shown().size(), 0);
        next.SetConnected(false);
    } else {
        if (brokenScripts)
            QVERIFY2(shown[1].text.contains(QStringLiteral("创建数据表时失败"))
                    && shown[1].text.contains(QStringLiteral("nosuchtable")),
                qPrintable(shown[1].text));
        QVERIFY(!db.Connected());
        QCOMPARE(empty.tables(), QStringList());
    }
}

// A database whose tables are there but whose loading fails is no better:
// the dialog comes back instead of every start ending in the same error.
void tst_Connect::failedLoadingBringsTheDialogBack()
{
    auto fixture = sqliteFixture();
    QVERIFY(fixture);
    QVERIFY(QFile::copy(fixture->filePath(), m_dir->filePath(QStringLiteral("vuzoz26.db"))));
    TDatabase db;
    TConfiger cfg(m_dir->path());
    int loads = 0;
    int edits = 0;
    // The load callback fails on its first call and succeeds after that. The edit callback returns
    // true on the first edit, so the loop retries once. Two loads and one edit are expected.
    const bool connected = ConnectDatabase(
        db, cfg, [&](TConfiger &) { return ++edits < 2; }, EngineFixture::scriptsDir(),
        [&] { return ++loads > 1; });
    QVERIFY(connected);
    QCOMPARE(loads, 2);
    QCOMPARE(edits, 1);
    db.SetConnected(false);
}

QTEST_MAIN(tst_Connect)
#include "tst_connect.moc"
