/*
 * Checks the behaviour of the two grid kinds, TqmGridcx and TqmDBGrid, over a sample staff record
 * set. It covers columns built from visible fields, widths, row numbers, the cursor and the view
 * moving together, footer sums and number formats, row tinting, sorting by title clicks and
 * through the sort dialog, the column chooser, rights and open-set checks, and the popup menu.
 * Modal dialogs run through DialogScript, which replaces the modal runner so a test can read and
 * drive TSortFrm or TxVisibleFrm and decide the result; message boxes are captured by
 * ScriptedPrompter. init refills the set and logs in as sa before each test, and tests that need
 * other rights change TheOperator themselves.
 */
#include "GridExport.h"
#include "GridFixture.h"
#include "Operator.h"
#include "Sort.h"
#include "TestSupport.h"
#include "a.h"
#include "qmCtrls.h"
#include "qmDBGrids.h"
#include "xVisible.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

QString rightsMessage(int right)
{
    // Exact text of the refusal shown when the operator lacks a right: the right's number in
    // parentheses, led by CRLF and ended by a tab.
    return QStringLiteral("\r\n对不起,您没有该功能的操作权限,请与管理员联系(%1).\t").arg(right);
}

QStringList captions(const TqmGridBase &grid)
{
    // Every column's caption, hidden ones included, in the grid's order.
    QStringList list;
    for (int i = 0; i < grid.ColumnCount(); ++i)
        list << grid.ColumnCaption(i);
    return list;
}

// Installs a modal runner for one test and counts the dialogs it was given.
class DialogScript
{
public:
    // Each modal dialog is counted and its title recorded. With no script the dialog is rejected
    // at once, so a command stops at its first dialog. The replaced runner is kept and restored by
    // the destructor, so a DialogScript scoped in a block covers only the commands triggered
    // inside it.
    explicit DialogScript(std::function<int(QDialog &)> script = {})
        : m_script(std::move(script))
    {
        m_previous = SetModalRunner([this](QDialog &dialog) {
            ++runs;
            titles << dialog.windowTitle();
            return m_script ? m_script(dialog) : int(QDialog::Rejected);
        });
    }
    ~DialogScript() { SetModalRunner(m_previous); }
    int runs = 0;
    QStringList titles;

private:
    std::function<int(QDialog &)> m_script;
    ModalRunner m_previous;
};

std::unique_ptr<TqmGridBase> makeGrid(const QString &kind)
{
    // cx gives a TqmGridcx; any other kind gives a TqmDBGrid.
    if (kind == QLatin1String("cx"))
        return std::make_unique<TqmGridcx>();
    return std::make_unique<TqmDBGrid>();
}

} // namespace

class tst_Grids : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void columnsComeFromVisibleFields();
    void columnWidthsFromDisplayWidths();
    void rowsNumberedFromOne();
    void cursorAndViewMoveTogether();
    void footerSums();
    void footerFormats_data();
    void footerFormats();
    void evenRowsTinted();
    void titleClickSorts();
    void shiftClickAddsKey();
    void mouseOnTitleSorts();
    void titleMarksGoWhenSortedElsewhere();
    void sortDialogReadsSortText_data();
    void sortDialogReadsSortText();
    void sortDialogListsSortableFields();
    void sortDialogButtonsAndCycle();
    void sortCommandRoundTrip();
    void columnChooserHidesAndShows_data();
    void columnChooserHidesAndShows();
    void refusedWithoutRight_data();
    void refusedWithoutRight();
    void needsOpenDataSet_data();
    void needsOpenDataSet();
    void popupMenuAndActions();
    void refreshCaptionsAndCounts();
    void draggedColumnKeepsItsPlace();

private:
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<TStaffSet> m_set;
};

void tst_Grids::init()
{
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_set = std::make_unique<TStaffSet>();
    // Five sample records, so row counts below start at 5.
    m_set->fillSample();
    TheOperator->Clear();
    TheOperator->LoginId = QStringLiteral("sa");
}

void tst_Grids::cleanup()
{
    m_set.reset();
    m_prompter.reset();
    TheOperator->Clear();
}

void tst_Grids::columnsComeFromVisibleFields()
{
    TqmGridcx grid;
    grid.SetDataSet(m_set->DataSet());
    // Id is hidden; the memo is a visible field, so it gets a column.
    QCOMPARE(
        captions(grid), (QStringList{"编号", "姓名", "部门", "工资", "年龄", "入职日期", "备注"}));
    QCOMPARE(grid.ColumnFieldName(1), QStringLiteral("Name"));
    const QAbstractItemModel *model = grid.TableView()->model();
    // The view's model mirrors the grid's columns. It holds 7 columns, with captions as header
    // data and display texts as cell data, including the formatted joined date; row 3 has no
    // salary and shows an empty text.
    QCOMPARE(model->columnCount(), 7);
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("姓名"));
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("007"));
    QCOMPARE(model->index(0, 5).data().toString(), QStringLiteral("2010-03-01"));
    QCOMPARE(model->index(3, 3).data().toString(), QString());

    // Columns are bound by name: after a refill with the same fields they
    // still show the same fields.
    m_set->DataSet()->Close();
    m_set->CreateDataSet();
    m_set->add(
        9, QStringLiteral("099"), QStringLiteral("钱七"), QStringLiteral("人事部"), 1, 2, QDate());
    // Row 0 of the refilled set is the new record, and the Name column shows it.
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("钱七"));
}

void tst_Grids::columnWidthsFromDisplayWidths()
{
    const QFontMetrics metrics(QApplication::font());
    TQmClientDataSet set;
    // Three fields of the same size 30: one plain, one with a display width of 75, and one with a
    // display width of 2 and a long caption.
    TField *plain = set.AddFieldDef(FieldKind::WideString, QStringLiteral("A"), 30);
    TField *wide = set.AddFieldDef(FieldKind::WideString, QStringLiteral("B"), 30);
    TField *narrow = set.AddFieldDef(
        FieldKind::WideString, QStringLiteral("C"), 30, true, QStringLiteral("很长很长的列标题"));
    wide->SetDisplayWidth(75);
    narrow->SetDisplayWidth(2);
    // 75 characters is the record sets' blanket value: the field's own size caps it.
    QCOMPARE(TqmGridBase::DefaultColumnWidth(wide, metrics),
        TqmGridBase::DefaultColumnWidth(plain, metrics));
    QVERIFY(TqmGridBase::DefaultColumnWidth(plain, metrics) < 400);
    // A tiny display width still leaves the caption readable.
    QVERIFY(TqmGridBase::DefaultColumnWidth(narrow, metrics)
        >= metrics.horizontalAdvance(narrow->DisplayLabel()));
    QVERIFY(TqmGridBase::DefaultColumnWidth(narrow, metrics)
        < TqmGridBase::DefaultColumnWidth(plain, metrics));

    // Once bound, the grid computes its column width from the view's own font metrics, and the
    // header section takes the same width.
    set.CreateDataSet();
    TqmDBGrid grid;
    grid.SetDataSet(set.DataSet());
    QCOMPARE(grid.ColumnWidth(2),
        TqmGridBase::DefaultColumnWidth(narrow, grid.TableView()->fontMetrics()));
    QCOMPARE(grid.TableView()->horizontalHeader()->sectionSize(2), grid.ColumnWidth(2));
}

void tst_Grids::rowsNumberedFromOne()
{
    TqmGridcx grid;
    grid.SetDataSet(m_set->DataSet());
    const QAbstractItemModel *model = grid.View()->model();
    // Vertical header data is the one-based row number: row 0 shows 1 and row 4 shows 5.
    QCOMPARE(model->headerData(0, Qt::Vertical).toInt(), 1);
    QCOMPARE(model->headerData(4, Qt::Vertical).toInt(), 5);
    // The corner button above the numbers reads NO, and the number column is at least 30 pixels
    // wide, by width or by minimum width.
    auto *corner = grid.View()->findChild<QAbstractButton *>(QStringLiteral("IndicatorCorner"));
    QVERIFY(corner);
    QCOMPARE(corner->text(), QStringLiteral("NO"));
    QVERIFY(grid.View()->verticalHeader()->width() >= 30
        || grid.View()->verticalHeader()->minimumWidth() >= 30);

    // The focused row's number is bold, and only that one.
    m_set->DataSet()->SetCurrentRow(2);
    QVERIFY(model->headerData(2, Qt::Vertical, Qt::FontRole).value<QFont>().bold());
    QVERIFY(!model->headerData(0, Qt::Vertical, Qt::FontRole).value<QFont>().bold());
}

void tst_Grids::cursorAndViewMoveTogether()
{
    TqmGridcx grid;
    grid.SetDataSet(m_set->DataSet());
    QTableView *view = grid.View();
    TDataSet *set = m_set->DataSet();
    // OnSelectChanged is watched to see the view-side move reported.
    QSignalSpy selects(&grid, &TqmGridBase::OnSelectChanged);

    // Moving the set's cursor moves the view's current row and leaves one row selected.
    set->SetCurrentRow(3);
    QCOMPARE(view->currentIndex().row(), 3);
    QCOMPARE(grid.SelectedCount(), 1);

    // Moving the view's current index moves the cursor the other way, so the set's field values
    // follow; the column of the index does not matter.
    view->setCurrentIndex(view->model()->index(1, 2));
    QCOMPARE(set->CurrentRow(), 1);
    QCOMPARE(m_set->Name->AsString(), QStringLiteral("李四"));
    QVERIFY(!selects.isEmpty());
    QCOMPARE(selects.last().at(0).toBool(), true);

    // Sorting moves the rows; the cursor stays on its record and the view
    // follows it there.
    DataSetSort::ApplySort(set, QStringLiteral("Name ASC"));
    QCOMPARE(m_set->Name->AsString(), QStringLiteral("李四"));
    QCOMPARE(view->currentIndex().row(), set->CurrentRow());
    QCOMPARE(view->model()->index(view->currentIndex().row(), 1).data().toString(),
        QStringLiteral("李四"));

    // A row appended in the set becomes current in the view too.
    m_set->add(6, QStringLiteral("030"), QStringLiteral("孙八"), QStringLiteral("人事部"), 100, 20,
        QDate());
    // Appending gives 6 rows, and the new last row, index 5, becomes current.
    QCOMPARE(grid.RowCount(), 6);
    QCOMPARE(view->currentIndex().row(), 5);
}

void tst_Grids::footerSums()
{
    TqmGridcx grid;
    grid.SetDataSet(m_set->DataSet());
    // The footer stays hidden until a sum or a text is added.
    QVERIFY(!grid.FooterVisible());
    grid.AddFooterSum(m_set->Salary);
    grid.AddFooterSum(m_set->Age);
    grid.SetFooterText(QStringLiteral("Name"), QStringLiteral("合计:"));
    QVERIFY(grid.FooterVisible());
    // NULLs count as nothing; the float sum keeps two decimals at most.
    QCOMPARE(grid.FooterText(QStringLiteral("Salary")), QStringLiteral("15100.75"));
    QCOMPARE(grid.FooterText(QStringLiteral("Age")), QStringLiteral("148"));
    QCOMPARE(grid.FooterText(QStringLiteral("Name")), QStringLiteral("合计:"));
    QCOMPARE(grid.FooterText(QStringLiteral("Dept")), QString());

    // The sums follow edits, appends and deletes of the cached rows.
    TDataSet *set = m_set->DataSet();
    set->SetCurrentRow(3);
    set->Edit();
    m_set->Salary->SetValue(99.25);
    set->Post();
    // Row 3's empty salary set to 99.25 raises the sum from 15100.75 to 15200, with the trailing
    // zeros dropped.
    QCOMPARE(grid.FooterText(QStringLiteral("Salary")), QStringLiteral("15200"));
    set->SetCurrentRow(0);
    set->Delete();
    // Deleting row 0 drops the age sum from 148 to 118, and its salary goes with it. Appending 0.5
    // brings the salary sum to 12000, so the deleted record held 3200.5.
    QCOMPARE(grid.FooterText(QStringLiteral("Age")), QStringLiteral("118"));
    m_set->add(7, QStringLiteral("040"), QStringLiteral("周九"), QString(), 0.5, 2, QDate());
    QCOMPARE(grid.FooterText(QStringLiteral("Salary")), QStringLiteral("12000"));

    // The footer strip paints without the view losing its place.
    grid.resize(600, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QVERIFY(grid.Footer()->isVisible());
    // The footer lies below the view, not over its last rows.
    QVERIFY(grid.Footer()->geometry().top() >= grid.View()->geometry().bottom());
}

void tst_Grids::footerFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // In these formats 0 is a required digit, # an optional one, a comma asks for thousands
    // grouping and % multiplies by 100, so 2/3 gives 66.67%. 12.5 rounds up to 13, a point with no
    // digits after it prints no point, and −0.4 rounded to no decimals prints 0 without a sign.
    QTest::newRow("integer rounds") << "0" << 12.5 << "13";
    QTest::newRow("integer of a whole") << "0" << 40.0 << "40";
    QTest::newRow("optional decimals used") << "0.##" << 12.5 << "12.5";
    QTest::newRow("optional decimals dropped") << "0.##" << 12.0 << "12";
    QTest::newRow("optional decimals rounded") << "0.##" << 2.0 / 3 << "0.67";
    QTest::newRow("fixed decimals") << "0.00" << 3.0 << "3.00";
    QTest::newRow("point without digits") << "0." << 7.4 << "7";
    QTest::newRow("thousands") << "#,##0" << 1234567.0 << "1,234,567";
    QTest::newRow("negative") << "0.##" << -2.25 << "-2.25";
    QTest::newRow("negative rounding to zero") << "0" << -0.4 << "0";
    QTest::newRow("percent") << "0.00%" << 2.0 / 3 << "66.67%";
    QTest::newRow("percent of nothing") << "0.00%" << 0.0 << "0.00%";
}

void tst_Grids::footerFormats()
{
    QFETCH(QString, format);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(TqmGridBase::FormatFloat(format, value), text);
}

void tst_Grids::evenRowsTinted()
{
    TqmGridcx grid;
    grid.SetDataSet(m_set->DataSet());
    grid.resize(700, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QTableView *view = grid.View();
    // Row 0 is current and selected; rows 1 and 2 are not.
    const QImage image = view->viewport()->grab().toImage();
    auto background = [&](int row) {
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        // The pixel is read 3 pixels inside the cell's right edge, at its vertical centre.
        return QColor(image.pixel(cell.right() - 3, cell.center().y()));
    };
    // Rows 2 and 4 get the tint and row 1 does not; row 0 is selected, so its colour differs as
    // well.
    QCOMPARE(background(2), TqmGridcx::EvenRowColor);
    QCOMPARE(background(4), TqmGridcx::EvenRowColor);
    QVERIFY(background(1) != TqmGridcx::EvenRowColor);
    QVERIFY(background(0) != TqmGridcx::EvenRowColor);

    TqmDBGrid plain;
    plain.SetDataSet(m_set->DataSet());
    plain.resize(700, 300);
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    const QImage other = plain.TableView()->viewport()->grab().toImage();
    const QRect cell = plain.TableView()->visualRect(plain.TableView()->model()->index(2, 0));
    // TqmDBGrid leaves the same row untinted.
    QVERIFY(QColor(other.pixel(cell.right() - 3, cell.center().y())) != TqmGridcx::EvenRowColor);
}

void tst_Grids::titleClickSorts()
{
    TqmDBGrid grid;
    grid.SetDataSet(m_set->DataSet());
    TDataSet *set = m_set->DataSet();
    const int name = grid.ColumnOf(QStringLiteral("Name"));
    const QAbstractItemModel *model = grid.TableView()->model();

    // A first click sorts ascending, in pinyin order of the names, and marks the caption with ▼.
    grid.ClickTitle(name);
    QCOMPARE(DataSetSort::CurrentSort(set), QStringLiteral("Name"));
    QCOMPARE(columnTexts(set, QStringLiteral("Name")),
        (QStringList{"阿明", "李四", "王五", "张三", "赵六"}));
    QCOMPARE(model->headerData(name, Qt::Horizontal).toString(), QStringLiteral("姓名 ▼"));

    grid.ClickTitle(name);
    // The second click sorts descending, written with a trailing space, and marks the caption with
    // ▲.
    QCOMPARE(DataSetSort::CurrentSort(set), QStringLiteral("Name DESC "));
    QCOMPARE(columnTexts(set, QStringLiteral("Name")),
        (QStringList{"赵六", "张三", "王五", "李四", "阿明"}));
    QCOMPARE(model->headerData(name, Qt::Horizontal).toString(), QStringLiteral("姓名 ▲"));

    // The third click removes the mark and the rows return to their order of loading.
    grid.ClickTitle(name);
    QCOMPARE(DataSetSort::CurrentSort(set), QString());
    QCOMPARE(columnTexts(set, QStringLiteral("Name")),
        (QStringList{"张三", "李四", "王五", "赵六", "阿明"}));
    QCOMPARE(model->headerData(name, Qt::Horizontal).toString(), QStringLiteral("姓名"));

    // A plain click on another title sorts by that column alone.
    grid.ClickTitle(name);
    grid.ClickTitle(grid.ColumnOf(QStringLiteral("Code")));
    QCOMPARE(DataSetSort::CurrentSort(set), QStringLiteral("Code"));
    QCOMPARE(model->headerData(name, Qt::Horizontal).toString(), QStringLiteral("姓名"));
    QCOMPARE(
        columnTexts(set, QStringLiteral("Code")), (QStringList{"001", "003", "007", "012", "020"}));

    // The other grid kind does not sort on title clicks.
    TqmGridcx cx;
    TStaffSet other;
    other.fillSample();
    cx.SetDataSet(other.DataSet());
    cx.resize(600, 300);
    cx.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cx));
    // A real click on the cx grid's header leaves the set unsorted.
    QTest::mouseClick(cx.View()->horizontalHeader()->viewport(), Qt::LeftButton, {},
        QPoint(cx.View()->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
    QCOMPARE(DataSetSort::CurrentSort(other.DataSet()), QString());
}

void tst_Grids::shiftClickAddsKey()
{
    TqmDBGrid grid;
    grid.SetDataSet(m_set->DataSet());
    TDataSet *set = m_set->DataSet();
    const int dept = grid.ColumnOf(QStringLiteral("Dept"));
    const int name = grid.ColumnOf(QStringLiteral("Name"));

    grid.ClickTitle(dept);
    // A second argument of true stands for a shift click: it appends a key instead of replacing
    // the sort.
    grid.ClickTitle(name, true);
    QCOMPARE(DataSetSort::CurrentSort(set), QStringLiteral("Dept, Name"));
    // 财务部 before 销售部 in pinyin, names in pinyin within each.
    QCOMPARE(columnTexts(set, QStringLiteral("Name")),
        (QStringList{"李四", "赵六", "阿明", "王五", "张三"}));

    // Shift-clicking a sorted column flips its direction in place, keeping its position among the
    // keys.
    grid.ClickTitle(name, true);
    QCOMPARE(DataSetSort::CurrentSort(set), QStringLiteral("Dept, Name DESC "));
    QCOMPARE(columnTexts(set, QStringLiteral("Name")),
        (QStringList{"赵六", "李四", "张三", "王五", "阿明"}));

    grid.ClickTitle(dept, true);
    QCOMPARE(DataSetSort::CurrentSort(set), QStringLiteral("Dept DESC , Name DESC "));
    QCOMPARE(columnTexts(set, QStringLiteral("Name")),
        (QStringList{"张三", "王五", "阿明", "赵六", "李四"}));
    QCOMPARE(grid.TableView()->model()->headerData(dept, Qt::Horizontal).toString(),
        QStringLiteral("部门 ▲"));

    // Taking the first key away keeps the second.
    grid.ClickTitle(dept, true);
    // A shift click thus cycles a key through ascending, descending and removed, as plain clicks
    // do for a single key.
    QCOMPARE(DataSetSort::CurrentSort(set), QStringLiteral("Name DESC "));
}

void tst_Grids::mouseOnTitleSorts()
{
    TqmDBGrid grid;
    grid.SetDataSet(m_set->DataSet());
    grid.resize(800, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QHeaderView *header = grid.TableView()->horizontalHeader();
    // A point at the middle of a column's title, in header viewport coordinates.
    auto titlePoint = [&](const QString &field) {
        const int column = grid.ColumnOf(field);
        return QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
            header->height() / 2);
    };
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, titlePoint(QStringLiteral("Dept")));
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, Qt::ShiftModifier, titlePoint(QStringLiteral("Code")));
    // The mouse path gives the same result as ClickTitle: Dept, then Code within each department.
    QCOMPARE(DataSetSort::CurrentSort(m_set->DataSet()), QStringLiteral("Dept, Code"));
    QCOMPARE(columnTexts(m_set->DataSet(), QStringLiteral("Code")),
        (QStringList{"012", "020", "001", "003", "007"}));
    // A title click must not select the column's cells.
    QCOMPARE(grid.SelectedCount(), 1);
}

void tst_Grids::titleMarksGoWhenSortedElsewhere()
{
    TqmDBGrid grid;
    grid.SetDataSet(m_set->DataSet());
    const int name = grid.ColumnOf(QStringLiteral("Name"));
    // The title is marked ascending before the refill.
    grid.ClickTitle(name);
    // The rows are refilled: the old marks no longer describe their order.
    m_set->DataSet()->Close();
    m_set->CreateDataSet();
    m_set->fillSample();
    QCOMPARE(grid.TableView()->model()->headerData(name, Qt::Horizontal).toString(),
        QStringLiteral("姓名"));
    // And the next click starts again from ascending.
    grid.ClickTitle(name);
    QCOMPARE(DataSetSort::CurrentSort(m_set->DataSet()), QStringLiteral("Name"));
}

void tst_Grids::sortDialogReadsSortText_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("sortString");
    QTest::addColumn<QString>("labels");
    // Three spellings of a sort are accepted: the dialog's own form, the title-click form with
    // bare ascending keys and a spaced DESC, and field and order as alternate items. Names and
    // orders match in any letter case and are written back in the field's own case. Unknown fields
    // are dropped, and the labels use the fields' captions.
    QTest::newRow("dialog form") << "Name ASC,Code DESC"
                                 << "Name ASC,Code DESC"
                                 << "姓名 升序,编号 降序";
    QTest::newRow("title-click form") << "Name, Code DESC "
                                      << "Name ASC,Code DESC"
                                      << "姓名 升序,编号 降序";
    QTest::newRow("paired form") << "Name,ASC,Code,DESC"
                                 << "Name ASC,Code DESC"
                                 << "姓名 升序,编号 降序";
    QTest::newRow("letter case of names and orders") << "name desc,CODE asc"
                                                     << "Name DESC,Code ASC"
                                                     << "姓名 降序,编号 升序";
    QTest::newRow("unknown field takes no place") << "Gone ASC,Dept DESC"
                                                  << "Dept DESC"
                                                  << "部门 降序";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void tst_Grids::sortDialogReadsSortText()
{
    QFETCH(QString, current);
    QFETCH(QString, sortString);
    QFETCH(QString, labels);
    TSortFrm frm;
    // true includes hidden fields in the list.
    frm.FillFields(m_set->DataSet(), true);
    frm.SetSortString(current);
    QCOMPARE(frm.SortString(), sortString);
    QCOMPARE(frm.SortLabels(), labels);
    // The sorted fields come first, in sort order.
    const QVector<DataSetSort::Item> items = DataSetSort::Parse(sortString);
    for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(frm.RowField(i), items[i].FieldName);
        QCOMPARE(frm.StringGrid1->item(i, 1)->text(),
            items[i].Descending ? QStringLiteral("降序") : QStringLiteral("升序"));
    }
    // Rows after the sorted ones carry no order.
    for (int row = static_cast<int>(items.size()); row < frm.RowCount(); ++row)
        QCOMPARE(frm.StringGrid1->item(row, 1)->text(), QString());
}

void tst_Grids::sortDialogListsSortableFields()
{
    TSortFrm frm;
    frm.FillFields(m_set->DataSet(), true);
    QStringList listed;
    for (int row = 0; row < frm.RowCount(); ++row)
        listed << frm.RowField(row);
    // The memo is never listed; the hidden Id only with hidden fields included.
    QCOMPARE(listed, (QStringList{"Id", "Code", "Name", "Dept", "Salary", "Age", "Joined"}));
    // Row 2 is Name, after Id and Code, and shows the field's caption rather than its name.
    QCOMPARE(frm.StringGrid1->item(2, 0)->text(), QStringLiteral("姓名"));

    // Without hidden fields Id is gone and 6 rows remain, starting at Code.
    frm.FillFields(m_set->DataSet(), false);
    QCOMPARE(frm.RowField(0), QStringLiteral("Code"));
    QCOMPARE(frm.RowCount(), 6);
    QCOMPARE(frm.windowTitle(), QStringLiteral("排序"));
    QCOMPARE(frm.StringGrid1->toolTip(), QStringLiteral("双击可改变当前值"));
}

void tst_Grids::sortDialogButtonsAndCycle()
{
    TSortFrm frm;
    // Up is off with nothing selected and again on the first row, while down is on.
    QVERIFY(!frm.upBtn1->isEnabled());
    frm.FillFields(m_set->DataSet(), false);
    frm.SetSortString(QStringLiteral("Name ASC,Code DESC"));
    QVERIFY(!frm.upBtn1->isEnabled());
    QVERIFY(frm.downBtn1->isEnabled());

    // Down moves the selected row, both lists with it, and keeps it selected.
    frm.downBtn1->click();
    QCOMPARE(frm.SortString(), QStringLiteral("Code DESC,Name ASC"));
    QCOMPARE(frm.StringGrid1->currentRow(), 1);
    QVERIFY(frm.upBtn1->isEnabled());
    frm.upBtn1->click();
    QCOMPARE(frm.SortString(), QStringLiteral("Name ASC,Code DESC"));

    frm.StringGrid1->setCurrentCell(frm.RowCount() - 1, 0);
    // On the last row down is off.
    QVERIFY(!frm.downBtn1->isEnabled());

    // A double click cycles none, ascending, descending, none.
    const int dept = 2;
    // Dept is row 2 because the two sorted fields moved to the top.
    QCOMPARE(frm.RowField(dept), QStringLiteral("Dept"));
    emit frm.StringGrid1->cellDoubleClicked(dept, 1);
    QCOMPARE(frm.StringGrid1->item(dept, 1)->text(), QStringLiteral("升序"));
    emit frm.StringGrid1->cellDoubleClicked(dept, 1);
    QCOMPARE(frm.StringGrid1->item(dept, 1)->text(), QStringLiteral("降序"));
    // A field that gets an order is added at the end of the sort.
    QCOMPARE(frm.SortString(), QStringLiteral("Name ASC,Code DESC,Dept DESC"));
    emit frm.StringGrid1->cellDoubleClicked(dept, 1);
    // The third double click clears the order and drops the field from the sort.
    QCOMPARE(frm.SortString(), QStringLiteral("Name ASC,Code DESC"));
}

void tst_Grids::sortCommandRoundTrip()
{
    TqmGridcx grid;
    grid.SetDataSet(m_set->DataSet());
    TDataSet *set = m_set->DataSet();
    // ActionSort opens TSortFrm through the modal runner, prefilled with the set's current sort.
    // On Accepted the form's sort string is applied to the set; on Rejected nothing changes.
    DataSetSort::ApplySort(set, QStringLiteral("Name ASC,Code DESC"));

    QString seen;
    {
        DialogScript script([&](QDialog &dialog) {
            auto &frm = static_cast<TSortFrm &>(dialog);
            seen = frm.SortString();
            frm.CycleOrder(0); // Name: ASC to DESC
            frm.CycleOrder(1); // Code: DESC to none
            return int(QDialog::Accepted);
        });
        grid.ActionSort->trigger();
        QCOMPARE(script.runs, 1);
        QCOMPARE(script.titles.value(0), QStringLiteral("排序"));
    }
    QCOMPARE(seen, QStringLiteral("Name ASC,Code DESC"));
    // Only Name remains, descending, in the dialog's form without the trailing space of title
    // clicks.
    QCOMPARE(DataSetSort::CurrentSort(set), QStringLiteral("Name DESC"));
    QCOMPARE(columnTexts(set, QStringLiteral("Name")),
        (QStringList{"赵六", "张三", "王五", "李四", "阿明"}));

    // Cancel changes nothing.
    {
        DialogScript script([](QDialog &dialog) {
            static_cast<TSortFrm &>(dialog).CycleOrder(0);
            return int(QDialog::Rejected);
        });
        grid.ActionSort->trigger();
    }
    QCOMPARE(DataSetSort::CurrentSort(set), QStringLiteral("Name DESC"));

    // Clearing every mark sets an empty sort.
    {
        DialogScript script([](QDialog &dialog) {
            auto &frm = static_cast<TSortFrm &>(dialog);
            frm.CycleOrder(0);
            return int(QDialog::Accepted);
        });
        grid.ActionSort->trigger();
    }
    QCOMPARE(DataSetSort::CurrentSort(set), QString());
    // None of the three runs showed a message.
    QVERIFY(m_prompter->shown().isEmpty());
}

void tst_Grids::columnChooserHidesAndShows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    // The cx chooser dialog has an empty title, and the db one has a title of its own.
    QTest::newRow("cx") << "cx"
                        << "";
    QTest::newRow("db") << "db"
                        << "列选择";
}

void tst_Grids::columnChooserHidesAndShows()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    auto grid = makeGrid(kind);
    grid->SetDataSet(m_set->DataSet());
    // Column 3, Salary, starts hidden, so the chooser must show it unticked.
    grid->SetColumnVisible(3, false);

    QStringList rows;
    DialogScript script([&](QDialog &dialog) {
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            return int(QDialog::Rejected);
        auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("StringGrid1"));
        for (int row = 0; row < table->rowCount(); ++row)
            rows << table->item(row, 0)->text() + QLatin1Char('|') + table->item(row, 1)->text();
        // Clicking the mark cell of row 1 toggles Name off, and ToggleRow turns Salary back on.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
            table->visualItemRect(table->item(1, 1)).center());
        static_cast<TxVisibleFrm &>(dialog).ToggleRow(3);
        return int(QDialog::Accepted);
    });
    grid->ActionColVisible->trigger();
    QCOMPARE(script.titles, QStringList{title});
    QCOMPARE(rows.mid(0, 4), (QStringList{"编号|√", "姓名|√", "部门|√", "工资|"}));
    QVERIFY(!grid->ColumnVisible(1));
    QVERIFY(grid->TableView()->isColumnHidden(1));
    QVERIFY(grid->ColumnVisible(3));
    QVERIFY(!grid->TableView()->isColumnHidden(3));
    // The chooser never reorders columns.
    QCOMPARE(grid->ColumnFieldName(1), QStringLiteral("Name"));
    // The layout string records the hidden state as Name=False.
    QVERIFY(grid->Layout().contains(QStringLiteral("Name=False")));
}

void tst_Grids::refusedWithoutRight_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("right");
    // The right number each command needs: 10008 for the column chooser, 10006 for saving the
    // layout, and 10004 for each export command listed.
    QTest::newRow("cx column chooser") << "cx"
                                       << "ActionColVisible" << 10008;
    QTest::newRow("db column chooser") << "db"
                                       << "ActionColVisible" << 10008;
    QTest::newRow("cx layout save") << "cx"
                                    << "ActionTableStyleSave" << 10006;
    QTest::newRow("db layout save") << "db"
                                    << "ActionTableStyleSave" << 10006;
    QTest::newRow("cx spreadsheet export") << "cx"
                                           << "ActionExport2Excel" << 10004;
    QTest::newRow("cx HTML export") << "cx"
                                    << "ActionExport2Html" << 10004;
    QTest::newRow("db spreadsheet export") << "db"
                                           << "ActionExport2Excel" << 10004;
    QTest::newRow("db export wizard") << "db"
                                      << "ActionExport" << 10004;
    QTest::newRow("cx export wizard") << "cx"
                                      << "ActionExport" << 10004;
}

void tst_Grids::refusedWithoutRight()
{
    QFETCH(QString, kind);
    QFETCH(QString, action);
    QFETCH(int, right);
    auto grid = makeGrid(kind);
    grid->SetDataSet(m_set->DataSet());
    ScriptedFileChooser chooser;
    DialogScript script;

    TheOperator->Clear();
    TheOperator->LoginId = QStringLiteral("clerk");
    // Rights are comma-wrapped numbers. 10000 is held but grants none of 10004, 10006 or 10008, so
    // a right is matched as a whole number.
    TheOperator->Rights = QStringLiteral(",9,,10,,10000,");
    grid->findChild<QAction *>(action)->trigger();
    QCOMPARE(m_prompter->texts(), QStringList{rightsMessage(right)});
    // A refused command opens no dialog and asks for no file.
    QCOMPARE(script.runs + int(chooser.asked().size()), 0);

    // With the right the command goes ahead (each stops at its first dialog).
    TheOperator->Rights += QStringLiteral(",%1,").arg(right);
    m_prompter->clear();
    grid->findChild<QAction *>(action)->trigger();
    QVERIFY(!m_prompter->texts().contains(rightsMessage(right)));
    // Saving the layout opens neither, so only the other commands are counted; each of them
    // reaches exactly one dialog or save question.
    if (action != QLatin1String("ActionTableStyleSave"))
        QCOMPARE(script.runs + int(chooser.asked().size()), 1);
}

void tst_Grids::needsOpenDataSet_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("bound");
    QTest::addColumn<QString>("message");
    QTest::newRow("cx without data set")
        << "cx" << false << "系统错误: 没有为TqmGridcx.DataSource指定DataSet对象,请与作者联系!";
    QTest::newRow("db without data set")
        << "db" << false << "系统错误: 没有为DBGrid.DataSource指定DataSet对象,请与作者联系!";
    QTest::newRow("cx with a closed set") << "cx" << true << "系统提示: 请先打开数据再操作!";
    QTest::newRow("db with a closed set") << "db" << true << "系统提示: 请先打开数据再操作!";
}

void tst_Grids::needsOpenDataSet()
{
    QFETCH(QString, kind);
    QFETCH(bool, bound);
    QFETCH(QString, message);
    auto grid = makeGrid(kind);
    if (bound) {
        grid->SetDataSet(m_set->DataSet());
        m_set->DataSet()->Close();
    }
    ScriptedFileChooser chooser;
    DialogScript script;
    const QString framed = QStringLiteral("\r\n") + message + QStringLiteral("\t");
    // Sorting and both exports check this before any dialog or save question.
    for (QAction *action : {grid->ActionSort, grid->ActionExport2Excel, grid->ActionExport2Html}) {
        m_prompter->clear();
        action->trigger();
        QCOMPARE(m_prompter->texts(), QStringList{framed});
    }
    QCOMPARE(script.runs + int(chooser.asked().size()), 0);
}

void tst_Grids::popupMenuAndActions()
{
    TqmGridcx cx;
    TqmDBGrid db;
    for (TqmGridBase *grid : {static_cast<TqmGridBase *>(&cx), static_cast<TqmGridBase *>(&db)}) {
        auto items = [grid] {
            QStringList list;
            // Only visible items are listed, with separators shown as -.
            for (const QAction *a : grid->PopupMenuQm()->actions())
                if (a->isVisible())
                    list << (a->isSeparator() ? QStringLiteral("-") : a->text());
            return list;
        };
        // Both kinds offer the same items in the same order.
        QCOMPARE(items(),
            (QStringList{"排序", "过滤", "-", "列选择", "保存表格样式", "-", "导出到Excel文档",
                "导出到Html网页文件", "导出...", "-"}));
        QCOMPARE(grid->ActionExport->text(), QStringLiteral("导出"));
        QCOMPARE(grid->PopupMenuQm()->objectName(), QStringLiteral("PopupMenuQm"));
        // Batch updates are offered where the rows' owner can store them.
        grid->SetBatchHandler({{}, {}, [](const TField &) { return true; }, {}});
        QCOMPARE(items().last(), QStringLiteral("批量修改"));
        // An empty handler removes the item again.
        grid->SetBatchHandler({});
        QVERIFY(!items().contains(QStringLiteral("批量修改")));
    }

    // The windows' "功能" buttons drop the menu down just below themselves.
    QWidget window;
    auto *button = new QPushButton(QStringLiteral("功能"), &window);
    button->setGeometry(40, 30, 80, 24);
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The menu pops with its top left at the button's bottom left, in global coordinates.
    db.PopupButtonClick(button);
    // The check polls, since the menu may become visible only after events are processed.
    QTRY_VERIFY(db.PopupMenuQm()->isVisible());
    QCOMPARE(
        db.PopupMenuQm()->geometry().topLeft(), button->mapToGlobal(QPoint(0, button->height())));
    // The menu is hidden so no popup outlives the test.
    db.PopupMenuQm()->hide();
}

void tst_Grids::refreshCaptionsAndCounts()
{
    TqmGridcx grid;
    grid.SetDataSet(m_set->DataSet());
    m_set->Code->SetDisplayLabel(QStringLiteral("工号"));
    // A changed display label reaches the column caption and the header only after
    // RefreshCaptions.
    QCOMPARE(grid.ColumnCaption(0), QStringLiteral("编号"));
    grid.RefreshCaptions();
    QCOMPARE(grid.ColumnCaption(0), QStringLiteral("工号"));
    QCOMPARE(
        grid.View()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("工号"));
    QCOMPARE(grid.RowCount(), 5);

    // Clicks report the clicked column's field.
    grid.resize(700, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy cells(&grid, &TqmGridBase::OnCellClick);
    QSignalSpy doubles(&grid, &TqmGridBase::OnCellDblClick);
    QTableView *view = grid.View();
    // Both clicks go to the cell at row 2, column 1.
    const QPoint point = view->visualRect(view->model()->index(2, 1)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
    QCOMPARE(cells.size(), 1);
    // The click reports the Name field and moves the cursor to row 2. The double click is reported
    // once, with the same field.
    QCOMPARE(cells.at(0).at(0).value<TField *>(), m_set->Name);
    QCOMPARE(m_set->DataSet()->CurrentRow(), 2);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, point);
    QCOMPARE(doubles.size(), 1);
    QCOMPARE(doubles.at(0).at(0).value<TField *>(), m_set->Name);
}

void tst_Grids::draggedColumnKeepsItsPlace()
{
    TqmGridcx grid;
    grid.SetDataSet(m_set->DataSet());
    QHeaderView *header = grid.View()->horizontalHeader();
    // The user drags the name column in front of the code.
    header->moveSection(1, 0);
    // The check waits for the grid to pick up the header move. The grid then reorders its own
    // columns and model, so model column 0 shows names and the layout string starts with Name.
    QTRY_COMPARE(grid.ColumnFieldName(0), QStringLiteral("Name"));
    QCOMPARE(grid.ColumnFieldName(1), QStringLiteral("Code"));
    QVERIFY(grid.Layout().startsWith(QStringLiteral("Name=True")));
    QCOMPARE(grid.View()->model()->index(0, 0).data().toString(), QStringLiteral("张三"));
    // A re-sort resets the model; the new order stays.
    DataSetSort::ApplySort(m_set->DataSet(), QStringLiteral("Code"));
    // After the model reset, the header's first visual section still carries the Name caption.
    QCOMPARE(grid.View()->model()->headerData(header->logicalIndex(0), Qt::Horizontal).toString(),
        QStringLiteral("姓名"));
}

QTEST_MAIN(tst_Grids)
#include "tst_grids.moc"
