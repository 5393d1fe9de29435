// How long the main window takes from choosing "在职人员" to a filled and
// painted list, against the floor of stepping through the same select with
// the sqlite3 C API. Prints one table; see README.md for the figures.
#include "BenchMain.h"
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "Configer.h"
#include "DataGenerator.h"
#include "Database.h"
#include "DepartmentSet.h"
#include "EmployeeSet.h"
#include "Error.h"
#include "Operator.h"
#include "RecordSet.h"
#include "Schema.h"
#include "UI.h"
#include "main1.h"
#include "qmProj.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPixmap>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace {

// Runs before untimed, then times work alone, repeat times, and returns each run's wall time in
// milliseconds: 2,500,000 ns elapsed is recorded as 2.5.
QVector<double> timeRuns(
    int repeat, const std::function<void()> &before, const std::function<void()> &work)
{
    QVector<double> ms;
    for (int run = 0; run < repeat; ++run) {
        before();
        QElapsedTimer timer;
        timer.start();
        work();
        ms.append(timer.nsecsElapsed() / 1e6);
    }
    return ms;
}

// Every value of every row, read the cheapest way the C API offers.
qint64 stepLoop(sqlite3 *db, const QString &sql, const TDBParameters &params)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    // A prepare failure throws QmError with the engine's message, so a select that does not
    // compile stops the bench instead of timing an empty loop.
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &stmt, nullptr)
        != SQLITE_OK)
        throw QmError(QString::fromUtf8(sqlite3_errmsg(db)));
    // Each parameter is bound as text under its name with a colon prefix (Status becomes :Status);
    // a name the statement does not use gets index 0 and is skipped.
    for (const TDBParameter &p : params) {
        const QByteArray name = (QLatin1Char(':') + p.Name).toUtf8();
        const int index = sqlite3_bind_parameter_index(stmt, name.constData());
        if (index > 0) {
            const QByteArray value = TDatabase::BindableValue(p.Value).toString().toUtf8();
            sqlite3_bind_text(
                stmt, index, value.constData(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        }
    }
    // Every value is folded into the checksum, and measureAll tests that sum against 42, so the
    // column reads have an observable result.
    qint64 checksum = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER:
                checksum += sqlite3_column_int64(stmt, c);
                break;
            case SQLITE_FLOAT:
                checksum += static_cast<qint64>(sqlite3_column_double(stmt, c));
                break;
            default:
                // Text and blob columns add their byte count plus their first byte. For example,
                // the text "ab" adds 2 + 97 = 99.
                checksum += sqlite3_column_bytes(stmt, c) + sqlite3_column_text(stmt, c)[0];
                break;
            }
        }
    }
    sqlite3_finalize(stmt);
    return checksum;
}

// The window on the company in file, connected as db: created, logged in,
// the on-duty node chosen and the reminders counted, against the raw step
// loop over the list's select through raw.
void measureAll(TDatabase &db, sqlite3 *raw, const QString &file, int repeat)
{
    // The operator is loaded as sa before the window exists, so OperatorChanged below fills the
    // window for a logged-in operator.
    const BenchProgram program;
    TheOperator->Load(QStringLiteral("sa"));

    QElapsedTimer created;
    created.start();
    auto window = std::make_unique<Tmain1Frm>();
    window->setWindowState(Qt::WindowNoState);
    window->resize(1280, 800);
    window->show();
    QApplication::processEvents();
    // createMs covers construction, show and one event pass. The restart makes loginMs cover only
    // OperatorChanged plus grab, which forces a paint.
    const double createMs = created.nsecsElapsed() / 1e6;
    created.restart();
    window->OperatorChanged();
    window->grab();
    const double loginMs = created.nsecsElapsed() / 1e6;

    TqmTreeView *tree = window->TreeView1;
    QTreeWidgetItem *employed = window->StatusNode(0);
    QTreeWidgetItem *dismissed = window->StatusNode(1);
    // The list's dataset is taken once and read after timing, so listed is the row count of the
    // last on-duty fill.
    const TDataSet *rows = window->EmployeeSet()->Query();
    // Each timed run first chooses the dismissed node untimed, so the timed choice is always a
    // change of node. The grab counts the painting as well.
    const QVector<double> choose = timeRuns(
        repeat, [&] { tree->ChooseNode(dismissed); },
        [&] {
            tree->ChooseNode(employed);
            window->grab();
        });
    const int listed = rows->RecordCount();
    const QVector<double> reminders = timeRuns(
        repeat, [] {}, [&] { window->RefreshReminders(); });
    // The list's own select is translated by the database's dialect and paired with the list's
    // parameters, so the floor steps through the same statement the window ran.
    const QString sql = db.Dialect().translate(window->EmployeeSet()->SqlText());
    const TDBParameters params = window->EmployeeSet()->Params();

    qint64 checksum = 0;
    const QVector<double> floor = timeRuns(
        repeat, [] {}, [&] { checksum += stepLoop(raw, sql, params); });
    // The raw handle is closed here; nothing after this line uses it.
    sqlite3_close(raw);

    std::printf("\nSQLite %s, %s, %d employees listed on duty, %d columns\n", sqlite3_libversion(),
        qPrintable(file), listed, rows->FieldCount());
    std::printf(
        "window created in %.0f ms; login fill (reminders and list) %.0f ms\n", createMs, loginMs);
    std::printf("%-44s %9s %8s\n", "", "median ms", "x floor");
    // The x floor column divides each median by the floor's median. For example, a floor of 20 ms
    // and a choice of 60 ms print 3.00.
    const double floorMs = median(floor);
    std::printf("%-44s %9.0f %8.2f\n", "(a) sqlite3 step loop, same select", floorMs, 1.0);
    std::printf("%-44s %9.0f %8.2f\n", "(b) choose the on-duty node, filled, painted",
        median(choose), median(choose) / floorMs);
    std::printf("%-44s %9.0f\n", "(c) the five reminder counts", median(reminders));
    std::printf("  runs (a):");
    for (double ms : floor)
        std::printf(" %.0f", ms);
    std::printf(" ms\n  runs (b):");
    for (double ms : choose)
        std::printf(" %.0f", ms);
    std::printf(" ms\n  runs (c):");
    for (double ms : reminders)
        std::printf(" %.0f", ms);
    std::printf(" ms\n");
    // The condition only keeps the checksum in use; at most it prints a blank line.
    if (checksum == 42)
        std::printf("\n");

    window.reset();
}

} // namespace

int main(int argc, char *argv[])
{
    // Runs on the offscreen platform unless QT_QPA_PLATFORM is already set, so no display is
    // needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Sets the same font the profile bench sets, so Chinese text is drawn without font fallback.
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    BenchOptions defaults;
    defaults.repeat = 5;
    // RunBench gets a default of 5 repeats and the accepted options, then hands the engine's
    // database, raw handle and file to measureAll.
    return RunBench(defaults,
        {QStringLiteral("--employees"), QStringLiteral("--repeat"), QStringLiteral("--db")},
        [](BenchEngine &engine, const BenchOptions &options) {
            measureAll(engine.db, engine.sqlite, engine.file, options.repeat);
        });
}
