// Retirement dates and the organisation chart on a generated company:
//  - the retirement dates of every employee as the list works them out, and
//    the retirement reminder's count, against the floor of reading the
//    birth dates straight from the engine;
//  - the organisation chart of 500 departments built, laid out and drawn
//    against loading the department tree.
// See README.md.
#include "BenchFloor.h"
#include "BenchMain.h"
#include "BenchSupport.h"
#include "DepartmentSet.h"
#include "EmployeeSet.h"
#include "EmployeeWhere.h"
#include "Error.h"
#include "OrgChart.h"
#include "Retirement.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Works out the dates of a filled list again, as a fill does.
class DatedSet : public TEmployeeSet
{
public:
    using TEmployeeSet::Opened;
};

const QVector<Column> BirthdayColumn{{QString(), QStringLiteral("Birthday"), FieldKind::DateTime}};

// The program's times against the floor's; false when the wall ratio
// misses the goal.
bool within(const char *what, const Times &program, const Times &floor, double goal)
{
    report(what, program, floor, goal);
    return program.wall <= goal * floor.wall;
}

// Half the women take 55 of their own, so both bases and the default count.
void chooseBases(TDatabase &db)
{
    db.Execute(QStringLiteral("update employee set RetireBase=55 where Sex='女' and Id % 2=0"));
}

void retirement(TDatabase &db, sqlite3 *raw, int repeat, bool &met)
{
    const QString birthdays = QStringLiteral("select Birthday from employee");
    TDataSet probe;
    db.Fill(probe,
        QStringLiteral("select count(*), sum(case when Birthday is null then 0 else 1 end) "
                       "from employee"));
    std::printf("%d employees, %d with a birthday; reminder months %d; load average %s\n",
        probe.Fields(0)->AsInteger(), probe.Fields(1)->AsInteger(), RetireReminderMonths(),
        qPrintable(loadAverage()));

    // The whole list once, as the main window's "刷新" holds it.
    DatedSet list;
    TEmployeeWhere everyone;
    const int listed = BuildEmployeeQuery(list, everyone);

    const Times floor = measure(repeat, 1, [&] { sqliteStepLoop(raw, birthdays, BirthdayColumn); });
    const Times dates = measure(repeat, 1, [&] { list.Opened(); });
    int reminded = 0;
    const Times count = measure(repeat, 1, [&] {
        TEmployeeWhere where;
        where.DisyesFld->SetValue(false);
        where.RetireMonthsFld->SetValue(RetireReminderMonths());
        const TEmployeeQuery query = BuildEmployeeQuery(where);
        TDataSet result;
        db.Fill(result,
            QStringLiteral("select count(*) from (") + query.sql + QStringLiteral(") q"),
            query.params);
        reminded = result.Fields(0)->AsInteger();
    });
    TDataSet &rows = *list.Query();
    const QDate last = rows.DateAt(
        rows.RecordCount() - 1, rows.FieldByName(QStringLiteral("RetireDate"))->Index());
    std::printf("list of %d rows, the last retires %s; %d retire within %d months\n", listed,
        qPrintable(last.toString(Qt::ISODate)), reminded, RetireReminderMonths());
    met = within("retirement dates of the list", dates, floor, 1.2) && met;
    met = within("retirement reminder count", count, floor, 1.2) && met;
}

// 500 departments: 8 at the top, 6 under each, 4 under those and two
// under each of the first of those until there are 500.
void fiveHundredDepartments(TDatabase &db)
{
    // Undone at the end, so a kept database keeps its own departments.
    db.Execute(QStringLiteral("delete from department"));
    QStringList codes;
    for (int a = 0; a < 8; ++a) {
        const QString top = QStringLiteral("%1").arg(a, 2, 10, QLatin1Char('0'));
        codes << top;
        for (int b = 0; b < 6; ++b) {
            const QString second = top + QStringLiteral("%1").arg(b, 2, 10, QLatin1Char('0'));
            codes << second;
            for (int c = 0; c < 4; ++c)
                codes << second + QStringLiteral("%1").arg(c, 2, 10, QLatin1Char('0'));
        }
    }
    QStringList third;
    for (const QString &code : codes)
        if (code.size() == 6)
            third << code;
    for (int d = 0; codes.size() < 500; ++d)
        codes << third[d / 2] + QStringLiteral("%1").arg(d % 2, 2, 10, QLatin1Char('0'));
    for (int i = 0; i < codes.size(); ++i)
        db.Execute(QStringLiteral("insert into department(Code, Name) values (:C, :N)"),
            {MakeParameter(QStringLiteral("C"), codes[i]),
                MakeParameter(QStringLiteral("N"), QStringLiteral("部门%1").arg(i + 1))});
}

void orgChart(TDatabase &db, int repeat, bool &met)
{
    db.BeginTrans();
    fiveHundredDepartments(db);
    TDepartmentSet tree;
    TEmployeeWhere onDuty;
    onDuty.DisyesFld->SetValue(false);
    const QHash<QString, int> counts = CountByDepartment(onDuty);
    QImage window(1280, 800, QImage::Format_ARGB32_Premultiplied);

    TOrgChart chart;
    const Times load = measure(repeat, 1, [&] { tree.Load(); });
    const Times draw = measure(repeat, 1, [&] {
        chart.Build(QStringLiteral("公司"), tree.Rows(), counts);
        // Drawn at the window's fitting zoom, as the window opens.
        window.fill(Qt::white);
        QPainter painter(&window);
        const double zoom = std::max(0.35,
            std::min(
                window.width() / chart.Size().width(), window.height() / chart.Size().height()));
        painter.scale(zoom, zoom);
        chart.Paint(painter, QRectF(QPointF(0, 0), QSizeF(window.size()) / zoom));
    });
    const Times countTime = measure(repeat, 1, [&] { CountByDepartment(onDuty); });
    std::printf("%d boxes, chart %.0f x %.0f\n", chart.BoxCount(), chart.Size().width(),
        chart.Size().height());
    met = within("chart of 500 departments drawn", draw, load, 1.5) && met;
    std::printf("%-34s %9.3f ms wall %9.3f ms CPU, for comparison\n", "head counts by department",
        countTime.wall, countTime.cpu);
    db.RollbackTrans();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchOptions defaults;
    defaults.repeat = 7;
    return RunBench(defaults,
        {QStringLiteral("--employees"), QStringLiteral("--repeat"), QStringLiteral("--db")},
        [](BenchEngine &engine, const BenchOptions &options) {
            chooseBases(engine.db);
            bool met = true;
            retirement(engine.db, engine.sqlite, options.repeat, met);
            orgChart(engine.db, options.repeat, met);
            std::printf("goal (dates and count <= 1.2x the birth dates' floor, the chart <= 1.5x "
                        "loading the tree, in wall time): %s\n",
                met ? "met" : "missed");
        });
}
