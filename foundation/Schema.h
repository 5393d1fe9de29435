#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class TDatabase;

// What the program knows of the database it is given: the tables with their
// key columns, whether a connected database holds them, and how the shipped
// schema and seed scripts are split and run to create them. Both the database
// tool and the program's start-up create databases through CreateDatabase.
namespace Schema {

struct Table
{
    const char *name;
    const char *key; // empty for tables without a single key column
    // The schema version whose upgrade step adds the table (SchemaUpgrade.h);
    // 0 for the tables every database of this program has.
    int since = 0;
};

const QVector<Table> &Tables();

// The tables of the connected database (on PostgreSQL those of its current
// schema), in lower case.
QStringList TableNames(TDatabase &db);
// The names of Tables() of version 0 that the connected database lacks, in
// the order of Tables(); empty when it is a database of this program (whose
// upgrade then adds the later tables).
QStringList MissingTables(TDatabase &db);

// Statements of a script: each ends with ";" at the end of a line; lines
// starting with "--" are comments.
QStringList SplitScript(const QString &script);

// Runs every statement of the script file in one transaction; false with
// *error set when the file cannot be read or a statement fails.
bool RunScriptFile(TDatabase &db, const QString &path, QString *error);

// A shipped report template: a file "<group>-<name>.qmr" of the templates
// folder, titled with the template's "name" (else the file's name part).
struct DefaultReport
{
    int group = 0;
    QString title;
    QByteArray bytes;
    QString file;
};

// Reads the shipped templates of folder dir in group order (by file name
// within a group); false with *error set when the folder or a file cannot be
// read, a file name has no group or a title is longer than titleLength
// characters (0: any length; the catalogue's column in the database).
bool ReadDefaultReports(
    const QString &dir, int titleLength, QVector<DefaultReport> *reports, QString *error);

// Puts the shipped report templates of folder dir into table report, in one
// transaction: every file "<group>-<name>.qmr" becomes an entry of that group
// titled with the template's "name" (else the file's name part), under the
// next free Ids in group order. False with *error set when the folder or a
// file cannot be read, a file name has no group, or an insert fails.
bool LoadDefaultReports(TDatabase &db, const QString &dir, QString *error);

// The folder of the shipped scripts: "db" in programFolder (empty: among the
// shipped files, Locations::SharedFolder()). It holds schema.sqlite.sql, schema.pgsql.sql,
// seed.sql and reports/.
QString ScriptsFolder(const QString &programFolder = QString());

// Creates this program's tables on the connected database with the schema
// script of its engine, the seed data and the default report templates, all
// in one transaction: on failure (*error set) nothing of it stays behind.
bool CreateDatabase(TDatabase &db, const QString &scriptsFolder, QString *error);

// A new SQLite database file made with CreateDatabase, then handed to fill
// (when given) on a connection of its own. The work is done under
// "<file>.partial" and renamed at the end, so file never exists half made.
// False with *error set when file exists already or cannot be made; an
// exception of fill removes the partial file and goes on to the caller.
bool CreateSqliteFile(const QString &file, const QString &scriptsFolder, QString *error,
    const std::function<void(TDatabase &)> &fill = {});

} // namespace Schema
