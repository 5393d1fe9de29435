#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class TDatabase;

// Brings a database created by an earlier version of the program up to the
// schema this one needs. The database records its schema version in the
// settings store (table keyvalue, key VersionKey, column Vint); a database
// without that row is version 0, the schema before the first step. The
// shipped schema scripts create the newest schema and record its version, so
// a new database has nothing to do.
//
// Each step is data: the version it reaches, what it does in words, and its
// statements per engine or a function. A step may run again on a database
// that already has its change (a crash between two steps, two workstations
// at once), so every statement must be idempotent ("if not exists").
namespace Schema {

// The settings key that holds the schema version.
constexpr int VersionKey = 200;

struct UpgradeStep
{
    int Version;
    // What the step does, as the report names it.
    QString Description;
    // Statements for each engine, in its own SQL (the dialect's translation,
    // which every statement passes, leaves plain SQL as it is).
    QStringList Sqlite;
    QStringList Postgres;
    // Runs after the statements, in the same transaction, when the change
    // needs decisions (a column SQLite cannot add "if not exists").
    std::function<void(TDatabase &db)> Run;
};

// The program's steps, in version order.
const QVector<UpgradeStep> &UpgradeSteps();
// The version the newest step reaches: the schema this program works with.
int LatestVersion(const QVector<UpgradeStep> &steps = UpgradeSteps());

// The version the database records; 0 when it records none.
int DatabaseVersion(TDatabase &db);

struct UpgradeReport
{
    int From = 0;
    int To = 0;
    // The descriptions of the steps this call ran, "版本 N: ...".
    QStringList Done;
};

// Runs the steps above the database's version in order, each in one
// transaction together with the version it reaches, so a failing step leaves
// the database at the version before it (the steps before stay done). A step
// another workstation completed meanwhile is skipped. Raises QmError with a
// finished message when the database is newer than steps know (the program
// must not write to it) or a step fails.
UpgradeReport UpgradeDatabase(TDatabase &db, const QVector<UpgradeStep> &steps = UpgradeSteps());

// Whether the table has the column (for the functions of steps).
bool HasColumn(TDatabase &db, const QString &table, const QString &column);

} // namespace Schema
