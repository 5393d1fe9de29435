/*
 * Knows the program's tables and builds a new database from the shipped db folder. Script files
 * are split into statements and run, and the report templates in db/reports are read and inserted
 * as rows. CreateDatabase wraps the schema script, seed.sql and the reports in one outer
 * transaction, though RunScriptFile and LoadDefaultReports each also begin and end their own.
 * CreateSqliteFile builds the database in a ".partial" file and gives it the real name only once
 * everything succeeded. Table names are compared in lower case.
 */
#include "Schema.h"

#include "ColumnInfo.h"
#include "ConnectionString.h"
#include "Database.h"
#include "Error.h"
#include "Locations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <sqlite3.h>

namespace Schema {

const QVector<Table> &Tables()
{
    // A function-local static, so the list is built once; some entries have an empty second value.
    static const QVector<Table> tables = {
        {"employee", "Id"},
        {"empjoin", "EmpId"},
        {"empjout", "Id"},
        {"empback", "JoutId"},
        {"emptrials", "EmpId"},
        {"photo", "EmpId"},
        {"empimages", "Id"},
        {"relationship", "Id"},
        {"workstory", "Id"},
        {"education", "Id"},
        {"department", "Code"},
        {"postmove", "Id"},
        {"vacation", "Id"},
        {"contracts", "ContractId"},
        {"certificates", "Id"},
        {"rewards", "Id"},
        {"tests", "Id"},
        {"TrainOrgans", "OrganId"},
        {"TrainCourses", "CourseId"},
        {"Trains", "TrnId"},
        {"Zpjobs", "Id"},
        {"Zpapply", "EmpId"},
        {"gz_account", "Id"},
        {"gz_accountfields", "Id"},
        {"gz_accountemp", ""},
        {"gz_month", "Id"},
        {"gz_monthemp", "Id"},
        {"gz_operatorights", ""},
        {"gz_operatordepts", ""},
        {"operator", "LoginId"},
        {"Company", "Id"},
        {"keyvalue", "KeyId"},
        {"options", "Key"},
        {"report", "Id"},
        {"agecount", "Id"},
        {"syscols", "F02"},
        {"backup", ""},
    };
    return tables;
}

QStringList TableNames(TDatabase &db)
{
    TDataSet set;
    db.Fill(set,
        db.IsSqlServer()
            ? QStringLiteral("select table_name from information_schema.tables "
                             "where table_schema=current_schema() and table_type='BASE TABLE'")
            : QStringLiteral(
                "select name from sqlite_master where type='table' and name not like 'sqlite%'"));
    QStringList names;
    for (int row = 0; row < set.RecordCount(); ++row)
        names << set.DisplayTextAt(row, 0).toLower();
    return names;
}

QStringList MissingTables(TDatabase &db)
{
    const QStringList present = TableNames(db);
    QStringList missing;
    for (const Table &table : Tables()) {
        // Entries with since above zero are not required, so they are never reported missing.
        if (table.since > 0)
            continue;
        const QString name = QString::fromLatin1(table.name);
        if (!present.contains(name.toLower()))
            missing << name;
    }
    return missing;
}

QStringList SplitScript(const QString &script)
{
    QStringList statements;
    QString current;
    const QStringList lines = script.split(QLatin1Char('\n'));
    // The line is taken by value so that the chop of '\r' handles files with CRLF line ends.
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Blank and "--" lines are dropped only between statements; inside a statement they are
        // kept.
        if (current.isEmpty()
            && (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1String("--"))))
            continue;
        if (!current.isEmpty())
            current += QLatin1Char('\n');
        current += line;
        // A statement ends at a line whose trimmed text ends in ';', which is removed: "create
        // table a(\n x int);" gives "create table a(\n x int)". A ';' in the middle of a line does
        // not split.
        if (line.trimmed().endsWith(QLatin1Char(';'))) {
            current = current.trimmed();
            current.chop(1);
            statements << current;
            current.clear();
        }
    }
    // Trailing text without a closing ';' still becomes the last statement.
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

bool RunScriptFile(TDatabase &db, const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取 %1: %2").arg(path, file.errorString());
        return false;
    }
    const QStringList statements = SplitScript(QString::fromUtf8(file.readAll()));
    try {
        // A failing statement rolls back the file's earlier ones and returns the engine's message.
        db.BeginTrans();
        for (const QString &statement : statements)
            db.Execute(statement);
        db.CommitTrans();
    } catch (const QmError &e) {
        db.RollbackTrans();
        *error = e.message();
        return false;
    }
    return true;
}

bool ReadDefaultReports(
    const QString &dir, int titleLength, QVector<DefaultReport> *reports, QString *error)
{
    const QDir folder(dir);
    if (!folder.exists()) {
        *error = QStringLiteral("报表模板文件夹 %1 不存在").arg(dir);
        return false;
    }
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d+)-(.+)\\.qmr$"), QRegularExpression::CaseInsensitiveOption);
    QVector<DefaultReport> entries;
    for (const QString &name :
        folder.entryList({QStringLiteral("*.qmr")}, QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch m = pattern.match(name);
        // A .qmr file with any other name fails the whole read rather than being skipped.
        if (!m.hasMatch()) {
            *error = QStringLiteral("报表模板文件 %1 的名称应为 \"组号-名称.qmr\"").arg(name);
            return false;
        }
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("无法读取 %1: %2").arg(file.fileName(), file.errorString());
            return false;
        }
        DefaultReport e{m.captured(1).toInt(), m.captured(2), file.readAll(), name};
        const QString title
            = QJsonDocument::fromJson(e.bytes).object().value(QLatin1String("name")).toString();
        if (!title.isEmpty())
            e.title = title;
        // A titleLength of zero or less turns the check off.
        if (titleLength > 0 && ColumnInfo::TextLength(e.title) > titleLength) {
            *error = QStringLiteral("报表模板 %1 的标题超过 %2 个字").arg(e.file).arg(titleLength);
            return false;
        }
        entries.append(e);
    }
    // The sort is stable, so templates within a group keep the name order of entryList.
    std::stable_sort(entries.begin(), entries.end(),
        [](const DefaultReport &a, const DefaultReport &b) { return a.group < b.group; });
    *reports = entries;
    return true;
}

bool LoadDefaultReports(TDatabase &db, const QString &dir, QString *error)
{
    QVector<DefaultReport> entries;
    if (!ReadDefaultReports(dir,
            db.ColumnLengths().Of(QStringLiteral("report"), QStringLiteral("Title")), &entries,
            error))
        return false;
    try {
        db.BeginTrans();
        TDataSet top;
        db.Fill(top, QStringLiteral("select max(Id) from report"));
        // Ids continue after the largest existing one: with a maximum of 12 the templates get 13,
        // 14 and so on.
        int id = top.IsEmpty() ? 0 : top.Fields(0)->AsInteger();
        for (const DefaultReport &e : entries)
            db.Execute(
                QStringLiteral(
                    "insert into report(Id,GrpId,Title,Fr3File)values(:Id,:GrpId,:Title,:Fr3File)"),
                {MakeParameter(QStringLiteral("Id"), ++id),
                    MakeParameter(QStringLiteral("GrpId"), e.group),
                    MakeParameter(QStringLiteral("Title"), e.title)},
                {TxDBParameter{QStringLiteral("Fr3File"), e.bytes}});
        db.CommitTrans();
    } catch (const QmError &e) {
        db.RollbackTrans();
        *error = e.message();
        return false;
    }
    return true;
}

QString ScriptsFolder(const QString &programFolder)
{
    // With no program folder given, the shipped files' db folder is used.
    if (programFolder.isEmpty())
        return Locations::SharedFile(QStringLiteral("db"));
    return QDir(programFolder).filePath(QStringLiteral("db"));
}

bool CreateDatabase(TDatabase &db, const QString &scriptsFolder, QString *error)
{
    const QDir scripts(scriptsFolder);
    const QString schema = db.IsSqlServer() ? QStringLiteral("schema.pgsql.sql")
                                            : QStringLiteral("schema.sqlite.sql");
    // Tables without their seed data would pass for a database of this
    // program that nobody can log in to: all of it, or none.
    try {
        // A failure to begin is returned at once; nothing has been run yet.
        db.BeginTrans();
    } catch (const QmError &e) {
        *error = e.message();
        return false;
    }
    QString step;
    bool done = true;
    // The schema script runs before seed.sql, and the first failure stops the loop with that
    // file's name in front of the message.
    for (const QString &name : {schema, QStringLiteral("seed.sql")}) {
        if (!RunScriptFile(db, scripts.filePath(name), &step)) {
            *error = QStringLiteral("%1: %2").arg(name, step);
            done = false;
            break;
        }
    }
    // Reports are loaded only after both scripts succeeded.
    if (done && !LoadDefaultReports(db, scripts.filePath(QStringLiteral("reports")), &step)) {
        *error = QStringLiteral("reports: %1").arg(step);
        done = false;
    }
    if (done) {
        try {
            db.CommitTrans();
            return true;
        } catch (const QmError &e) {
            *error = e.message();
        }
    }
    // Reached on any failed step and on a failed commit.
    try {
        db.RollbackTrans();
    } catch (const QmError &) {
        // The connection broke off, and the server dropped the transaction with it.
    }
    return false;
}

bool CreateSqliteFile(const QString &file, const QString &scriptsFolder, QString *error,
    const std::function<void(TDatabase &)> &fill)
{
    const QString target = QFileInfo(file).absoluteFilePath();
    if (QFileInfo::exists(target)) {
        *error = QStringLiteral("%1 已经存在.").arg(QDir::toNativeSeparators(target));
        return false;
    }
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        *error = QStringLiteral("无法创建目录 %1.")
                     .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath()));
        return false;
    }
    const QString partial = target + QStringLiteral(".partial");
    // Clears a partial file left by an earlier run, so the open below creates a new one.
    QFile::remove(partial);
    sqlite3 *handle = nullptr;
    // Opening with the create flag makes the empty file; the handle is closed at once, and
    // TDatabase connects separately through the connection string.
    const int opened = sqlite3_open_v2(QFile::encodeName(partial).constData(), &handle,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_close(handle);
    if (opened != SQLITE_OK) {
        *error = QStringLiteral("无法创建数据库文件 %1.").arg(QDir::toNativeSeparators(partial));
        QFile::remove(partial);
        return false;
    }
    bool made = false;
    {
        TDatabase db;
        ConnectionString cs;
        cs.add(QStringLiteral("Provider"), TDatabase::SqliteProvider);
        cs.add(QStringLiteral("Data Source"), partial);
        if (!db.Connect(cs.toString()))
            *error = db.LastConnectError();
        else if (CreateDatabase(db, scriptsFolder, error)) {
            try {
                if (fill)
                    fill(db);
            } catch (...) {
                // Any exception from fill disconnects and removes the partial file before it is
                // rethrown, so no half-filled file is left.
                db.SetConnected(false);
                QFile::remove(partial);
                throw;
            }
            made = true;
        }
        // Disconnects before the rename so the file is no longer held open.
        db.SetConnected(false);
    }
    // Only a complete database ever gets the real name.
    if (made && !QFile::rename(partial, target)) {
        *error = QStringLiteral("无法把 %1 改名为 %2.")
                     .arg(QDir::toNativeSeparators(partial), QDir::toNativeSeparators(target));
        made = false;
    }
    if (!made)
        QFile::remove(partial);
    return made;
}

} // namespace Schema
