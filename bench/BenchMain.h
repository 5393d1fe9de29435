#pragma once

// What every benchmark's main does around its own measurements: read the
// shared options, open the generated company on SQLite (and on PostgreSQL
// with --pg), hand each engine to the measurements with a raw connection to
// the same data for the floor, and turn errors into a message and exit code 1.

#include "BenchFloor.h"
#include "BenchSupport.h"
#include "Database.h"
#include "Error.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>

// One engine's run: the program's connection (also TheDatabase while the
// measurements run) and a raw read-only connection to the same database,
// sqlite or pg by engine.
struct BenchEngine
{
    TDatabase &db;
    sqlite3 *sqlite = nullptr;
    PGconn *pg = nullptr;
    // The SQLite file; empty on PostgreSQL.
    QString file;
};

// The keyed raw selects on the engine's raw connection.
inline std::unique_ptr<KeyFloor> KeyFloorOf(const BenchEngine &engine)
{
    if (engine.sqlite) {
        auto floor = std::make_unique<SqliteKeyFloor>();
        floor->db = engine.sqlite;
        return floor;
    }
    auto floor = std::make_unique<PostgresKeyFloor>();
    floor->conn = engine.pg;
    return floor;
}

inline int BenchUsage(const QStringList &accepted, const BenchOptions &defaults)
{
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QString synopsis;
    QString lines;
    const auto line = [&lines](const char *option, const QString &text) {
        lines += QStringLiteral("  %1 %2\n").arg(QLatin1String(option), -16).arg(text);
    };
    for (const QString &option : accepted) {
        if (option == QLatin1String("--employees")) {
            synopsis += QStringLiteral(" [--employees N]");
            line("--employees N",
                defaults.company > 0
                    ? QStringLiteral("employees to measure (default %1); the generated company "
                                     "has %2")
                          .arg(defaults.employees)
                          .arg(defaults.company)
                    : QStringLiteral("employees to generate (default %1)").arg(defaults.employees));
        } else if (option == QLatin1String("--seed")) {
            synopsis += QStringLiteral(" [--seed N]");
            line("--seed N",
                QStringLiteral("seed of the generated company (default %1)").arg(defaults.seed));
        } else if (option == QLatin1String("--repeat")) {
            synopsis += QStringLiteral(" [--repeat N]");
            line("--repeat N",
                QStringLiteral("runs of each measurement, the median is shown (default %1)")
                    .arg(defaults.repeat));
        } else if (option == QLatin1String("--db")) {
            synopsis += QStringLiteral(" [--db FILE]");
            line("--db FILE",
                QStringLiteral("keep the SQLite database in FILE and reuse it when it exists"));
        } else if (option == QLatin1String("--scripts")) {
            synopsis += QStringLiteral(" [--scripts DIR]");
            line("--scripts DIR",
                QStringLiteral("folder of the schema and seed scripts (default %1)")
                    .arg(QStringLiteral(QM_DB_SCRIPTS_DIR)));
        } else if (option == QLatin1String("--pg")) {
            synopsis += QStringLiteral(" [--pg CONNECTION]");
            line("--pg CONNECTION",
                QStringLiteral("the same on PostgreSQL (an empty database is filled first)"));
        }
    }
    std::fprintf(
        stderr, "usage: %s%s\n%s", qPrintable(name), qPrintable(synopsis), qPrintable(lines));
    return 2;
}

// Parses the program's arguments (the options of accepted, with defaults),
// then runs measure on the SQLite company kept in --db (a temporary one
// otherwise; generated when the file does not exist) and, with --pg, on the
// PostgreSQL company (generated when its employee table is empty); the
// company has options.company employees, or --employees without it. Returns
// main's exit code.
inline int RunBench(BenchOptions defaults, const QStringList &accepted,
    const std::function<void(BenchEngine &, const BenchOptions &)> &measure)
{
    BenchOptions options = defaults;
    if (!options.parse(QCoreApplication::arguments().mid(1), accepted))
        return BenchUsage(accepted, defaults);
    const int company = options.company > 0 ? options.company : options.employees;
    QTemporaryDir dir;
    const QString file
        = options.dbFile.isEmpty() ? dir.filePath(QStringLiteral("bench.db")) : options.dbFile;
    try {
        TDatabase db;
        const QString scripts
            = options.scripts.isEmpty() ? QStringLiteral(QM_DB_SCRIPTS_DIR) : options.scripts;
        if (!OpenBenchDatabase(db, file, scripts, company, options.seed))
            return 1;
        sqlite3 *raw = nullptr;
        if (sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr)
            != SQLITE_OK) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(file));
            sqlite3_close(raw);
            return 1;
        }
        std::printf("SQLite %s, %s\n", sqlite3_libversion(), qPrintable(file));
        BenchEngine sqlite{db, raw, nullptr, file};
        TheDatabase = &db;
        measure(sqlite, options);
        TheDatabase = nullptr;
        sqlite3_close(raw);

        if (!options.pgConnection.isEmpty()) {
            TDatabase pg;
            if (!OpenBenchPostgres(pg, options.pgConnection, company, options.seed))
                return 1;
            PGconn *conn = OpenLibpq(pg);
            if (!conn)
                return 1;
            std::printf(
                "\nPostgreSQL %d, %s\n", PQserverVersion(conn), qPrintable(pg.DataSource()));
            BenchEngine postgres{pg, nullptr, conn, QString()};
            TheDatabase = &pg;
            measure(postgres, options);
            TheDatabase = nullptr;
            PQfinish(conn);
        }
    } catch (const QmError &e) {
        TheDatabase = nullptr;
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const SilentAbort &) {
        TheDatabase = nullptr;
        return 1;
    }
    return 0;
}
