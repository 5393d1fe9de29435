// What the employee list costs: the query builder's statement over a
// generated company with all its joins, filled into a TEmployeeSet and into a
// plain TQuerySet, against the floor of stepping through the same statement
// with the engine's C API. Prints one table per engine; see README.md.
#include "BenchMain.h"
#include "BenchSupport.h"
#include "ConnectionString.h"
#include "DataGenerator.h"
#include "Database.h"
#include "EmployeeSet.h"
#include "EmployeeWhere.h"
#include "Error.h"
#include "RecordSet.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <time.h>

namespace {

// Decodes a UTF-8 literal into a QString; the keyword scenario and the department select below use
// it.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// One list the program shows: a name and how its criteria are set.
struct Scenario
{
    // Printed in the table's first column, padded to 22 characters.
    const char *name;
    // Applied to a fresh TEmployeeWhere for each scenario; an empty body leaves every criterion
    // unset.
    std::function<void(TEmployeeWhere &)> criteria;
};

// Reads every value of every row once; returns the row count.
qint64 sqliteStepLoop(
    sqlite3 *db, const TEmployeeQuery &query, const SqlDialect &dialect, qint64 *checksum)
{
    // The query is first translated into the engine's dialect, so the floor runs the same
    // statement the program sends.
    const QByteArray text = dialect.translate(query.sql).toUtf8();
    sqlite3_stmt *stmt = nullptr;
    // The explicit byte length spares SQLite a search for the terminator; a failed prepare throws
    // with SQLite's message.
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &stmt, nullptr)
        != SQLITE_OK)
        throw QmError(QString::fromUtf8(sqlite3_errmsg(db)));
    // Holds each bound text until the statement is finalized, since SQLITE_STATIC makes SQLite use
    // the bytes in place without copying them.
    QVector<QByteArray> values;
    for (const TDBParameter &p : query.params) {
        values.append(TDatabase::BindableValue(p.Value).toString().toUtf8());
        // The parameters are named without the colon, so ":" is prepended to find SQLite's index
        // for the same placeholder.
        const int index = sqlite3_bind_parameter_index(stmt, (":" + p.Name).toUtf8().constData());
        sqlite3_bind_text(stmt, index, values.last().constData(),
            static_cast<int>(values.last().size()), SQLITE_STATIC);
    }
    const int columns = sqlite3_column_count(stmt);
    qint64 rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            // Every value is fetched once and folded into the checksum, so the loop does the work
            // of reading each column and the sum shows it.
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER:
                *checksum += sqlite3_column_int64(stmt, c);
                break;
            case SQLITE_FLOAT:
                *checksum += static_cast<qint64>(sqlite3_column_double(stmt, c));
                break;
            default:
                *checksum += sqlite3_column_bytes(stmt, c) + sqlite3_column_text(stmt, c)[0];
                break;
            }
        }
    }
    sqlite3_finalize(stmt);
    return rows;
}

qint64 libpqLoop(
    PGconn *conn, const TEmployeeQuery &query, const SqlDialect &dialect, qint64 *checksum)
{
    // The program's ":qmwN" placeholders become libpq's "$N"; every value is
    // sent as text, as the driver does.
    QString sql = dialect.translate(query.sql);
    QVector<QByteArray> values;
    QVector<const char *> pointers;
    for (int i = 0; i < query.params.size(); ++i) {
        // The \b keeps a name from matching the front of a longer one: with parameters qmw1 and
        // qmw12, replacing ":qmw1" leaves ":qmw12" for its own turn.
        sql.replace(QRegularExpression(QStringLiteral(":%1\\b").arg(query.params[i].Name)),
            QStringLiteral("$%1").arg(i + 1));
        values.append(TDatabase::BindableValue(query.params[i].Value).toString().toUtf8());
    }
    // The pointer array is built once every value exists. It is passed with no types or lengths,
    // so the server infers each parameter's type from its text.
    for (const QByteArray &v : values)
        pointers.append(v.constData());
    PGresult *result = PQexecParams(conn, sql.toUtf8().constData(),
        static_cast<int>(pointers.size()), nullptr, pointers.constData(), nullptr, nullptr, 0);
    // The error text is copied out before the result is cleared and the exception thrown.
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
        const QString error = QString::fromUtf8(PQresultErrorMessage(result));
        PQclear(result);
        throw QmError(error);
    }
    const int rows = PQntuples(result);
    const int columns = PQnfields(result);
    // The same rule as the SQLite loop's text case, applied to every non-NULL value, since libpq
    // returns every value as text here.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (!PQgetisnull(result, r, c))
                *checksum += PQgetlength(result, r, c) + PQgetvalue(result, r, c)[0];
    PQclear(result);
    return rows;
}

using Floor = std::function<qint64(const TEmployeeQuery &, qint64 *)>;

void runScenarios(TDatabase &db, const char *floorLabel, const Floor &floor,
    const QVector<Scenario> &scenarios, int repeat)
{
    std::printf("(a) %s, (b) TEmployeeSet through BuildEmployeeQuery, (c) TQuerySet with fields "
                "from the result;\n"
                "medians of %d runs, times in ms, \"x a\" against the floor's wall time\n",
        floorLabel, repeat);
    std::printf("%-22s %7s | %7s %7s | %7s %7s %5s %7s | %7s %5s\n", "list", "rows", "(a)wall",
        "(a)cpu", "(b)wall", "(b)cpu", "x a", "(b)MiB", "(c)wall", "x a");
    for (const Scenario &scenario : scenarios) {
        TEmployeeWhere where;
        scenario.criteria(where);
        const TEmployeeQuery query = BuildEmployeeQuery(where);
        Timing raw, employees, plain;
        qint64 rows = 0, checksum = 0;
        int filled = 0;
        qint64 memory = 0;
        for (int run = 0; run < repeat; ++run) {
            // Each run takes the floor, the entity set and the plain set in turn, so a passing
            // burst of load falls on all three; checksum only accumulates.
            raw.measure([&] { rows = floor(query, &checksum); });
            {
                // A fresh set for each run, destroyed at the end of the block, so each fill starts
                // empty.
                TEmployeeSet set;
                set.SetDatabase(&db);
                // The returned row count is checked against the floor's below.
                employees.measure([&] { filled = BuildEmployeeQuery(set, where); });
                // Read after the timed fill, so measuring memory adds nothing to (b)'s times.
                memory = set.Query()->MemoryBytes();
            }
            {
                TQuerySet set;
                set.SetDatabase(&db);
                // The same statement and parameters as (a), with fields taken from the result
                // rather than declared.
                plain.measure([&] { set.Open(query.sql, query.params); });
            }
        }
        // Compares the last run's counts; a set that drops or repeats rows stops the benchmark.
        if (filled != rows)
            throw QmError(QStringLiteral("%1: the set holds %2 rows, the floor read %3")
                              .arg(QLatin1String(scenario.name))
                              .arg(filled)
                              .arg(rows));
        // Both "x a" columns divide by the floor's median wall time: a floor of 20 ms and a set at
        // 30 ms print 1.50.
        const double floorWall = median(raw.wall);
        std::printf("%-22s %7lld | %7.0f %7.0f | %7.0f %7.0f %5.2f %7.1f | %7.0f %5.2f\n",
            scenario.name, static_cast<long long>(rows), floorWall, median(raw.cpu),
            median(employees.wall), median(employees.cpu), median(employees.wall) / floorWall,
            memory / (1024.0 * 1024.0), median(plain.wall), median(plain.wall) / floorWall);
    }
}

QVector<Scenario> scenarios(TDatabase &db)
{
    // A department with a subtree of its own: the first one two levels down.
    TDataSet depts;
    // The loop below stops at the first four-character code; if no code has four characters,
    // subtree stays empty and is passed to the criteria as it is.
    db.Fill(depts, S("select Code from department order by Code"));
    QString subtree;
    for (int row = 0; row < depts.RecordCount() && subtree.isEmpty(); ++row)
        if (depts.DisplayTextAt(row, 0).size() == 4)
            subtree = depts.DisplayTextAt(row, 0);
    std::printf("keyword: 华; department subtree: %s; contracts due within key 122 days\n",
        qPrintable(subtree));
    return {
        {"no criteria",
            [](TEmployeeWhere &) {
            }},
        {"on duty",
            [](TEmployeeWhere &w) {
                w.DisyesFld->SetValue(false);
            }},
        {"dismissed",
            [](TEmployeeWhere &w) {
                w.DisyesFld->SetValue(true);
            }},
        {"on probation",
            [](TEmployeeWhere &w) {
                w.TryingFld->SetValue(true);
            }},
        {"keyword",
            [](TEmployeeWhere &w) {
                w.KeywordFld->SetValue(S("华"));
            }},
        {"department subtree",
            [subtree](TEmployeeWhere &w) {
                w.DeptIdFld->SetValue(subtree);
            }},
        {"contracts due",
            [](TEmployeeWhere &w) {
                w.ContractHintFld->SetValue(true);
            }},
        {"birthdays this month",
            [](TEmployeeWhere &w) {
                // The month is read each time the criteria are applied, not when the list is
                // built.
                w.BirthMonthFld->SetValue(QDate::currentDate().month());
            }},
    };
}

} // namespace

int main(int argc, char *argv[])
{
    // Created first, so the Qt code under RunBench runs with an application object in place.
    QCoreApplication app(argc, argv);
    // RunBench accepts the listed options and calls the lambda with an engine and the options in
    // effect.
    return RunBench(BenchOptions(),
        {QStringLiteral("--employees"), QStringLiteral("--seed"), QStringLiteral("--repeat"),
            QStringLiteral("--db"), QStringLiteral("--pg")},
        [](BenchEngine &engine, const BenchOptions &options) {
            TDatabase &db = engine.db;
            // A SQLite handle selects the step-loop floor; otherwise the libpq floor runs on the
            // engine's PostgreSQL connection.
            if (engine.sqlite) {
                runScenarios(
                    db, "sqlite3 step loop",
                    [&](const TEmployeeQuery &q, qint64 *sum) {
                        // db.Dialect() gives the floor the same translation that the database
                        // applies.
                        return sqliteStepLoop(engine.sqlite, q, db.Dialect(), sum);
                    },
                    scenarios(db), options.repeat);
            } else {
                runScenarios(
                    db, "libpq PQexecParams",
                    [&](const TEmployeeQuery &q, qint64 *sum) {
                        return libpqLoop(engine.pg, q, db.Dialect(), sum);
                    },
                    scenarios(db), options.repeat);
            }
        });
}
