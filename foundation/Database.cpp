/*
 * Runs the program's SQL on SQLite or PostgreSQL through a Qt SQL connection, and reaches under it
 * to the native sqlite3 and libpq handles for reading rows and for repeated writes. TDatabase
 * opens a connection named per instance from its connection string, reopens it on demand outside
 * transactions, and turns each engine failure into a QmError that carries the statement. Selects
 * go through a per-connection cache of translated (and, for SQLite, prepared) statements and are
 * streamed value by value into a TDataSet through its Loader. Writes go through run, or through
 * Batch, which prepares one statement and binds it many times by position. Transactions nest with
 * numbered savepoints.
 */
#include "Database.h"

#include "ColumnInfo.h"
#include "ConnectionString.h"
#include "Error.h"
#include "Utils.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <atomic>
#include <charconv>
#include <cstring>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unordered_map>

TDatabase *TheDatabase = nullptr;
TRecordSet *SharedRecordSet = nullptr;

const QString TDatabase::SqliteProvider = QStringLiteral("SQLite");
const QString TDatabase::PostgresProvider = QStringLiteral("PostgreSQL");

TDBParameter MakeParameter(const QString &name, const QVariant &value)
{
    return TDBParameter{name, value};
}

namespace {

// Numbers each TDatabase's Qt connection name, so two instances never share one named connection.
std::atomic<int> connectionCounter{0};

// The driver hands its handle over as a QVariant. The type name is checked before the data is read
// as a sqlite3 pointer, so any other driver gives null.
sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

// Maps a declared column type by substring, and the first match wins: "BIGINT" is Integer,
// "DATETIME" is DateTime, "VARCHAR(20)" is WideString, "TEXT" is Memo and "DOUBLE PRECISION" is
// Float. A column with no declared type, such as an expression, or one that matches nothing is
// Variant.
FieldKind kindFromDeclType(const char *declType)
{
    if (!declType)
        return FieldKind::Variant;
    const QByteArray t = QByteArray(declType).toUpper();
    if (t.contains("INT"))
        return FieldKind::Integer;
    if (t.contains("BOOL"))
        return FieldKind::Boolean;
    if (t.contains("TIMESTAMP") || t.contains("DATE") || t.contains("TIME"))
        return FieldKind::DateTime;
    if (t.contains("CHAR") || t.contains("CLOB"))
        return FieldKind::WideString;
    if (t.contains("TEXT"))
        return FieldKind::Memo;
    if (t.contains("REAL") || t.contains("FLOA") || t.contains("DOUB") || t.contains("NUMERIC")
        || t.contains("DECIMAL"))
        return FieldKind::Float;
    if (t.contains("BLOB"))
        return FieldKind::Blob;
    return FieldKind::Variant;
}

// Prepared SQLite statement with named binding; finalised on destruction.
class SqliteStatement
{
public:
    // Prepares at once. On failure the handle stays null, ok() is false and the engine's message
    // is kept, so callers check ok() before using the statement.
    SqliteStatement(sqlite3 *db, const QString &sql)
        : m_db(db)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), text.size(), &m_stmt, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(db));
            m_stmt = nullptr;
        }
    }
    ~SqliteStatement() { sqlite3_finalize(m_stmt); }

    bool ok() const { return m_stmt != nullptr; }
    QString error() const
    {
        // A message kept from preparing or binding takes precedence; otherwise the connection's
        // latest message is used.
        return m_error.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(m_db)) : m_error;
    }
    sqlite3_stmt *handle() const { return m_stmt; }

    // Binds by name without regard to letter case; false with error() set when
    // a name does not occur in the statement.
    bool bind(const TDBParameters &params, const TxDBParameters &blobs)
    {
        // The name table is built on the first bind and then kept, because a cached statement is
        // bound again on each use. name + 1 skips the leading sign, and lower-casing makes lookups
        // ignore case. Nameless "?" parameters have no entry and cannot be bound here.
        if (m_indexes.isEmpty()) {
            const int count = sqlite3_bind_parameter_count(m_stmt);
            for (int i = 1; i <= count; ++i) {
                const char *name = sqlite3_bind_parameter_name(m_stmt, i);
                if (name)
                    m_indexes[QString::fromUtf8(name + 1).toLower()].append(i);
            }
        }
        // Each parameter is bound at every statement number its name maps to. A parameter whose
        // name is not in the statement fails the whole bind. A placeholder that gets no parameter
        // is NULL after reset.
        for (const auto &p : params) {
            const auto it = m_indexes.constFind(p.Name.toLower());
            if (it == m_indexes.constEnd())
                return missing(p.Name);
            const QVariant v = TDatabase::BindableValue(p.Value);
            for (int index : *it)
                if (!bindValue(index, v))
                    return false;
        }
        // SQLite copies the blob streams (SQLITE_TRANSIENT), so a stream does not need to outlive
        // the call.
        for (const auto &b : blobs) {
            const auto it = m_indexes.constFind(b.Name.toLower());
            if (it == m_indexes.constEnd())
                return missing(b.Name);
            for (int index : *it)
                if (sqlite3_bind_blob(m_stmt, index, b.Stream.constData(),
                        static_cast<int>(b.Stream.size()), SQLITE_TRANSIENT)
                    != SQLITE_OK)
                    return false;
        }
        return true;
    }

    void reset()
    {
        // The bindings are cleared as well as the statement rewound, so a parameter left out of
        // the next bind reads NULL rather than the last value.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

    // One value, already made bindable, at the statement's own number.
    bool bindValue(int index, const QVariant &v)
    {
        int rc;
        // Invalid and null values bind NULL. Whole-number types bind as 64-bit integers, floating
        // types as doubles and byte arrays as blobs. Anything else binds as its QVariant text in
        // UTF-8, for example a date that BindableValue has already turned into canonical text.
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(m_stmt, index);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
                rc = sqlite3_bind_int64(m_stmt, index, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(m_stmt, index, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                rc = sqlite3_bind_blob(m_stmt, index, bytes.constData(),
                    static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text(m_stmt, index, text.constData(),
                    static_cast<int>(text.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return rc == SQLITE_OK;
    }

private:
    bool missing(const QString &name)
    {
        m_error = QStringLiteral("参数 :%1 没有出现在语句中").arg(name);
        return false;
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_error;
    QHash<QString, QList<int>> m_indexes;
};

// Binds by name as the statement spells it, so a differently cased parameter
// still finds its placeholder; false with *error set for a name not in the SQL.
bool bindQt(QSqlQuery &query, const QString &sql, const TDBParameters &params,
    const TxDBParameters &blobs, QString *error)
{
    // Maps each of the SQL's placeholders, lower-cased, to its spelling in the SQL. For example,
    // ":EmpID" in the SQL lets a parameter named "empid" be bound under ":EmpID".
    QHash<QString, QString> spelled;
    for (const QString &name : SqlDialect::placeholders(sql))
        spelled.insert(name.toLower(), name);
    auto placeholder = [&](const QString &name) -> QString {
        const auto it = spelled.constFind(name.toLower());
        if (it == spelled.constEnd()) {
            *error = QStringLiteral("参数 :%1 没有出现在语句中").arg(name);
            return QString();
        }
        return QLatin1Char(':') + *it;
    };
    for (const auto &p : params) {
        const QString name = placeholder(p.Name);
        if (name.isEmpty())
            return false;
        QVariant v = TDatabase::BindableValue(p.Value);
        // A NULL parameter is bound as a null of string type instead of an invalid QVariant.
        if (!v.isValid())
            v = QVariant(QMetaType(QMetaType::QString));
        query.bindValue(name, v);
    }
    for (const auto &b : blobs) {
        const QString name = placeholder(b.Name);
        if (name.isEmpty())
            return false;
        query.bindValue(name, b.Stream, QSql::In | QSql::Binary);
    }
    return true;
}

QString qtError(const QSqlError &error)
{
    // The engine's own message is preferred; Qt's text is used only when the engine gave none.
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

PGconn *postgresHandle(const QSqlDatabase &db)
{
    // Works as sqliteHandle does, but for libpq, and accepts either of the two type names the
    // driver may report.
    const QVariant v = db.driver()->handle();
    if (!v.isValid()
        || (qstrcmp(v.typeName(), "PGconn*") != 0 && qstrcmp(v.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(v.constData());
}

// Parameters as libpq takes them, in the order of the statement's $n
// placeholders: texts (bytes for blobs), NULL as a null pointer.
struct PgParameters
{
    QList<QByteArray> texts;
    QVector<const char *> values;
    QVector<int> lengths;
    QVector<int> formats;

    // Where each placeholder name (letter case ignored) goes.
    static QHash<QString, int> positionsOf(const QStringList &names)
    {
        // Maps each lower-cased name to its index in names; that index is the parameter slot libpq
        // receives.
        QHash<QString, int> positions;
        for (int i = 0; i < names.size(); ++i)
            positions.insert(names[i].toLower(), i);
        return positions;
    }

    // False with the name of a parameter the statement does not use.
    bool assign(const QHash<QString, int> &positions, const TDBParameters &params, QString *unknown)
    {
        // Every slot starts as NULL (a null pointer in text format), so a placeholder that gets no
        // parameter is sent as NULL. values points into texts, so the struct must outlive the
        // libpq call that reads it.
        const int count = static_cast<int>(positions.size());
        texts = QList<QByteArray>(count);
        values = QVector<const char *>(count, nullptr);
        lengths = QVector<int>(count, 0);
        formats = QVector<int>(count, 0);
        for (const TDBParameter &p : params) {
            const int index = positions.value(p.Name.toLower(), -1);
            if (index < 0) {
                *unknown = p.Name;
                return false;
            }
            const QVariant v = TDatabase::BindableValue(p.Value);
            if (!v.isValid())
                continue;
            // Bytes are sent in binary format (format 1) and arrive unchanged. Doubles are sent
            // with 17 significant digits, which is enough to read back the same double. Everything
            // else is sent as UTF-8 text.
            if (v.typeId() == QMetaType::QByteArray) {
                texts[index] = v.toByteArray();
                formats[index] = 1;
            } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
                texts[index] = QByteArray::number(v.toDouble(), 'g', 17);
            } else {
                texts[index] = v.toString().toUtf8();
            }
            values[index] = texts[index].constData();
            lengths[index] = static_cast<int>(texts[index].size());
        }
        return true;
    }
};

// Owns a PGresult and clears it when the scope ends, including when fail throws.
struct PgResult
{
    PGresult *r;
    ~PgResult() { PQclear(r); }
};

// Maps a result column's server type number to a field kind; any number not listed becomes
// Variant.
FieldKind kindFromPostgresType(Oid type)
{
    switch (type) {
    case 16:
        return FieldKind::Boolean;
    case 20:
    case 21:
    case 23:
        return FieldKind::Integer;
    case 700:
    case 701:
    case 1700:
        return FieldKind::Float;
    case 1082:
    case 1114:
    case 1184:
        return FieldKind::DateTime;
    case 17:
        return FieldKind::Blob;
    case 25:
        return FieldKind::Memo;
    case 1042:
    case 1043:
        return FieldKind::WideString;
    default:
        return FieldKind::Variant;
    }
}

QByteArray decodeHexBytea(const char *text, int)
{
    // Text-format bytea comes hex or escaped, depending on the session's
    // bytea_output (the Qt driver asks for the escaped form); libpq reads both.
    size_t length = 0;
    // The size argument is ignored because PQunescapeBytea reads up to the zero terminator that
    // libpq values carry. The result is copied and then freed with PQfreemem. A null return gives
    // empty bytes.
    unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &length);
    if (!bytes)
        return QByteArray();
    QByteArray result(reinterpret_cast<const char *>(bytes), static_cast<qsizetype>(length));
    PQfreemem(bytes);
    return result;
}

} // namespace

// ---------------------------------------------------------------- TDatabase

// A window asks the same few selects again and again (a page per employee,
// a step to the next record); translating and preparing them each time cost
// as much as running them. Statements are reset after every use, so none
// holds a read lock, and finalised before the connection closes.
struct TDatabase::Select
{
    QString translated;
    // SQLite: the prepared statement. PostgreSQL: the text with $n for the
    // names, and where each name goes.
    std::unique_ptr<SqliteStatement> statement;
    QByteArray positional;
    QHash<QString, int> positions;
    int parameterCount = 0;
};

// Holds at most 64 selects, keyed by the SQL as the caller wrote it. order lists the keys oldest
// first.
struct TDatabase::SelectCache
{
    static constexpr size_t Capacity = 64;
    std::unordered_map<QString, Select> selects;
    QStringList order;
};

// Returns the cached entry for sql, or builds one on a miss. Using an entry does not refresh its
// age, so with 64 entries a 65th new SQL erases the entry added first, then stores the new one.
// PostgreSQL entries get their $n text and positions here; SQLite entries get their prepared
// statement later, in Fill.
TDatabase::Select &TDatabase::cachedSelect(const QString &sql)
{
    if (!m_selects)
        m_selects = std::make_unique<SelectCache>();
    SelectCache &cache = *m_selects;
    const auto found = cache.selects.find(sql);
    if (found != cache.selects.end())
        return found->second;
    // Made whole before it is kept, so a failure leaves nothing half made.
    Select made;
    made.translated = Dialect().translate(sql);
    if (Engine() == SqlEngine::PostgreSQL) {
        QStringList names;
        made.positional = SqlDialect::positional(made.translated, &names).toUtf8();
        made.positions = PgParameters::positionsOf(names);
        made.parameterCount = static_cast<int>(names.size());
    }
    if (cache.selects.size() >= SelectCache::Capacity) {
        cache.selects.erase(cache.order.first());
        cache.order.removeFirst();
    }
    cache.order.append(sql);
    return cache.selects[sql] = std::move(made);
}

TDatabase::TDatabase()
    : m_connectionName(QStringLiteral("qm-connection-%1").arg(++connectionCounter))
{ }

TDatabase::~TDatabase()
{
    closeConnection();
}

// Replaces any existing connection. The transaction depth resets, and the cached column lengths
// are dropped because they describe the old database. On failure the message is stored in
// m_lastConnectError and shown, and false is returned instead of throwing.
bool TDatabase::Connect(const QString &connectionString)
{
    closeConnection();
    m_transactionLevel = 0;
    m_connectionString = connectionString;
    ForgetColumnLengths();
    QString error;
    if (!openConnection(&error)) {
        m_lastConnectError = error;
        ShowInfo(QStringLiteral("连接时失败,提示如下:\r\n%1").arg(error));
        return false;
    }
    m_lastConnectError.clear();
    return true;
}

bool TDatabase::Connected() const
{
    // Checks that the connection exists first, so asking never adds one; the false argument keeps
    // database() from trying to open it.
    if (!QSqlDatabase::contains(m_connectionName))
        return false;
    return QSqlDatabase::database(m_connectionName, false).isOpen();
}

// Unlike Connect, a failure to open raises QmError. Disconnecting also drops the transaction
// depth.
void TDatabase::SetConnected(bool connected)
{
    if (connected) {
        if (!Connected()) {
            QString error;
            if (!openConnection(&error))
                throw QmError(error);
        }
    } else {
        closeConnection();
        m_transactionLevel = 0;
    }
}

bool TDatabase::openConnection(QString *error)
{
    closeConnection();
    const QString provider = Provider();
    const QString source = DataSource();
    QSqlDatabase db;
    if (provider == SqliteProvider) {
        // For SQLite, a missing name or file fails before Qt is involved.
        if (source.isEmpty()) {
            *error = QStringLiteral("没有指定数据库文件");
            return false;
        }
        if (!QFileInfo(source).isFile()) {
            *error = QStringLiteral("数据库文件不存在: %1").arg(source);
            return false;
        }
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        // mode=rw: a missing file fails instead of being created empty.
        db.setDatabaseName(QStringLiteral("file:")
            + QString::fromLatin1(QUrl::toPercentEncoding(source, "/"))
            + QStringLiteral("?mode=rw"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    } else if (provider == PostgresProvider) {
        // For PostgreSQL, DataSource is the host and the rest comes from connection-string keys;
        // the port is set only when one is given.
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
        db.setHostName(source);
        const QString port = ConnectionValue(QStringLiteral("Port"));
        if (!port.isEmpty())
            db.setPort(port.toInt());
        db.setDatabaseName(ConnectionValue(QStringLiteral("Initial Catalog")));
        db.setUserName(ConnectionValue(QStringLiteral("User ID")));
        db.setPassword(ConnectionValue(QStringLiteral("Password")));
        db.setConnectOptions(QStringLiteral("connect_timeout=30"));
    } else {
        *error = provider.isEmpty() ? QStringLiteral("连接串为空或没有指定数据提供者")
                                    : QStringLiteral("不支持的数据提供者: %1").arg(provider);
        return false;
    }
    // On failure the local handle is dropped before removeDatabase, so the named connection is no
    // longer in use when it is removed.
    if (!db.open()) {
        *error = qtError(db.lastError());
        if (error->isEmpty())
            *error = QStringLiteral("无法打开数据库");
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        return false;
    }
    if (provider == SqliteProvider) {
        // A file that is not a database opens fine and fails on first read;
        // find out now so the connection dialog can be shown.
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("select count(*) from sqlite_master"))) {
            *error = qtError(probe.lastError());
            probe = QSqlQuery();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            return false;
        }
    } else {
        QSqlQuery setup(db);
        // Fill reads PostgreSQL values as UTF-8 text, so the session's client encoding is set to
        // match.
        setup.exec(QStringLiteral("set client_encoding to 'UTF8'"));
    }
    return true;
}

void TDatabase::closeConnection()
{
    // Before the handle goes: SQLite refuses to close with statements open.
    m_selects.reset();
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

void TDatabase::ensureOpen()
{
    // Reconnects only outside a transaction. A new connection would not carry the open
    // transaction, so inside one this raises instead.
    if (Connected())
        return;
    if (m_transactionLevel > 0)
        throw QmError(QStringLiteral("数据库连接已断开,事务已无法继续,请重试该操作."));
    QString error;
    if (!openConnection(&error))
        throw QmError(QStringLiteral("无法连接数据库:\r\n") + error);
}

// Raises a QmError holding the engine's message, a line break and the untranslated SQL; it never
// returns.
void TDatabase::fail(const QString &engineMessage, const QString &sql) const
{
    throw QmError(engineMessage + QStringLiteral("\r\n") + sql);
}

// Each write first passes ColumnInfo::CheckWrite. A statement that ColumnInfo reports as changing
// tables drops the cached column lengths before it runs. On SQLite a one-off prepared statement is
// stepped to completion and sqlite3_changes is returned; otherwise QSqlQuery runs it and
// numRowsAffected is returned.
int TDatabase::run(const QString &sql, const TDBParameters &params, const TxDBParameters &blobs)
{
    ensureOpen();
    ColumnInfo::CheckWrite(*this, sql, params);
    if (ColumnInfo::ChangesTables(sql))
        ForgetColumnLengths();
    const QString translated = Dialect().translate(sql);
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (Engine() == SqlEngine::SQLite) {
        sqlite3 *h = sqliteHandle(db);
        SqliteStatement stmt(h, translated);
        if (!stmt.ok() || !stmt.bind(params, blobs))
            fail(stmt.error(), sql);
        int rc;
        // Any rows returned are stepped over and discarded; only completion matters here.
        while ((rc = sqlite3_step(stmt.handle())) == SQLITE_ROW) { }
        if (rc != SQLITE_DONE)
            fail(QString::fromUtf8(sqlite3_errmsg(h)), sql);
        return sqlite3_changes(h);
    }
    QSqlQuery query(db);
    bool ok;
    // Without parameters the translated text is executed directly, with no prepare step.
    if (params.isEmpty() && blobs.isEmpty()) {
        ok = query.exec(translated);
    } else {
        QString error;
        if (!query.prepare(translated))
            fail(qtError(query.lastError()), sql);
        if (!bindQt(query, translated, params, blobs, &error))
            fail(error, sql);
        ok = query.exec();
    }
    if (!ok)
        fail(qtError(query.lastError()), sql);
    return query.numRowsAffected();
}

int TDatabase::ExecSQL(const QString &sql, const TDBParameters &params, const TxDBParameters &blobs)
{
    return run(sql, params, blobs);
}

void TDatabase::Execute(
    const QString &sql, const TDBParameters &params, const TxDBParameters &blobs)
{
    run(sql, params, blobs);
}

// Runs a cached select through libpq on the Qt driver's own connection, asking for text results
// unless binary is set. The caller must clear the returned result, as PgResult does. Any status
// other than rows returned clears the result and raises.
pg_result *TDatabase::pgSelect(
    const Select &select, const QString &sql, const TDBParameters &params, bool binary)
{
    PGconn *conn = postgresHandle(QSqlDatabase::database(m_connectionName, false));
    if (!conn)
        fail(QStringLiteral("无法取得 PostgreSQL 连接句柄"), sql);
    PgParameters bound;
    QString unknown;
    if (!bound.assign(select.positions, params, &unknown))
        fail(QStringLiteral("参数 :%1 没有出现在语句中").arg(unknown), sql);
    // No parameter types are passed, so the server infers each parameter's type from the
    // statement.
    PGresult *r = PQexecParams(conn, select.positional.constData(), select.parameterCount, nullptr,
        bound.values.constData(), bound.lengths.constData(), bound.formats.constData(),
        binary ? 1 : 0);
    if (!r || PQresultStatus(r) != PGRES_TUPLES_OK) {
        const QString error
            = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(conn)).trimmed();
        PQclear(r);
        fail(error, sql);
    }
    return r;
}

QByteArray TDatabase::ReadBytes(const QString &sql, const TDBParameters &params)
{
    // On SQLite the first column of the first row is read through Fill; no rows gives empty bytes.
    if (Engine() == SqlEngine::SQLite) {
        TDataSet set;
        Fill(set, sql, params);
        return set.IsEmpty() ? QByteArray() : set.Fields(0)->AsBytes();
    }
    ensureOpen();
    // Binary: the bytes as stored, not twice their size in hex to be decoded again.
    PgResult result{pgSelect(cachedSelect(sql), sql, params, true)};
    // An empty result, a result with no columns or a NULL value gives empty bytes.
    if (PQntuples(result.r) == 0 || PQnfields(result.r) == 0 || PQgetisnull(result.r, 0, 0))
        return QByteArray();
    return QByteArray(PQgetvalue(result.r, 0, 0), PQgetlength(result.r, 0, 0));
}

// Read once and kept until ForgetColumnLengths. A failed read returns the shared empty set without
// storing it, so the next call tries again.
const TColumnLengths &TDatabase::ColumnLengths()
{
    if (!m_columnLengths) {
        // A catalogue that cannot be read (no connection yet) gives no
        // limits for now and is tried again next time: a write must not fail
        // for it, and PostgreSQL still refuses a text that does not fit.
        static const TColumnLengths none;
        try {
            m_columnLengths = std::make_unique<TColumnLengths>(TColumnLengths::Read(*this));
        } catch (const QmError &) {
            return none;
        }
    }
    return *m_columnLengths;
}

void TDatabase::ForgetColumnLengths()
{
    m_columnLengths.reset();
}

// Fills set from a cached select. For SQLite the statement is prepared once per cached entry and
// reused; for PostgreSQL the cached $n text is run. The result's columns are handed to a Loader,
// and then each row's non-NULL values are pushed by field kind. Nothing is set for a NULL, so the
// field keeps the state beginRow gave it.
void TDatabase::Fill(TDataSet &set, const QString &sql, const TDBParameters &params)
{
    ensureOpen();
    Select &select = cachedSelect(sql);
    const QString &translated = select.translated;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);

    if (Engine() == SqlEngine::SQLite) {
        sqlite3 *h = sqliteHandle(db);
        if (!select.statement) {
            auto prepared = std::make_unique<SqliteStatement>(h, translated);
            if (!prepared->ok())
                fail(prepared->error(), sql);
            select.statement = std::move(prepared);
        }
        SqliteStatement &stmt = *select.statement;
        // Resets the statement on every exit, including the throw from fail, so the cached
        // statement holds no read lock and carries no bindings into its next use.
        struct ResetAfterUse
        {
            SqliteStatement &statement;
            ~ResetAfterUse() { statement.reset(); }
        } resetAfterUse{stmt};
        if (!stmt.bind(params, {}))
            fail(stmt.error(), sql);
        sqlite3_stmt *s = stmt.handle();
        // Stepped before the columns are read: a statement prepared earlier is
        // prepared again by its first step when the schema changed since, and
        // only then describes the columns it returns now.
        int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail(QString::fromUtf8(sqlite3_errmsg(h)), sql);
        // The declared type gives each field's kind and, through ColumnInfo, its maximum length.
        const int columnCount = sqlite3_column_count(s);
        QVector<TDataSet::Loader::ResultColumn> columns;
        for (int c = 0; c < columnCount; ++c)
            columns.append({QString::fromUtf8(sqlite3_column_name(s, c)),
                kindFromDeclType(sqlite3_column_decltype(s, c)),
                ColumnInfo::LengthOfDeclaredType(
                    QString::fromUtf8(sqlite3_column_decltype(s, c)))});
        TDataSet::Loader loader(set, columns);
        struct Slot
        {
            int column;
            int field;
            FieldKind kind;
        };
        // Lists only the columns the loader fills, each with its field kind looked up once, so the
        // row loop skips unused columns.
        QVector<Slot> used;
        for (int c = 0; c < columnCount; ++c)
            if (loader.fieldFor(c) >= 0)
                used.append({c, loader.fieldFor(c), loader.kindOf(loader.fieldFor(c))});
        // rc already holds the result of the first step, so the loop starts on that row.
        for (; rc == SQLITE_ROW; rc = sqlite3_step(s)) {
            loader.beginRow();
            for (const Slot &slot : used) {
                const int type = sqlite3_column_type(s, slot.column);
                if (type == SQLITE_NULL)
                    continue;
                switch (slot.kind) {
                case FieldKind::Integer:
                case FieldKind::Boolean:
                    // Booleans are stored as integers.
                    loader.setInt(slot.field, sqlite3_column_int64(s, slot.column));
                    break;
                case FieldKind::Float:
                    loader.setDouble(slot.field, sqlite3_column_double(s, slot.column));
                    break;
                case FieldKind::Blob: {
                    const void *data = sqlite3_column_blob(s, slot.column);
                    loader.setBytes(slot.field, static_cast<const char *>(data),
                        sqlite3_column_bytes(s, slot.column));
                    break;
                }
                case FieldKind::DateTime: {
                    // Dates are read only from text. A value stored as a number, or text that
                    // parseDateTime rejects, leaves the field unset.
                    if (type != SQLITE_TEXT)
                        break;
                    const auto *text
                        = reinterpret_cast<const char *>(sqlite3_column_text(s, slot.column));
                    qint64 stamp;
                    if (TDataSet::Loader::parseDateTime(
                            text, sqlite3_column_bytes(s, slot.column), &stamp))
                        loader.setStamp(slot.field, stamp);
                    break;
                }
                case FieldKind::Variant:
                    // A Variant field follows each value's own storage class, so one column can
                    // hold integers in some rows and text in others.
                    switch (type) {
                    case SQLITE_INTEGER:
                        loader.setVariant(
                            slot.field, QVariant(sqlite3_column_int64(s, slot.column)));
                        break;
                    case SQLITE_FLOAT:
                        loader.setVariant(
                            slot.field, QVariant(sqlite3_column_double(s, slot.column)));
                        break;
                    case SQLITE_BLOB:
                        loader.setVariant(slot.field,
                            QByteArray(
                                static_cast<const char *>(sqlite3_column_blob(s, slot.column)),
                                sqlite3_column_bytes(s, slot.column)));
                        break;
                    default:
                        loader.setVariant(slot.field,
                            QString::fromUtf8(
                                reinterpret_cast<const char *>(sqlite3_column_text(s, slot.column)),
                                sqlite3_column_bytes(s, slot.column)));
                        break;
                    }
                    break;
                // Text kinds copy the UTF-8 bytes directly into the column.
                default: {
                    const auto *text
                        = reinterpret_cast<const char *>(sqlite3_column_text(s, slot.column));
                    loader.setBytes(slot.field, text, sqlite3_column_bytes(s, slot.column));
                    break;
                }
                }
            }
            loader.endRow();
        }
        // A loop that ends on an error rather than SQLITE_DONE raises without calling finish.
        if (rc != SQLITE_DONE)
            fail(QString::fromUtf8(sqlite3_errmsg(h)), sql);
        loader.finish();
        return;
    }

    // PostgreSQL: libpq on the driver's own connection, so rows arrive as
    // text straight into the columns instead of one QVariant per value.
    PgResult result{pgSelect(select, sql, params, false)};
    PGresult *r = result.r;
    const int columnCount = PQnfields(r);
    QVector<TDataSet::Loader::ResultColumn> columns;
    QVector<Oid> types;
    for (int c = 0; c < columnCount; ++c) {
        columns.append({QString::fromUtf8(PQfname(r, c)), kindFromPostgresType(PQftype(r, c)),
            ColumnInfo::LengthOfPostgresType(PQftype(r, c), PQfmod(r, c))});
        types.append(PQftype(r, c));
    }
    TDataSet::Loader loader(set, columns);
    struct Slot
    {
        int column;
        int field;
        FieldKind kind;
        Oid type;
    };
    QVector<Slot> used;
    for (int c = 0; c < columnCount; ++c)
        if (loader.fieldFor(c) >= 0)
            used.append({c, loader.fieldFor(c), loader.kindOf(loader.fieldFor(c)), types[c]});
    const int rowCount = PQntuples(r);
    for (int row = 0; row < rowCount; ++row) {
        loader.beginRow();
        for (const Slot &slot : used) {
            if (PQgetisnull(r, row, slot.column))
                continue;
            const char *text = PQgetvalue(r, row, slot.column);
            const int size = PQgetlength(r, row, slot.column);
            switch (slot.kind) {
            case FieldKind::Integer:
            case FieldKind::Boolean: {
                // For the type number mapped to Boolean, libpq's text is "t" or "f"; it is stored
                // as 1 or 0.
                if (slot.type == 16) {
                    loader.setInt(slot.field, text[0] == 't' ? 1 : 0);
                    break;
                }
                long long v = 0;
                // A text that from_chars cannot read as a long long, such as one beyond its range,
                // is stored as a double instead.
                if (std::from_chars(text, text + size, v).ec == std::errc())
                    loader.setInt(slot.field, v);
                else
                    loader.setDouble(slot.field, QByteArray(text, size).toDouble());
                break;
            }
            case FieldKind::Float: {
                double v = 0;
                std::from_chars(text, text + size, v);
                loader.setDouble(slot.field, v);
                break;
            }
            case FieldKind::DateTime: {
                qint64 stamp;
                if (TDataSet::Loader::parseDateTime(text, size, &stamp))
                    loader.setStamp(slot.field, stamp);
                break;
            }
            case FieldKind::Blob: {
                // Only for the type number mapped to bytes is the text unescaped; other columns
                // declared Blob keep their text bytes.
                const QByteArray bytes
                    = slot.type == 17 ? decodeHexBytea(text, size) : QByteArray(text, size);
                loader.setBytes(slot.field, bytes.constData(), static_cast<int>(bytes.size()));
                break;
            }
            case FieldKind::Variant:
                // A Variant field is typed by the column's server type: boolean, integer or
                // floating numbers, unescaped bytes, and text for everything else.
                switch (slot.type) {
                case 16:
                    loader.setVariant(slot.field, QVariant(text[0] == 't'));
                    break;
                case 20:
                case 21:
                case 23:
                    loader.setVariant(slot.field, QVariant(QByteArray(text, size).toLongLong()));
                    break;
                case 700:
                case 701:
                case 1700:
                    loader.setVariant(slot.field, QVariant(QByteArray(text, size).toDouble()));
                    break;
                case 17:
                    loader.setVariant(slot.field, decodeHexBytea(text, size));
                    break;
                default:
                    loader.setVariant(slot.field, QString::fromUtf8(text, size));
                    break;
                }
                break;
            default:
                loader.setBytes(slot.field, text, size);
                break;
            }
        }
        loader.endRow();
    }
    loader.finish();
}

// Level 1 sends "begin" and deeper levels set a savepoint named for the level. For example, two
// BeginTrans calls followed by two CommitTrans calls send "begin", "savepoint qm_level_2",
// "release savepoint qm_level_2" and "commit". The level rises only after Execute succeeds.
int TDatabase::BeginTrans()
{
    ensureOpen();
    const int level = m_transactionLevel + 1;
    Execute(
        level == 1 ? QStringLiteral("begin") : QStringLiteral("savepoint qm_level_%1").arg(level));
    m_transactionLevel = level;
    return level;
}

// The level is lowered only after the statement succeeds, so a commit that throws leaves the depth
// unchanged.
void TDatabase::CommitTrans()
{
    if (m_transactionLevel <= 0)
        throw QmError(QStringLiteral("没有打开的事务可以提交"));
    const int level = m_transactionLevel;
    Execute(level == 1 ? QStringLiteral("commit")
                       : QStringLiteral("release savepoint qm_level_%1").arg(level));
    m_transactionLevel = level - 1;
}

// Does nothing when no transaction is open. The level is lowered before anything is sent, so a
// rollback that throws or finds the connection gone still leaves the depth reduced by one; when
// disconnected, nothing is sent.
void TDatabase::RollbackTrans()
{
    if (m_transactionLevel <= 0)
        return;
    const int level = m_transactionLevel;
    m_transactionLevel = level - 1;
    if (!Connected())
        return;
    if (level == 1) {
        Execute(QStringLiteral("rollback"));
    } else {
        // Rolling back to a savepoint keeps the savepoint, so it is released as well, which
        // returns to the outer level.
        Execute(QStringLiteral("rollback to savepoint qm_level_%1").arg(level));
        Execute(QStringLiteral("release savepoint qm_level_%1").arg(level));
    }
}

QString TDatabase::ConnectionValue(const QString &key) const
{
    return ConnectionString::value(m_connectionString, key);
}

sqlite3 *TDatabase::SqliteHandle()
{
    // Null on any other engine; otherwise the connection is opened first if needed.
    if (Engine() != SqlEngine::SQLite)
        return nullptr;
    ensureOpen();
    return sqliteHandle(QSqlDatabase::database(m_connectionName, false));
}

bool TDatabase::IsSqlServer() const
{
    // True for any provider other than SQLite.
    return Provider() != SqliteProvider;
}

const SqlDialect &TDatabase::Dialect() const
{
    const SqlEngine engine = Engine();
    // The dialect is rebuilt whenever the engine differs from the one it was made for, for example
    // after connecting to the other provider.
    if (!m_dialect || m_dialectEngine != engine) {
        m_dialect = SqlDialect::create(engine);
        m_dialectEngine = engine;
    }
    return *m_dialect;
}

QDateTime TDatabase::ServerNow()
{
    TDataSet set;
    // A query that returns no row gives an invalid QDateTime.
    Fill(set, Dialect().ServerNowQuery());
    if (set.IsEmpty())
        return QDateTime();
    return set.Fields(0)->AsDateTime();
}

// Turns a value into the form binding takes. Null or invalid values become an invalid QVariant.
// Date-times, and dates taken at the start of their day, become canonical text, and invalid ones
// become NULL. A bool becomes 1 or 0, and every other value passes through unchanged.
QVariant TDatabase::BindableValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? QVariant(SqlDialect::canonicalDateTime(dt)) : QVariant();
    }
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        return d.isValid() ? QVariant(SqlDialect::canonicalDateTime(d.startOfDay())) : QVariant();
    }
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return value;
    }
}

// ---------------------------------------------------------------- Batch

struct TDatabase::Batch::Private
{
    Private(TDatabase &database, const QString &statement)
        : db(database)
        , sql(statement)
    { }

    TDatabase &db;
    QString sql;
    // Position of each parameter name (lower case), in order of first use.
    QHash<QString, int> positions;
    int count = 0;
    std::unique_ptr<SqliteStatement> sqlite;
    // SQLite: the statement's own numbers of each position (a name written
    // twice has two).
    QVector<QVector<int>> numbers;
    // PostgreSQL: a statement prepared once on the driver's connection, and
    // the values bound by position (texts converted here are kept in owned).
    PGconn *pg = nullptr;
    QByteArray pgName;
    QList<QByteArray> owned;
    QVector<const char *> values;
    QVector<int> lengths;
    QVector<int> formats;

    // Positions run from 0 to ParameterCount() - 1; any other index raises with the statement
    // attached.
    void checkIndex(int index) const
    {
        if (index < 0 || index >= count)
            db.fail(
                QStringLiteral("参数位置 %1 超出范围(共 %2 个参数)").arg(index).arg(count), sql);
    }
    int runPostgres(const char *const *texts, const int *sizes, const int *kinds);
};

// Prepares sql once for many runs. On SQLite each distinct name, case ignored, gets a position in
// order of first use, together with every statement number it covers. For example, ":id, :name,
// :ID" gives position 0 to id, covering every number spelled that way, and position 1 to name.
TDatabase::Batch::Batch(TDatabase &db, const QString &sql)
    : d(std::make_unique<Private>(db, sql))
{
    db.ensureOpen();
    const QString translated = db.Dialect().translate(sql);
    QSqlDatabase qdb = QSqlDatabase::database(db.m_connectionName, false);
    if (db.Engine() == SqlEngine::SQLite) {
        d->sqlite = std::make_unique<SqliteStatement>(sqliteHandle(qdb), translated);
        if (!d->sqlite->ok())
            db.fail(d->sqlite->error(), sql);
        sqlite3_stmt *stmt = d->sqlite->handle();
        const int count = sqlite3_bind_parameter_count(stmt);
        for (int i = 1; i <= count; ++i) {
            const char *name = sqlite3_bind_parameter_name(stmt, i);
            if (!name)
                continue;
            const QString key = QString::fromUtf8(name + 1).toLower();
            auto it = d->positions.constFind(key);
            if (it == d->positions.constEnd()) {
                it = d->positions.insert(key, d->count++);
                d->numbers.append(QVector<int>());
            }
            d->numbers[*it].append(i);
        }
        return;
    }
    d->pg = postgresHandle(qdb);
    if (!d->pg)
        db.fail(QStringLiteral("无法取得 PostgreSQL 连接句柄"), sql);
    // A process-wide counter gives each batch its own server-side statement name, so batches on
    // one connection never collide.
    static std::atomic<int> batches{0};
    d->pgName = "qm_batch_" + QByteArray::number(++batches);
    QStringList names;
    const QByteArray statement = SqlDialect::positional(translated, &names).toUtf8();
    d->positions = PgParameters::positionsOf(names);
    d->count = static_cast<int>(names.size());
    d->owned = QList<QByteArray>(d->count);
    d->values = QVector<const char *>(d->count, nullptr);
    d->lengths = QVector<int>(d->count, 0);
    d->formats = QVector<int>(d->count, 0);
    PgResult prepared{PQprepare(d->pg, d->pgName.constData(), statement.constData(), 0, nullptr)};
    if (!prepared.r || PQresultStatus(prepared.r) != PGRES_COMMAND_OK)
        db.fail(
            QString::fromUtf8(prepared.r ? PQresultErrorMessage(prepared.r) : PQerrorMessage(d->pg))
                .trimmed(),
            sql);
}

TDatabase::Batch::~Batch()
{
    // Inside a failed transaction this fails too; the statement then goes
    // with the connection.
    if (d->pg)
        PQclear(PQexec(d->pg, ("deallocate " + d->pgName).constData()));
}

int TDatabase::Batch::Private::runPostgres(
    const char *const *texts, const int *sizes, const int *kinds)
{
    // Runs the prepared statement with the given arrays and asks for text results. Both a command
    // status and a rows status count as success.
    PgResult result{PQexecPrepared(pg, pgName.constData(), count, texts, sizes, kinds, 0)};
    const ExecStatusType status = result.r ? PQresultStatus(result.r) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        db.fail(QString::fromUtf8(result.r ? PQresultErrorMessage(result.r) : PQerrorMessage(pg))
                    .trimmed(),
            sql);
    // PQcmdTuples is empty for commands that report no count, which reads as 0.
    return QByteArray(PQcmdTuples(result.r)).toInt();
}

// On SQLite this resets the statement, which clears earlier bindings, and then binds by name, so a
// name not in the statement raises. On PostgreSQL it builds fresh arrays in which unnamed slots
// are NULL; values set earlier with Bind are not used.
int TDatabase::Batch::exec(const TDBParameters &params)
{
    if (d->sqlite) {
        d->sqlite->reset();
        if (!d->sqlite->bind(params, {}))
            d->db.fail(d->sqlite->error(), d->sql);
        return exec();
    }
    PgParameters bound;
    QString unknown;
    if (!bound.assign(d->positions, params, &unknown))
        d->db.fail(QStringLiteral("参数 :%1 没有出现在语句中").arg(unknown), d->sql);
    return d->runPostgres(
        bound.values.constData(), bound.lengths.constData(), bound.formats.constData());
}

int TDatabase::Batch::ParameterCount() const
{
    return d->count;
}

// Returns -1 for a name the statement does not use.
int TDatabase::Batch::ParameterIndex(const QString &name) const
{
    return d->positions.value(name.toLower(), -1);
}

// Binds by position after BindableValue. SQLite binds every statement number for the position at
// once. On PostgreSQL the converted text is kept in owned[index] and pointed to until the position
// is bound again.
void TDatabase::Batch::Bind(int index, const QVariant &value)
{
    d->checkIndex(index);
    const QVariant v = BindableValue(value);
    if (d->sqlite) {
        for (int slot : std::as_const(d->numbers[index]))
            if (!d->sqlite->bindValue(slot, v))
                d->db.fail(d->sqlite->error(), d->sql);
        return;
    }
    QByteArray &text = d->owned[index];
    // The format is reset to text on every call, so a position that earlier held bytes is sent as
    // text now.
    d->formats[index] = 0;
    if (!v.isValid()) {
        d->values[index] = nullptr;
        d->lengths[index] = 0;
        return;
    }
    if (v.typeId() == QMetaType::QByteArray) {
        text = v.toByteArray();
        d->formats[index] = 1;
    } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        text = QByteArray::number(v.toDouble(), 'g', 17);
    } else {
        text = v.toString().toUtf8();
    }
    d->values[index] = text.constData();
    d->lengths[index] = static_cast<int>(text.size());
}

// Binds UTF-8 text by position; a null pointer binds NULL. SQLite does not copy the bytes
// (SQLITE_STATIC), so the caller's buffer must stay unchanged until exec. PostgreSQL copies them
// into owned.
void TDatabase::Batch::BindText(int index, const char *utf8, qsizetype size)
{
    d->checkIndex(index);
    if (d->sqlite) {
        sqlite3_stmt *stmt = d->sqlite->handle();
        for (int slot : std::as_const(d->numbers[index])) {
            const int rc = utf8
                ? sqlite3_bind_text(stmt, slot, utf8, static_cast<int>(size), SQLITE_STATIC)
                : sqlite3_bind_null(stmt, slot);
            if (rc != SQLITE_OK)
                d->db.fail(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt))), d->sql);
        }
        return;
    }
    // libpq reads text parameters up to their terminating zero.
    d->formats[index] = 0;
    d->lengths[index] = static_cast<int>(size);
    if (!utf8) {
        d->values[index] = nullptr;
        return;
    }
    QByteArray &text = d->owned[index];
    // QByteArray keeps a zero after its data, which gives libpq the terminator it reads up to.
    text.resize(size);
    std::memcpy(text.data(), utf8, static_cast<size_t>(size));
    d->values[index] = text.constData();
}

// Runs with the current bindings and returns the rows changed. On an error the statement is reset
// before raising, so it can be stepped again later.
int TDatabase::Batch::exec()
{
    if (d->sqlite) {
        sqlite3_stmt *stmt = d->sqlite->handle();
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            const QString error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt)));
            sqlite3_reset(stmt);
            d->db.fail(error, d->sql);
        }
        const int changed = sqlite3_changes(sqlite3_db_handle(stmt));
        // Ready to be bound again; the values stay bound.
        sqlite3_reset(stmt);
        return changed;
    }
    return d->runPostgres(d->values.constData(), d->lengths.constData(), d->formats.constData());
}
