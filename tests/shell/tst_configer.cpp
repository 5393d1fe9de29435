/*
 * Checks TConfiger's reading and writing of cfg.ini, using a fresh temporary folder for each test.
 * Covered are defaults when the file is missing, tolerant parsing of bad numbers and of key case,
 * round trips of every field, scrambled storage of passwords, the database file and the connection
 * string, and how the connection string is chosen per provider. Tests inspect the file through
 * IniFile in rawValue or as raw bytes. They undo scrambling by applying Scramble again, treating
 * it as its own inverse. Further tests show that Save refuses control characters before writing,
 * keeps unknown lines, leaves the file owner-only, and shares the file with the last-login id.
 */
#include "Configer.h"
#include "ConnectionString.h"
#include "Error.h"
#include "IniFile.h"
#include "TestSupport.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {
// Keeps only the permission bits (the 0777 mask), so 0600 means owner read and write whatever the
// file-type bits are. Returns -1 when stat fails, which no expected mode equals.
int fileMode(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}
} // namespace

class tst_Configer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void defaultsWhenFileMissing();
    void unreadableNumbersFallBackToDefaults();
    void everyFieldRoundTrips_data();
    void everyFieldRoundTrips();
    void protectedValuesAreNeverStoredPlain();
    void storedFormOfPlainValues();
    void connStrFollowsProvider_data();
    void connStrFollowsProvider();
    void connectionStringPerProvider_data();
    void connectionStringPerProvider();
    void controlCharactersAreRefusedBeforeWriting();
    void unwritableFolderIsReported();
    void saveKeepsLinesItDoesNotKnow();
    void lastLoginIdKeepsTheConnectionKeys();

private:
    QByteArray rawValue(const char *section, const char *key) const;
    QString path() const { return m_dir->filePath(QStringLiteral("cfg.ini")); }
    void writeFile(const QByteArray &content) const;

    // Recreated in init, so each test starts in an empty folder without cfg.ini.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Configer::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_Configer::cleanup()
{
    // Clears the redirect set by lastLoginIdKeepsTheConnectionKeys, so a later default-folder
    // TConfiger is not pointed at this deleted folder.
    TConfiger::SetDefaultFolder(QString());
    m_dir.reset();
}

// Returns the stored bytes without unscrambling them. Marker values stand for an unreadable file
// or an absent key, so a failing comparison prints something meaningful.
QByteArray tst_Configer::rawValue(const char *section, const char *key) const
{
    IniFile ini(path());
    if (!ini.load())
        return QByteArray("<unreadable>");
    return ini.value(section, key, "<absent>");
}

// Writes exact bytes, CRLF line ends included, to imitate a hand-edited or earlier file. A failing
// QVERIFY here returns only from this helper; the failure is still recorded but the calling test
// goes on.
void tst_Configer::writeFile(const QByteArray &content) const
{
    QFile f(path());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

void tst_Configer::defaultsWhenFileMissing()
{
    TConfiger cfg(m_dir->path());
    // The defaults are the SQLite-file provider, the default connection, and port 5432, with every
    // text field empty.
    QCOMPARE(cfg.ProviderIdx, int(TConfiger::SqliteFile));
    QCOMPARE(cfg.DefaultCon, true);
    QCOMPARE(cfg.MssqlPort, 5432);
    for (const QString *text : {&cfg.MssqlServer, &cfg.MssqlDb, &cfg.MssqlUser, &cfg.MssqlPw,
             &cfg.JetFile, &cfg.JetUser, &cfg.JetPw, &cfg.VizUrl, &cfg.VizUser})
        QVERIFY(text->isEmpty());
    // A first start opens the standalone database beside the program.
    QCOMPARE(cfg.GetConnectionString(),
        TConfiger::SqliteConnectionString(m_dir->filePath(QStringLiteral("vuzoz26.db"))));
    QCOMPARE(TConfiger::ReadLastLoginId(m_dir->path()), QString());
    // Neither construction nor reading the last-login id created cfg.ini.
    QVERIFY(!QFile::exists(path()));
}

void tst_Configer::unreadableNumbersFallBackToDefaults()
{
    // An empty index, a number with trailing letters and a non-numeric flag each keep their
    // defaults. Spaces around a text value are kept as written, not trimmed.
    writeFile("[db]\r\nproviderIdx=\r\nmssqlPort=54x\r\ndefaultCon=yes\r\nmssqlServer= host \r\n");
    TConfiger cfg(m_dir->path());
    QCOMPARE(cfg.ProviderIdx, int(TConfiger::SqliteFile));
    QCOMPARE(cfg.MssqlPort, 5432);
    QCOMPARE(cfg.DefaultCon, true);
    QCOMPARE(cfg.MssqlServer, QStringLiteral(" host "));

    // Section and key names match without regard to case.
    writeFile("[DB]\r\nPROVIDERIDX=1\r\nmssqlport=6543\r\ndefaultCon=0\r\n");
    TConfiger upper(m_dir->path());
    QCOMPARE(upper.ProviderIdx, 1);
    QCOMPARE(upper.MssqlPort, 6543);
    QCOMPARE(upper.DefaultCon, false);
}

void tst_Configer::everyFieldRoundTrips_data()
{
    QTest::addColumn<QString>("text");
    // The values look like connection-string separators, INI section headers or comments, or are
    // blank-padded or empty. Every one must come back unchanged from both the file and the
    // composed connection string.
    QTest::newRow("separators") << QStringLiteral("a;b=c;");
    QTest::newRow("blank ends") << QStringLiteral("  padded  ");
    QTest::newRow("quotes") << QStringLiteral("it's \"quoted\"");
    QTest::newRow("chinese") << QStringLiteral("人事档案 密码");
    QTest::newRow("section-like") << QStringLiteral("[Login]");
    QTest::newRow("comment-like") << QStringLiteral(";#=");
    QTest::newRow("empty") << QString();
}

// Every text field gets the same awkward value, so one row checks the plain
// keys, the scrambled keys and the composed strings at once.
void tst_Configer::everyFieldRoundTrips()
{
    QFETCH(QString, text);
    {
        TConfiger cfg(m_dir->path());
        // Index 0 selects the server provider, so the composed string carries all the server
        // fields checked below.
        cfg.ProviderIdx = 0;
        cfg.DefaultCon = false;
        cfg.MssqlPort = 6543;
        for (QString *field : {&cfg.MssqlServer, &cfg.MssqlDb, &cfg.MssqlUser, &cfg.MssqlPw,
                 &cfg.JetFile, &cfg.JetUser, &cfg.JetPw, &cfg.VizUrl, &cfg.VizUser})
            *field = text;
        // The scope ends right after Save, so the second TConfiger sees only what was written to
        // the file.
        cfg.Save();
    }
    TConfiger cfg(m_dir->path());
    QCOMPARE(cfg.ProviderIdx, 0);
    QCOMPARE(cfg.DefaultCon, false);
    QCOMPARE(cfg.MssqlPort, 6543);
    QCOMPARE(cfg.MssqlServer, text);
    QCOMPARE(cfg.MssqlDb, text);
    QCOMPARE(cfg.MssqlUser, text);
    QCOMPARE(cfg.MssqlPw, text);
    QCOMPARE(cfg.JetFile, text);
    QCOMPARE(cfg.JetUser, text);
    QCOMPARE(cfg.JetPw, text);
    QCOMPARE(cfg.VizUrl, text);
    QCOMPARE(cfg.VizUser, text);

    // The composed string must keep each value whole. For example, with "a;b=c;" as Data Source,
    // the Port key must still read "6543".
    const QString cs = cfg.GetConnectionString();
    QCOMPARE(ConnectionString::value(cs, QStringLiteral("Provider")), TDatabase::PostgresProvider);
    QCOMPARE(ConnectionString::value(cs, QStringLiteral("Data Source")), text);
    QCOMPARE(ConnectionString::value(cs, QStringLiteral("Port")), QStringLiteral("6543"));
    QCOMPARE(ConnectionString::value(cs, QStringLiteral("Initial Catalog")), text);
    QCOMPARE(ConnectionString::value(cs, QStringLiteral("User ID")), text);
    QCOMPARE(ConnectionString::value(cs, QStringLiteral("Password")), text);
}

void tst_Configer::protectedValuesAreNeverStoredPlain()
{
    // At byte 5 the lead byte of 口 scrambles into an overlong (invalid)
    // UTF-8 sequence, which must survive the file unchanged.
    const QString password = QStringLiteral("abcd口令;= x ");
    const QString file = QStringLiteral("/数据/人事 档案.db");
    {
        TConfiger cfg(m_dir->path());
        cfg.ProviderIdx = 1;
        cfg.DefaultCon = false;
        cfg.MssqlPw = password;
        cfg.JetFile = file;
        cfg.JetPw = password;
        cfg.Save();
    }
    const QByteArray storedPw = rawValue("db", "mssqlPw");
    // The stored bytes differ from the plain UTF-8, and scrambling them again restores it.
    QVERIFY(storedPw != password.toUtf8());
    QCOMPARE(Scramble(storedPw), password.toUtf8());
    // Guards the fixture itself: the stored bytes must not survive a UTF-8 decode and encode,
    // which proves the file layer keeps raw bytes.
    QVERIFY2(QString::fromUtf8(storedPw).toUtf8() != storedPw,
        "fixture should produce bytes that are not UTF-8");

    const QByteArray storedFile = rawValue("db", "jetfile");
    QVERIFY(storedFile != file.toUtf8());
    QCOMPARE(Scramble(storedFile), file.toUtf8());
    QCOMPARE(Scramble(rawValue("db", "jetPw")), password.toUtf8());

    // With provider 1 and no default connection, ConnStr is scrambled as well. Its plain form
    // would name SQLite, and after unscrambling it carries the chosen file.
    const QByteArray storedConn = rawValue("db", "ConnStr");
    QVERIFY(!storedConn.contains("SQLite"));
    QCOMPARE(ConnectionString::value(
                 QString::fromUtf8(Scramble(storedConn)), QStringLiteral("Data Source")),
        file);

    TConfiger reread(m_dir->path());
    QCOMPARE(reread.MssqlPw, password);
    QCOMPARE(reread.JetFile, file);
    QCOMPARE(reread.JetPw, password);
    // After saving, the file is readable and writable by its owner only.
    QCOMPARE(fileMode(path()), 0600);
}

void tst_Configer::storedFormOfPlainValues()
{
    TConfiger cfg(m_dir->path());
    cfg.ProviderIdx = 2;
    cfg.DefaultCon = false;
    cfg.MssqlServer = QStringLiteral("db1");
    cfg.MssqlPort = 6543;
    cfg.MssqlUser = QStringLiteral("hr");
    cfg.VizUrl = QStringLiteral("http://dir.example/viz");
    cfg.VizUser = QStringLiteral("张三");
    cfg.Save();

    QFile f(path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // Plain keys are stored under mixed-case names with CRLF endings, the flag as 0, and UTF-8
    // text unscrambled. With no password and provider 2, both mssqlPw and ConnStr are written
    // empty.
    for (const QByteArray &line :
        {QByteArray("mssqlServer=db1\r\n"), QByteArray("mssqlPort=6543\r\n"),
            QByteArray("mssqlUser=hr\r\n"), QByteArray("providerIdx=2\r\n"),
            QByteArray("defaultCon=0\r\n"), QByteArray("vizUrl=http://dir.example/viz\r\n"),
            QStringLiteral("vizUser=张三\r\n").toUtf8(), QByteArray("mssqlPw=\r\n"),
            QByteArray("ConnStr=\r\n")})
        QVERIFY2(text.contains(line), line.constData());
    // A newly created file starts with the [db] header.
    QVERIFY(text.startsWith("[db]\r\n"));
}

void tst_Configer::connStrFollowsProvider_data()
{
    // provider_key and source are the expected Provider and Data Source. Provider 2 and the
    // unknown index 5 expect ConnStr to be empty.
    QTest::addColumn<int>("provider");
    QTest::addColumn<QString>("provider_key");
    QTest::addColumn<QString>("source");
    QTest::newRow("postgres server") << 0 << TDatabase::PostgresProvider << QStringLiteral("db1");
    QTest::newRow("sqlite file") << 1 << TDatabase::SqliteProvider << QStringLiteral("/data/hr.db");
    QTest::newRow("directory service") << 2 << QString() << QString();
    QTest::newRow("unknown index") << 5 << QString() << QString();
}

void tst_Configer::connStrFollowsProvider()
{
    QFETCH(int, provider);
    QFETCH(QString, provider_key);
    QFETCH(QString, source);
    // A stale string from an earlier save must be replaced, not kept.
    writeFile("[db]\r\nConnStr=" + Scramble("Provider=SQLite;Data Source=/old.db") + "\r\n");

    TConfiger cfg(m_dir->path());
    cfg.ProviderIdx = provider;
    // Even with DefaultCon set, the saved ConnStr for provider 1 carries JetFile. Only
    // GetConnectionString swaps in the default file, as connectionStringPerProvider shows.
    cfg.DefaultCon = true;
    cfg.MssqlServer = QStringLiteral("db1");
    cfg.MssqlPort = 6543;
    cfg.MssqlDb = QStringLiteral("hr");
    cfg.MssqlUser = QStringLiteral("clerk");
    cfg.MssqlPw = QStringLiteral("p;w");
    cfg.JetFile = QStringLiteral("/data/hr.db");
    cfg.Save();

    const QString stored = QString::fromUtf8(Scramble(rawValue("db", "ConnStr")));
    QCOMPARE(ConnectionString::value(stored, QStringLiteral("Provider")), provider_key);
    QCOMPARE(ConnectionString::value(stored, QStringLiteral("Data Source")), source);
    if (provider == 0) {
        QCOMPARE(ConnectionString::value(stored, QStringLiteral("Port")), QStringLiteral("6543"));
        QCOMPARE(ConnectionString::value(stored, QStringLiteral("Initial Catalog")),
            QStringLiteral("hr"));
        QCOMPARE(
            ConnectionString::value(stored, QStringLiteral("User ID")), QStringLiteral("clerk"));
        QCOMPARE(
            ConnectionString::value(stored, QStringLiteral("Password")), QStringLiteral("p;w"));
    }
    // An empty provider means nothing else may remain in the saved string.
    if (provider_key.isEmpty())
        QCOMPARE(stored, QString());
}

void tst_Configer::connectionStringPerProvider_data()
{
    const QString saved = QStringLiteral("Provider=PostgreSQL;Data Source=saved");
    // The default database sits in the program's folder, the one of cfg.ini.
    const QString defaultFile = QStringLiteral("<folder>/vuzoz26.db");
    QTest::addColumn<int>("provider");
    QTest::addColumn<bool>("defaultCon");
    QTest::addColumn<QString>("expected");
    QTest::newRow("server uses the saved string") << 0 << true << saved;
    QTest::newRow("chosen file uses the saved string") << 1 << false << saved;
    // Only provider 1 with defaultCon set ignores the saved string and uses the default file in
    // the folder of cfg.ini. defaultCon makes no difference for provider 0 or for an unknown
    // index.
    QTest::newRow("default file beside cfg.ini")
        << 1 << true << QStringLiteral("Provider=SQLite;Data Source=") + defaultFile;
    QTest::newRow("unknown index uses the saved string") << 9 << true << saved;
}

// Read from a hand-written file, so the saved string is the only source.
void tst_Configer::connectionStringPerProvider()
{
    QFETCH(int, provider);
    QFETCH(bool, defaultCon);
    QFETCH(QString, expected);
    // jetfile differs from the saved Data Source, so the result shows which of them
    // GetConnectionString used.
    writeFile("[db]\r\nproviderIdx=" + QByteArray::number(provider)
        + "\r\ndefaultCon=" + (defaultCon ? "1" : "0") + "\r\njetfile=" + Scramble("/elsewhere.db")
        + "\r\nConnStr=" + Scramble("Provider=PostgreSQL;Data Source=saved") + "\r\n");
    TConfiger cfg(m_dir->path());
    QCOMPARE(
        cfg.GetConnectionString(), expected.replace(QStringLiteral("<folder>"), m_dir->path()));
}

void tst_Configer::controlCharactersAreRefusedBeforeWriting()
{
    // A tab in tenth place scrambles into a line feed: the file would be cut
    // apart and the password lost.
    QCOMPARE(Scramble("123456789\t").right(1), QByteArray("\n"));
    // An old password is seeded so the refusal can be shown to leave the file untouched.
    writeFile("[db]\r\nmssqlPw=" + Scramble("old") + "\r\n");
    TConfiger cfg(m_dir->path());
    cfg.MssqlPw = QStringLiteral("123456789\tx");
    // Save throws, and a re-read still finds the old password, so the check runs before anything
    // is written.
    QVERIFY_THROWS_EXCEPTION(QmError, cfg.Save());
    QCOMPARE(TConfiger(m_dir->path()).MssqlPw, QStringLiteral("old"));

    cfg.MssqlPw = QStringLiteral("new");
    // A plain field with a line break is refused too, and the valid new password set alongside it
    // is not written either.
    cfg.VizUser = QStringLiteral("line\nbreak");
    QVERIFY_THROWS_EXCEPTION(QmError, cfg.Save());
    QCOMPARE(TConfiger(m_dir->path()).MssqlPw, QStringLiteral("old"));

    // A login id carrying CR, LF and a section header is rejected with false, and nothing is
    // stored.
    QVERIFY(!TConfiger::WriteLastLoginId(QStringLiteral("sa\r\n[db]"), m_dir->path()));
    QCOMPARE(TConfiger::ReadLastLoginId(m_dir->path()), QString());
}

void tst_Configer::unwritableFolderIsReported()
{
    // The folder does not exist. Save must throw a QmError whose message names cfg.ini, while
    // WriteLastLoginId reports the same failure by returning false.
    TConfiger cfg(m_dir->filePath(QStringLiteral("missing/folder")));
    cfg.MssqlServer = QStringLiteral("db1");
    try {
        cfg.Save();
        QFAIL("Save into a missing folder reported success");
    } catch (const QmError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("cfg.ini")), qPrintable(e.message()));
    }
    QVERIFY(!TConfiger::WriteLastLoginId(
        QStringLiteral("sa"), m_dir->filePath(QStringLiteral("missing/folder"))));
}

void tst_Configer::saveKeepsLinesItDoesNotKnow()
{
    // The hand-written file has a leading comment, an unknown key, a blank line, a foreign section
    // and a login section.
    writeFile(
        "; written by hand\r\n[db]\r\nproviderIdx=0\r\nfutureKey=keep me\r\n\r\n[Other]\r\nk=v\r\n"
        "[Login]\r\nLastLoginId=clerk\r\n");
    TConfiger cfg(m_dir->path());
    cfg.ProviderIdx = 1;
    cfg.Save();

    QFile f(path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // Save rewrites providerIdx in place and keeps the comment, the unknown key and their order.
    QVERIFY(text.startsWith("; written by hand\r\n[db]\r\nproviderIdx=1\r\nfutureKey=keep me\r\n"));
    QVERIFY(text.contains("[Other]\r\nk=v\r\n"));
    // The login section survives a configuration save.
    QCOMPARE(TConfiger::ReadLastLoginId(m_dir->path()), QStringLiteral("clerk"));
}

void tst_Configer::lastLoginIdKeepsTheConnectionKeys()
{
    {
        TConfiger cfg(m_dir->path());
        cfg.ProviderIdx = 1;
        cfg.DefaultCon = false;
        cfg.JetFile = QStringLiteral("/data/hr.db");
        cfg.MssqlPw = QStringLiteral("secret");
        cfg.Save();
    }
    // The login window writes without a folder: the redirected default.
    TConfiger::SetDefaultFolder(m_dir->path());
    // Writing twice shows that the second value replaces the first.
    QVERIFY(TConfiger::WriteLastLoginId(QStringLiteral("王五")));
    QCOMPARE(TConfiger::ReadLastLoginId(), QStringLiteral("王五"));
    QCOMPARE(rawValue("Login", "LastLoginId"), QStringLiteral("王五").toUtf8());
    QVERIFY(TConfiger::WriteLastLoginId(QStringLiteral("sa")));
    QCOMPARE(TConfiger::ReadLastLoginId(), QStringLiteral("sa"));

    // Default construction reads from the redirected folder. The connection keys saved earlier
    // survive both login writes unchanged.
    TConfiger cfg;
    QCOMPARE(cfg.iniPath(), path());
    QCOMPARE(cfg.ProviderIdx, 1);
    QCOMPARE(cfg.JetFile, QStringLiteral("/data/hr.db"));
    QCOMPARE(cfg.MssqlPw, QStringLiteral("secret"));
    // Provider 1 without the default connection yields the chosen file.
    QCOMPARE(cfg.GetConnectionString(), QStringLiteral("Provider=SQLite;Data Source=/data/hr.db"));
    QCOMPARE(fileMode(path()), 0600);

    // A login before any configuration was saved creates the file alone.
    QTemporaryDir fresh;
    QVERIFY(TConfiger::WriteLastLoginId(QStringLiteral("sa"), fresh.path()));
    QCOMPARE(TConfiger::ReadLastLoginId(fresh.path()), QStringLiteral("sa"));
    QCOMPARE(fileMode(fresh.filePath(QStringLiteral("cfg.ini"))), 0600);
}

QTEST_GUILESS_MAIN(tst_Configer)
#include "tst_configer.moc"
