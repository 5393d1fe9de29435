// A program the kill tests start and kill: it backs a database up, or
// restores it from a file, reporting every progress step on standard output.
//
//   qmbackupkill backup DB TARGET [PAUSE]
//   qmbackupkill restore DB SOURCE SAFETYDIR [PAUSE]
//
// DB is a SQLite file or a whole connection string ("Provider=...").
//
// With PAUSE n it stops for good at its nth progress report (after printing
// "paused"), with PAUSE "done total" at the first report of these values, so the test can kill it
// at exactly that moment; without it, each report takes a few milliseconds, so a kill after a delay
// lands mid-work.
#include "Backup.h"
#include "ConnectionString.h"
#include "Database.h"
#include "Error.h"
#include "GridExport.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

namespace {

class Reporter : public TExportProgress
{
public:
    explicit Reporter(const QString &pause)
        : m_pauseAt(pause.toInt())
        , m_pauseOn(pause.contains(QLatin1Char(' ')) ? pause : QString())
    { }
    bool Update(int done, int total) override
    {
        ++m_count;
        std::printf("%d %d %d\n", m_count, done, total);
        std::fflush(stdout);
        if (m_count == m_pauseAt || m_pauseOn == QStringLiteral("%1 %2").arg(done).arg(total)) {
            std::printf("paused\n");
            std::fflush(stdout);
            for (;;)
                QThread::sleep(1);
        }
        QThread::msleep(3);
        return true;
    }

private:
    int m_pauseAt;
    QString m_pauseOn;
    int m_count = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool restore = args.value(0) == QLatin1String("restore");
    if (args.size() < (restore ? 4 : 3)) {
        std::fprintf(stderr,
            "usage: qmbackupkill backup DB TARGET [PAUSE] | restore DB SOURCE SAFETYDIR [PAUSE]\n");
        return 2;
    }
    QString connection = args[1];
    if (!connection.startsWith(QLatin1String("Provider="), Qt::CaseInsensitive)) {
        ConnectionString cs;
        cs.add(QStringLiteral("Provider"), TDatabase::SqliteProvider);
        cs.add(QStringLiteral("Data Source"), args[1]);
        connection = cs.toString();
    }
    TDatabase db;
    if (!db.Connect(connection)) {
        std::fprintf(stderr, "%s\n", qPrintable(db.LastConnectError()));
        return 1;
    }
    Reporter reporter(args.value(restore ? 4 : 3));
    try {
        if (restore)
            Backup::RestoreFrom(db, args[2], args[3], &reporter);
        else
            Backup::BackupTo(db, args[2], &reporter);
    } catch (const QmError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    std::printf("done\n");
    return 0;
}
