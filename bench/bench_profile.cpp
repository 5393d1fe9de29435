// What opening the employee profile window and stepping through employees
// with it costs, on a generated company where every other employee of the
// stretch stepped through carries 20 attachments: the window's own path
// (FindEmployee, the attachment titles and the photo, the view filled)
// against the raw selects the shown pages need, through the engine's C API.
// Attachment bytes are not read until one is opened. See README.md.
#include "BenchFloor.h"
#include "BenchMain.h"
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "DepartmentSet.h"
#include "EmpimgSet.h"
#include "EmployeeSet.h"
#include "EmployeeWhere.h"
#include "EmponEdit.h"
#include "Error.h"
#include "Operator.h"
#include "qmProj.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <libpq-fe.h>

namespace {

const int Attachments = 20;
const int Steps = 100;
const QString Marker = QStringLiteral("bench-profile-");

// The program's work and its floor, measured in turns (program, floor,
// program, ...), so that a change in the machine's load meets both.
std::pair<Times, Times> measurePair(
    int repeat, const std::function<void()> &program, const std::function<void()> &floor)
{
    QVector<Times> a;
    QVector<Times> b;
    for (int i = 0; i < repeat; ++i) {
        a << measure(1, 1, program);
        b << measure(1, 1, floor);
    }
    auto median = [](QVector<Times> runs) {
        QVector<double> wall;
        QVector<double> cpu;
        for (const Times &t : runs) {
            wall << t.wall;
            cpu << t.cpu;
        }
        std::sort(wall.begin(), wall.end());
        std::sort(cpu.begin(), cpu.end());
        return Times{wall[wall.size() / 2], cpu[cpu.size() / 2]};
    };
    return {median(a), median(b)};
}

// The statements work runs on SQLite (-1 on PostgreSQL, where the engine
// is not asked).
int countStatements(TDatabase &db, const std::function<void()> &work)
{
    if (db.Engine() != SqlEngine::SQLite)
        return -1;
    int count = 0;
    sqlite3 *handle = db.SqliteHandle();
    sqlite3_trace_v2(
        handle, SQLITE_TRACE_STMT,
        [](unsigned, void *counter, void *, void *) {
            ++*static_cast<int *>(counter);
            return 0;
        },
        &count);
    work();
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    return count;
}

// A step has shown the employee when the layouts it asked for are done: a
// text that changed a label's size, a part shown or hidden. Only painting is
// left to the event loop.
void laidOut()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// Per step (or per window) of a run of count.
Times per(const Times &run, int count)
{
    return {run.wall / count, run.cpu / count};
}

// A scanned receipt, about 100 KB as JPEG: big enough that reading the bytes
// of 20 of them on every step would show.
QByteArray scannedDocument()
{
    QImage image(900, 1200, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = 200 + static_cast<int>(random.bounded(56));
            line[x] = qRgb(grey, grey, grey);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 60);
    return bytes;
}

// The employees stepped through: Steps + 1 visible employees from the
// middle of the company by id; every other one gets 20 attachments (once:
// a reused database has them).
QVector<int> prepareEmployees(TDatabase &db)
{
    TDataSet set;
    db.Fill(set, QStringLiteral("select count(*) from employee"));
    const int total = set.Fields(0)->AsInteger();
    db.Fill(set,
        QStringLiteral("select top %1 e.Id from employee e left join empjoin j on e.Id=j.EmpId "
                       "where e.Id>=:From order by e.Id")
            .arg(Steps + 1),
        {MakeParameter(QStringLiteral("From"), total / 2)});
    QVector<int> ids;
    for (int r = 0; r < set.RecordCount(); ++r) {
        set.SetCurrentRow(r);
        ids << set.Fields(0)->AsInteger();
    }
    const TDBParameters marked{MakeParameter(QStringLiteral("M"), Marker + QLatin1Char('%'))};
    db.Fill(set, QStringLiteral("select count(*) from empimages where Subject like :M"), marked);
    const int wanted = static_cast<int>((ids.size() + 1) / 2) * Attachments;
    if (set.Fields(0)->AsInteger() == wanted)
        return ids;
    db.Execute(QStringLiteral("delete from empimages where Subject like :M"), marked);
    const QByteArray document = scannedDocument();
    QElapsedTimer timer;
    timer.start();
    db.BeginTrans();
    db.Fill(set, QStringLiteral("select max(Id) from empimages"));
    int next = set.Fields(0)->AsInteger() + 1;
    for (int i = 0; i < ids.size(); i += 2)
        for (int a = 0; a < Attachments; ++a)
            db.Execute(
                QStringLiteral("insert into empimages(Id, EmpId, Subject, Ext, Photo) values "
                               "(:Id, :EmpId, :Subject, '.jpg', :Photo)"),
                {MakeParameter(QStringLiteral("Id"), next++),
                    MakeParameter(QStringLiteral("EmpId"), ids[i]),
                    MakeParameter(QStringLiteral("Subject"), Marker + QString::number(a + 1))},
                {TxDBParameter{QStringLiteral("Photo"), document}});
    db.CommitTrans();
    std::printf("stored %d attachments of %.0f KB for %d employees in %.1f s\n", wanted,
        document.size() / 1024.0, static_cast<int>((ids.size() + 1) / 2), timer.elapsed() / 1000.0);
    return ids;
}

void run(TDatabase &db, KeyFloor &floor, int repeat)
{
    TheDatabase = &db;
    const BenchProgram program;
    TheOperator->Clear();
    TheOperator->LoginId = QStringLiteral("sa");
    TheOperatorRight = ROperatorRight();

    const QVector<int> ids = prepareEmployees(db);
    std::printf("stepping through %d employees from id %d to %d\n", static_cast<int>(ids.size()),
        ids.first(), ids.last());

    // The selects a step needs, each the program's own statement run raw:
    // the next visible employee with the list's columns (one select finds
    // and reads them), the attachment titles and the photo.
    QString stepSql = EmployeeStepQuery(0, 1).sql;
    QString rowSql = EmployeeStepQuery(0, 0).sql;
    stepSql.replace(QStringLiteral(":Id"), QStringLiteral(":Key"));
    rowSql.replace(QStringLiteral(":Id"), QStringLiteral(":Key"));
    const QByteArray step = KeyedSql(db, stepSql);
    const QByteArray row = KeyedSql(db, rowSql);
    const QByteArray titles = KeyedSql(db,
        QStringLiteral(
            "select Id, EmpId, Subject, Ext from empimages where EmpId=:Key order by Id"));
    const QByteArray photoSql
        = KeyedSql(db, QStringLiteral("select Photo from photo where EmpId=:Key"));
    // The raw select must read the row the program reads, or the floor
    // would be an empty result.
    if (floor.select(step, ids[0]) == 0 || floor.select(row, ids[1]) == 0)
        throw QmError(QStringLiteral("the raw select of a step reads nothing"));
    // What a shown page needs of one employee beyond their row: the
    // attachment titles, and the photo read and decoded once (it is shown).
    const auto pages = [&](int id) {
        qint64 n = floor.select(titles, id);
        QImage photo;
        photo.loadFromData(floor.bytes(photoSql, id));
        return n + photo.width();
    };
    qint64 sum = 0;
    const auto rawSteps = [&] {
        for (int i = 0; i + 1 < ids.size(); ++i) {
            sum += floor.select(step, ids[i]);
            sum += pages(ids[i + 1]);
        }
    };
    const auto rawListedSteps = [&] {
        for (int i = 0; i + 1 < ids.size(); ++i)
            sum += pages(ids[i + 1]);
    };

    // The window on its own (unbound: FindEmployee), shown as a user sees it.
    TEmponEditFrm window;
    window.resize(1000, 700);
    window.show();
    QApplication::processEvents();
    REmployees first;
    if (!FindEmployee(ids.first(), 0, first))
        throw QmError(QStringLiteral("the first employee is not found"));
    int images = 0;
    // Each run starts from the first employee (one show in a hundred steps).
    const auto stepping = [&] {
        window.ShowEmployee(first);
        for (int i = 0; i + 1 < ids.size(); ++i) {
            window.NextAction1Execute();
            laidOut();
            images += static_cast<int>(window.Current().Images.size());
        }
    };
    stepping();
    if (window.Current().Employee.Id != ids.last())
        throw QmError(QStringLiteral("stepping ended on %1, not %2")
                          .arg(window.Current().Employee.Id)
                          .arg(ids.last()));
    std::printf("%d attachment titles a run\n", images);
    const int statements = countStatements(db, stepping);
    if (statements >= 0)
        std::printf("%.2f statements a step\n", statements / double(Steps));
    const auto [steps, raw] = measurePair(repeat, stepping, rawSteps);
    report("step, unbound (FindEmployee)", per(steps, Steps), per(raw, Steps), 1.5);
    // The same without the window: what reading costs, against the same floor.
    const auto [reads, rawReads] = measurePair(
        repeat,
        [&] {
            REmployees found;
            for (int i = 0; i + 1 < ids.size(); ++i)
                FindEmployee(ids[i], 1, found);
        },
        rawSteps);
    report("  of which reading (FindEmployee)", per(reads, Steps), per(rawReads, Steps), 1.5);

    // Bound to the main window's list (every employee listed): the row is
    // in memory, the pages' selects remain.
    TEmployeeSet listed;
    TEmployeeWhere all;
    QElapsedTimer listTimer;
    listTimer.start();
    const int listedRows = BuildEmployeeQuery(listed, all);
    std::printf("list of %d employees read in %.0f ms\n", listedRows, listTimer.elapsed() * 1.0);
    QObject owner;
    window.Hooks = GuardedAllEmployeeHooks(&listed, &owner);
    const auto steppingListed = [&] {
        window.ShowEmployee(first);
        for (int i = 0; i + 1 < ids.size(); ++i) {
            window.NextAction1Execute();
            laidOut();
        }
    };
    steppingListed();
    if (window.Current().Employee.Id != ids.last())
        throw QmError(QStringLiteral("stepping the list ended on %1, not %2")
                          .arg(window.Current().Employee.Id)
                          .arg(ids.last()));
    const auto [listedSteps, rawListed] = measurePair(repeat, steppingListed, rawListedSteps);
    report("step, bound to the list", per(listedSteps, Steps), per(rawListed, Steps), 1.5);
    const auto [listedReads, rawListedReads] = measurePair(
        repeat,
        [&] {
            REmployees found;
            for (int i = 0; i + 1 < ids.size(); ++i)
                window.Hooks.OnReadNext(ids[i], found);
        },
        rawListedSteps);
    report(
        "  of which reading (ReadNext)", per(listedReads, Steps), per(rawListedReads, Steps), 1.5);
    window.Hooks = {};

    // Opening: a new window on one employee, as 打开 does with a listed row.
    REmployees shown;
    const auto opening = [&] {
        for (int i = 0; i < 10; ++i) {
            FindEmployee(ids[i], 0, shown);
            auto *w = TEmponEditFrm::OpenOn(shown, {}, nullptr);
            QApplication::processEvents();
            delete w;
        }
    };
    const int openStatements = countStatements(db, opening);
    if (openStatements >= 0)
        std::printf("%.1f statements a window\n", openStatements / 10.0);
    const auto [open, openRaw] = measurePair(repeat, opening, [&] {
        for (int i = 0; i < 10; ++i) {
            sum += floor.select(row, ids[i]);
            sum += pages(ids[i]);
        }
    });
    report("open a profile window", per(open, 10), per(openRaw, 10), 1.5);
    if (sum == 42)
        std::printf("\n");
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program's own font (see app/main.cpp): other fonts lack the
    // Chinese glyphs and every text would go through font fallback.
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    BenchOptions defaults;
    defaults.repeat = 5;
    return RunBench(defaults,
        {QStringLiteral("--employees"), QStringLiteral("--repeat"), QStringLiteral("--db"),
            QStringLiteral("--pg")},
        [](BenchEngine &engine, const BenchOptions &options) {
            run(engine.db, *KeyFloorOf(engine), options.repeat);
        });
}
