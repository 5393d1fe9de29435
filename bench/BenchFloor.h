#pragma once

// The floor the benchmarks measure the program against: reading every value
// of a select straight from the engine's C API (sqlite3, libpq), with the
// values' own size, the heap in use and wall and CPU time of repeated runs.

#include "DataSet.h"
#include "Database.h"
#include "Error.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QVector>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <malloc.h>
#include <sqlite3.h>
#include <time.h>

// One column of the measured select: the expression, the name it comes back
// under and the kind an entity set declares for it.
struct Column
{
    QString expression;
    QString name;
    FieldKind kind;
};

// What the values themselves take: text bytes as UTF-8, 4 per integer, 8 per
// float or date-time, 1 per boolean, nothing for NULL.
struct OwnSize
{
    qint64 rows = 0;
    qint64 textBytes = 0;
    qint64 integers = 0;
    qint64 floats = 0;
    qint64 dates = 0;
    qint64 nulls = 0;
    qint64 checksum = 0; // keeps the reads from being optimised away

    qint64 bytes() const { return textBytes + 4 * integers + 8 * floats + 8 * dates; }
    bool operator==(const OwnSize &o) const
    {
        return rows == o.rows && textBytes == o.textBytes && integers == o.integers
            && floats == o.floats && dates == o.dates && nulls == o.nulls;
    }
    void count(FieldKind kind, qint64 size)
    {
        switch (kind) {
        case FieldKind::Integer:
            ++integers;
            break;
        case FieldKind::Float:
            ++floats;
            break;
        case FieldKind::DateTime:
            ++dates;
            break;
        default:
            textBytes += size;
            break;
        }
    }
};

inline OwnSize sqliteStepLoop(sqlite3 *db, const QString &sql, const QVector<Column> &columns)
{
    OwnSize own;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &stmt, nullptr)
        != SQLITE_OK)
        throw QmError(QString::fromUtf8(sqlite3_errmsg(db)));
    const int count = static_cast<int>(columns.size());
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++own.rows;
        for (int c = 0; c < count; ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
                ++own.nulls;
                continue;
            }
            const FieldKind kind = columns[c].kind;
            switch (kind) {
            case FieldKind::Integer:
                own.checksum += sqlite3_column_int64(stmt, c);
                own.count(kind, 0);
                break;
            case FieldKind::Float:
                own.checksum += static_cast<qint64>(sqlite3_column_double(stmt, c));
                own.count(kind, 0);
                break;
            default: {
                const unsigned char *value = sqlite3_column_text(stmt, c);
                const int bytes = sqlite3_column_bytes(stmt, c);
                own.checksum += value[0] + bytes;
                own.count(kind, bytes);
                break;
            }
            }
        }
    }
    sqlite3_finalize(stmt);
    return own;
}

inline OwnSize libpqLoop(PGconn *conn, const QString &sql, const QVector<Column> &columns)
{
    OwnSize own;
    PGresult *result = PQexec(conn, sql.toUtf8().constData());
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
        const QString error = QString::fromUtf8(PQresultErrorMessage(result));
        PQclear(result);
        throw QmError(error);
    }
    const int rows = PQntuples(result);
    const int count = static_cast<int>(columns.size());
    for (int r = 0; r < rows; ++r) {
        ++own.rows;
        for (int c = 0; c < count; ++c) {
            if (PQgetisnull(result, r, c)) {
                ++own.nulls;
                continue;
            }
            const char *value = PQgetvalue(result, r, c);
            const int bytes = PQgetlength(result, r, c);
            own.checksum += value[0] + bytes;
            own.count(columns[c].kind, bytes);
        }
    }
    PQclear(result);
    return own;
}

// Bytes in use on the heap. Blocks above the mmap threshold (the large
// column arrays, at least in the first fills) are counted in hblkhd, not in
// uordblks, so uordblks alone would miss most of a set.
struct Heap
{
    qint64 uordblks = 0;
    qint64 hblkhd = 0;

    static Heap now()
    {
        const struct mallinfo2 info = mallinfo2();
        return {static_cast<qint64>(info.uordblks), static_cast<qint64>(info.hblkhd)};
    }
    qint64 total() const { return uordblks + hblkhd; }
};

inline QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 0);
}

// Wall time (QElapsedTimer) and the process's CPU time of repeated runs. The
// machines this runs on are shared, so the CPU time is the steadier figure.
struct Timing
{
    QVector<double> wall;
    QVector<double> cpu;

    void measure(const std::function<void()> &work)
    {
        timespec cpuStart{}, cpuEnd{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
        QElapsedTimer timer;
        timer.start();
        work();
        wall.append(timer.nsecsElapsed() / 1e6);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);
        cpu.append(
            (cpuEnd.tv_sec - cpuStart.tv_sec) * 1e3 + (cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e6);
    }
};

// A libpq connection to the database pg is connected to, in UTF-8; nullptr
// (with the reason on stderr) when it fails.
inline PGconn *OpenLibpq(const TDatabase &pg)
{
    const char *keys[] = {"host", "port", "dbname", "user", "password", nullptr};
    const QByteArray values[]
        = {pg.DataSource().toUtf8(), pg.ConnectionValue(QStringLiteral("Port")).toUtf8(),
            pg.ConnectionValue(QStringLiteral("Initial Catalog")).toUtf8(),
            pg.ConnectionValue(QStringLiteral("User ID")).toUtf8(),
            pg.ConnectionValue(QStringLiteral("Password")).toUtf8()};
    const char *valuePointers[] = {values[0].constData(), values[1].constData(),
        values[2].constData(), values[3].constData(), values[4].constData(), nullptr};
    PGconn *conn = PQconnectdbParams(keys, valuePointers, 0);
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "libpq: %s", PQerrorMessage(conn));
        PQfinish(conn);
        return nullptr;
    }
    PQclear(PQexec(conn, "set client_encoding to 'UTF8'"));
    return conn;
}

// Steps stmt through every row reading each value by its kind, then
// finalizes it; returns a checksum of the values.
inline qint64 SqliteChecksum(sqlite3_stmt *stmt)
{
    qint64 sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER:
                sum += sqlite3_column_int64(stmt, c);
                break;
            case SQLITE_FLOAT:
                sum += static_cast<qint64>(sqlite3_column_double(stmt, c));
                break;
            default:
                sum += sqlite3_column_bytes(stmt, c) + sqlite3_column_text(stmt, c)[0];
                break;
            }
        }
    }
    sqlite3_finalize(stmt);
    return sum;
}

// Reads every value of result as text, then clears it; returns a checksum.
inline qint64 PostgresChecksum(PGresult *result)
{
    qint64 sum = 0;
    for (int row = 0; row < PQntuples(result); ++row)
        for (int c = 0; c < PQnfields(result); ++c)
            if (!PQgetisnull(result, row, c))
                sum += PQgetlength(result, row, c) + PQgetvalue(result, row, c)[0];
    PQclear(result);
    return sum;
}

// Raw selects keyed by one integer parameter (:Key), read through the
// engine's own API: the floor for windows that show one record's rows.
struct KeyFloor
{
    virtual ~KeyFloor() = default;
    // Reads every value of every row; returns a checksum.
    virtual qint64 select(const QByteArray &sql, int key) = 0;
    // The first column of the first row as bytes.
    virtual QByteArray bytes(const QByteArray &sql, int key) = 0;
};

struct SqliteKeyFloor : KeyFloor
{
    sqlite3 *db = nullptr;
    qint64 select(const QByteArray &sql, int key) override
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &stmt, nullptr);
        sqlite3_bind_int(stmt, 1, key);
        return SqliteChecksum(stmt);
    }
    QByteArray bytes(const QByteArray &sql, int key) override
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &stmt, nullptr);
        sqlite3_bind_int(stmt, 1, key);
        QByteArray result;
        if (sqlite3_step(stmt) == SQLITE_ROW)
            result = QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, 0)),
                sqlite3_column_bytes(stmt, 0));
        sqlite3_finalize(stmt);
        return result;
    }
};

struct PostgresKeyFloor : KeyFloor
{
    PGconn *conn = nullptr;
    PGresult *run(const QByteArray &sql, int key, int format)
    {
        const QByteArray value = QByteArray::number(key);
        const char *values[] = {value.constData()};
        return PQexecParams(conn, sql.constData(), 1, nullptr, values, nullptr, nullptr, format);
    }
    qint64 select(const QByteArray &sql, int key) override
    {
        PGresult *r = run(sql, key, 0);
        return PostgresChecksum(r);
    }
    QByteArray bytes(const QByteArray &sql, int key) override
    {
        // Binary results: the bytes as they are, the cheapest way there is.
        PGresult *r = run(sql, key, 1);
        QByteArray result;
        if (PQntuples(r) == 1)
            result = QByteArray(PQgetvalue(r, 0, 0), PQgetlength(r, 0, 0));
        PQclear(r);
        return result;
    }
};

// sql in the engine's dialect with :Key as its positional parameter.
inline QByteArray KeyedSql(TDatabase &db, const QString &sql)
{
    QString translated = db.Dialect().translate(sql);
    if (db.Engine() == SqlEngine::PostgreSQL)
        translated.replace(QStringLiteral(":Key"), QStringLiteral("$1"));
    else
        translated.replace(QStringLiteral(":Key"), QStringLiteral("?1"));
    return translated.toUtf8();
}

inline double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

inline double mib(qint64 bytes)
{
    return bytes / (1024.0 * 1024.0);
}
