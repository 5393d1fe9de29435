// How fast and how compactly a record set caches a wide employee select,
// against the floor of reading the same values straight from the engine's C
// API. Prints one table; see README.md for the figures and how to run it.
#include "BenchFloor.h"
#include "BenchMain.h"
#include "BenchSupport.h"
#include "ConnectionString.h"
#include "DataGenerator.h"
#include "Database.h"
#include "Error.h"
#include "RecordSet.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <malloc.h>
#include <sqlite3.h>
#include <time.h>

namespace {

// The shape of the main employee list: every employee column, the joining
// row, the current dismissal, the department's name and the probation.
QVector<Column> listColumns()
{
    // Each entry holds the select expression, the field's name in the result and its kind; the
    // order here is the select's column order.
    QVector<Column> columns;
    auto add = [&](const char *table, const QString &list, FieldKind kind) {
        // Each comma-separated item is one column, optionally followed by a space and an alias.
        for (const QString &name : list.split(QLatin1Char(','))) {
            const QStringList parts = name.split(QLatin1Char(' '));
            const QString column = parts.first();
            // An alias renames the field: "Name DeptName" under table d yields the expression
            // "d.Name as DeptName" named DeptName, while "Id" under e yields "e.Id" named Id.
            const QString as = parts.size() > 1 ? parts.last() : column;
            columns.append({QStringLiteral("%1.%2").arg(QLatin1String(table), column)
                    + (as == column ? QString() : QStringLiteral(" as ") + as),
                as, kind});
        }
    };
    // One-letter names for the kinds keep each add() call short.
    const FieldKind W = FieldKind::WideString, I = FieldKind::Integer, D = FieldKind::DateTime,
                    M = FieldKind::Memo, F = FieldKind::Float, S = FieldKind::String;
    add("e", QStringLiteral("Id,JoutId"), I);
    add("e", QStringLiteral("Name,NickName,Sex,BirthPlace"), W);
    add("e", QStringLiteral("Birthday"), D);
    add("e", QStringLiteral("Native,Hukou,Address,Milivice,IsMry"), W);
    add("e", QStringLiteral("Stature"), I);
    add("e",
        QStringLiteral("Bloodtype,Religion,Folk,Diploma,Degree,Party,JobTitle,IdCode,Tel,School"),
        W);
    add("e", QStringLiteral("GraduateDate"), D);
    add("e", QStringLiteral("Specialty"), W);
    add("e", QStringLiteral("Biography,SocialRelation,Rewards,Techtitles,Training,OtherNote"), M);
    add("e", QStringLiteral("S1,S2,S3,S4,S5,S6,S7,S8,S9,S10,S11,S12"), W);
    add("e", QStringLiteral("F1,F2,F3"), F);
    add("e", QStringLiteral("D1,D2,D3"), D);
    add("ej", QStringLiteral("Code,BankId,YangBaoId,YiBaoId,Jointype"), W);
    add("ej", QStringLiteral("JoinDate"), D);
    add("ej", QStringLiteral("EmployType,ComeFrom"), W);
    add("ej", QStringLiteral("JoinDeptId"), S);
    add("ej", QStringLiteral("JoinDuty"), W);
    add("ej", QStringLiteral("Joinmarks"), M);
    add("ej", QStringLiteral("DutyDeptId"), S);
    add("ej", QStringLiteral("DutyName"), W);
    add("ej", QStringLiteral("DutyDate"), D);
    add("ej", QStringLiteral("Gangchi"), W);
    add("ej", QStringLiteral("GangchiBZ"), F);
    add("ej", QStringLiteral("Jineng"), W);
    add("ej", QStringLiteral("JinengBZ"), F);
    add("jo", QStringLiteral("OutDutyDate"), D);
    add("jo", QStringLiteral("OutDeptId"), S);
    add("jo", QStringLiteral("OutDuty"), W);
    add("jo", QStringLiteral("Disdate"), D);
    add("jo", QStringLiteral("Distype,Disman"), W);
    add("jo", QStringLiteral("Dismarks"), M);
    add("d", QStringLiteral("Name DeptName"), W);
    add("t", QStringLiteral("TryJob"), W);
    add("t", QStringLiteral("TryDate1,TryDate2"), D);
    add("t", QStringLiteral("TryWage"), F);
    add("t", QStringLiteral("TestDate"), D);
    return columns;
}

QString listSelect(const QVector<Column> &columns)
{
    QStringList expressions;
    for (const Column &c : columns)
        expressions << c.expression;
    // Left joins keep employees that lack a matching join, dismissal, department or trial row,
    // whose columns then come back NULL; ordering by e.Id gives every fill the same row order.
    return QStringLiteral(
        "select %1 from employee e left join empjoin ej on ej.EmpId=e.Id "
        "left join empjout jo on jo.Id=e.JoutId left join department d on d.Code=ej.DutyDeptId "
        "left join emptrials t on t.EmpId=e.Id order by e.Id")
        .arg(expressions.join(QStringLiteral(", ")));
}

// Results for one kind of fill: timing gathers every run, while the three byte counts hold only
// the last run's.
struct Fill
{
    Timing timing;
    qint64 memoryBytes = 0;
    // Growth of the allocator's total over the fill, including the opened set.
    qint64 heapGrowth = 0;
    // The part of the same growth counted in uordblks alone, printed beside the total.
    qint64 uordblksGrowth = 0;
};

// One fill of a fresh set, as an entity set (declared fields) or as a one-off
// select (fields taken from the result). The heap is measured with the
// previous set already gone.
void fillOnce(
    Fill &fill, TDatabase &db, const QString &sql, const QVector<Column> &columns, bool declared)
{
    // Taken before the set is allocated, so its own object and everything it caches count as
    // growth.
    const Heap before = Heap::now();
    // Owned by a unique_ptr, so the set is freed on return, after the heap has been read, and the
    // next call starts from a heap without it.
    auto set = std::make_unique<TQuerySet>();
    set->SetDatabase(&db);
    // Declared fields fix kinds and names before opening; otherwise Open takes both from the
    // result.
    if (declared)
        for (const Column &c : columns)
            set->AddField(c.kind, c.name);
    // Only Open is timed; creating the set and adding fields are not.
    fill.timing.measure([&] { set->Open(sql); });
    const Heap after = Heap::now();
    fill.heapGrowth = after.total() - before.total();
    fill.uordblksGrowth = after.uordblks - before.uordblks;
    fill.memoryBytes = set->Query()->MemoryBytes();
    // Both kinds of fill must end with exactly the listed columns; a mismatch stops the benchmark.
    if (set->Query()->FieldCount() != columns.size())
        throw QmError(QStringLiteral("the set has %1 fields, not %2")
                          .arg(set->Query()->FieldCount())
                          .arg(columns.size()));
}

void printOwn(const OwnSize &own, int columns)
{
    std::printf("%lld rows x %d columns; the values' own size %.1f MiB: text %.1f MiB, %lld "
                "integers, %lld floats, "
                "%lld date-times, %lld NULLs\n",
        static_cast<long long>(own.rows), columns, mib(own.bytes()), mib(own.textBytes),
        static_cast<long long>(own.integers), static_cast<long long>(own.floats),
        static_cast<long long>(own.dates), static_cast<long long>(own.nulls));
}

// Runs the floor and both fills interleaved, so that a burst of load on the
// machine hits all three alike, and prints the table. True when the goal is met.
bool compare(const char *floorLabel, const std::function<void()> &floorRun, TDatabase &db,
    const QString &sql, const QVector<Column> &columns, int repeat,
    const std::function<const OwnSize &()> &own)
{
    Timing floor;
    Fill declared, dynamic;
    for (int run = 0; run < repeat; ++run) {
        floor.measure(floorRun);
        fillOnce(declared, db, sql, columns, true);
        fillOnce(dynamic, db, sql, columns, false);
    }
    // own() is read after the loop, so it reports what the last floor run counted.
    printOwn(own(), static_cast<int>(columns.size()));
    // The divisor for both "x own" columns.
    const double ownBytes = static_cast<double>(own().bytes());
    const double floorWall = median(floor.wall), floorCpu = median(floor.cpu);
    std::printf("%-32s %8s %8s %7s %7s %12s %6s %12s %6s\n", "", "wall ms", "cpu ms", "x floor",
        "x floor", "MemoryBytes", "x own", "heap growth", "x own");
    // The floor's row shows its own times, ratios of 1.0 and no memory figures.
    std::printf("%-32s %8.0f %8.0f %7.2f %7.2f %12s %6s %12s %6s\n", floorLabel, floorWall,
        floorCpu, 1.0, 1.0, "-", "", "-", "");
    bool met = true;
    auto row = [&](const char *label, const Fill &fill) {
        const double wall = median(fill.timing.wall), cpu = median(fill.timing.cpu);
        // Heap growth over own size: 180 MiB of growth on 100 MiB of own data gives 1.80.
        const double heap = static_cast<double>(fill.heapGrowth) / ownBytes;
        std::printf("%-32s %8.0f %8.0f %7.2f %7.2f %8.1f MiB %6.2f %8.1f MiB %6.2f\n", label, wall,
            cpu, wall / floorWall, cpu / floorCpu, mib(fill.memoryBytes),
            static_cast<double>(fill.memoryBytes) / ownBytes, mib(fill.heapGrowth), heap);
        // The goal holds only if both fills meet both limits: against a floor of 100 ms, a fill of
        // 140 ms with a heap ratio of 1.80 passes, and one of 160 ms fails.
        met = met && wall / floorWall <= 1.5 && heap <= 2.0;
    };
    row("(b) TQuerySet, declared fields", declared);
    row("(c) TQuerySet, dynamic fields", dynamic);
    // Prints every run's times in run order, so an outlier behind a median can be seen.
    auto runs = [](const char *label, const Timing &t) {
        std::printf("  %s wall:", label);
        for (double m : t.wall)
            std::printf(" %.0f", m);
        std::printf("  cpu:");
        for (double m : t.cpu)
            std::printf(" %.0f", m);
        std::printf(" ms\n");
    };
    runs("(a)", floor);
    runs("(b)", declared.timing);
    runs("(c)", dynamic.timing);
    // In glibc's mallinfo, hblkhd counts the bytes held in separately mapped blocks, so this line
    // splits the growth between the ordinary heap and those blocks.
    std::printf("  heap growth is uordblks + hblkhd; uordblks alone grew by %.1f MiB (b) and %.1f "
                "MiB (c)\n",
        mib(declared.uordblksGrowth), mib(dynamic.uordblksGrowth));
    // Load and core count are printed so that a run on a busy machine can be told apart from a
    // slow fill.
    std::printf(
        "  load average %s on %d cores\n", qPrintable(loadAverage()), QThread::idealThreadCount());
    std::printf("goal (fill <= 1.5x floor in wall time, heap growth <= 2x own size): %s\n",
        met ? "met" : "missed");
    return met;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    BenchOptions defaults;
    // Five runs by default; --repeat is among the accepted options.
    defaults.repeat = 5;
    // Built once, so both engines fill the same columns with the same statement.
    const QVector<Column> columns = listColumns();
    const QString sql = listSelect(columns);
    // Lives outside the per-engine callback, so the PostgreSQL run can compare its data with the
    // SQLite run's.
    OwnSize sqliteOwn;
    return RunBench(defaults,
        {QStringLiteral("--employees"), QStringLiteral("--seed"), QStringLiteral("--repeat"),
            QStringLiteral("--db"), QStringLiteral("--scripts"), QStringLiteral("--pg")},
        [&](BenchEngine &engine, const BenchOptions &options) {
            // The floor runs the dialect's text directly, while the sets are given sql as written.
            const QString translated = engine.db.Dialect().translate(sql);
            OwnSize own;
            if (engine.sqlite) {
                compare(
                    "(a) sqlite3 step loop",
                    [&] { own = sqliteStepLoop(engine.sqlite, translated, columns); }, engine.db,
                    sql, columns, options.repeat, [&]() -> const OwnSize & { return own; });
                sqliteOwn = own;
            } else {
                compare(
                    "(a) libpq PQexec + PQgetvalue",
                    [&] { own = libpqLoop(engine.pg, translated, columns); }, engine.db, sql,
                    columns, options.repeat, [&]() -> const OwnSize & { return own; });
                // Compared only after a SQLite run has left rows in sqliteOwn; a difference is
                // reported as a note, not treated as an error.
                if (sqliteOwn.rows && !(own == sqliteOwn))
                    std::printf("note: the PostgreSQL data differ from the SQLite data (another "
                                "seed or size?)\n");
            }
        });
}
