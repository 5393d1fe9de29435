/*
 * Test helpers shared by the test programs. ScriptedPrompter and ScriptedFileChooser install
 * themselves as the application's prompter and file chooser for as long as they live, record each
 * request, and hand out queued answers first in, first out. EngineFixture::create builds a fresh
 * database for one test: a SQLite file in a temporary directory filled from the schema, seed and
 * report scripts, or a PostgreSQL database copied from qm_template on the server named in
 * QM_TEST_PG. installGlobals then points TheDatabase and SharedRecordSet at that fixture, and
 * installGlobals(nullptr) must come before the fixture is destroyed.
 */
#include "TestSupport.h"

#include "SchemaUpgrade.h"

#include "ConnectionString.h"
#include "Error.h"
#include "RecordSet.h"
#include "Schema.h"
#include "SchemaUpgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>
#include <atomic>
#include <sqlite3.h>

// setPrompter returns the prompter it replaces. Keeping it lets the destructor put it back, so
// nested prompters unwind in reverse order.
ScriptedPrompter::ScriptedPrompter()
    : m_previous(setPrompter(this))
{ }

ScriptedPrompter::~ScriptedPrompter()
{
    setPrompter(m_previous);
}

MessageButton ScriptedPrompter::message(MessageKind kind, const QString &caption,
    const QString &text, MessageButtons buttons, MessageButton defaultButton)
{
    // Every message is recorded, even when no answer is queued; unscripted questions get their
    // default button.
    m_shown.append({kind, caption, text, buttons});
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return defaultButton;
}

bool ScriptedPrompter::inputText(
    const QString &caption, const QString &label, QString &value, int maxLength)
{
    // A text input is recorded as a confirmation with Ok and Cancel, using the label as its text.
    // Its maxLength is kept separately.
    m_shown.append(
        {MessageKind::Confirmation, caption, label, MessageButton::Ok | MessageButton::Cancel});
    m_inputLimits.append(maxLength);
    // With no queued input the request counts as cancelled, and value is left as it was.
    if (m_inputs.isEmpty())
        return false;
    value = m_inputs.takeFirst();
    return true;
}

QStringList ScriptedPrompter::texts() const
{
    QStringList list;
    for (const auto &s : m_shown)
        list << s.text;
    return list;
}

ScriptedFileChooser::ScriptedFileChooser()
    : m_previous(setFileChooser(this))
{ }

ScriptedFileChooser::~ScriptedFileChooser()
{
    setFileChooser(m_previous);
}

QString ScriptedFileChooser::next(const Asked &asked)
{
    m_asked.append(asked);
    // The request is recorded before answering. Once the queue is empty, every further request
    // gets m_every.
    return m_answers.isEmpty() ? m_every : m_answers.takeFirst();
}

QString ScriptedFileChooser::openFile(
    const QString &caption, const QString &filter, const QString &)
{
    return next({QStringLiteral("open"), caption, filter, QString()});
}

QString ScriptedFileChooser::saveFile(
    const QString &caption, const QString &filter, const QString &defaultSuffix, const QString &)
{
    QString path = next({QStringLiteral("save"), caption, filter, defaultSuffix});
    // A suffix is added only to a non-empty answer that has none of its own: "chart" with default
    // "png" becomes "chart.png", while "chart.PDF" and an empty cancel are left unchanged.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty() && !defaultSuffix.isEmpty())
        path += QLatin1Char('.') + defaultSuffix;
    return path;
}

QString ScriptedFileChooser::chooseFolder(const QString &caption, const QString &)
{
    return next({QStringLiteral("folder"), caption, QString(), QString()});
}

// ---------------------------------------------------------------- EngineFixture

namespace {
// Counts the PostgreSQL databases made in this process, so each gets a name of its own.
std::atomic<int> databaseCounter{0};
// Owns the record set that SharedRecordSet points at while a fixture is installed.
std::unique_ptr<TRecordSet> sharedSet;
} // namespace

QString EngineFixture::scriptsDir()
{
    return QStringLiteral(QM_SOURCE_DIR "/db");
}

bool EngineFixture::postgresRequired()
{
    // When PostgreSQL is required, a missing server fails the tests instead of skipping them.
    return qEnvironmentVariable("CI") == QLatin1String("true")
        || qEnvironmentVariableIsSet("QM_REQUIRE_PG");
}

EngineFixture::~EngineFixture()
{
    // The globals are cleared only if they still point at this fixture's database.
    if (TheDatabase == m_db.get())
        installGlobals(nullptr);
    // The connection is closed first because PostgreSQL refuses to drop a database that still has
    // connections.
    if (m_db)
        m_db->SetConnected(false);
    if (!m_pgDatabase.isEmpty()) {
        TDatabase admin;
        // The quiet prompter absorbs any message from the administrative connection, and a failed
        // drop is ignored.
        ScriptedPrompter quiet;
        if (admin.Connect(qEnvironmentVariable("QM_TEST_PG"))) {
            try {
                admin.Execute(QStringLiteral("drop database if exists %1").arg(m_pgDatabase));
            } catch (const QmError &) { }
        }
    }
}

// On failure create returns null with the reason in why. skip is set only when no server is
// configured and none is required.
std::unique_ptr<EngineFixture> EngineFixture::create(
    const QString &engine, QString *why, bool *skip)
{
    std::unique_ptr<EngineFixture> f(new EngineFixture);
    f->m_engine = engine;
    f->m_db = std::make_unique<TDatabase>();
    *skip = false;
    if (engine == QLatin1String("sqlite")) {
        f->m_dir = std::make_unique<QTemporaryDir>();
        f->m_file = f->m_dir->filePath(QStringLiteral("test.db"));
        // Opening with SQLITE_OPEN_CREATE creates the empty file the connection string then names.
        sqlite3 *h = nullptr;
        sqlite3_open_v2(f->m_file.toUtf8().constData(), &h,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_close(h);
        ConnectionString cs;
        cs.add(QStringLiteral("Provider"), TDatabase::SqliteProvider);
        cs.add(QStringLiteral("Data Source"), f->m_file);
        f->m_connectionString = cs.toString();
        if (!f->m_db->Connect(f->m_connectionString)) {
            *why = f->m_db->LastConnectError();
            return nullptr;
        }
        // The schema script runs before the seed data, and the first failing script stops creation
        // with its reason.
        for (const char *script : {"schema.sqlite.sql", "seed.sql"}) {
            if (!Schema::RunScriptFile(
                    *f->m_db, QDir(scriptsDir()).filePath(QLatin1String(script)), why))
                return nullptr;
        }
        if (!Schema::LoadDefaultReports(
                *f->m_db, QDir(scriptsDir()).filePath(QStringLiteral("reports")), why))
            return nullptr;
        return f;
    }

    const QString admin = qEnvironmentVariable("QM_TEST_PG");
    if (admin.isEmpty()) {
        *why = QStringLiteral("QM_TEST_PG is not set: no PostgreSQL test server");
        *skip = !postgresRequired();
        return nullptr;
    }
    // Names take the form qmt_<pid>_<n>, so parallel test processes do not collide.
    f->m_pgDatabase = QStringLiteral("qmt_%1_%2")
                          .arg(QCoreApplication::applicationPid())
                          .arg(++databaseCounter);
    {
        TDatabase adminDb;
        if (!adminDb.Connect(admin)) {
            *why = QStringLiteral("PostgreSQL test server unreachable: ")
                + adminDb.LastConnectError();
            f->m_pgDatabase.clear();
            return nullptr;
        }
        try {
            // Any database left behind under the same name is dropped before the copy is made.
            adminDb.Execute(QStringLiteral("drop database if exists %1").arg(f->m_pgDatabase));
            adminDb.Execute(
                QStringLiteral("create database %1 template qm_template").arg(f->m_pgDatabase));
        } catch (const QmError &e) {
            *why = e.message();
            f->m_pgDatabase.clear();
            return nullptr;
        }
    }
    ConnectionString cs;
    // Server, port and credentials come from the administrative connection string; only the
    // catalog is replaced with the new database.
    for (const char *key : {"Provider", "Data Source", "Port", "User ID", "Password"})
        cs.add(QLatin1String(key), ConnectionString::value(admin, QLatin1String(key)));
    cs.add(QStringLiteral("Initial Catalog"), f->m_pgDatabase);
    f->m_connectionString = cs.toString();
    if (!f->m_db->Connect(f->m_connectionString)) {
        *why = f->m_db->LastConnectError();
        return nullptr;
    }
    // A server left running across a schema change still holds the old
    // template: say so instead of failing tests in puzzling ways.
    if (Schema::DatabaseVersion(*f->m_db) != Schema::LatestVersion()) {
        *why = QStringLiteral("qm_template holds schema version %1, the scripts %2: restart the "
                              "PostgreSQL test server (scripts/pg-test-server.sh)")
                   .arg(Schema::DatabaseVersion(*f->m_db))
                   .arg(Schema::LatestVersion());
        return nullptr;
    }
    return f;
}

// Each test data table gets one row per engine, and the fixture is built from that row's engine
// name.
void addEngineRows()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("pgsql") << QStringLiteral("pgsql");
}

void installGlobals(EngineFixture *fixture)
{
    // The old record set is destroyed before TheDatabase changes. A new one is made for each
    // installed fixture, and none is made for nullptr.
    sharedSet.reset();
    TheDatabase = fixture ? &fixture->db() : nullptr;
    SharedRecordSet = nullptr;
    if (fixture) {
        sharedSet = std::make_unique<TRecordSet>();
        SharedRecordSet = sharedSet.get();
    }
}
