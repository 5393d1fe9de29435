/*
 * Keeps the connection settings of "cfg.ini", section "db", and turns them into connection
 * strings. The constructor loads every field once. Save checks the values, loads the file again,
 * overwrites only its own keys, writes the file and remembers the composed string.
 * GetConnectionString then returns the default SQLite file, a string fetched from the directory
 * service, or the string from the last load or Save. The last login id lives in the "Login"
 * section and is handled by static helpers that need no instance.
 */
#include "Configer.h"

#include "ConnectionString.h"
#include "Database.h"
#include "Error.h"
#include "Http.h"
#include "IniFile.h"
#include "Locations.h"
#include "Utils.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QByteArray DbSection = "db";
const QByteArray LoginSection = "Login";

// An empty folder means DefaultFolder(), so instances and the static login helpers resolve the
// same file.
QString iniPathIn(const QString &folder)
{
    return QDir(folder.isEmpty() ? TConfiger::DefaultFolder() : folder)
        .filePath(QStringLiteral("cfg.ini"));
}

QString readText(const IniFile &ini, const char *key)
{
    return QString::fromUtf8(ini.value(DbSection, key));
}

// Save writes these keys through Scramble, and reading passes them through Scramble again.
QString readScrambled(const IniFile &ini, const char *key)
{
    return QString::fromUtf8(Scramble(ini.value(DbSection, key)));
}

// A missing, blank or non-numeric value gives fallback. For example, " 5433 " trims to 5433, while
// "abc" returns fallback.
int readInt(const IniFile &ini, const char *key, int fallback)
{
    bool ok = false;
    const int value = ini.value(DbSection, key).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// Any nonzero number reads as true, so "2" gives true; a non-number gives fallback.
bool readBool(const IniFile &ini, const char *key, bool fallback)
{
    return readInt(ini, key, fallback ? 1 : 0) != 0;
}

// Tabs and line breaks typed or pasted into a field would, once scrambled,
// turn into line ends and cut the file apart.
bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

} // namespace

// m_databaseFolder keeps the folder as given, even when empty, so DefaultDatabase falls back to
// the data folder while the ini file uses DefaultFolder(). A file that does not load leaves every
// member at its initializer.
TConfiger::TConfiger(const QString &folder)
    : m_folder(folder.isEmpty() ? DefaultFolder() : folder)
    , m_databaseFolder(folder)
{
    IniFile ini(iniPath());
    if (!ini.load())
        return;
    ProviderIdx = readInt(ini, "providerIdx", ProviderIdx);
    DefaultCon = readBool(ini, "defaultCon", DefaultCon);
    MssqlServer = readText(ini, "mssqlServer");
    MssqlPort = readInt(ini, "mssqlPort", MssqlPort);
    MssqlDb = readText(ini, "mssqlDb");
    MssqlUser = readText(ini, "mssqlUser");
    MssqlPw = readScrambled(ini, "mssqlPw");
    JetFile = readScrambled(ini, "jetfile");
    JetUser = readText(ini, "jetUser");
    JetPw = readScrambled(ini, "jetPw");
    VizUrl = readText(ini, "vizUrl");
    VizUser = readText(ini, "vizUser");
    m_connStr = readScrambled(ini, "ConnStr");
}

QString TConfiger::iniPath() const
{
    return iniPathIn(m_folder);
}

void TConfiger::Save()
{
    // With DirectoryService selected, connStr stays empty, because that string is fetched again on
    // each GetConnectionString call.
    QString connStr;
    if (ProviderIdx == PostgresServer)
        connStr = PostgresConnectionString(
            MssqlServer, QString::number(MssqlPort), MssqlDb, MssqlUser, MssqlPw);
    else if (ProviderIdx == SqliteFile)
        connStr = SqliteConnectionString(JetFile);

    // Checking before the file is touched means a bad value throws with nothing written.
    for (const QString *text : {&MssqlServer, &MssqlDb, &MssqlUser, &MssqlPw, &JetFile, &JetUser,
             &JetPw, &VizUrl, &VizUser}) {
        if (hasControlCharacter(*text))
            throw QmError(
                QStringLiteral("连接参数中不能含有制表符、换行等控制字符,请修改后再保存."));
    }

    // Loading again just before writing keeps lines that others wrote since the constructor ran. A
    // file that cannot be loaded is never written.
    IniFile ini(iniPath());
    if (!ini.load())
        throw QmError(
            QStringLiteral("无法读取配置文件 %1").arg(QDir::toNativeSeparators(iniPath())));
    const auto plain = [&](const char *key, const QString &value) {
        ini.setValue(DbSection, key, value.toUtf8());
    };
    const auto scrambled = [&](const char *key, const QString &value) {
        ini.setValue(DbSection, key, Scramble(value.toUtf8()));
    };
    plain("mssqlServer", MssqlServer);
    plain("mssqlPort", QString::number(MssqlPort));
    plain("mssqlDb", MssqlDb);
    plain("mssqlUser", MssqlUser);
    scrambled("mssqlPw", MssqlPw);
    scrambled("jetfile", JetFile);
    plain("jetUser", JetUser);
    scrambled("jetPw", JetPw);
    plain("vizUrl", VizUrl);
    plain("vizUser", VizUser);
    plain("providerIdx", QString::number(ProviderIdx));
    plain("defaultCon", QLatin1String(DefaultCon ? "1" : "0"));
    scrambled("ConnStr", connStr);

    QString error;
    if (!ini.save(&error))
        throw QmError(QStringLiteral("无法保存配置文件 %1:\r\n%2")
                          .arg(QDir::toNativeSeparators(iniPath()), error));
    // The remembered string changes only after a successful save, so a failed Save keeps the
    // previous one.
    m_connStr = connStr;
}

QString TConfiger::GetConnectionString()
{
    // The default-database case is checked first, so provider 1 with DefaultCon set ignores
    // JetFile and the stored ConnStr.
    if (UsesDefaultDatabase())
        return SqliteConnectionString(DefaultDatabase());
    if (ProviderIdx == DirectoryService)
        return FetchVizConnection();
    return m_connStr;
}

QString TConfiger::FetchVizConnection()
{
    // VizUser is percent-encoded so spaces or '&' cannot break the query; for example, "a b"
    // becomes "a%20b".
    const QString address = QStringLiteral("%1?user=%2")
                                .arg(VizUrl, QString::fromLatin1(QUrl::toPercentEncoding(VizUser)));
    const HttpResult reply = HttpClient().Get(QUrl(address));
    if (!reply.ok) {
        ShowInfo(QStringLiteral("无法获得VIZ连接信息,请检查网络是否畅通."));
        return QString();
    }

    QString body = QString::fromUtf8(reply.body);
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = body.split(lineBreak);
    // One trailing line break yields an empty last item, so "s\np\nu\nw\nd\n" still counts as five
    // lines. Two trailing breaks give six lines and are rejected.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Expected lines, in order: server, port, user, password, database. A reply with any other
    // line count returns empty without a message.
    if (lines.size() != 5)
        return QString();

    // A port that is not a number would reach the driver as port 0 and fail
    // with a misleading message; treat it like any other malformed reply.
    const QString port = lines[1].trimmed();
    // An empty port is passed on empty. Otherwise it must be 1 to 65535, so "5432" passes and "0"
    // or "70000" return empty.
    if (!port.isEmpty()) {
        bool ok = false;
        const int number = port.toInt(&ok);
        if (!ok || number < 1 || number > 65535)
            return QString();
    }
    return PostgresConnectionString(lines[0], port, lines[4], lines[2], lines[3]);
}

QString TConfiger::PostgresConnectionString(const QString &server, const QString &port,
    const QString &database, const QString &user, const QString &password)
{
    ConnectionString cs;
    cs.add(QStringLiteral("Provider"), TDatabase::PostgresProvider);
    cs.add(QStringLiteral("Data Source"), server);
    cs.add(QStringLiteral("Port"), port);
    cs.add(QStringLiteral("Initial Catalog"), database);
    cs.add(QStringLiteral("User ID"), user);
    cs.add(QStringLiteral("Password"), password);
    return cs.toString();
}

QString TConfiger::SqliteConnectionString(const QString &file)
{
    ConnectionString cs;
    cs.add(QStringLiteral("Provider"), TDatabase::SqliteProvider);
    cs.add(QStringLiteral("Data Source"), file);
    return cs.toString();
}

// The file name is DefaultDbName plus ".db", placed in folder or, when that is empty, in
// Locations::DataFolder().
QString TConfiger::DefaultDatabaseFile(const QString &folder)
{
    return QDir(folder.isEmpty() ? Locations::DataFolder() : folder)
        .filePath(DefaultDbName + QStringLiteral(".db"));
}

QString TConfiger::DefaultFolder()
{
    return Locations::ConfigFolder();
}

void TConfiger::SetDefaultFolder(const QString &folder)
{
    Locations::SetProgramFolder(folder);
}

QString TConfiger::ReadLastLoginId(const QString &folder)
{
    IniFile ini(iniPathIn(folder));
    if (!ini.load())
        return QString();
    return QString::fromUtf8(ini.value(LoginSection, "LastLoginId"));
}

// Uses the same control-character rule as Save. A rejected id, like a file that cannot be loaded,
// returns false and leaves the file untouched.
bool TConfiger::WriteLastLoginId(const QString &loginId, const QString &folder)
{
    if (hasControlCharacter(loginId))
        return false;
    IniFile ini(iniPathIn(folder));
    if (!ini.load())
        return false;
    ini.setValue(LoginSection, "LastLoginId", loginId.toUtf8());
    return ini.save();
}
