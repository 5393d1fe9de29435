#pragma once

#include "ConnectionString.h"
#include "DataGenerator.h"
#include "Database.h"
#include "Schema.h"
#include "SchemaUpgrade.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QVector>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sqlite3.h>

// Wall and CPU time of one run, in milliseconds.
struct Times
{
    double wall = 0;
    double cpu = 0;
};

inline double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Median wall and CPU time of one run of work, over repeat runs of loops each.
inline Times measure(int repeat, int loops, const std::function<void()> &work)
{
    QVector<double> walls;
    QVector<double> cpus;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        const double cpu0 = processCpuMs();
        timer.start();
        for (int l = 0; l < loops; ++l)
            work();
        walls.append(timer.nsecsElapsed() / 1e6 / loops);
        cpus.append((processCpuMs() - cpu0) / loops);
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    return {walls[walls.size() / 2], cpus[cpus.size() / 2]};
}

// One line: the program's and the floor's times and their ratios against the goal.
inline void report(const char *what, const Times &program, const Times &floor, double goal)
{
    std::printf("%-34s %9.3f ms wall %9.3f ms CPU | floor %9.3f ms wall %9.3f ms CPU | %.2fx wall "
                "%.2fx CPU (goal %.1fx)\n",
        what, program.wall, program.cpu, floor.wall, floor.cpu,
        floor.wall > 0 ? program.wall / floor.wall : 0, floor.cpu > 0 ? program.cpu / floor.cpu : 0,
        goal);
}

// The command-line options the benchmarks share, with their defaults.
struct BenchOptions
{
    int employees = 100000;
    // Employees of the generated company when --employees counts something
    // else (the rows a workbook imports); 0: the company has --employees.
    int company = 0;
    quint32 seed = 1;
    int repeat = 3;
    // Absolute; empty for a temporary database.
    QString dbFile;
    QString pgConnection;
    QString scripts;

    // Reads the options of accepted ("--employees", "--seed", "--repeat",
    // "--db", "--pg", "--scripts") from args (without the program); false for
    // any other argument, a missing or bad value, or fewer than one employee
    // or repetition.
    bool parse(const QStringList &args, const QStringList &accepted)
    {
        for (int i = 0; i < args.size(); ++i) {
            const QString &arg = args[i];
            if (!accepted.contains(arg) || i + 1 >= args.size())
                return false;
            const QString value = args[++i];
            bool ok = true;
            if (arg == QLatin1String("--employees"))
                employees = value.toInt(&ok);
            else if (arg == QLatin1String("--seed"))
                seed = value.toUInt(&ok);
            else if (arg == QLatin1String("--repeat"))
                repeat = value.toInt(&ok);
            else if (arg == QLatin1String("--db"))
                dbFile = QFileInfo(value).absoluteFilePath();
            else if (arg == QLatin1String("--pg"))
                pgConnection = value;
            else if (arg == QLatin1String("--scripts"))
                scripts = value;
            if (!ok || employees < 1 || repeat < 1)
                return false;
        }
        return true;
    }
};

inline QString BenchConnectionString(const QString &file)
{
    ConnectionString cs;
    cs.add(QStringLiteral("Provider"), TDatabase::SqliteProvider);
    cs.add(QStringLiteral("Data Source"), file);
    return cs.toString();
}

// A new SQLite database in file with the shipped schema and seed scripts,
// connected as db; false after printing why not.
inline bool CreateBenchSchema(TDatabase &db, const QString &file, const QString &scripts)
{
    sqlite3 *handle = nullptr;
    const bool created = sqlite3_open_v2(file.toUtf8().constData(), &handle,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        == SQLITE_OK;
    sqlite3_close(handle);
    if (!created || !db.Connect(BenchConnectionString(file)))
        return false;
    for (const QString &script :
        {QStringLiteral("schema.sqlite.sql"), QStringLiteral("seed.sql")}) {
        QString error;
        if (!Schema::RunScriptFile(db, QDir(scripts).filePath(script), &error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(script), qPrintable(error));
            return false;
        }
    }
    return true;
}

// The same with a generated company of employees (history up to today).
inline bool CreateBenchDatabase(
    TDatabase &db, const QString &file, const QString &scripts, int employees, quint32 seed = 1)
{
    if (!CreateBenchSchema(db, file, scripts))
        return false;
    DataGenerator::Options options;
    options.employees = employees;
    options.seed = seed;
    options.today = QDate::currentDate();
    QElapsedTimer timer;
    timer.start();
    DataGenerator(db, options).run();
    std::printf("generated %d employees in %.1f s\n", employees, timer.elapsed() / 1000.0);
    return true;
}

// A company kept from an earlier run follows the schema's later steps, as the
// program's own databases do when it starts.
// Raises QmError when a step fails.
inline void UpgradeBenchDatabase(TDatabase &db)
{
    const Schema::UpgradeReport report = Schema::UpgradeDatabase(db);
    if (!report.Done.isEmpty())
        std::printf("database upgraded from version %d to %d\n", report.From, report.To);
}

// The SQLite database in file: reused when it exists (a company generated by
// an earlier run), otherwise created as CreateBenchDatabase does.
inline bool OpenBenchDatabase(
    TDatabase &db, const QString &file, const QString &scripts, int employees, quint32 seed = 1)
{
    if (QFileInfo::exists(file)) {
        if (!db.Connect(BenchConnectionString(file)))
            return false;
        UpgradeBenchDatabase(db);
        return true;
    }
    return CreateBenchDatabase(db, file, scripts, employees, seed);
}

// The PostgreSQL database of --pg, given a generated company of employees
// when it has none yet.
inline bool OpenBenchPostgres(
    TDatabase &pg, const QString &connection, int employees, quint32 seed = 1)
{
    if (!pg.Connect(connection) || pg.Engine() != SqlEngine::PostgreSQL) {
        std::fprintf(stderr, "--pg needs a PostgreSQL connection string\n");
        return false;
    }
    UpgradeBenchDatabase(pg);
    TDataSet count;
    pg.Fill(count, QStringLiteral("select count(*) from employee"));
    if (count.Fields(0)->AsInteger() == 0) {
        DataGenerator::Options options;
        options.employees = employees;
        options.seed = seed;
        options.today = QDate::currentDate();
        DataGenerator(pg, options).run();
    }
    return true;
}
