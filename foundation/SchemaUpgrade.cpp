#include "SchemaUpgrade.h"

#include "ColumnInfo.h"
#include "Database.h"
#include "EntitySet.h"
#include "Error.h"

namespace Schema {

namespace {

const QString ReadVersion
    = QStringLiteral("select Vint from keyvalue where KeyId=%1").arg(VersionKey);

bool versionRowExists(TDatabase &db)
{
    TDataSet set;
    db.Fill(set, ReadVersion);
    return !set.IsEmpty();
}

// A database from before the version was recorded has no row for it yet.
// Two workstations may both find it missing: the second insert fails on the
// key, and the row is there all the same.
void ensureVersionRow(TDatabase &db)
{
    if (versionRowExists(db))
        return;
    try {
        Conventions::InTransaction(
            [&] {
                db.Execute(QStringLiteral("insert into keyvalue(KeyId, Vstr, Vint, Vfloat, Vbool) "
                                          "values (%1, '', 0, 0, 1)")
                               .arg(VersionKey));
            },
            &db);
    } catch (const QmError &) {
        if (!versionRowExists(db))
            throw;
    }
}

// The approving department of a reward holds a department's full name: up
// to 25 levels (two code digits each) of 30 characters and their separators.
const int SanctionDeptLength = 800;

// SQLite cannot change a column's declared type, which is where the program
// reads the length from: the table is written anew with the wider column.
void widenSanctionDeptOnSqlite(TDatabase &db)
{
    if (db.IsSqlServer())
        return;
    TDataSet columns;
    db.Fill(columns, QStringLiteral("select name, type from pragma_table_info('rewards')"));
    for (int row = 0; row < columns.RecordCount(); ++row)
        if (columns.DisplayTextAt(row, 0).compare(
                QLatin1String("SanctionDept"), Qt::CaseInsensitive)
                == 0
            && ColumnInfo::LengthOfDeclaredType(columns.DisplayTextAt(row, 1))
                >= SanctionDeptLength)
            return;
    const QString all
        = QStringLiteral("Id, EmpId, Title, Contents, Reasons, GrantDate, "
                         "CancelDate, CancelReason, SanctionDept, Sanctionman, Notes");
    db.Execute(QStringLiteral("drop table if exists rewards_widened"));
    db.Execute(QStringLiteral("CREATE TABLE rewards_widened (Id INTEGER NOT NULL PRIMARY KEY, "
                              "EmpId INTEGER, Title VARCHAR(10), Contents TEXT, "
                              "Reasons VARCHAR(150), GrantDate TIMESTAMP, CancelDate TIMESTAMP, "
                              "CancelReason VARCHAR(150), SanctionDept VARCHAR(%1), "
                              "Sanctionman VARCHAR(30), Notes VARCHAR(250))")
                   .arg(SanctionDeptLength));
    db.Execute(QStringLiteral("insert into rewards_widened (%1) select %1 from rewards").arg(all));
    db.Execute(QStringLiteral("drop table rewards"));
    db.Execute(QStringLiteral("alter table rewards_widened rename to rewards"));
    db.Execute(QStringLiteral("create index if not exists ix_rewards_EmpId on rewards (EmpId)"));
}

// The index the retirement reminder's birthday ranges use, the months
// ahead of the reminder (140) and the base age of women who have none of
// their own (141); a settings row already there is kept.
QStringList retirementStatements()
{
    QStringList sql{
        QStringLiteral("create index if not exists ix_employee_Birthday on employee (Birthday)")};
    for (const auto &[key, value] : {std::pair{140, 6}, std::pair{141, 50}})
        sql << QStringLiteral("insert into keyvalue (KeyId, Vstr, Vint, Vfloat, Vbool) "
                              "select %1, '', %2, 0, 1 where not exists "
                              "(select KeyId from keyvalue where KeyId=%1)")
                   .arg(key)
                   .arg(value);
    return sql;
}

QString stepName(const UpgradeStep &step)
{
    return QStringLiteral("版本 %1: %2").arg(step.Version).arg(step.Description);
}

} // namespace

const QVector<UpgradeStep> &UpgradeSteps()
{
    // Append new steps at the end, each one version above the last, and make
    // the shipped schema scripts create what it creates and record its
    // version (CONTRIBUTING.md, "Changing the schema").
    static const QVector<UpgradeStep> steps = {
        {1, QStringLiteral("合同失效日期和证照失效日期的索引"),
            {QStringLiteral("create index if not exists ix_contracts_Invalidate on contracts "
                            "(Invalidate)"),
                QStringLiteral("create index if not exists ix_certificates_ValidateTo on "
                               "certificates (ValidateTo)")},
            {QStringLiteral("create index if not exists ix_contracts_Invalidate on contracts "
                            "(Invalidate)"),
                QStringLiteral("create index if not exists ix_certificates_ValidateTo on "
                               "certificates (ValidateTo)")},
            {}},
        {2, QStringLiteral("奖惩记录的批准部门可容纳部门全称"), {},
            {QStringLiteral("alter table rewards alter column SanctionDept type varchar(%1)")
                    .arg(SanctionDeptLength)},
            widenSanctionDeptOnSqlite},
        {3,
            QStringLiteral(
                "女职工的退休基准年龄 (员工表 RetireBase 列), 出生日期的索引和退休提醒的设置"),
            retirementStatements(), retirementStatements(),
            [](TDatabase &db) {
                if (!HasColumn(db, QStringLiteral("employee"), QStringLiteral("RetireBase")))
                    db.Execute(QStringLiteral("alter table employee add RetireBase INTEGER"));
            }},
    };
    return steps;
}

int LatestVersion(const QVector<UpgradeStep> &steps)
{
    return steps.isEmpty() ? 0 : steps.last().Version;
}

int DatabaseVersion(TDatabase &db)
{
    TDataSet set;
    db.Fill(set, ReadVersion);
    return set.IsEmpty() ? 0 : set.Fields(0)->AsInteger();
}

UpgradeReport UpgradeDatabase(TDatabase &db, const QVector<UpgradeStep> &steps)
{
    UpgradeReport report;
    report.From = DatabaseVersion(db);
    report.To = report.From;
    const int latest = LatestVersion(steps);
    if (report.From > latest)
        throw QmError(QStringLiteral("数据库的结构版本是 %1, 比本程序所知的版本 %2 新.\r\n"
                                     "它已被新版本的程序升级过, 请使用新版本的程序打开它.")
                          .arg(report.From)
                          .arg(latest));
    if (report.From == latest)
        return report;
    ensureVersionRow(db);
    for (const UpgradeStep &step : steps) {
        if (step.Version <= report.To)
            continue;
        bool ran = false;
        try {
            Conventions::InTransaction(
                [&] {
                    // Claiming the version first serialises workstations that
                    // upgrade at once: the row stays locked until the commit,
                    // and whoever comes second finds the version moved on.
                    const int claimed = db.ExecSQL(
                        QStringLiteral("update keyvalue set Vint=:To, Vstr='', Vfloat=0, Vbool=1 "
                                       "where KeyId=:Key and coalesce(Vint, 0)=:From"),
                        {MakeParameter(QStringLiteral("To"), step.Version),
                            MakeParameter(QStringLiteral("Key"), VersionKey),
                            MakeParameter(QStringLiteral("From"), report.To)});
                    if (claimed != 1)
                        return;
                    for (const QString &sql : db.IsSqlServer() ? step.Postgres : step.Sqlite)
                        db.Execute(sql);
                    if (step.Run)
                        step.Run(db);
                    ran = true;
                },
                &db);
        } catch (const QmError &e) {
            throw QmError(QStringLiteral("数据升级到 %1 时失败, 数据库仍是版本 %2.\r\n%3")
                              .arg(stepName(step))
                              .arg(report.To)
                              .arg(e.message()));
        }
        if (ran) {
            report.Done << stepName(step);
            report.To = step.Version;
            continue;
        }
        // Someone else is upgrading the same database: go on from where
        // they got to.
        report.To = DatabaseVersion(db);
        if (report.To > latest)
            throw QmError(
                QStringLiteral("数据库在升级时被新版本的程序升级到了版本 %1.").arg(report.To));
    }
    if (report.To < latest)
        throw QmError(
            QStringLiteral("数据库没有升级到版本 %1, 它仍是版本 %2.").arg(latest).arg(report.To));
    return report;
}

bool HasColumn(TDatabase &db, const QString &table, const QString &column)
{
    TDataSet set;
    if (db.IsSqlServer())
        db.Fill(set,
            QStringLiteral("select column_name from information_schema.columns "
                           "where table_schema=current_schema() and lower(table_name)=lower(:T)"),
            {MakeParameter(QStringLiteral("T"), table)});
    else
        db.Fill(set, QStringLiteral("select name from pragma_table_info(:T)"),
            {MakeParameter(QStringLiteral("T"), table)});
    for (int row = 0; row < set.RecordCount(); ++row)
        if (set.DisplayTextAt(row, 0).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace Schema
