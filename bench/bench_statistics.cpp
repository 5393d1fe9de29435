// What the statistics window costs on the generated company's employee list:
// reading each counted column by position into a hash against a raw pass
// over the same cached column, then the whole snapshot of the 14 attributes
// and the counts by each of them. See README.md.
#include "BenchMain.h"
#include "BenchSupport.h"
#include "EmployeeCount.h"
#include "EmployeeSet.h"
#include "EmployeeWhere.h"
#include "Error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <time.h>

namespace {

// The thread's CPU time for work: on a machine shared with other builds the
// wall time mostly measures the others.
double cpuMs(const std::function<void()> &work)
{
    timespec start{};
    timespec end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    work();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    return (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6;
}

// The least a reader of every value of a column does: each value by
// position, as the grids and exports read it, and something kept of it so
// the loop is not optimised away.
qint64 rawTextPass(const TDataSet &set, int field)
{
    qint64 chars = 0;
    for (int r = 0; r < set.RecordCount(); ++r)
        chars += set.DisplayTextAt(r, field).size();
    return chars;
}

// The least any reader of a text column's values does: every stored byte
// looked at once, straight from the set's storage, no string made.
qint64 rawBytesPass(const TDataSet &set, int field)
{
    qint64 sum = 0;
    for (int r = 0; r < set.RecordCount(); ++r) {
        const QByteArrayView bytes = set.Utf8At(r, field);
        for (const char byte : bytes)
            sum += static_cast<uchar>(byte);
    }
    return sum;
}

qint64 rawIntPass(const TDataSet &set, int field)
{
    qint64 sum = 0;
    for (int r = 0; r < set.RecordCount(); ++r)
        sum += set.IsNullAt(r, field) ? 0 : set.ValueAt(r, field).toInt();
    return sum;
}

void measureAll(int repeat)
{
    TEmployeeSet employees;
    TEmployeeWhere where;
    QElapsedTimer timer;
    timer.start();
    BuildEmployeeQuery(employees, where);
    const TDataSet &rows = *employees.Query();
    std::printf("employee list: %d rows, filled in %.0f ms\n", rows.RecordCount(),
        timer.nsecsElapsed() / 1e6);

    // Each attribute's column read by position into its groups, against
    // the raw pass over the same column.
    struct Column
    {
        const char *field;
        bool ages;
    };
    const Column columns[] = {{"Sex", false}, {"IsMry", false}, {"DutyDeptId", false},
        {"DutyName", false}, {"Folk", false}, {"Diploma", false}, {"Degree", false},
        {"Party", false}, {"JobTitle", false}, {"Native", false}, {"ComeFrom", false},
        {"Specialty", false}, {"EmployType", false}, {"Age", true}};
    std::printf("CPU time, median of %d runs\n%-12s %8s %10s %10s %7s %10s %7s\n", repeat, "column",
        "groups", "raw ms", "count ms", "ratio", "bytes ms", "ratio");
    double rawTotal = 0;
    double worst = 0;
    for (const Column &c : columns) {
        const int f = rows.FieldByName(QLatin1String(c.field))->Index();
        qint64 sink = 0;
        int groups = 0;
        QVector<double> raws;
        QVector<double> bytePasses;
        QVector<double> counts;
        // Interleaved, so both see the machine in the same state.
        for (int i = 0; i < repeat; ++i) {
            raws << cpuMs([&] { sink += c.ages ? rawIntPass(rows, f) : rawTextPass(rows, f); });
            bytePasses << cpuMs(
                [&] { sink += c.ages ? rawIntPass(rows, f) : rawBytesPass(rows, f); });
            counts << cpuMs([&] {
                if (c.ages) {
                    const TIntColumn ages = TIntColumn::Read(rows, f);
                    groups = static_cast<int>(ages.Values.size());
                } else {
                    groups = static_cast<int>(TGroupedColumn::Read(rows, f).Values.size());
                }
            });
        }
        const double raw = median(raws);
        const double counted = median(counts);
        const double bytes = median(bytePasses);
        rawTotal += raw;
        worst = std::max(worst, counted / raw);
        std::printf("%-12s %8d %10.2f %10.2f %7.2f %10.2f %7.2f%s\n", c.field, c.ages ? 0 : groups,
            raw, counted, counted / raw, bytes, counted / bytes, sink == -1 ? "" : "");
    }
    std::printf("worst ratio %.2f\n", worst);

    // The window's own work: the snapshot of every attribute (with the
    // ids and department names), then a count by each attribute.
    TEmployeeCount count;
    QVector<double> snapshots;
    QVector<double> idPasses;
    for (int i = 0; i < repeat; ++i) {
        snapshots << cpuMs([&] { count.SetSourceSet(rows); });
        idPasses << cpuMs(
            [&] { rawIntPass(rows, rows.FieldByName(QStringLiteral("Id"))->Index()); });
    }
    const double snapshot = median(snapshots);
    const double idPass = median(idPasses);
    const QVector<int> ids = count.AttributeIds();
    const double counting = cpuMs([&] {
        for (int id : ids)
            count.CountAttribute(id);
    });
    std::printf("snapshot of %d attributes %.1f ms (raw passes over their columns and the ids "
                "%.1f ms, %.2fx); counting by all of them %.1f ms\n",
        static_cast<int>(ids.size()), snapshot, rawTotal + idPass, snapshot / (rawTotal + idPass),
        counting);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    BenchOptions defaults;
    defaults.repeat = 9;
    return RunBench(defaults,
        {QStringLiteral("--employees"), QStringLiteral("--repeat"), QStringLiteral("--db")},
        [](BenchEngine &, const BenchOptions &options) { measureAll(options.repeat); });
}
