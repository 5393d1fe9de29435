// What the program's backup and restore cost on a generated company with
// photos and attachments, against the engine's own tools on the same data in
// the same run: the sqlite3 shell's ".backup" and ".restore" (SQLite), plain
// pg_dump -Fc and pg_restore into the same database (PostgreSQL). The
// program's figures include what the raw tools do not do: checking the
// written file, and before a restore checking the chosen file and writing the
// safety copy; their parts are printed too. See README.md.
#include "Backup.h"
#include "BenchSupport.h"
#include "Error.h"
#include "GridExport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double timeMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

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

void report(const char *what, double program, double floor, double goal)
{
    std::printf("%-28s %9.0f ms | floor %9.0f ms | %.2fx (goal %.1fx)\n", what, program, floor,
        floor > 0 ? program / floor : 0, goal);
}

QProcessEnvironment pgEnv(TDatabase &db)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), db.DataSource());
    env.insert(QStringLiteral("PGPORT"), db.ConnectionValue(QStringLiteral("Port")));
    env.insert(QStringLiteral("PGUSER"), db.ConnectionValue(QStringLiteral("User ID")));
    env.insert(QStringLiteral("PGDATABASE"), db.ConnectionValue(QStringLiteral("Initial Catalog")));
    return env;
}

void benchSqlite(TDatabase &db, const QString &folder, int repeat)
{
    const QString live = db.DataSource();
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        throw QmError(QStringLiteral("the sqlite3 shell is needed for the floor"));
    std::printf("database %s: %.1f MiB\n", qPrintable(live), QFileInfo(live).size() / 1048576.0);
    const QString raw = QDir(folder).filePath(QStringLiteral("raw.bak"));
    const QString ours = QDir(folder).filePath(QStringLiteral("ours.bak"));
    QVector<double> rawBackup, ourBackup, rawRestore, ourRestore, check;
    int reports = 0;
    for (int i = 0; i < repeat; ++i) {
        QFile::remove(raw);
        QFile::remove(ours);
        db.SetConnected(false);
        rawBackup << timeMs([&] { run(shell, {live, QStringLiteral(".backup '%1'").arg(raw)}); });
        Counter counter;
        ourBackup << timeMs([&] { Backup::BackupTo(db, ours, &counter); });
        reports = counter.reports;
        db.SetConnected(false);
        rawRestore << timeMs([&] { run(shell, {live, QStringLiteral(".restore '%1'").arg(raw)}); });
        check << timeMs([&] { Backup::CheckBackupFile(db, ours); });
        QString safety;
        ourRestore << timeMs([&] { safety = Backup::RestoreFrom(db, ours, folder); });
        QFile::remove(safety);
    }
    std::printf("\nSQLite, median of %d (%d progress reports per backup)\n", repeat, reports);
    report("backup", median(ourBackup), median(rawBackup), 1.5);
    report("restore", median(ourRestore), median(rawRestore), 1.5);
    std::printf(
        "  the restore includes checking the chosen file (%.0f ms) and a safety copy, which is "
        "a backup (%.0f ms)\n",
        median(check), median(ourBackup));
}

void benchPostgres(TDatabase &db, const QString &folder, int repeat)
{
    const QProcessEnvironment env = pgEnv(db);
    const QString raw = QDir(folder).filePath(QStringLiteral("raw.dump"));
    const QString ours = QDir(folder).filePath(QStringLiteral("ours.dump"));
    QVector<double> rawBackup, ourBackup, rawRestore, ourRestore, check;
    for (int i = 0; i < repeat; ++i) {
        QFile::remove(raw);
        QFile::remove(ours);
        db.SetConnected(false);
        rawBackup << timeMs([&] {
            run(Backup::PostgresTool(QStringLiteral("pg_dump")),
                {QStringLiteral("-Fc"), QStringLiteral("-f"), raw}, env);
        });
        ourBackup << timeMs([&] { Backup::BackupTo(db, ours); });
        db.SetConnected(false);
        rawRestore << timeMs([&] {
            run(Backup::PostgresTool(QStringLiteral("pg_restore")),
                {QStringLiteral("--single-transaction"), QStringLiteral("--clean"),
                    QStringLiteral("--if-exists"), QStringLiteral("--no-owner"),
                    QStringLiteral("-d"), db.ConnectionValue(QStringLiteral("Initial Catalog")),
                    raw},
                env);
        });
        check << timeMs([&] { Backup::CheckBackupFile(db, ours); });
        QString safety;
        ourRestore << timeMs([&] { safety = Backup::RestoreFrom(db, ours, folder); });
        QFile::remove(safety);
    }
    std::printf("\nPostgreSQL %s, median of %d; dump %.1f MiB\n",
        qPrintable(db.ConnectionValue(QStringLiteral("Initial Catalog"))), repeat,
        QFileInfo(ours).size() / 1048576.0);
    report("backup", median(ourBackup), median(rawBackup), 1.3);
    report("restore", median(ourRestore), median(rawRestore), 1.3);
    std::printf(
        "  the restore includes checking the chosen file (%.0f ms) and a safety copy, which is "
        "a backup (%.0f ms)\n",
        median(check), median(ourBackup));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    BenchOptions options;
    options.scripts = QStringLiteral(QM_DB_SCRIPTS_DIR);
    if (!options.parse(app.arguments().mid(1),
            {QStringLiteral("--employees"), QStringLiteral("--repeat"), QStringLiteral("--db"),
                QStringLiteral("--pg")})) {
        std::fprintf(stderr,
            "usage: bench_backup [--employees N] [--repeat N] [--db FILE] [--pg CONNECTION]\n");
        return 2;
    }
    QTemporaryDir folder;
    try {
        TDatabase db;
        const QString file = options.dbFile.isEmpty()
            ? QDir(folder.path()).filePath(QStringLiteral("bench.db"))
            : options.dbFile;
        if (QFileInfo::exists(file)) {
            if (!db.Connect(BenchConnectionString(file)))
                return 1;
        } else if (!CreateBenchDatabase(db, file, options.scripts, options.employees)) {
            return 1;
        }
        TDataSet counts;
        db.Fill(counts,
            QStringLiteral("select (select count(*) from employee), (select count(*) from photo), "
                           "(select count(*) from empimages)"));
        std::printf("%d employees, %d photos, %d attachments\n", counts.Fields(0)->AsInteger(),
            counts.Fields(1)->AsInteger(), counts.Fields(2)->AsInteger());
        benchSqlite(db, folder.path(), options.repeat);

        if (!options.pgConnection.isEmpty()) {
            TDatabase pg;
            if (!pg.Connect(options.pgConnection) || pg.Engine() != SqlEngine::PostgreSQL)
                return 1;
            TDataSet count;
            pg.Fill(count, QStringLiteral("select count(*) from employee"));
            if (count.Fields(0)->AsInteger() == 0) {
                DataGenerator::Options generate;
                generate.employees = options.employees;
                generate.today = QDate::currentDate();
                DataGenerator(pg, generate).run();
            }
            benchPostgres(pg, folder.path(), options.repeat);
        }
    } catch (const QmError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
