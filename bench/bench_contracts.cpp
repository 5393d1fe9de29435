// The validity states of contracts and certificates on a generated company:
// the "提醒" lists of both modules through their sets against the floor of
// reading the same statement's rows straight from the engine, the whole
// lists for comparison, and the memory of the certificate list against its
// values' own size (the pictures stay in the table). See README.md.
#include "BenchFloor.h"
#include "BenchMain.h"
#include "BenchSupport.h"
#include "CertificateSet.h"
#include "ContractSet.h"
#include "EmployeeWhere.h"
#include "Error.h"
#include "RecordSet.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const int ReminderDays = 30;

// The set's declared fields as the floor reads them.
QVector<Column> columnsOf(const TDataSet &set)
{
    QVector<Column> columns;
    for (int i = 0; i < set.FieldCount(); ++i)
        columns.append({QString(), set.Fields(i)->FieldName(), set.Fields(i)->Kind()});
    return columns;
}

// The floor of one statement on the open engine.
using TFloor = std::function<OwnSize(const QString &sql, const QVector<Column> &columns)>;

struct Outcome
{
    bool met = true;
};

// Loads the list of where through a fresh module set against the floor of
// its statement, interleaved; prints rows, times, ratio and memory.
template <typename R>
void measure(const char *label, const TModuleSpec<R> &spec, TModuleWhere &where, TDatabase &db,
    const TFloor &floor, int repeat, double goal, bool memoryGoal, Outcome &outcome)
{
    const TWhereBuilder condition = where.Condition();
    if (!condition.params().isEmpty())
        throw QmError(QStringLiteral("the measured condition binds parameters"));
    const QString sql = db.Dialect().translate(spec.ListStatement(condition.text()));
    TQuerySet declared;
    spec.DeclareFields(declared);
    const QVector<Column> columns = columnsOf(*declared.Query());

    Timing floorTime, setTime;
    OwnSize own;
    qint64 memory = 0, heap = 0;
    int rows = 0;
    for (int i = 0; i < repeat; ++i) {
        floorTime.measure([&] { own = floor(sql, columns); });
        const Heap before = Heap::now();
        auto set = std::make_unique<TModuleSet<R>>(spec);
        setTime.measure([&] { rows = set->Load(where); });
        heap = Heap::now().total() - before.total();
        memory = set->Query()->MemoryBytes();
    }
    if (rows != own.rows)
        throw QmError(QStringLiteral("%1: the set has %2 rows, the floor %3")
                          .arg(QLatin1String(label))
                          .arg(rows)
                          .arg(own.rows));
    const double floorWall = median(floorTime.wall), setWall = median(setTime.wall);
    const double floorCpu = median(floorTime.cpu), setCpu = median(setTime.cpu);
    const double ratio = setWall / floorWall;
    const double heapRatio = own.bytes() > 0 ? double(heap) / own.bytes() : 0;
    std::printf("%-28s %8d rows  floor %8.1f ms (cpu %7.1f)  set %8.1f ms (cpu %7.1f)  "
                "%5.2fx wall %5.2fx cpu  own %7.2f MiB  MemoryBytes %7.2f MiB  heap %7.2f MiB "
                "(%4.2fx own)\n",
        label, rows, floorWall, floorCpu, setWall, setCpu, ratio, setCpu / floorCpu,
        mib(own.bytes()), mib(memory), mib(heap), heapRatio);
    if (goal > 0 && ratio > goal)
        outcome.met = false;
    if (memoryGoal && heapRatio > 2.0)
        outcome.met = false;
}

void runAll(TDatabase &db, const TFloor &floor, int repeat)
{
    TheDatabase = &db;
    {
        TDataSet counts;
        db.Fill(counts,
            QStringLiteral("select (select count(*) from contracts), (select count(*) from "
                           "certificates), (select count(*) from certificates where CertImage is "
                           "not null), (select sum(length(CertImage)) from certificates)"));
        std::printf("%d contracts, %d certificates, %d of them with a picture (%.1f MiB of "
                    "pictures); reminder days %d; load average %s\n",
            counts.Fields(0)->AsInteger(), counts.Fields(1)->AsInteger(),
            counts.Fields(2)->AsInteger(), mib(static_cast<qint64>(counts.Fields(3)->AsFloat())),
            ReminderDays, qPrintable(loadAverage()));
    }
    // The reminder days as the option pages keep them, read through the
    // settings store like the program does.
    for (int key : {ContractReminderDaysKey, CertificateReminderDaysKey}) {
        db.Execute(QStringLiteral("update keyvalue set Vint=%1 where KeyId=%2")
                       .arg(ReminderDays)
                       .arg(key));
    }
    Outcome outcome;
    TContractWhere contracts;
    contracts.InvalidHintFld->SetValue(QStringLiteral("提醒"));
    measure("contracts 提醒", ContractModule(), contracts, db, floor, repeat, 1.2, false, outcome);
    TCertificateWhere certificates;
    certificates.ValidHintFld->SetValue(QStringLiteral("提醒"));
    measure("certificates 提醒", CertificateModule(), certificates, db, floor, repeat, 1.2, false,
        outcome);
    contracts.Reset();
    measure("contracts, all", ContractModule(), contracts, db, floor, repeat, 0, false, outcome);
    certificates.Reset();
    measure("certificates, all", CertificateModule(), certificates, db, floor, repeat, 0, true,
        outcome);
    std::printf("goal (提醒 lists <= 1.2x the floor in wall time, the certificate list's heap "
                "<= 2x its values' own size): %s\n",
        outcome.met ? "met" : "missed");
    TheDatabase = nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    BenchOptions defaults;
    defaults.repeat = 5;
    return RunBench(defaults,
        {QStringLiteral("--employees"), QStringLiteral("--repeat"), QStringLiteral("--db"),
            QStringLiteral("--pg")},
        [](BenchEngine &engine, const BenchOptions &options) {
            sqlite3 *raw = engine.sqlite;
            PGconn *conn = engine.pg;
            runAll(
                engine.db,
                [raw, conn](const QString &sql, const QVector<Column> &columns) {
                    return raw ? sqliteStepLoop(raw, sql, columns) : libpqLoop(conn, sql, columns);
                },
                options.repeat);
        });
}
