// What opening salary sheets costs on a generated company: one employee's
// sheets and one department's month (the department nearest 10,000 rows of
// the monthly account set) against the same selects run raw through the
// engine's own API, and evaluating every formula of that month against
// reading it. See README.md.
#include "BenchFloor.h"
#include "BenchMain.h"
#include "BenchSupport.h"
#include "Error.h"
#include "GzDbs.h"
#include "Operator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <libpq-fe.h>

namespace {

// The raw select: every value of every row read, text parameters bound by position.
struct Floor
{
    virtual ~Floor() = default;
    // Returns a checksum of the rows read, so the compiler cannot drop the work and the two
    // engines' figures can be compared.
    virtual qint64 select(const QByteArray &sql, const QVector<QByteArray> &params) = 0;
};

struct SqliteFloor : Floor
{
    sqlite3 *db = nullptr;
    qint64 select(const QByteArray &sql, const QVector<QByteArray> &params) override
    {
        sqlite3_stmt *stmt = nullptr;
        // The byte count is passed explicitly, so the SQL does not have to be null-terminated. Any
        // failure to prepare goes unchecked here.
        sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &stmt, nullptr);
        // Parameters bind to positions 1, 2, … in the order positional produced them.
        // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns.
        for (int i = 0; i < params.size(); ++i)
            sqlite3_bind_text(
                stmt, i + 1, params[i].constData(), int(params[i].size()), SQLITE_TRANSIENT);
        return SqliteChecksum(stmt);
    }
};

struct PostgresFloor : Floor
{
    PGconn *conn = nullptr;
    qint64 select(const QByteArray &sql, const QVector<QByteArray> &params) override
    {
        // A pointer array over the caller's byte arrays. Those arrays stay alive for the whole
        // PQexecParams call.
        QVector<const char *> values;
        for (const QByteArray &p : params)
            values << p.constData();
        // Null type, length and format arrays send every parameter as text with its type left to
        // the server. The final 0 asks for text results.
        PGresult *r = PQexecParams(conn, sql.constData(), int(values.size()), nullptr,
            values.constData(), nullptr, nullptr, 0);
        return PostgresChecksum(r);
    }
};

// The statement a sheet ran, with its named parameters made positional.
QByteArray positional(TDatabase &db, const TSetBase &set, QVector<QByteArray> *values)
{
    // Translates the sheet's last statement into the engine's dialect, then numbers its named
    // parameters in the order Params lists them. For example, a first parameter :A becomes $1 on
    // PostgreSQL and ?1 on SQLite.
    QString sql = db.Dialect().translate(set.SqlText());
    int n = 0;
    for (const TDBParameter &p : set.Params()) {
        ++n;
        sql.replace(QLatin1Char(':') + p.Name,
            (db.Engine() == SqlEngine::PostgreSQL ? QStringLiteral("$%1") : QStringLiteral("?%1"))
                .arg(n));
        // Every value is sent as the UTF-8 of its string form, whatever its type, to match the
        // text binding of both floors.
        values->append(p.Value.toString().toUtf8());
    }
    return sql.toUtf8();
}

// Scans every account set and returns the first whose Acountable equals the given table. Throws
// when none matches.
RgzAccount accountOf(const QString &table)
{
    TgzAccountSet accounts;
    accounts.OpenAll();
    RgzAccount account;
    for (int row = 0; row < accounts.Query()->RecordCount(); ++row) {
        accounts.Query()->SetCurrentRow(row);
        accounts.ReadAccount(account);
        if (account.Acountable == table)
            return account;
    }
    throw QmError(
        QStringLiteral("no account set with the sheet %1: generate salaries first").arg(table));
}

void run(TDatabase &db, Floor &floor, int repeat)
{
    // Points the global database at db for the whole run. It is cleared again at the end.
    TheDatabase = &db;
    TheOperator->LoginId = QStringLiteral("sa");
    const RgzAccount monthly = accountOf(QStringLiteral("gz_sheet1"));
    TgzAccountableSet sheet(monthly);

    // An employee of the monthly account set with a full year.
    TDataSet pick;
    // Picks the lowest EmpId among the monthly account set's employees that has exactly 12
    // gz_monthemp rows.
    db.Fill(pick,
        QStringLiteral("select top 1 me.EmpId from gz_monthemp me join gz_accountemp a "
                       "on a.EmpId=me.EmpId where a.AccountId=:A group by me.EmpId "
                       "having count(*)=12 order by me.EmpId"),
        {MakeParameter(QStringLiteral("A"), monthly.Id)});
    const int empId = pick.Fields(0)->AsInteger();
    // The raw select below is given the same counts, so the two timings line up.
    const Times employee = measure(repeat, 50,
        [&] { sheet.OpenSheet(TYearMonth(), QString(), QString(), QString(), empId, true); });
    QVector<QByteArray> values;
    // Must run after OpenSheet, because it reads the statement and parameters of the most recent
    // open.
    const QByteArray employeeSql = positional(db, sheet, &values);
    const Times employeeRaw = measure(repeat, 50, [&] { floor.select(employeeSql, values); });
    std::printf("employee %d: %d sheet rows\n", empId, sheet.Query()->RecordCount());
    report("one employee's sheets", employee, employeeRaw, 1.2);

    // The newest month; the department (with those below it) nearest 10,000 rows.
    TgzMonthSet months;
    months.OpenAll();
    const TYearMonth month = months.ReadYearMonth();
    TDataSet counts;
    db.Fill(counts,
        QStringLiteral("select me.EmpDeptId, count(*) from %1 d join gz_monthemp me on "
                       "d.MonthempId=me.Id join gz_month m on m.Id=me.MonthId where m.YearX=:Y "
                       "and m.MonthX=:M group by me.EmpDeptId")
            .arg(monthly.Acountable),
        {MakeParameter(QStringLiteral("Y"), month.Year),
            MakeParameter(QStringLiteral("M"), month.Month)});
    // Department codes grow two characters per level, so each row's count is added to every
    // even-length prefix. A code of 0102 with 300 rows adds 300 to both 01 and 0102, which makes
    // each department's total include the departments below it.
    QHash<QString, int> byPrefix;
    for (int row = 0; row < counts.RecordCount(); ++row) {
        const QString code = counts.DisplayTextAt(row, 0);
        for (int len = 2; len <= code.size(); len += 2)
            byPrefix[code.left(len)] += counts.ValueAt(row, 1).toInt();
    }
    QString dept;
    // Keeps the prefix whose total lies closest to 10,000. A total of 9,500 (500 away) beats
    // 10,800 (800 away). On a tie, the first one found in hash order stays.
    for (auto it = byPrefix.begin(); it != byPrefix.end(); ++it)
        if (dept.isEmpty() || std::abs(it.value() - 10000) < std::abs(byPrefix[dept] - 10000))
            dept = it.key();

    const Times department
        = measure(repeat, 3, [&] { sheet.OpenSheet(month, dept, QString(), QString(), -1, true); });
    values.clear();
    // The vector is cleared first, because positional appends to it.
    const QByteArray deptSql = positional(db, sheet, &values);
    const Times departmentRaw = measure(repeat, 3, [&] { floor.select(deptSql, values); });
    const int rows = sheet.Query()->RecordCount();
    std::printf(
        "department %s, %d-%d: %d sheet rows\n", qPrintable(dept), month.Year, month.Month, rows);
    report("one department's month", department, departmentRaw, 1.2);

    // Opens the same month and department with the last argument false. The result is reported
    // against the reading run above, with a goal of 2.0.
    const Times computed = measure(
        repeat, 1, [&] { sheet.OpenSheet(month, dept, QString(), QString(), -1, false); });
    int formulas = 0;
    for (const RgzItem &item : sheet.Items())
        formulas += item.HasFormula() ? 1 : 0;
    std::printf("%d formulas on %d rows, %d errors\n", formulas, sheet.Query()->RecordCount(),
        int(sheet.FormulaErrors().size()));
    report("evaluating every formula", computed, department, 2.0);
    TheDatabase = nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return RunBench(BenchOptions(),
        {QStringLiteral("--employees"), QStringLiteral("--repeat"), QStringLiteral("--db"),
            QStringLiteral("--pg")},
        [](BenchEngine &engine, const BenchOptions &options) {
            // With a SQLite handle, the raw selects go through SQLite; otherwise they use the
            // engine's PostgreSQL connection.
            if (engine.sqlite) {
                SqliteFloor floor;
                floor.db = engine.sqlite;
                run(engine.db, floor, options.repeat);
            } else {
                PostgresFloor floor;
                floor.conn = engine.pg;
                run(engine.db, floor, options.repeat);
            }
        });
}
