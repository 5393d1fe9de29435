// What the program's backup and restore cost on a generated company with
// photos and attachments, against the engine's own tools on the same data in
// the same run: the sqlite3 shell's ".backup" and ".restore" (SQLite), plain
// pg_dump -Fc and pg_restore into the same database (PostgreSQL). The
// program's figures include what the raw tools do not do: checking the
// written file, and before a restore checking the chosen file and writing the
// safety copy; their parts are printed too. CPU counts this process and the
// tools it waited for (not the PostgreSQL server). See README.md.
#include "Backup.h"
#include "BenchMain.h"
#include "BenchSupport.h"
#include "Error.h"
#include "GridExport.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

double childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The wall and CPU times of runs of several kinds of work, taken in turns so
// that a load that changes meanwhile weighs on all of them alike; CPU counts
// the child processes waited for too.
class Runs
{
public:
    void add(int kind, const std::function<void()> &work)
    {
        QElapsedTimer timer;
        const double cpu0 = processCpuMs() + childrenCpuMs();
        timer.start();
        work();
        m_walls[kind].append(timer.nsecsElapsed() / 1e6);
        m_cpus[kind].append(processCpuMs() + childrenCpuMs() - cpu0);
    }
    Times median(int kind) const
    {
        QVector<double> walls = m_walls.value(kind), cpus = m_cpus.value(kind);
        std::sort(walls.begin(), walls.end());
        std::sort(cpus.begin(), cpus.end());
        return {walls.value(walls.size() / 2), cpus.value(cpus.size() / 2)};
    }

private:
    QMap<int, QVector<double>> m_walls, m_cpus;
};

void run(const QString &program, const QStringList &args,
    const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        throw QmError(
            program + QStringLiteral(": ") + QString::fromUtf8(process.readAllStandardError()));
}

// Counts the progress reports, as the window would show them.
class Counter : public TExportProgress
{
public:
    bool Update(int, int) override
    {
        ++reports;
        return true;
    }
    int reports = 0;
};

QProcessEnvironment pgEnv(TDatabase &db)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), db.DataSource());
    env.insert(QStringLiteral("PGPORT"), db.ConnectionValue(QStringLiteral("Port")));
    env.insert(QStringLiteral("PGUSER"), db.ConnectionValue(QStringLiteral("User ID")));
    env.insert(QStringLiteral("PGDATABASE"), db.ConnectionValue(QStringLiteral("Initial Catalog")));
    return env;
}

// The floor and the program, repeat times in turns; then the parts of a restore.
// safetyCopy does what the restore's safety copy does, as far as a caller can.
void compare(TDatabase &db, const QString &folder, int repeat, double goal,
    const std::function<void(const QString &file)> &rawBackup,
    const std::function<void(const QString &file)> &rawRestore,
    const std::function<void(const QString &file)> &safetyCopy, const char *safetyName)
{
    const QString raw = QDir(folder).filePath(QStringLiteral("raw.bak"));
    const QString ours = QDir(folder).filePath(QStringLiteral("ours.bak"));
    const QString safety = QDir(folder).filePath(QStringLiteral("safety.bak"));
    Counter counter;
    enum { FloorBackup, ProgramBackup, FloorRestore, Check, SafetyCopy, ProgramRestore };
    Runs runs;
    for (int i = 0; i < repeat; ++i) {
        runs.add(FloorBackup, [&] {
            QFile::remove(raw);
            db.SetConnected(false);
            rawBackup(raw);
        });
        runs.add(ProgramBackup, [&] {
            QFile::remove(ours);
            counter.reports = 0;
            Backup::BackupTo(db, ours, &counter);
        });
        runs.add(FloorRestore, [&] {
            db.SetConnected(false);
            rawRestore(raw);
        });
        runs.add(Check, [&] { Backup::CheckBackupFile(db, ours); });
        runs.add(SafetyCopy, [&] {
            QFile::remove(safety);
            safetyCopy(safety);
        });
        QFile::remove(safety);
        runs.add(ProgramRestore, [&] { QFile::remove(Backup::RestoreFrom(db, ours, folder)); });
    }
    const Times programBackup = runs.median(ProgramBackup), check = runs.median(Check),
                copy = runs.median(SafetyCopy);
    std::printf("backup file %.1f MiB, %d progress reports per backup\n",
        QFileInfo(ours).size() / 1048576.0, counter.reports);
    report("backup", programBackup, runs.median(FloorBackup), goal);
    report("restore", runs.median(ProgramRestore), runs.median(FloorRestore), goal);
    std::printf("  parts of the restore: checking the chosen file %.0f ms wall %.0f ms CPU, which "
                "runs beside the safety copy %.0f ms wall %.0f ms CPU (%s) and the copy\n",
        check.wall, check.cpu, copy.wall, copy.cpu, safetyName);
}

void benchSqlite(TDatabase &db, const QString &folder, int repeat)
{
    const QString live = db.DataSource();
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        throw QmError(QStringLiteral("the sqlite3 shell is needed for the floor"));
    std::printf("\nSQLite, %s (%.1f MiB), median of %d; the floor is the sqlite3 shell\n",
        qPrintable(live), QFileInfo(live).size() / 1048576.0, repeat);
    compare(
        db, folder, repeat, 1.5,
        [&](const QString &file) {
            run(shell, {live, QStringLiteral(".backup '%1'").arg(file)});
        },
        [&](const QString &file) {
            run(shell, {live, QStringLiteral(".restore '%1'").arg(file)});
        },
        [&](const QString &file) { Backup::BackupTo(db, file); }, "a backup");
}

void benchPostgres(TDatabase &db, const QString &folder, int repeat)
{
    const QProcessEnvironment env = pgEnv(db);
    std::printf("\nPostgreSQL, database %s, median of %d; both sides run the tools as child "
                "processes, whose server's CPU is not counted\n",
        qPrintable(db.ConnectionValue(QStringLiteral("Initial Catalog"))), repeat);
    compare(
        db, folder, repeat, 1.3,
        [&](const QString &file) {
            run(Backup::PostgresTool(QStringLiteral("pg_dump")),
                {QStringLiteral("-Fc"), QStringLiteral("-f"), file}, env);
        },
        [&](const QString &file) {
            run(Backup::PostgresTool(QStringLiteral("pg_restore")),
                {QStringLiteral("--single-transaction"), QStringLiteral("--clean"),
                    QStringLiteral("--if-exists"), QStringLiteral("--no-owner"),
                    QStringLiteral("-d"), db.ConnectionValue(QStringLiteral("Initial Catalog")),
                    file},
                env);
        },
        [&](const QString &file) {
            run(Backup::PostgresTool(QStringLiteral("pg_dump")),
                {QStringLiteral("-Fc"), QStringLiteral("-Z0"), QStringLiteral("-f"), file}, env);
        },
        "pg_dump -Z0, without the program's check of it");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    return RunBench(BenchOptions(),
        {QStringLiteral("--employees"), QStringLiteral("--repeat"), QStringLiteral("--db"),
            QStringLiteral("--pg")},
        [&folder](BenchEngine &engine, const BenchOptions &options) {
            if (!engine.sqlite) {
                benchPostgres(engine.db, folder.path(), options.repeat);
                return;
            }
            TDataSet counts;
            engine.db.Fill(counts,
                QStringLiteral("select (select count(*) from employee), (select count(*) from "
                               "photo), (select count(*) from empimages)"));
            std::printf("%d employees, %d photos, %d attachments\n", counts.Fields(0)->AsInteger(),
                counts.Fields(1)->AsInteger(), counts.Fields(2)->AsInteger());
            benchSqlite(engine.db, folder.path(), options.repeat);
        });
}
