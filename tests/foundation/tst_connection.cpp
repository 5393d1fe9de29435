/*
 * Tests ConnectionString and TDatabase::Connect without an engine fixture. Values must survive a
 * round trip through toString and value. The Provider entry picks the SQL dialect. A failed
 * connect reports through the prompter, and a SQLite path that does not exist is left absent. Each
 * connect test creates a ScriptedPrompter before the TDatabase, so whatever Connect shows can be
 * counted and read.
 */
#include "ConnectionString.h"
#include "Database.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_Connection : public QObject
{
    Q_OBJECT
private slots:
    void connectionValues_data();
    void connectionValues();
    void providerChoosesTheDialect_data();
    void providerChoosesTheDialect();
    void failedConnectShowsTheEngineMessage_data();
    void failedConnectShowsTheEngineMessage();
    void missingSqliteFileIsNotCreated();
};

void tst_Connection::connectionValues_data()
{
    // Each value must read back exactly, so toString has to keep separators, quotes, outer blanks,
    // text that looks like a key, and empty values from being split or trimmed.
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << QStringLiteral("secret");
    QTest::newRow("semicolon") << QStringLiteral("a;b");
    QTest::newRow("quotes") << QStringLiteral("say \"hi\" it's");
    QTest::newRow("blank ends") << QStringLiteral(" x ");
    QTest::newRow("key lookalike") << QStringLiteral("Data Source=evil");
    QTest::newRow("empty") << QString();
}

void tst_Connection::connectionValues()
{
    QFETCH(QString, value);
    ConnectionString cs;
    cs.add(QStringLiteral("Provider"), TDatabase::PostgresProvider);
    cs.add(QStringLiteral("Password"), value);
    cs.add(QStringLiteral("Data Source"), QStringLiteral("/tmp/路径 with space"));
    const QString text = cs.toString();
    QCOMPARE(ConnectionString::value(text, QStringLiteral("Password")), value);
    QCOMPARE(ConnectionString::value(text, QStringLiteral("Data Source")),
        QStringLiteral("/tmp/路径 with space"));
    QCOMPARE(
        ConnectionString::value(text, QStringLiteral("Provider")), TDatabase::PostgresProvider);
    // Key lookup matches letter case exactly, so "provider" finds nothing.
    QCOMPARE(ConnectionString::value(text, QStringLiteral("provider")), QString());
}

void tst_Connection::providerChoosesTheDialect_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<bool>("sqlServer");
    QTest::newRow("sqlite") << QStringLiteral("Provider=SQLite;Data Source=x.db") << false;
    QTest::newRow("postgres") << QStringLiteral("Provider=PostgreSQL;Data Source=h") << true;
    // Provider matching is case sensitive: "sqlite" is not taken as SQLite, so the server dialect
    // is chosen.
    QTest::newRow("other letter case")
        << QStringLiteral("Provider=sqlite;Data Source=x.db") << true;
    // Spaces around another key's "=" don't stop Provider from being found.
    QTest::newRow("spaces around the key")
        << QStringLiteral("Mode = ReadWrite; Provider=SQLite") << false;
}

void tst_Connection::providerChoosesTheDialect()
{
    QFETCH(QString, connection);
    QFETCH(bool, sqlServer);
    ScriptedPrompter prompter;
    TDatabase db;
    db.Connect(connection);
    QCOMPARE(db.IsSqlServer(), sqlServer);
    // Dialect().engine() follows IsSqlServer.
    QCOMPARE(db.Dialect().engine(), sqlServer ? SqlEngine::PostgreSQL : SqlEngine::SQLite);
}

void tst_Connection::failedConnectShowsTheEngineMessage_data()
{
    QTest::addColumn<QString>("connection");
    QTest::newRow("empty") << QString();
    QTest::newRow("unknown provider")
        << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb");
    QTest::newRow("no server") << QStringLiteral(
        "Provider=PostgreSQL;Data Source=/nonexistent-socket-dir;Port=1");
    // The test's own source file stands in as a file that is not a database.
    QTest::newRow("not a database file")
        << QStringLiteral("Provider=SQLite;Data Source=%1").arg(QStringLiteral(QM_THIS_FILE));
}

void tst_Connection::failedConnectShowsTheEngineMessage()
{
    QFETCH(QString, connection);
    ScriptedPrompter prompter;
    TDatabase db;
    QVERIFY(!db.Connect(connection));
    QVERIFY(!db.Connected());
    // Exactly one message is shown. It starts with the fixed heading and contains
    // LastConnectError, which must not be empty.
    QCOMPARE(prompter.shown().size(), 1);
    QVERIFY(prompter.lastText().startsWith(QStringLiteral("\r\n连接时失败,提示如下:\r\n")));
    QVERIFY(!db.LastConnectError().isEmpty());
    QVERIFY(prompter.lastText().contains(db.LastConnectError()));
}

void tst_Connection::missingSqliteFileIsNotCreated()
{
    QTemporaryDir dir;
    // A space, '#' and '?' in the name make sure the path is passed through unaltered.
    const QString path = dir.filePath(QStringLiteral("没有 #?.db"));
    ScriptedPrompter prompter;
    TDatabase db;
    QVERIFY(!db.Connect(QStringLiteral("Provider=SQLite;Data Source=%1").arg(path)));
    QVERIFY(!QFile::exists(path));
    // After the failure nothing at all is left in the temporary directory.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
}

QTEST_GUILESS_MAIN(tst_Connection)
#include "tst_connection.moc"
