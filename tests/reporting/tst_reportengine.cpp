// The report engine without a database: the template format, expressions,
// the band layout into pages, the host's variables and where the catalogue
// window goes.
#include "Operator.h"
#include "ProjRep.h"
#include "ReportExport.h"
#include "ReportExpression.h"
#include "ReportFixtures.h"
#include "ReportRenderer.h"
#include "ReportTemplate.h"
#include "Reporter.h"
#include "qmProj.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace ReportFixtures;

namespace {

// Builds a text object at x with width w and height h (6 mm unless given), leaving y and every
// other setting at its default. Text is enclosed in the square-bracket expression syntax that
// ReportExpression evaluates.
ReportObject textObject(double x, double w, const QString &text, double h = 6)
{
    ReportObject o;
    o.x = x;
    o.w = w;
    o.h = h;
    o.text = text;
    // Every helper-made cell is framed, which is why inkOutside() widens the allowed area by two
    // pixels: the frame is stroked on the cell's own edges.
    o.frame = QStringLiteral("LTRB");
    return o;
}

// The objects are moved into the band. In these tests only data bands (master, detail and their
// header and footer) name a set; the other bands leave dataSet empty.
ReportBand makeBand(
    BandType type, double height, QVector<ReportObject> objects, const QString &dataSet = QString())
{
    ReportBand b;
    b.type = type;
    b.height = height;
    b.objects = std::move(objects);
    b.dataSet = dataSet;
    return b;
}

// A list: title, column header, one master row per employee, summary and a
// page footer, on A4 portrait with 10 mm margins (277 mm of height).
ReportTemplate listTemplate(double rowHeight = 10)
{
    // Only the margins are set, so paper size and orientation come from the ReportTemplate
    // defaults. The tests below treat the usable height as 297 - 10 - 10 = 277 mm.
    ReportTemplate t;
    t.name = QStringLiteral("测试列表");
    t.page.left = t.page.right = t.page.top = t.page.bottom = 10;
    // Bands in template order: title 20 mm, column header 10 mm, master rowHeight (10 by default),
    // summary 10 mm, page footer 7 mm. Page 1 therefore holds (277 - 20 - 10 - 7) / 10 = 24 rows.
    // Later pages hold no title, so they fit (277 - 10 - 7) / 10 = 26 rows.
    t.bands << makeBand(
        BandType::ReportTitle, 20, {textObject(0, 190, QStringLiteral("[u_Company]"))})
            << makeBand(BandType::ColumnHeader, 10,
                   {textObject(0, 30, QStringLiteral("档案号")),
                       textObject(30, 60, QStringLiteral("姓名"))})
            << makeBand(BandType::Master, rowHeight,
                   {textObject(0, 30, QStringLiteral("[d0.Code]")),
                       textObject(30, 60, QStringLiteral("[d0.Name]"))},
                   QStringLiteral("d0"))
            << makeBand(
                   BandType::Summary, 10, {textObject(0, 90, QStringLiteral("共 [Count(d0)] 人"))})
            << makeBand(BandType::PageFooter, 7,
                   {textObject(0, 190, QStringLiteral("第[Page]页/共[TotalPages]页"))});
    return t;
}

// Every text of a page in print order, for comparing layouts.
QStringList pageTexts(const ReportRenderer &r, int page)
{
    // Walks the page's band instances in layout order and maps each one back to its template band
    // through instance.band. Only Text objects are evaluated, so images, lines and barcodes add
    // nothing. Because i indexes the band's objects, passing the page index lets [Page] and
    // [TotalPages] resolve as printed.
    QStringList texts;
    for (const ReportBandInstance &instance : r.page(page)) {
        const ReportBand &band = r.report().bands[instance.band];
        for (int i = 0; i < band.objects.size(); ++i)
            if (band.objects[i].type == ObjectType::Text)
                texts << r.objectText(instance, i, page);
    }
    return texts;
}

// Pixels that are not white outside rect, grown by two pixels for the frame
// drawn on its edges.
int inkOutside(const QImage &image, const QRect &rect)
{
    // Anything darker than gray 200 counts as ink, so faint antialiased edge pixels are ignored.
    // Every pixel is scanned; a 60 mm page at 300 dpi is about 709 x 709 pixels.
    const QRect allowed = rect.adjusted(-2, -2, 2, 2);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!allowed.contains(x, y) && qGray(image.pixel(x, y)) < 200)
                ++ink;
    return ink;
}

// Band types of one page in layout order. This lets a test check the structure of a page without
// evaluating any text.
QList<BandType> pageBands(const ReportRenderer &r, int page)
{
    QList<BandType> types;
    for (const ReportBandInstance &instance : r.page(page))
        types << r.report().bands[instance.band].type;
    return types;
}

} // namespace

// Registers TextFit so it can serve as a QTest data column and be read back with QFETCH in the fit
// tests.
Q_DECLARE_METATYPE(TextFit)

class tst_ReportEngine : public QObject
{
    Q_OBJECT

private slots:
    // Sets the application default font to the template's default family before any test measures
    // or renders text.
    void initTestCase() { QApplication::setFont(QFont(ReportTemplate::DefaultFontFamily)); }

    // Every field that the JSON format carries is set away from its default. Because the test
    // compares the whole template with ==, any field dropped or altered by toJson/fromJson or by
    // saving and loading a file makes the test fail.
    void templateRoundTrip()
    {
        ReportTemplate t = listTemplate();
        // Custom paper that is also landscape: the checks at the end expect width 200 and height
        // 120.5 back unswapped.
        t.page.size = QStringLiteral("Custom");
        t.page.width = 200;
        t.page.height = 120.5;
        t.page.landscape = true;
        t.fontSize = 10.5;
        // Group header with a condition and a page break. Objects of every kind are added to it
        // further down, so each object type is round-tripped.
        ReportBand group = makeBand(BandType::GroupHeader, 8, {});
        group.condition = QStringLiteral("d0.DutyDeptName");
        group.newPage = true;
        // Detail band on d3 linked to the master by EmpId = Id, so both key fields are written and
        // read back.
        ReportBand detail = makeBand(BandType::Detail, 6, {}, QStringLiteral("d3"));
        detail.keyField = QStringLiteral("EmpId");
        detail.masterField = QStringLiteral("Id");
        // Appended last, this page header is bands.last() after loading. That position is why the
        // onFirstPage = false check can find it.
        ReportBand header = makeBand(BandType::PageHeader, 5, {});
        header.onFirstPage = false;
        // The text combines a formatted field with an embedded newline, so both must survive JSON
        // escaping.
        ReportObject styled = textObject(1.25, 33.33, QStringLiteral("[d0.Name|x]\n第二行"));
        styled.font = {QStringLiteral("Noto Serif CJK SC"), 14, true, true, true};
        styled.align = HAlign::Right;
        styled.valign = VAlign::Bottom;
        styled.wrap = false;
        styled.fit = TextFit::Shrink;
        styled.minFontSize = 7.5;
        styled.color = QColor(QStringLiteral("#123456"));
        styled.fill = QColor(QStringLiteral("#eeeeee"));
        styled.frame = QStringLiteral("TB");
        styled.lineWidth = 0.5;
        // Two image sources: photo reads its bytes from a data field, while logo embeds its PNG
        // bytes in the template itself.
        ReportObject photo;
        photo.type = ObjectType::Image;
        photo.field = QStringLiteral("d1.Photo");
        photo.keepAspect = false;
        ReportObject logo;
        logo.type = ObjectType::Image;
        logo.data = pngBytes(4, 3, Qt::red);
        ReportObject rule;
        rule.type = ObjectType::Line;
        // A line object with zero height, so the round trip must keep h = 0 rather than substitute
        // a default.
        rule.h = 0;
        ReportObject code;
        // QR barcode whose content is an expression with its caption turned off and its own font
        // size.
        code.type = ObjectType::Barcode;
        code.barcode = BarcodeKind::Qr;
        code.text = QStringLiteral("NO.[d0.Code]");
        code.showText = false;
        code.font.size = 7;
        group.objects << styled << photo << logo << rule << code;
        t.bands << group << detail << header;

        ReportTemplate fromJson;
        QString error;
        // An in-memory round trip. The error text is passed to QVERIFY2 so a failure reports the
        // parser's reason.
        QVERIFY2(fromJson.fromJson(t.toJson(), &error), qPrintable(error));
        QVERIFY(fromJson == t);

        QTemporaryDir dir;
        // The file name contains CJK characters and a space, so saving and loading must handle
        // non-ASCII paths.
        const QString path = dir.filePath(QStringLiteral("模板 1.qmr"));
        QVERIFY2(t.saveToFile(path, &error), qPrintable(error));
        ReportTemplate fromFile;
        QVERIFY2(fromFile.loadFromFile(path, &error), qPrintable(error));
        QVERIFY(fromFile == t);
        QCOMPARE(fromFile.bands.last().onFirstPage, false);
        QCOMPARE(fromFile.page.paperWidth(), 200.0);
        QCOMPARE(fromFile.page.paperHeight(), 120.5);

        // Custom paper was once turned by the orientation like A4; such a
        // file keeps printing on the paper it always had.
        ReportTemplate older;
        // A version 1 file that states portrait with width 210 and height 100. It loads as 100
        // wide by 210 high, whereas the landscape custom paper above came back exactly as written.
        QVERIFY2(older.fromJson(R"({"format":"qmreport","version":1,"page":{"size":"Custom",
            "orientation":"portrait","width":210,"height":100}})",
                     &error),
            qPrintable(error));
        QCOMPARE(older.page.paperWidth(), 100.0);
        QCOMPARE(older.page.paperHeight(), 210.0);
    }

    void refusesForeignTemplates_data()
    {
        // Each row pairs raw file bytes with a substring that the error message must contain.
        // Matching a substring allows the message to carry extra context.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // XML content is not JSON at all. It is refused with the same message as valid JSON whose
        // format is not "qmreport".
        QTest::newRow("not json") << QByteArray("<?xml version=\"1.0\"?><TfrxReport/>")
                                  << QStringLiteral("不是本程序的报表模板");
        QTest::newRow("other format") << QByteArray(R"({"format":"other","version":1})")
                                      << QStringLiteral("不是本程序的报表模板");
        QTest::newRow("no version")
            << QByteArray(R"({"format":"qmreport"})") << QStringLiteral("缺少版本号");
        // The message names both numbers: the file's version 2 and the supported version 1.
        QTest::newRow("newer version") << QByteArray(R"({"format":"qmreport","version":2})")
                                       << QStringLiteral("(2)比本程序支持的(1)新");
        // Unknown type names for a band, an object and a barcode are each quoted back in the
        // message.
        QTest::newRow("unknown band")
            << QByteArray(R"({"format":"qmreport","version":1,"bands":[{"type":"cross"}]})")
            << QStringLiteral("未知的报表区类型 \"cross\"");
        QTest::newRow("unknown object") << QByteArray(
            R"({"format":"qmreport","version":1,"bands":[{"type":"master","objects":[{"type":"chart"}]}]})")
                                        << QStringLiteral("未知的报表对象类型 \"chart\"");
        QTest::newRow("unknown barcode") << QByteArray(
            R"({"format":"qmreport","version":1,"bands":[{"type":"master","objects":[{"type":"barcode","kind":"ean13"}]}]})")
                                         << QStringLiteral("未知的条码类型 \"ean13\"");
        // Left plus right margins give 80 + 80 = 160 mm, which is more than the 148 mm width of A5
        // paper.
        QTest::newRow("margins wider than the paper") << QByteArray(
            R"({"format":"qmreport","version":1,"page":{"size":"A5","margins":{"left":80,"right":80}}})")
                                                      << QStringLiteral(
                                                             "页面设置不正确: 左右页边距太大");
        // A custom width of 2100 mm is out of range. Only the start of the message is given
        // because the rest names the limits.
        QTest::newRow("paper out of range") << QByteArray(
            R"({"format":"qmreport","version":1,"page":{"size":"Custom","width":2100,"height":297}})")
                                            << QStringLiteral("纸张的宽度和高度须在");
        QTest::newRow("negative margin")
            << QByteArray(R"({"format":"qmreport","version":1,"page":{"margins":{"top":-5}}})")
            << QStringLiteral("页边距须在 0 到 100 毫米之间");
    }

    // Starts from a fully built template and keeps a copy. When fromJson fails, t must still equal
    // the copy, so a rejected file never leaves a half-applied template behind.
    void refusesForeignTemplates()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        ReportTemplate t = listTemplate();
        const ReportTemplate before = t;
        QString error;
        QVERIFY(!t.fromJson(bytes, &error));
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(t == before);
    }

    void expressions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("literal") << QStringLiteral("职员") << QStringLiteral("职员");
        QTest::newRow("field") << QStringLiteral("姓名: [d0.Name]") << QStringLiteral("姓名: 李娜");
        // Set and field names are matched without regard to case.
        QTest::newRow("field name in any case")
            << QStringLiteral("[D0.name]") << QStringLiteral("李娜");
        QTest::newRow("date as shown")
            << QStringLiteral("[d0.Birthday]") << QStringLiteral("1981-02-02");
        QTest::newRow("date format")
            << QStringLiteral("[d0.Birthday|yyyy年M月d日]") << QStringLiteral("1981年2月2日");
        // Text after '|' is a format: a number pattern here, a date pattern in the row before.
        QTest::newRow("number format")
            << QStringLiteral("[d0.GangchiBZ|#,##0.00]") << QStringLiteral("3,001.50");
        // Aggregates cover every row of the set, not only the current row. Without a format the
        // sum prints in its shortest form.
        QTest::newRow("sum") << QStringLiteral("[Sum(d0.GangchiBZ)]") << QStringLiteral("9004.5");
        QTest::newRow("sum formatted")
            << QStringLiteral("[Sum(d0.GangchiBZ)|0.0]") << QStringLiteral("9004.5");
        QTest::newRow("count") << QStringLiteral("[Count(d0)]人") << QStringLiteral("3人");
        // With minimum 170 and maximum 172 over three rows, an average of 171 means the middle
        // value is 171 as well: (170 + 171 + 172) / 3.
        QTest::newRow("average") << QStringLiteral("[Avg(d0.Stature)|0.00]")
                                 << QStringLiteral("171.00");
        QTest::newRow("min and max")
            << QStringLiteral("[Min(d0.Stature)]-[Max(d0.Stature)]") << QStringLiteral("170-172");
        // Label() prints the caption stored with the field in the fixture set, not the field's
        // value.
        QTest::newRow("caption of a field")
            << QStringLiteral("[Label(d0.Code)]") << QStringLiteral("档案号");
        QTest::newRow("variable") << QStringLiteral("[u_Company]")
                                  << QStringLiteral("澄岚测试有限公司");
        // A variable can be reached bare or through the "u." prefix. Through "u.", an unknown name
        // prints as the name itself (next row), while an unknown bare name keeps its brackets (the
        // row after).
        QTest::newRow("variable through u")
            << QStringLiteral("[u.u_Tel]") << QStringLiteral("010-12345678");
        QTest::newRow("u field that is no variable")
            << QStringLiteral("[u.Anything]") << QStringLiteral("Anything");
        QTest::newRow("unknown name stays as written")
            << QStringLiteral("[u_Compnay]") << QStringLiteral("[u_Compnay]");
        // An unregistered set or a missing field evaluates to empty text; the surrounding literal
        // text is kept.
        QTest::newRow("set not registered")
            << QStringLiteral("a[d9.Name]b") << QStringLiteral("ab");
        QTest::newRow("field missing") << QStringLiteral("a[d0.Nope]b") << QStringLiteral("ab");
        // A doubled opening bracket prints one literal '[' and turns the rest into plain text. An
        // unclosed bracket is also printed as written.
        QTest::newRow("escaped bracket")
            << QStringLiteral("[[d0.Name]") << QStringLiteral("[d0.Name]");
        QTest::newRow("unclosed bracket")
            << QStringLiteral("总计[d0.Name") << QStringLiteral("总计[d0.Name");
        // These values come straight from the evaluation context's line, page and totalPages
        // fields (2, 4 and 9).
        QTest::newRow("line and pages")
            << QStringLiteral("[Line] [Page]/[TotalPages]") << QStringLiteral("2 4/9");
        QTest::newRow("date of printing")
            << QStringLiteral("[Date] [Time|hh:mm]") << QStringLiteral("2024-05-06 07:08");
    }

    void expressions()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto set = employees(3);
        ReportData data;
        data.addDataSet(QStringLiteral("d0"), set.get());
        addCompanyVariables(data);
        ReportEvalContext context;
        // Set index 0 is d0, the first set registered below; masterRow 1 selects the second
        // employee.
        context.masterSet = 0;
        context.masterRow = 1;
        context.line = 2;
        context.page = 4;
        context.totalPages = 9;
        context.now = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
        QCOMPARE(ReportExpression(text, data).evaluate(context), expected);
    }

    // The renderer reads any set that is not the master at that set's current row. d1 sits on row
    // 2, so the title shows the third employee's name. Neither cursor moves, even though d0's five
    // master rows are all laid out.
    void cursorOfOtherSetsNeverMoves()
    {
        const auto list = employees(5);
        const auto other = employees(3);
        other->SetCurrentRow(2);
        list->SetCurrentRow(3);
        ReportData data;
        data.addDataSet(QStringLiteral("d0"), list.get());
        data.addDataSet(QStringLiteral("d1"), other.get());
        ReportTemplate t = listTemplate();
        t.bands[0].objects[0].text = QStringLiteral("[d1.Name]");
        ReportRenderer r(t, data);
        QCOMPARE(r.objectText(r.flow().first(), 0, 0), QStringLiteral("张伟"));
        QCOMPARE(list->CurrentRow(), 3);
        QCOMPARE(other->CurrentRow(), 2);
    }

    // AddDataSets gets a null for place 0, so only d1 is registered. Text from d0 evaluates empty,
    // giving "/" followed by d1's name. The master band on d0 produces no rows, but the other
    // bands still print.
    void missingDataSetPrintsNothing()
    {
        // A window that hands over no set for a place keeps the names of the
        // others: d1 stays d1.
        TRep host;
        const auto second = employees(1);
        host.AddDataSets({nullptr, second.get()});
        QCOMPARE(host.Data().dataSetNames(), QStringList{QStringLiteral("d1")});
        ReportTemplate t = listTemplate();
        t.bands[0].objects[0].text = QStringLiteral("[d0.Name]/[d1.Name]");
        ReportRenderer r(t, host.Data());
        QCOMPARE(r.objectText(r.flow().first(), 0, 0), QStringLiteral("/王晓明"));
        QCOMPARE(pageBands(r, 0),
            (QList<BandType>{BandType::ReportTitle, BandType::ColumnHeader, BandType::Summary,
                BandType::PageFooter}));
    }

    // 60 rows place 24 on page 1 and 26 on page 2. The 10 left over go on page 3 together with the
    // summary, giving three pages.
    void rowsFlowOverPages()
    {
        // Page 1 holds the title (20), the column header (10) and rows of 10
        // above the footer (7) in 277 mm: 24 rows; later pages 26.
        const auto set = employees(60);
        ReportData data;
        data.addDataSet(QStringLiteral("d0"), set.get());
        addCompanyVariables(data);
        ReportRenderer r(listTemplate(), data);
        QCOMPARE(r.pageCount(), 3);

        QStringList codes;
        for (int p = 0; p < r.pageCount(); ++p) {
            const QList<BandType> types = pageBands(r, p);
            // The title appears on the first page only. The column header opens every later page
            // and appears exactly once on each.
            QCOMPARE(types.first(), p == 0 ? BandType::ReportTitle : BandType::ColumnHeader);
            QCOMPARE(types.last(), BandType::PageFooter);
            QCOMPARE(types.count(BandType::ColumnHeader), 1);
            QVERIFY(pageTexts(r, p).contains(QStringLiteral("第%1页/共3页").arg(p + 1)));
            for (const ReportBandInstance &instance : r.page(p)) {
                // In page coordinates the footer starts at 297 - 10 - 7 = 280 mm. No other band
                // may reach past that; 0.001 absorbs floating-point rounding.
                QVERIFY2(instance.y + instance.height <= 297 - 10 - 7 + 0.001
                        || r.report().bands[instance.band].type == BandType::PageFooter,
                    "a band runs into the page footer");
                // Collecting the code column across all pages proves the rows stay in order: A0001
                // to A0060 with none lost or repeated.
                if (r.report().bands[instance.band].type == BandType::Master)
                    codes << r.objectText(instance, 0, p);
            }
        }
        QCOMPARE(pageBands(r, 0).count(BandType::Master), 24);
        QCOMPARE(pageBands(r, 1).count(BandType::Master), 26);
        QCOMPARE(codes.size(), 60);
        for (int i = 0; i < 60; ++i)
            QCOMPARE(codes[i], QStringLiteral("A%1").arg(i + 1, 4, 10, QLatin1Char('0')));
        // The summary comes after the last row, on page 3, and Count(d0) still covers all 60 rows.
        QVERIFY(pageTexts(r, 2).contains(QStringLiteral("共 60 人")));
    }

    void headerStaysWithItsFirstRow()
    {
        // The title fills the page so that the column header would be the
        // last band on it: it moves to page 2 together with the first row.
        const auto set = employees(2);
        ReportData data;
        data.addDataSet(QStringLiteral("d0"), set.get());
        ReportTemplate t = listTemplate();
        // Title 277 - 7 - 15 = 255 mm. Of the 270 mm above the footer, the 10 mm header would
        // still fit (265 mm), but header plus first row (275 mm) would not.
        t.bands[0].height = 277 - 7 - 15;
        ReportRenderer r(t, data);
        QCOMPARE(r.pageCount(), 2);
        QCOMPARE(pageBands(r, 0), (QList<BandType>{BandType::ReportTitle, BandType::PageFooter}));
        QCOMPARE(pageBands(r, 1).mid(0, 3),
            (QList<BandType>{BandType::ColumnHeader, BandType::Master, BandType::Master}));
    }

    void emptyDataStillPrintsTheFrame()
    {
        // With zero rows the master band produces nothing. Title, header, summary and footer still
        // make up one page, and the count prints 0.
        const auto set = employees(0);
        ReportData data;
        data.addDataSet(QStringLiteral("d0"), set.get());
        ReportRenderer r(listTemplate(), data);
        QCOMPARE(r.pageCount(), 1);
        QCOMPARE(pageBands(r, 0),
            (QList<BandType>{BandType::ReportTitle, BandType::ColumnHeader, BandType::Summary,
                BandType::PageFooter}));
        QVERIFY(pageTexts(r, 0).contains(QStringLiteral("共 0 人")));
    }

    void emptyTemplatePrintsOneBlankPage()
    {
        // A template without bands and without data still yields one page. That page has no band
        // instances, so pageCount is never 0 here.
        ReportData data;
        ReportRenderer r(ReportTemplate(), data);
        QCOMPARE(r.pageCount(), 1);
        QVERIFY(r.page(0).isEmpty());
    }

    void groupsCarryTheirOwnTotals()
    {
        // Rows are already sorted by department, and a group starts whenever Dept changes from one
        // row to the next: 2, 1 and 2 rows.
        const auto set
            = makeSet({{QStringLiteral("Dept"), FieldKind::WideString, QStringLiteral("部门")},
                          {QStringLiteral("Name"), FieldKind::WideString, QString()},
                          {QStringLiteral("Pay"), FieldKind::Float, QString()}},
                {{QStringLiteral("财务部"), QStringLiteral("甲"), 100.0},
                    {QStringLiteral("财务部"), QStringLiteral("乙"), 50.5},
                    {QStringLiteral("销售部"), QStringLiteral("丙"), 10.0},
                    {QStringLiteral("生产部"), QStringLiteral("丁"), 1.0},
                    {QStringLiteral("生产部"), QStringLiteral("戊"), 2.0}});
        ReportData data;
        data.addDataSet(QStringLiteral("d0"), set.get());
        ReportTemplate t;
        ReportBand header = makeBand(BandType::GroupHeader, 8,
            {textObject(0, 100, QStringLiteral("[d0.Dept] ([Count(d0)]人)"))});
        header.condition = QStringLiteral("d0.Dept");
        ReportBand footer = makeBand(BandType::GroupFooter, 8,
            {textObject(0, 100, QStringLiteral("小计 [Sum(d0.Pay)|0.00]"))});
        footer.condition = QStringLiteral("d0.Dept");
        // Counts and sums in a group header or footer cover only that group: 100 + 50.5 = 150.50,
        // then 10.00, then 1 + 2 = 3.00. The summary covers all rows: 163.50. [Line] keeps
        // counting from 1 to 5 across the groups.
        t.bands << header
                << makeBand(BandType::Master, 6,
                       {textObject(0, 100, QStringLiteral("[Line].[d0.Name]"))},
                       QStringLiteral("d0"))
                << footer
                << makeBand(BandType::Summary, 8,
                       {textObject(0, 100, QStringLiteral("合计 [Sum(d0.Pay)|0.00]"))});
        ReportRenderer r(t, data);
        QCOMPARE(r.pageCount(), 1);
        QCOMPARE(pageTexts(r, 0),
            (QStringList{QStringLiteral("财务部 (2人)"), QStringLiteral("1.甲"),
                QStringLiteral("2.乙"), QStringLiteral("小计 150.50"),
                QStringLiteral("销售部 (1人)"), QStringLiteral("3.丙"),
                QStringLiteral("小计 10.00"), QStringLiteral("生产部 (2人)"),
                QStringLiteral("4.丁"), QStringLiteral("5.戊"), QStringLiteral("小计 3.00"),
                QStringLiteral("合计 163.50")}));
    }

    void groupMayStartANewPage()
    {
        const auto set = employees(10);
        ReportData data;
        data.addDataSet(QStringLiteral("d0"), set.get());
        ReportTemplate t;
        ReportBand header = makeBand(
            BandType::GroupHeader, 8, {textObject(0, 100, QStringLiteral("[d0.DutyDeptName]"))});
        header.condition = QStringLiteral("d0.DutyDeptName");
        header.newPage = true;
        t.bands << header
                << makeBand(BandType::Master, 6, {textObject(0, 100, QStringLiteral("[d0.Name]"))},
                       QStringLiteral("d0"));
        // With newPage set, every group header starts a page, so ten single-row groups give ten
        // pages.
        ReportRenderer r(t, data);
        // Departments repeat every five employees, so each row opens a group.
        QCOMPARE(r.pageCount(), 10);
        QCOMPARE(pageTexts(r, 9), (QStringList{QStringLiteral("销售部"), QStringLiteral("吴芳")}));
    }

    void detailsFollowTheirMaster_data()
    {
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<QStringList>("texts");
        // Linked by EmpId = Id, employee 1 gets the two EmpId 1 certificates, employee 2 gets one
        // and employee 3 gets none. Detail header and footer still print for employee 3, with a
        // count of 0. [Line] restarts at 1 under each master row.
        QTest::newRow("linked by key")
            << QStringLiteral("EmpId")
            << QStringList{QStringLiteral("王晓明"), QStringLiteral("证照"),
                   QStringLiteral("1:甲证"), QStringLiteral("2:丙证"), QStringLiteral("2 份"),
                   QStringLiteral("李娜"), QStringLiteral("证照"), QStringLiteral("1:乙证"),
                   QStringLiteral("1 份"), QStringLiteral("张伟"), QStringLiteral("证照"),
                   QStringLiteral("0 份")};
        // An empty key field leaves the detail unlinked, so all three certificates print under
        // every master row.
        QTest::newRow("all rows") << QString()
                                  << QStringList{QStringLiteral("王晓明"), QStringLiteral("证照"),
                                         QStringLiteral("1:甲证"), QStringLiteral("2:乙证"),
                                         QStringLiteral("3:丙证"), QStringLiteral("3 份"),
                                         QStringLiteral("李娜"), QStringLiteral("证照"),
                                         QStringLiteral("1:甲证"), QStringLiteral("2:乙证"),
                                         QStringLiteral("3:丙证"), QStringLiteral("3 份"),
                                         QStringLiteral("张伟"), QStringLiteral("证照"),
                                         QStringLiteral("1:甲证"), QStringLiteral("2:乙证"),
                                         QStringLiteral("3:丙证"), QStringLiteral("3 份")};
    }

    void detailsFollowTheirMaster()
    {
        QFETCH(QString, keyField);
        QFETCH(QStringList, texts);
        const auto people = employees(3);
        const auto certs
            = makeSet({{QStringLiteral("EmpId"), FieldKind::Integer, QString()},
                          {QStringLiteral("CertName"), FieldKind::WideString, QString()}},
                {{1, QStringLiteral("甲证")}, {2, QStringLiteral("乙证")},
                    {1, QStringLiteral("丙证")}});
        ReportData data;
        data.addDataSet(QStringLiteral("d0"), people.get());
        data.addDataSet(QStringLiteral("d3"), certs.get());
        ReportTemplate t;
        ReportBand detail = makeBand(BandType::Detail, 6,
            {textObject(0, 50, QStringLiteral("[Line]:[d3.CertName]"))}, QStringLiteral("d3"));
        detail.keyField = keyField;
        detail.masterField = QStringLiteral("Id");
        t.bands << makeBand(BandType::Master, 6, {textObject(0, 50, QStringLiteral("[d0.Name]"))},
            QStringLiteral("d0"))
                << makeBand(BandType::DetailHeader, 6, {textObject(0, 50, QStringLiteral("证照"))},
                       QStringLiteral("d3"))
                << detail
                << makeBand(BandType::DetailFooter, 6,
                       {textObject(0, 50, QStringLiteral("[Count(d3)] 份"))}, QStringLiteral("d3"));
        ReportRenderer r(t, data);
        QCOMPARE(pageTexts(r, 0), texts);
    }

    // The master (20 mm), the detail header (10 mm) and 40 detail rows of 10 mm cannot share one
    // page, so the details run onto page 2. The header repeats there: 1 name + 2 headers + 40 rows
    // = 43 texts.
    void detailHeaderRepeatsOnAContinuedPage()
    {
        const auto people = employees(1);
        QList<QVariantList> rows;
        for (int i = 0; i < 40; ++i)
            rows << QVariantList{1, QStringLiteral("证%1").arg(i + 1)};
        const auto certs
            = makeSet({{QStringLiteral("EmpId"), FieldKind::Integer, QString()},
                          {QStringLiteral("CertName"), FieldKind::WideString, QString()}},
                rows);
        ReportData data;
        data.addDataSet(QStringLiteral("d0"), people.get());
        data.addDataSet(QStringLiteral("d3"), certs.get());
        ReportTemplate t;
        t.page.top = t.page.bottom = 10;
        ReportBand detail = makeBand(BandType::Detail, 10,
            {textObject(0, 50, QStringLiteral("[d3.CertName]"))}, QStringLiteral("d3"));
        detail.keyField = QStringLiteral("EmpId");
        detail.masterField = QStringLiteral("Id");
        t.bands << makeBand(BandType::Master, 20, {textObject(0, 50, QStringLiteral("[d0.Name]"))},
            QStringLiteral("d0"))
                << makeBand(BandType::DetailHeader, 10,
                       {textObject(0, 50, QStringLiteral("证照名称"))}, QStringLiteral("d3"))
                << detail;
        ReportRenderer r(t, data);
        QCOMPARE(r.pageCount(), 2);
        const QStringList second = pageTexts(r, 1);
        QCOMPARE(second.first(), QStringLiteral("证照名称"));
        QCOMPARE(second.last(), QStringLiteral("证40"));
        QCOMPARE(pageTexts(r, 0).count() + second.count(), 1 + 2 + 40);
    }

    void longTextGrowsItsBand()
    {
        // One short note and one note repeated 40 times in a 60 mm cell. Only the second must grow
        // its row.
        const auto set = makeSet({{QStringLiteral("Note"), FieldKind::Memo, QString()}},
            {{QStringLiteral("短")}, {QString(QStringLiteral("很长的备注内容, ")).repeated(40)}});
        ReportData data;
        data.addDataSet(QStringLiteral("d0"), set.get());
        ReportTemplate t;
        // The label and the note are 8 mm high, reaching the band's bottom, while the 4 mm mark
        // does not. That difference decides which cells stretch with the row.
        ReportObject label = textObject(0, 20, QStringLiteral("备注"), 8);
        ReportObject note = textObject(20, 60, QStringLiteral("[d0.Note]"), 8);
        note.fit = TextFit::Grow;
        ReportObject mark = textObject(80, 10, QStringLiteral("*"), 4);
        t.bands << makeBand(BandType::Master, 8, {label, note, mark}, QStringLiteral("d0"));
        ReportRenderer r(t, data);
        const ReportBandInstance &shortRow = r.flow()[0];
        const ReportBandInstance &longRow = r.flow()[1];
        QCOMPARE(shortRow.height, 8.0);
        QVERIFY2(longRow.height > 30, qPrintable(QString::number(longRow.height)));
        // Table cells that end at the band's bottom stretch with it, so the
        // row keeps its rules; others keep their size.
        QCOMPARE(r.objectRect(longRow, 0).height(), longRow.height);
        QCOMPARE(r.objectRect(longRow, 1).height(), longRow.height);
        QCOMPARE(r.objectRect(longRow, 2).height(), 4.0);
        // Instances in flow() are not placed yet, so the long row's y is 0 there. On page 0 the
        // long row starts right below the short row's 8 mm.
        QCOMPARE(r.flow()[1].y, 0.0);
        QCOMPARE(r.page(0)[1].y, r.page(0)[0].y + 8);
    }

    void textFitsItsCell_data()
    {
        QTest::addColumn<TextFit>("fit");
        QTest::addColumn<bool>("grows");
        QTest::addColumn<bool>("shrinks");
        QTest::addColumn<QString>("printed");
        // Each row gives the fit rule, whether the row must grow, whether the font must shrink
        // below 9 points, and the text expected in the PDF once spaces are removed. Clip loses the
        // last character because only the first wrapped line fits.
        QTest::newRow("clip keeps the first line whole")
            << TextFit::Clip << false << false << QStringLiteral("硕士研究");
        QTest::newRow("shrink fits it in the row")
            << TextFit::Shrink << false << true << QStringLiteral("硕士研究生");
        QTest::newRow("grow wraps and heightens the row")
            << TextFit::Grow << true << false << QStringLiteral("硕士研究生");
    }

    // The roster's education column: 14 mm is too narrow for "硕士研究生"
    // at 9 points. Each rule keeps the text inside its framed cell.
    void textFitsItsCell()
    {
        QFETCH(TextFit, fit);
        QFETCH(bool, grows);
        QFETCH(bool, shrinks);
        QFETCH(QString, printed);
        const auto set = makeSet({{QStringLiteral("Diploma"), FieldKind::WideString, QString()}},
            {{QStringLiteral("硕士研究生")}});
        ReportData data;
        data.addDataSet(QStringLiteral("d0"), set.get());
        ReportTemplate t;
        t.page.size = QStringLiteral("Custom");
        t.page.width = 60;
        t.page.height = 60;
        t.page.left = t.page.top = t.page.right = t.page.bottom = 10;
        // The cell is 14 mm wide and exactly as high as its 6.5 mm band. Under Grow it stretches
        // with the row.
        ReportObject cell = textObject(5, 14, QStringLiteral("[d0.Diploma]"), 6.5);
        cell.align = HAlign::Center;
        cell.fit = fit;
        t.bands << makeBand(BandType::Master, 6.5, {cell}, QStringLiteral("d0"));
        ReportRenderer r(t, data);

        const ReportBandInstance &row = r.page(0).first();
        QCOMPARE(row.height > 6.5, grows);
        // objectRect is relative to the band. Adding the left margin and the row's y gives
        // millimetres on the paper.
        const QRectF cellMm = r.objectRect(row, 0).translated(t.page.left, row.y);
        QCOMPARE(cellMm.height(), row.height);
        // The space inside the padding on both sides, in renderer units. This is the room
        // printFont must fit the text into.
        const QSizeF room((14 - 2 * ReportRenderer::PaddingX) * ReportRenderer::UnitsPerMm,
            (6.5 - 2 * ReportRenderer::PaddingY) * ReportRenderer::UnitsPerMm);
        // Converts the chosen pixel size from renderer units to points: divide by UnitsPerMm to
        // get mm, by 25.4 to get inches, then multiply by 72.
        const double points
            = ReportRenderer::printFont(t, cell, QStringLiteral("硕士研究生"), room).pixelSize()
            * 72 / 25.4 / ReportRenderer::UnitsPerMm;
        QCOMPARE(points < 9 - 0.1, shrinks);
        // Shrinking stops at minFontSize; 0.1 allows for rounding in the conversion.
        QVERIFY(points >= cell.minFontSize - 0.1);

        constexpr double Dpi = 300;
        const QImage page = r.pageImage(0, Dpi);
        const double dots = Dpi / 25.4;
        // Floor on the top-left corner and ceil on the bottom-right corner, so pixels the cell
        // only partly covers are counted as inside it. At 300 dpi a millimetre is 300 / 25.4,
        // about 11.81 dots.
        const QRect cellDots(QPoint(qFloor(cellMm.left() * dots), qFloor(cellMm.top() * dots)),
            QPoint(qCeil(cellMm.right() * dots), qCeil(cellMm.bottom() * dots)));
        QCOMPARE(inkOutside(page, cellDots), 0);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("cell.pdf"));
        QString error;
        QVERIFY2(ReportExport::WritePdf(r, pdf, &error), qPrintable(error));
        const QString text = pdfText(pdf, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The PDF text must match too, so clipped characters are absent from the output and not
        // merely painted outside the cell. Spaces are removed so that line breaks from wrapping do
        // not matter.
        QCOMPARE(text.simplified().remove(QLatin1Char(' ')), printed);
    }

    void grownRowsBreakPages()
    {
        QList<QVariantList> rows;
        for (int i = 0; i < 40; ++i)
            rows << QVariantList{QStringLiteral("第%1行 ").arg(i + 1)
                + QStringLiteral("很长的备注内容").repeated(6)};
        const auto set = makeSet({{QStringLiteral("Note"), FieldKind::Memo, QString()}}, rows);
        ReportData data;
        data.addDataSet(QStringLiteral("d0"), set.get());
        ReportTemplate t;
        ReportObject note = textObject(0, 60, QStringLiteral("[d0.Note]"), 6.5);
        note.fit = TextFit::Grow;
        t.bands << makeBand(BandType::Master, 6.5, {note}, QStringLiteral("d0"))
                << makeBand(BandType::PageFooter, 8, {textObject(0, 60, QStringLiteral("[Page]"))});
        ReportRenderer r(t, data);

        // 40 rows of 6.5 mm fit one page; grown to several lines they need more,
        // and no row is split by the page's end or covers the footer.
        QVERIFY2(r.pageCount() >= 3, qPrintable(QString::number(r.pageCount())));
        // The lowest allowed end of a master row: paper height minus the bottom margin minus the 8
        // mm footer.
        const double bottom = t.page.paperHeight() - t.page.bottom - 8;
        int printed = 0;
        for (int p = 0; p < r.pageCount(); ++p) {
            for (const ReportBandInstance &instance : r.page(p)) {
                if (r.report().bands[instance.band].type != BandType::Master)
                    continue;
                QVERIFY(instance.height > 6.5);
                QVERIFY(instance.y + instance.height <= bottom + 0.001);
                ++printed;
            }
        }
        QCOMPARE(printed, 40);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("notes.pdf"));
        QString error;
        QVERIFY2(ReportExport::WritePdf(r, pdf, &error), qPrintable(error));
        QString text = pdfText(pdf, &error);
        // The PDF must have as many pages as the renderer laid out. The whole of row 40's text
        // must appear with its whitespace removed, which rules out a truncated last row.
        QCOMPARE(pdfPageCount(text), r.pageCount());
        QVERIFY(
            text.remove(QRegularExpression(QStringLiteral("\\s")))
                .contains(QStringLiteral("第40行") + QStringLiteral("很长的备注内容").repeated(6)));
    }

    void olderTemplatesKeepTheirFit_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<TextFit>("fit");
        // Each row is the object's JSON without its type and the fit it must load as. A "fit"
        // value overrides the older "grow" flag, and an unknown rule falls back to Clip.
        QTest::newRow("nothing said: cut as always") << QByteArray("{}") << TextFit::Clip;
        QTest::newRow("grow before fit existed") << QByteArray(R"({"grow":true})") << TextFit::Grow;
        QTest::newRow("fit wins") << QByteArray(R"({"grow":true,"fit":"shrink"})")
                                  << TextFit::Shrink;
        QTest::newRow("unknown rule cuts") << QByteArray(R"({"fit":"squeeze"})") << TextFit::Clip;
    }

    void olderTemplatesKeepTheirFit()
    {
        QFETCH(QByteArray, object);
        QFETCH(TextFit, fit);
        QByteArray json = object;
        // Inserts the type right after the opening brace. For "{}" this produces {"type":"text",},
        // whose trailing comma the next step removes so the JSON stays valid.
        json.insert(1, R"("type":"text",)");
        if (json.endsWith(",}"))
            json.replace(",}", "}");
        ReportTemplate t;
        QString error;
        QVERIFY2(
            t.fromJson(R"({"format":"qmreport","version":1,"bands":[{"type":"master","objects":[)"
                    + json + "]}]}",
                &error),
            qPrintable(error));
        QCOMPARE(t.bands[0].objects[0].fit, fit);
        // A growing text is still marked for programs that know only grow.
        const QJsonObject written
            = QJsonDocument::fromJson(t.toJson())
                  .object()[QLatin1String("bands")][0][QLatin1String("objects")][0]
                  .toObject();
        QCOMPARE(written.value(QLatin1String("grow")).toBool(), fit == TextFit::Grow);
    }

    void masterMayPrintOneRowAPage()
    {
        const auto set = employees(3);
        ReportData data;
        data.addDataSet(QStringLiteral("d0"), set.get());
        ReportTemplate t;
        ReportBand master = makeBand(BandType::Master, 50,
            {textObject(0, 50, QStringLiteral("[d0.Name]"))}, QStringLiteral("d0"));
        // newPage on the master puts each of the three 50 mm rows on its own page.
        master.newPage = true;
        ReportBand header = makeBand(
            BandType::PageHeader, 8, {textObject(0, 50, QStringLiteral("续页 [d0.Name]"))});
        // The page header is left off page 1. On later pages it evaluates with that page's master
        // row, so page 3 names the third employee.
        header.onFirstPage = false;
        t.bands << header << master;
        ReportRenderer r(t, data);
        QCOMPARE(r.pageCount(), 3);
        QCOMPARE(pageTexts(r, 0), QStringList{QStringLiteral("王晓明")});
        QCOMPARE(
            pageTexts(r, 2), (QStringList{QStringLiteral("续页 张伟"), QStringLiteral("张伟")}));
    }

    void photosComeFromTheirField()
    {
        // d1 has a single row holding a 30 x 40 pixel PNG. Since d1 is not the master, it is read
        // at its current row.
        const auto photos = makeSet({{QStringLiteral("EmpId"), FieldKind::Integer, QString()},
                                        {QStringLiteral("Photo"), FieldKind::Blob, QString()}},
            {{1, pngBytes(30, 40, Qt::blue)}});
        const auto people = employees(1);
        ReportData data;
        data.addDataSet(QStringLiteral("d0"), people.get());
        data.addDataSet(QStringLiteral("d1"), photos.get());
        ReportTemplate t;
        t.page.left = t.page.top = 0;
        ReportObject photo;
        photo.type = ObjectType::Image;
        photo.field = QStringLiteral("d1.Photo");
        photo.x = 10;
        photo.y = 10;
        photo.w = 30;
        photo.h = 40;
        // A copy that points at a text field instead of image bytes, 40 mm further right. It must
        // give a null image and paint nothing.
        ReportObject broken = photo;
        broken.field = QStringLiteral("d0.Name");
        broken.x = 50;
        t.bands << makeBand(BandType::Master, 60, {photo, broken}, QStringLiteral("d0"));
        ReportRenderer r(t, data);
        QCOMPARE(r.objectImage(r.flow()[0], 0).size(), QSize(30, 40));
        QVERIFY(r.objectImage(r.flow()[0], 1).isNull());
        // At 254 dpi one millimetre is 10 pixels, and the left and top margins are 0. The photo
        // covers pixels 100 to 400 across and 100 to 500 down, so (250, 300) is inside it. The
        // copy spans pixels 500 to 800 across, and (650, 300) must stay white.
        const QImage page = r.pageImage(0, 254);
        QCOMPARE(page.pixelColor(250, 300), QColor(Qt::blue));
        QCOMPARE(page.pixelColor(650, 300), QColor(Qt::white));
    }

    void hostVariables()
    {
        // The variables come from the global company and operator objects, which must exist before
        // TProjRep is built. Fax is emptied to show how an empty value prints.
        CreateProjectObjects();
        TheCompany->CompanyName = QStringLiteral("澄岚\"科技\"有限公司");
        TheCompany->Tel = QStringLiteral("010-87654321");
        TheCompany->Fax.clear();
        TheCompany->Address = QStringLiteral("北京市海淀区");
        TheCompany->Zip = QStringLiteral("100080");
        TheOperator->LoginId = QStringLiteral("zhang");
        TProjRep host;
        QCOMPARE(host.VariableNames(),
            (QStringList{QStringLiteral("u_Company"), QStringLiteral("u_Tel"),
                QStringLiteral("u_Fax"), QStringLiteral("u_Address"), QStringLiteral("u_Zip"),
                QStringLiteral("u_Operator")}));
        // An empty name is ignored, so the count goes from six to seven only through u_Extra.
        host.AddVariable(QString(), QStringLiteral("ignored"));
        host.AddVariable(QStringLiteral("u_Extra"), QStringLiteral("额外"));
        QCOMPARE(host.VariableNames().size(), 7);

        ReportTemplate t;
        t.bands << makeBand(BandType::Summary, 10,
            {textObject(0, 180,
                QStringLiteral(
                    "[u_Company]|[u_Fax]|[u.u_Fax]|[u.u_Operator]|[u.NoSuchVariable]|[u_Extra]"))});
        ReportRenderer r(t, host.Data());
        // Quotes in the company name print unchanged. The empty fax prints as a single space in
        // both the bare and the "u." form, and an unknown "u." name prints as the name itself.
        QCOMPARE(r.objectText(r.flow().first(), 0, 0),
            QStringLiteral("澄岚\"科技\"有限公司| | |zhang|NoSuchVariable|额外"));
        QString value;
        QVERIFY(!host.VariableValue(QStringLiteral("NoSuchVariable"), &value));
        // Clears the global operator and frees the project objects so the values set here do not
        // carry into other tests.
        TheOperator->Clear();
        FreeProjectObjects();
    }

    void catalogueWindowPlacement_data()
    {
        // The rows expect the window half its width left of the pointer and a quarter of its
        // height above it: 640 - 200 = 440 and 400 - 75 = 325. When pointer plus window size
        // passes the right or bottom edge (1000 + 400 > 1280, 600 + 300 > 800), the window is
        // centred: (1280 - 400) / 2 = 440 and (800 - 300) / 2 = 250.
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<QPoint>("expected");
        // A 400 x 300 window on a 1280 x 800 screen.
        QTest::newRow("centred on the pointer, a quarter above it")
            << QPoint(640, 400) << QPoint(440, 325);
        QTest::newRow("would cross the bottom: centred on the screen")
            << QPoint(640, 600) << QPoint(440, 250);
        QTest::newRow("would cross the right edge: centred on the screen")
            << QPoint(1000, 100) << QPoint(440, 250);
        // A computed left of 100 - 200 = -100 is raised to 10; the top, 100 - 75 = 25, is kept.
        QTest::newRow("left of the screen: left becomes 10") << QPoint(100, 100) << QPoint(10, 25);
        // A computed top of 40 - 75 = -35 is raised to 10.
        QTest::newRow("above the screen: top becomes 10") << QPoint(500, 40) << QPoint(300, 10);
        // 500 + 300 = 800 reaches the bottom edge exactly and is still accepted, giving 500 - 75 =
        // 425.
        QTest::newRow("exactly fits at the bottom") << QPoint(640, 500) << QPoint(440, 425);
    }

    void catalogueWindowPlacement()
    {
        QFETCH(QPoint, cursor);
        QFETCH(QPoint, expected);
        // PlacementFor is called on the class with the pointer, window size and screen rectangle.
        // This lets placement be checked without showing a window.
        QCOMPARE(
            TReporterFrm::PlacementFor(cursor, QSize(400, 300), QRect(0, 0, 1280, 800)), expected);
    }
};

// QTEST_MAIN supplies main(), builds the application object and runs every private slot in order.
QTEST_MAIN(tst_ReportEngine)
#include "tst_reportengine.moc"
