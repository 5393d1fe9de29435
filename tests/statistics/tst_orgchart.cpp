#include "Company.h"
#include "DepartmentSet.h"
#include "EmployeeSet.h"
#include "EmployeeWhere.h"
#include "Operator.h"
#include "OrgChart.h"
#include "OrgChartFrm.h"
#include "ReportFixtures.h"
#include "TestSupport.h"
#include "a.h"
#include "qmProj.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolBar>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Shortens QString::fromUtf8, so the Chinese literals below are decoded as UTF-8 whatever the
// source codec default.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

RDepartment dept(const char *code, const char *name)
{
    RDepartment d;
    d.Code = S(code);
    d.Name = S(name);
    return d;
}

// 总部 01 with 销售部 0100 (and its 华北组 010000) and 财务部 0101; 工厂 02
// with 车间 0200. The codes are in tree order, as the department tree holds
// them.
std::vector<RDepartment> departments()
{
    return {dept("01", "总部"), dept("0100", "销售部"), dept("010000", "华北组"),
        dept("0101", "财务部"), dept("02", "工厂"), dept("0200", "车间")};
}

} // namespace

// The organisation chart: its boxes, counts and layout, the window's zoom,
// files and printing, and the chart of a restricted operator, on both
// engines where the database counts.
class tst_OrgChart : public QObject
{
    Q_OBJECT
private slots:
    // Each engine row reruns every test below against a fresh fixture made in init().
    void initTestCase_data() { addEngineRows(); }
    void init();
    void cleanup();

    void boxesCountThemselvesAndTheirSubtree();
    void visibilityKeepsOnlyTheVisibleSubtrees_data();
    void visibilityKeepsOnlyTheVisibleSubtrees();
    void layoutIsTopDownWithoutOverlaps();
    void wideTreesStayNarrow();
    void headCountsAreThoseOfTheList();
    void restrictedOperatorSeesOnlyItsDepartments();
    void clickAsksForTheDepartmentsPeople();
    void zoomStaysWithinBounds();
    void toolBarIconsFillTheirButtons();
    void savedFilesHoldTheChart();
    void printsThroughTheSystemDialog();

private:
    void exec(const QString &sql, const TDBParameters &params = {});
    // Departments of departments() in the database, and staff: on duty in
    // 0100 (2), 010000 (1), 0101 (1), 0200 (3) and without a department
    // (1); dismissed in 0100 (1); an applicant never taken on.
    void addStaff();
    // The on-duty employees the main list shows for the code's subtree.
    int listed(const QString &code);

    std::unique_ptr<EngineFixture> m_fixture;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    QTemporaryDir m_dir;
};

void tst_OrgChart::init()
{
    // The engine fixture has to exist before the project objects, which read and write through
    // TheDatabase.
    QM_INIT_ENGINE(m_fixture);
    CreateProjectObjects();
    LoadStartupData();
    m_prompter = std::make_unique<ScriptedPrompter>();
    TheOperator->Load(QStringLiteral("sa"));
    // An empty ROperatorRight restricts nothing; the restricted test overwrites it and cleanup()
    // clears it again.
    TheOperatorRight = ROperatorRight();
}

void tst_OrgChart::cleanup()
{
    // These setters install global hooks that outlive the form, so they are cleared here rather
    // than left to the next test.
    SetModalRunner(nullptr);
    SetDepartmentLister(nullptr);
    TheOperatorRight = ROperatorRight();
    m_prompter.reset();
    TheOperator->Clear();
    FreeProjectObjects();
    // Releases the department cache that addStaff() loads through CreateDepartments().
    FreeDepartments();
    m_fixture.reset();
}

void tst_OrgChart::exec(const QString &sql, const TDBParameters &params)
{
    TheDatabase->Execute(sql, params);
}

void tst_OrgChart::addStaff()
{
    for (const RDepartment &d : departments())
        exec(S("insert into department(Code, Name) values (:C, :N)"),
            {MakeParameter(S("C"), d.Code), MakeParameter(S("N"), d.Name)});
    struct Person
    {
        int id;
        QVariant dept; // null: never taken on
        bool dismissed;
    };
    // Person 8 is taken on with an empty department code, so it counts only at the company box.
    // Person 10 has a null code and gets no empjoin row, so it never counts anywhere.
    const QList<Person> people{{1, S("0100"), false}, {2, S("0100"), false},
        {3, S("010000"), false}, {4, S("0101"), false}, {5, S("0200"), false},
        {6, S("0200"), false}, {7, S("0200"), false}, {8, S(""), false}, {9, S("0100"), true},
        {10, QVariant(), false}};
    for (const Person &p : people) {
        // For the dismissed person, JoutId points at the empjout row inserted below, which reuses
        // the employee's id as its own key.
        exec(S("insert into employee(Id, Name, JoutId) values (:Id, :Name, :Jout)"),
            {MakeParameter(S("Id"), p.id), MakeParameter(S("Name"), S("员工%1").arg(p.id)),
                MakeParameter(S("Jout"), p.dismissed ? QVariant(p.id) : QVariant())});
        // Only people who were taken on get an empjoin row; person 10 stops here.
        if (p.dept.isNull())
            continue;
        exec(S("insert into empjoin(EmpId, DutyDeptId) values (:Id, :D)"),
            {MakeParameter(S("Id"), p.id), MakeParameter(S("D"), p.dept)});
        if (p.dismissed)
            exec(S("insert into empjout(Id, EmpId, DisDate) values (:Id, :Id, :D)"),
                {MakeParameter(S("Id"), p.id),
                    MakeParameter(S("D"), QDateTime(QDate(2020, 5, 1), QTime(0, 0)))});
    }
    // The chart and the list read departments from this cache, so it must be reloaded after the
    // inserts.
    CreateDepartments()->Load();
}

int tst_OrgChart::listed(const QString &code)
{
    // Only people still on duty are counted, which is why dismissed person 9 never shows.
    TEmployeeWhere where;
    where.DisyesFld->SetValue(false);
    // An empty code adds no department filter, so the company box is compared with everyone on
    // duty.
    if (!code.isEmpty())
        where.DeptIdFld->SetValue(code);
    TEmployeeSet set;
    return BuildEmployeeQuery(set, where);
}

void tst_OrgChart::boxesCountThemselvesAndTheirSubtree()
{
    TOrgChart chart;
    // "09" is a department deleted since; its people count at the company.
    chart.Build(S("澄岚公司"), departments(),
        {{S("0100"), 2}, {S("010000"), 1}, {S("0101"), 4}, {S("0200"), 3}, {S(""), 1},
            {S("09"), 2}});
    // One company box plus the six departments; "09" gets no box of its own.
    QCOMPARE(chart.BoxCount(), 7);
    struct Expected
    {
        const char *code;
        int onDuty, total;
        const char *parent;
    };
    // Worked totals: 0100 is 2 plus 010000's 1, giving 3. 01 is 3 plus 0101's 4, giving 7. The
    // company's own 3 is the 1 without a department plus the 2 of "09", and its total is 13.
    for (const Expected &e :
        {Expected{"", 3, 13, nullptr}, Expected{"01", 0, 7, ""}, Expected{"0100", 2, 3, "01"},
            Expected{"010000", 1, 1, "0100"}, Expected{"0101", 4, 4, "01"},
            Expected{"02", 0, 3, ""}, Expected{"0200", 3, 3, "02"}}) {
        const int i = chart.IndexOf(S(e.code));
        QVERIFY2(i >= 0, e.code);
        const TOrgBox &box = chart.Boxes()[i];
        QCOMPARE(box.OnDuty, e.onDuty);
        QCOMPARE(box.Total, e.total);
        QCOMPARE(box.Parent, e.parent ? chart.IndexOf(S(e.parent)) : -1);
    }
    QCOMPARE(chart.Boxes().first().Name, S("澄岚公司"));

    // With no name, departments or counts, only the company box is left, named 全公司, with a total
    // of 0.
    chart.Build(QString(), {}, {});
    QCOMPARE(chart.BoxCount(), 1);
    QCOMPARE(chart.Boxes().first().Name, S("全公司"));
    QCOMPARE(chart.Boxes().first().Total, 0);
}

void tst_OrgChart::visibilityKeepsOnlyTheVisibleSubtrees_data()
{
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<int>("companyTotal");
    // The rows trace as follows. Nothing visible keeps all boxes, totalling 2+1+4+3 = 10. Visible
    // 0100 keeps its subtree with 3. Visible 01, 0101 and 0200 covers every count but hides 02. An
    // unknown code leaves only the company, with 0.
    QTest::newRow("everything") << QStringList{}
                                << QStringList{"", "01", "0100", "010000", "0101", "02", "0200"}
                                << 10;
    QTest::newRow("one branch") << QStringList{"0100"} << QStringList{"", "0100", "010000"} << 3;
    QTest::newRow("two, one inside the other")
        << QStringList{"01", "0101", "0200"}
        << QStringList{"", "01", "0100", "010000", "0101", "0200"} << 10;
    QTest::newRow("a code without department") << QStringList{"05"} << QStringList{""} << 0;
}

void tst_OrgChart::visibilityKeepsOnlyTheVisibleSubtrees()
{
    QFETCH(QStringList, visible);
    QFETCH(QStringList, codes);
    QFETCH(int, companyTotal);
    // The counts a restricted operator gets hold only its own people; the
    // chart must still leave out every box outside its subtrees.
    QHash<QString, int> counts{{S("0100"), 2}, {S("010000"), 1}, {S("0101"), 4}, {S("0200"), 3}};
    // Drops each count whose code falls under no visible prefix. For example, with visible
    // {"0100"} only 0100 and 010000 stay, so the company total becomes 3.
    for (auto it = counts.begin(); it != counts.end();)
        if (!visible.isEmpty()
            && std::none_of(visible.begin(), visible.end(),
                [&](const QString &v) { return it.key().startsWith(v); }))
            it = counts.erase(it);
        else
            ++it;
    TOrgChart chart;
    chart.Build(S("公司"), departments(), counts, visible);
    QStringList shown;
    for (const TOrgBox &box : chart.Boxes())
        shown << box.Code;
    QCOMPARE(shown, codes);
    QCOMPARE(chart.Boxes().first().Total, companyTotal);
    // A visible department whose parent is hidden hangs from the company.
    for (const TOrgBox &box : chart.Boxes())
        if (box.Parent > 0)
            QVERIFY(box.Code.startsWith(chart.Boxes()[box.Parent].Code));
}

// Every box inside the chart, none over another; a parent above its
// children, centred over a row of them or heading a column of leaves.
void verifyLayout(const TOrgChart &chart)
{
    const QVector<TOrgBox> &boxes = chart.Boxes();
    // The chart's own coordinates start at the origin, so every box must lie in the rectangle of
    // its reported size.
    const QRectF whole(QPointF(0, 0), chart.Size());
    for (int i = 0; i < boxes.size(); ++i) {
        const TOrgBox &box = boxes[i];
        QVERIFY(whole.contains(box.Rect));
        QCOMPARE(box.Rect.size(), QSizeF(TOrgChart::BoxWidth, TOrgChart::BoxHeight));
        // Each pair is compared once, with j starting after i; the failure message names the two
        // overlapping codes.
        for (int j = i + 1; j < boxes.size(); ++j)
            QVERIFY2(!box.Rect.intersects(boxes[j].Rect),
                qPrintable(box.Code + S(" / ") + boxes[j].Code));
        // A stacked box heads a column. Its children are leaves, indented by ColumnIndent and each
        // lower than the one before.
        if (box.Stacked) {
            double above = box.Rect.bottom();
            for (int child : box.Children) {
                const QRectF &r = boxes[child].Rect;
                QVERIFY(boxes[child].Children.isEmpty());
                QCOMPARE(r.left(), box.Rect.left() + TOrgChart::ColumnIndent);
                QVERIFY(r.top() > above);
                above = r.bottom();
            }
        } else if (!box.Children.isEmpty()) {
            const double left = boxes[box.Children.first()].Rect.center().x();
            const double right = boxes[box.Children.last()].Rect.center().x();
            // Otherwise the parent's centre sits midway between the centres of its first and last
            // child.
            QCOMPARE(box.Rect.center().x(), (left + right) / 2);
            for (int child : box.Children)
                QVERIFY(boxes[child].Rect.top() > box.Rect.bottom());
        }
        // Hit testing has to agree with the layout at each box's centre.
        QCOMPARE(chart.BoxAt(box.Rect.center()), i);
    }
    // The point (1, 1) lies in the margin, where no box may be.
    QCOMPARE(chart.BoxAt(QPointF(1, 1)), -1);
}

void tst_OrgChart::layoutIsTopDownWithoutOverlaps()
{
    TOrgChart chart;
    std::vector<RDepartment> many = departments();
    // A wide level and a deep branch.
    many.push_back(dept("03", "分公司"));
    // Codes 0300 to 0329: thirty leaves under 03, formatted two digits wide and padded with zeros.
    for (int i = 0; i < 30; ++i) {
        RDepartment d = dept("", "门店");
        d.Code = S("03%1").arg(i, 2, 10, QLatin1Char('0'));
        many.push_back(d);
    }
    QString deep = S("04");
    many.push_back(dept("04", "研究院"));
    // Appends "00" eight times, giving a chain from 0400 down to 04 followed by sixteen zeros.
    for (int i = 0; i < 8; ++i) {
        deep += S("00");
        RDepartment d = dept("", "研究室");
        d.Code = deep;
        many.push_back(d);
    }
    chart.Build(S("公司"), many, {});
    verifyLayout(chart);
    // The stores stand in a column; a single leaf stays right under its
    // parent, as do parents with a department of their own below them.
    QVERIFY(chart.Boxes()[chart.IndexOf(S("03"))].Stacked);
    // 0400000000000000 is the seventh link, with one child below it, so it must not stack.
    for (const char *code : {"", "01", "0100", "04", "0400000000000000"})
        QVERIFY2(!chart.Boxes()[chart.IndexOf(S(code))].Stacked, code);
}

void tst_OrgChart::wideTreesStayNarrow()
{
    // 10 divisions of 7 departments of 6 teams: 500 departments, 420 of
    // them leaves.
    std::vector<RDepartment> tree;
    // Formats n as two digits padded with zeros, so codes nest by prefix: for example 03, 0305 and
    // 030502.
    const auto two = [](int n) {
        return S("%1").arg(n, 2, 10, QLatin1Char('0'));
    };
    for (int a = 0; a < 10; ++a) {
        tree.push_back(dept("", "事业部"));
        tree.back().Code = two(a);
        for (int b = 0; b < 7; ++b) {
            tree.push_back(dept("", "部门"));
            tree.back().Code = two(a) + two(b);
            for (int c = 0; c < 6; ++c) {
                tree.push_back(dept("", "小组"));
                tree.back().Code = two(a) + two(b) + two(c);
            }
        }
    }
    TOrgChart chart;
    chart.Build(S("公司"), tree, {});
    // 10 divisions plus 70 departments plus 420 teams, plus the company box.
    QCOMPARE(chart.BoxCount(), 501);
    verifyLayout(chart);
    // The width check below means nothing if the layout already broke.
    if (QTest::currentTestFailed())
        return;
    // All the leaves side by side would make it this wide.
    const double oneRow
        = 2 * TOrgChart::Margin + 420 * TOrgChart::BoxWidth + 419 * TOrgChart::HorizontalGap;
    // Requires at least a fivefold saving over laying all 420 leaves in a single row.
    QVERIFY2(chart.Size().width() * 5 < oneRow, qPrintable(QString::number(chart.Size().width())));

    // Still printed on one page.
    const QString pdf = m_dir.filePath(S("wide.pdf"));
    // Printing straight through chart.Print() into a PDF needs no dialog; pdfText() then reads
    // back the text and the page count.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QVERIFY(chart.Print(printer));
    QString error;
    const QString text = ReportFixtures::pdfText(pdf, &error);
    QVERIFY2(text.contains(S("事业部")), qPrintable(error));
    QCOMPARE(ReportFixtures::pdfPageCount(text), 1);
}

void tst_OrgChart::headCountsAreThoseOfTheList()
{
    addStaff();
    TOrgChart chart;
    chart.Load();
    // Loaded from the database this time, so the counts come from addStaff().
    QCOMPARE(chart.BoxCount(), 7);
    // Every box counts what the main list shows for it; the company also
    // the one without a department.
    for (const TOrgBox &box : chart.Boxes())
        QCOMPARE(box.Total, listed(box.Code));
    QCOMPARE(chart.Boxes()[chart.IndexOf(S("0100"))].OnDuty, 2);
    QCOMPARE(chart.Boxes()[chart.IndexOf(S("0100"))].Total, 3);
    // The company's own OnDuty of 1 is person 8, who has no department. Its Total of 8 is
    // 2+1+1+3+1 on duty, leaving out dismissed person 9 and never-hired person 10.
    QCOMPARE(chart.Boxes().first().OnDuty, 1);
    QCOMPARE(chart.Boxes().first().Total, 8);
}

void tst_OrgChart::restrictedOperatorSeesOnlyItsDepartments()
{
    addStaff();
    // Grants the subtrees of 0100 and 02 only, so 总部, 财务部 and the person without a department fall
    // outside.
    TheOperatorRight.EmpRight.Depts = {RShortDept{S("0100")}, RShortDept{S("02")}};
    TOrgChartFrm frm;
    frm.LoadChart();
    const TOrgChart &chart = frm.Chart();
    QStringList names;
    for (const TOrgBox &box : chart.Boxes())
        names << box.Name;
    QCOMPARE(names.mid(1), (QStringList{"销售部", "华北组", "工厂", "车间"}));
    // 0100's 2, 010000's 1 and 0200's 3 make 6. listed("") must also give 6, so the list's query
    // has to apply the same rights.
    QCOMPARE(chart.Boxes().first().Total, 6);
    for (const TOrgBox &box : chart.Boxes())
        QCOMPARE(box.Total, listed(box.Code));
    QVERIFY(frm.lblInfo1->text().contains(S("4 个部门, 在职 6 人")));
    // Nothing outside its departments reaches a file either.
    QVERIFY(!chart.ToSvg().contains(S("财务部")));
    QVERIFY(!chart.ToSvg().contains(S("总部")));
}

void tst_OrgChart::clickAsksForTheDepartmentsPeople()
{
    addStaff();
    QStringList asked;
    SetDepartmentLister(
        [&](const QString &code, const QString &caption) { asked << code << caption; });
    TOrgChartFrm frm;
    frm.resize(900, 600);
    frm.show();
    frm.LoadChart();
    const TOrgChart &chart = frm.Chart();
    const int sales = chart.IndexOf(S("0100"));
    // Box rectangles are in chart units, so they are scaled by the widget's zoom to get the pixel
    // to click.
    const QPoint at = (chart.Boxes()[sales].Rect.center() * frm.Chart1->Zoom()).toPoint();
    QCOMPARE(frm.Chart1->BoxAt(at), sales);
    QTest::mouseClick(frm.Chart1, Qt::LeftButton, {}, at);
    // The lister gets the department code and a caption made from the chart title and the box
    // name.
    QCOMPARE(asked, (QStringList{"0100", "组织结构图: 销售部"}));
    QCOMPARE(frm.Chart1->Highlighted(), sales);

    asked.clear();
    // The company box asks with an empty code, meaning everyone, under its own caption.
    frm.ChooseBox(0);
    QCOMPARE(asked, (QStringList{"", "在职人员"}));
    // Without a lister a click does nothing at all.
    SetDepartmentLister(nullptr);
    frm.ChooseBox(sales);
    // Nothing appears in the prompter, so the form neither opened a list nor showed a message.
    QVERIFY(m_prompter->shown().isEmpty());
}

void tst_OrgChart::zoomStaysWithinBounds()
{
    addStaff();
    TOrgChartFrm frm;
    frm.resize(900, 600);
    frm.show();
    frm.LoadChart();
    // On a 900x600 window the chart opens fitted, never enlarged past actual size.
    QVERIFY(frm.Chart1->Zoom() <= 1.0);
    frm.ActualSizeAction1->trigger();
    QCOMPARE(frm.Chart1->Zoom(), 1.0);
    QCOMPARE(frm.Chart1->size(), frm.Chart().Size().toSize());
    frm.ZoomInAction1->trigger();
    // Each zoom-in step multiplies by 1.25.
    QCOMPARE(frm.Chart1->Zoom(), 1.25);
    QCOMPARE(frm.Chart1->size(), (frm.Chart().Size() * 1.25).toSize());
    for (int i = 0; i < 20; ++i)
        frm.ZoomInAction1->trigger();
    // Twenty more steps would go well past 4.0, so the zoom is clamped there, just as forty steps
    // out stop at 0.1.
    QCOMPARE(frm.Chart1->Zoom(), 4.0);
    for (int i = 0; i < 40; ++i)
        frm.ZoomOutAction1->trigger();
    QCOMPARE(frm.Chart1->Zoom(), 0.1);
    frm.FitAction1->trigger();
    QCOMPARE(frm.Chart1->Zoom(), frm.FittingZoom(0.1));

    // In a window too small for readable boxes, the chart opens readable and
    // scrolls; "适合窗口" shows all of it.
    frm.resize(260, 200);
    // Lets the resize take effect, so LoadChart() sees the new viewport size.
    QApplication::processEvents();
    frm.LoadChart();
    // When fitting would make boxes too small to read, loading opens at ReadableZoom and relies on
    // the scroll area instead.
    QCOMPARE(frm.Chart1->Zoom(), TOrgChartFrm::ReadableZoom);
    frm.FitAction1->trigger();
    QVERIFY(frm.Chart1->Zoom() < TOrgChartFrm::ReadableZoom);
    // After fitting, the whole chart widget must fit inside the scroll area's viewport.
    const QSize area = frm.ScrollBox1->viewport()->size();
    QVERIFY2(frm.Chart1->width() <= area.width() && frm.Chart1->height() <= area.height(),
        qPrintable(QStringLiteral("%1x%2 in %3x%4")
                       .arg(frm.Chart1->width())
                       .arg(frm.Chart1->height())
                       .arg(area.width())
                       .arg(area.height())));
}

void tst_OrgChart::toolBarIconsFillTheirButtons()
{
    TOrgChartFrm frm;
    const QSize size = frm.ToolBar1->iconSize();
    for (QAction *action : frm.ToolBar1->actions()) {
        if (action->isSeparator())
            continue;
        // What the button shows: the part of the picture that is not clear.
        const QImage image = action->icon().pixmap(size).toImage();
        QRect drawn;
        // Builds the bounding box of pixels with alpha above 64; uniting with the empty starting
        // QRect gives the first pixel's rectangle.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 64)
                    drawn |= QRect(x, y, 1, 1);
        // The drawn part must cover more than half the icon size in both directions.
        QVERIFY2(drawn.width() * 2 > size.width() && drawn.height() * 2 > size.height(),
            qPrintable(action->objectName() + S(" %1x%2").arg(drawn.width()).arg(drawn.height())));
    }
}

void tst_OrgChart::savedFilesHoldTheChart()
{
    addStaff();
    TOrgChartFrm frm;
    frm.LoadChart();
    ScriptedFileChooser chooser;
    const QString png = m_dir.filePath(S("chart.png"));
    const QString svg = m_dir.filePath(S("chart.svg"));
    const QString pdf = m_dir.filePath(S("chart.pdf"));
    // The chooser answers the four save prompts in this order; the last path's folder does not
    // exist, so that save fails.
    for (const QString &path : {png, svg, pdf, m_dir.filePath(S("no/such/folder/chart.svg"))})
        chooser.answer(path);
    for (int i = 0; i < 4; ++i)
        frm.SaveAction1->trigger();
    QCOMPARE(chooser.asked().size(), 4);

    QImage image;
    QVERIFY(image.load(png));
    // The PNG is rendered at twice the chart's size.
    QCOMPARE(image.size(), (frm.Chart().Size() * 2).toSize());
    // The company box is drawn in its colour at its place.
    const QPointF corner = frm.Chart().Boxes().first().Rect.topLeft() * 2 + QPointF(20, 6);
    QCOMPARE(image.pixelColor(corner.toPoint()), QColor(52, 101, 164));

    QFile file(svg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    int rects = 0;
    QStringList texts;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("rect"))
            ++rects;
        else if (xml.name() == QLatin1String("text"))
            texts << xml.readElementText();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // The background and one rectangle a box.
    QCOMPARE(rects, frm.Chart().BoxCount() + 1);
    // These are 0100's subtree total, the company total, and the company's count of people without
    // a department.
    for (const char *expected : {"销售部", "含下级共 3 人", "在职共 8 人", "其中未分部门 1 人"})
        QVERIFY2(texts.contains(S(expected)), expected);

    QString error;
    const QString text = ReportFixtures::pdfText(pdf, &error);
    QVERIFY2(text.contains(S("华北组")), qPrintable(error + text));
    QCOMPARE(ReportFixtures::pdfPageCount(text), 1);

    // Three saves told where the file is, the fourth that it failed.
    QCOMPARE(m_prompter->shown().size(), 4);
    QVERIFY(m_prompter->lastText().contains(S("保存失败")));
}

void tst_OrgChart::printsThroughTheSystemDialog()
{
    addStaff();
    TOrgChartFrm frm;
    frm.LoadChart();
    const QString pdf = m_dir.filePath(S("printed.pdf"));
    // Stands in for running modal dialogs. A print dialog is pointed at a PDF file and accepted;
    // any other dialog is rejected.
    SetModalRunner([&](QDialog &dialog) {
        auto *print = qobject_cast<QPrintDialog *>(&dialog);
        if (!print)
            return int(QDialog::Rejected);
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    frm.PrintAction1->trigger();
    QString error;
    const QString text = ReportFixtures::pdfText(pdf, &error);
    QVERIFY2(text.contains(S("车间")), qPrintable(error + text));
    // The PDF must hold the chart's text on a single page.
    QCOMPARE(ReportFixtures::pdfPageCount(text), 1);
}

QTEST_MAIN(tst_OrgChart)
#include "tst_orgchart.moc"
