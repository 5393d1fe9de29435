#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

class TDatabase;
class TExportProgress;

// Backing the database up to a file and restoring it from one, and the
// automatic backup when the program ends.
//
// SQLite: the live database file is copied under a read transaction into a
// temporary file beside the target, which is checked and then renamed into
// place, so a file under a final name is always whole. A restore checks the
// chosen file, keeps a safety copy of the current data and copies the file
// into the live database in one transaction of the engine, whose last page
// waits for the full check of the file: a failure, a damaged file, or the
// process dying half-way, leaves the old contents.
//
// PostgreSQL: pg_dump in its custom format and pg_restore in one transaction
// (the tools of the newest PostgreSQL installed, or of QM_PG_BIN), which also
// drops tables the archive does not hold. Where schema public holds only our
// tables, the restore loads the archive into a new public beside the old one
// while the safety copy is written, and commits once that copy was checked.
// The tools die with the program. The files are written on this workstation,
// not on the server. The password reaches the tools through their
// environment, never their command line.
//
// Every failure raises QmError with a finished Chinese message.
namespace Backup {

// The schedules of table backup's TypeId.
enum Schedule { Never = 0, EveryExit = 1, Mondays = 2, FirstOfMonth = 3 };

struct RBackupSettings
{
    int TypeId = Never;
    // The folder, without a trailing separator.
    QString BackDir;
};

// The one row of table backup (defaults without it); no folder chosen yet
// reads as Locations::DefaultBackupFolder().
RBackupSettings ReadSettings(TDatabase &db);
// Updates the row, or inserts it when it is missing. The folder is stored as
// a folder, without a trailing separator.
void SaveSettings(TDatabase &db, const RBackupSettings &settings);
// A stored or typed folder without its trailing separators ("\" or "/"), as
// older versions stored it with one; the root stays "/".
QString FolderOf(const QString &stored);

bool ScheduleApplies(int typeId, const QDate &day);
// "bak" + yyyyMMdd + ".bak" in folder; when that file exists already, the
// time of day is added ("bak20240115-093012.bak"), so no backup replaces an
// older one.
QString AutoBackupFile(const QString &folder, const QDateTime &now);

// Writes a backup of the connected database to path (replacing a file of
// that name only once the new one is written and checked). Progress may
// cancel: then nothing is left behind and the result is false.
bool BackupTo(TDatabase &db, const QString &path, TExportProgress *progress = nullptr);

// Checks that path is a backup this program can restore: a database of ours
// (every table of its version there, and not newer than this program knows)
// that reads back whole. Raises QmError saying why not.
void CheckBackupFile(TDatabase &db, const QString &path);

// Checks path, writes a safety copy of the current data into safetyFolder
// (empty: beside the SQLite database file, or beside the PostgreSQL backup), then replaces the data
// with the file's in one step. Returns the safety copy's path. The caller must restart the program
// afterwards: everything read before is stale.
QString RestoreFrom(TDatabase &db, const QString &path, const QString &safetyFolder = QString(),
    TExportProgress *progress = nullptr);

// The scheduled automatic backup for now: reads the settings, and when the
// schedule applies today and a folder is set, writes AutoBackupFile there.
// Returns the file written, or an empty text when nothing was due (or the
// backup was cancelled or skipped).
QString AutoBackup(TDatabase &db, const QDateTime &now, TExportProgress *progress = nullptr);
// After a data clearing the program restarts at once: the next automatic
// backup would only save the emptied database, so it is skipped.
void SkipNextAutoBackup(bool skip = true);
bool AutoBackupSkipped();

// The PostgreSQL tool of that name (pg_dump, pg_restore, psql): from QM_PG_BIN when
// set, else the newest installed version's, else the one on the path.
QString PostgresTool(const QString &name);

} // namespace Backup
