/*
 * Counts the rows of one employee data set by a chosen attribute and shows the result as a grid
 * and as a chart. ShowFor hands the rows to m_count, fills ListBox1 with the attributes m_count
 * offers and selects the first one. Each selection runs ListBox1Click, which recounts, updates the
 * grid's captions and tab text, and rebuilds the chart through updateChart. The grid and the chart
 * both read m_count's data set, so every recount is followed by updateChart to keep them showing
 * the same numbers. Double-clicking a grid row, or pressing Enter on it, leads to DrillDown, which
 * emits employeesChosen with that row's employee ids.
 */
#include "Statistician.h"

#include "Agecount.h"
#include "CountChart.h"
#include "Error.h"
#include "Operator.h"
#include "Pub.h"
#include "Utils.h"
#include "qmDBGrids.h"
#include "qmRep.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The count grid's layout key.
constexpr int countLayoutKey = 14;
// Report group passed to PrintReports when the count grid is printed.
constexpr int countReportGroup = 38;

} // namespace

// Builds the actions, menus, toolbar, splitter and tabs first and connects the signals last.
// PieAction1 is checked before its toggled handler is connected, so construction never calls
// SetKind, and the chart starts in whatever kind TCountChart defaults to.
TStatisticianFrm::TStatisticianFrm(QWidget *parent)
    : TWinFrm(parent)
{
    setObjectName(QStringLiteral("StatisticianFrm"));
    setWindowTitle(QStringLiteral("统计"));
    resize(860, 560);

    // Actions given a nullptr handler get no triggered connection from makeAction. The export and
    // chart-kind actions are wired further down, and Exit is connected straight to close.
    ExportExcelAction1 = makeAction("ExportExcelAction1", "导出到Excel...", nullptr);
    ExportHtmlAction1 = makeAction("ExportHtmlAction1", "导出到Html...", nullptr);
    PrintAction1 = makeAction("PrintAction1", "打印...", &TStatisticianFrm::PrintAction1Execute);
    PrintChartAction1
        = makeAction("PrintChartAction1", "打印图片", &TStatisticianFrm::PrintChartAction1Execute);
    PieAction1 = makeAction("PieAction1", "饼图", nullptr);
    BarAction1 = makeAction("BarAction1", "柱形图", nullptr);
    SaveChartAction1
        = makeAction("SaveChartAction1", "保存图片...", &TStatisticianFrm::SaveChartAction1Execute);
    ConfigAction1 = makeAction("ConfigAction1", "设置", &TStatisticianFrm::ConfigAction1Execute);
    ExitAction1 = makeAction("ExitAction1", "退出", nullptr);
    ConfigAction1->setToolTip(QStringLiteral("年龄段设置"));
    ExitAction1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connect(ExitAction1, &QAction::triggered, this, &QWidget::close);
    // A QActionGroup is exclusive by default, so checking Pie or Bar unchecks the other. Only the
    // toggled(true) of the newly checked action reaches SetKind, because the lambdas below test
    // on.
    auto *kinds = new QActionGroup(this);
    for (QAction *kind : {PieAction1, BarAction1}) {
        kind->setCheckable(true);
        kinds->addAction(kind);
    }
    PieAction1->setChecked(true);

    PopupMenu1 = new QMenu(QStringLiteral("导出"), this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({ExportExcelAction1, ExportHtmlAction1});
    PopupMenu2 = new QMenu(QStringLiteral("打印"), this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addActions({PrintAction1, PrintChartAction1});
    PopupMenu3 = new QMenu(QStringLiteral("图表"), this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    PopupMenu3->addActions({PieAction1, BarAction1});
    PopupMenu3->addSeparator();
    PopupMenu3->addAction(SaveChartAction1);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // InstantPopup makes a click anywhere on the button open its menu, since these buttons have no
    // action of their own to trigger.
    auto dropDown = [this](QMenu *menu, const char *name, QStyle::StandardPixmap icon) {
        auto *button = new QToolButton(ToolBar1);
        button->setObjectName(QLatin1String(name));
        button->setText(menu->title());
        button->setIcon(style()->standardIcon(icon));
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        ToolBar1->addWidget(button);
        return button;
    };
    ToolButton8 = dropDown(PopupMenu1, "ToolButton8", QStyle::SP_DialogSaveButton);
    ToolButton3 = dropDown(PopupMenu2, "ToolButton3", QStyle::SP_FileDialogDetailedView);
    ToolButton9 = dropDown(PopupMenu3, "ToolButton9", QStyle::SP_FileDialogInfoView);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ConfigAction1);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ExitAction1);
    ConfigAction1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setChildrenCollapsible(false);
    TabControl1 = new QTabWidget(splitter);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    ListBox1 = new QListWidget(TabControl1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    TabControl1->addTab(ListBox1, QStringLiteral("统计项目"));

    TabControl2 = new QTabWidget(splitter);
    TabControl2->setObjectName(QStringLiteral("TabControl2"));
    Grid1 = new TqmGridcx(TabControl2);
    Grid1->setObjectName(QStringLiteral("cxGrid1"));
    Grid1->SetDataSet(m_count.DataSet());
    // The tag and the loaded layout use the same key. The footer sums CountField over all rows
    // with the format string "0", which puts the total under the count column.
    Grid1->SetTag(countLayoutKey);
    Grid1->LoadLayout(countLayoutKey);
    Grid1->SetFooterText(QStringLiteral("Itm"), QStringLiteral("合计:"));
    Grid1->AddFooterSum(m_count.CountField, QStringLiteral("0"));
    Grid1->TableView()->setToolTip(QStringLiteral("双击一行, 在主窗口列出这些人员"));
    Chart1 = new TCountChart(TabControl2);
    TabControl2->addTab(Grid1, QStringLiteral("项目"));
    TabControl2->addTab(Chart1, QStringLiteral("图示"));
    splitter->addWidget(TabControl1);
    splitter->addWidget(TabControl2);
    // Only the right-hand tabs grow when the window is resized. The initial sizes, 170 + 690, add
    // up to the 860 pixel width set above.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({170, 690});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(splitter, 1);

    connect(ExportExcelAction1, &QAction::triggered, Grid1, &TqmGridBase::SaveToExcelClick);
    connect(ExportHtmlAction1, &QAction::triggered, Grid1, &TqmGridBase::SaveToHtmlClick);
    connect(PieAction1, &QAction::toggled, this, [this](bool on) {
        if (on)
            Chart1->SetKind(TCountChart::Kind::Pie);
    });
    connect(BarAction1, &QAction::toggled, this, [this](bool on) {
        if (on)
            Chart1->SetKind(TCountChart::Kind::Bar);
    });
    // currentRowChanged would also fire while ShowFor clears and refills the list. ShowFor blocks
    // it during that rebuild and calls ListBox1Click itself instead.
    connect(ListBox1, &QListWidget::currentRowChanged, this,
        [this] { RunUserAction([this] { ListBox1Click(); }); });
    // DrillDown uses the data set's current row rather than a clicked cell, so the grid's current
    // record has to be on the clicked row when OnDblClick is emitted.
    connect(Grid1, &TqmGridBase::OnDblClick, this,
        [this] { RunUserAction([this] { DrillDown(m_count.DataSet()->CurrentRow()); }); });
    // Enter on a row does what a double-click does.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        // With WidgetShortcut, the key works only while the table view has focus. Connecting
        // activated to the OnDblClick signal re-emits it, which reaches the same DrillDown path as
        // a mouse double-click.
        auto *shortcut
            = new QShortcut(key, Grid1->TableView(), nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, Grid1, &TqmGridBase::OnDblClick);
    }
}

TStatisticianFrm::~TStatisticianFrm()
{
    // The grid is a child and outlives the counts it shows otherwise.
    Grid1->SetDataSet(nullptr);
}

// Every handler given here runs inside RunUserAction, the same wrapper used by the list and grid
// events. Errors such as a failed CheckRight or the QmError thrown when saving the chart therefore
// go through it.
QAction *TStatisticianFrm::makeAction(
    const char *name, const char *caption, void (TStatisticianFrm::*handler)())
{
    auto *action = new QAction(QString::fromUtf8(caption), this);
    action->setObjectName(QLatin1String(name));
    if (handler)
        connect(action, &QAction::triggered, this,
            [this, handler] { RunUserAction([this, handler] { (this->*handler)(); }); });
    return action;
}

// The WaitCursor scope covers only SetSourceSet; ListBox1Click sets its own. The row count is
// formatted with English group separators. For example, 1234 rows with the caption "在职人员" give the
// title "统计 — 在职人员 1,234 人". A blank or whitespace-only caption leaves out the caption part.
void TStatisticianFrm::ShowFor(const TDataSet &rows, const QString &listCaption)
{
    {
        WaitCursor wait;
        m_count.SetSourceSet(rows);
    }
    const QString people
        = QStringLiteral("%1 人").arg(QLocale(QLocale::English).toString(m_count.SourceCount()));
    setWindowTitle(listCaption.trimmed().isEmpty()
            ? QStringLiteral("统计 — %1").arg(people)
            : QStringLiteral("统计 — %1 %2").arg(listCaption.trimmed(), people));
    // The blocker stops clear() and setCurrentRow(0) from each triggering ListBox1Click through
    // currentRowChanged. The single explicit call below then counts exactly once.
    const QSignalBlocker quiet(ListBox1);
    ListBox1->clear();
    const QStringList captions = m_count.AttributeCaptions();
    const QVector<int> ids = m_count.AttributeIds();
    // Captions and ids are paired by index. The id is stored under Qt::UserRole so that
    // ListBox1Click counts by id, not by caption text.
    for (int i = 0; i < captions.size(); ++i) {
        auto *item = new QListWidgetItem(captions[i], ListBox1);
        item->setData(Qt::UserRole, ids[i]);
    }
    // When m_count offers no attributes, nothing is selected and nothing is counted.
    if (ListBox1->count() > 0) {
        ListBox1->setCurrentRow(0);
        ListBox1Click();
    }
}

// Returns without counting when no item is current, for example while the list is empty. The
// captions, the tab text and the chart are all taken from the new count, so they are updated only
// after CountAttribute returns.
void TStatisticianFrm::ListBox1Click()
{
    const QListWidgetItem *item = ListBox1->currentItem();
    if (!item)
        return;
    {
        WaitCursor wait;
        m_count.CountAttribute(item->data(Qt::UserRole).toInt());
    }
    // The item column is captioned with what was counted.
    Grid1->RefreshCaptions();
    TabControl2->setTabText(0, m_count.CountedCaption());
    updateChart();
}

// Makes one slice per data set row: the label is the ItemField display text and the value is
// CountField converted to int. For example, rows (A, 30) and (B, 25) give two slices, 30 and 25,
// under the CountedCaption title.
void TStatisticianFrm::updateChart()
{
    const TDataSet &rows = *m_count.DataSet();
    QVector<TCountChart::Slice> slices;
    for (int r = 0; r < rows.RecordCount(); ++r)
        slices.append({rows.DisplayTextAt(r, m_count.ItemField->Index()),
            rows.ValueAt(r, m_count.CountField->Index()).toInt()});
    Chart1->ShowCounts(m_count.CountedCaption(), slices);
}

void TStatisticianFrm::PrintAction1Execute()
{
    // Prints only the count data set, under the report group defined at the top of this file.
    PrintReports({m_count.DataSet()}, countReportGroup);
}

void TStatisticianFrm::PrintChartAction1Execute()
{
    // The right is checked before any dialog opens. Landscape and high resolution are set before
    // the print dialog so that it shows them as its defaults. A cancelled dialog prints nothing.
    TheOperator->CheckRight(10002);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_count.CountedCaption());
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("打印图片"));
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    Chart1->Print(printer);
}

void TStatisticianFrm::SaveChartAction1Execute()
{
    // An empty path, meaning the file dialog was cancelled, saves nothing.
    TheOperator->CheckRight(10004);
    const QString path = fileChooser().saveFile(QStringLiteral("保存图片"),
        QStringLiteral("PNG 图片 (*.png);;PDF 文件 (*.pdf)"), QStringLiteral("png"), QString());
    if (path.isEmpty())
        return;
    // The format follows the suffix of the chosen path, compared case-insensitively. "chart.PDF"
    // is saved as a PDF; any other suffix, such as "chart.jpg", is saved as a PNG.
    const bool pdf
        = QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
    // A failed save throws, so the success message below is shown only when the file was written.
    if (!(pdf ? Chart1->SavePdf(path) : Chart1->SavePng(path)))
        throw QmError(QStringLiteral("图片保存失败: %1").arg(path));
    ShowInfo(QStringLiteral("图片已保存到 %1\t").arg(path));
}

void TStatisticianFrm::ConfigAction1Execute()
{
    TheOperator->CheckRight(6);
    TAgecountFrm frm(this);
    RunModal(frm);
    // Recounts only when the dialog saved and the current count is by age. Counts by other
    // attributes do not use the brackets.
    if (frm.Saved() && m_count.CountedAges())
        ListBox1Click();
}

void TStatisticianFrm::DrillDown(int row)
{
    const TDataSet &rows = *m_count.DataSet();
    // An out-of-range row is ignored, for example -1 when there is no current record.
    if (row < 0 || row >= rows.RecordCount())
        return;
    const QString caption = QStringLiteral("%1: %2").arg(
        m_count.CountedCaption(), rows.DisplayTextAt(row, m_count.ItemField->Index()));
    emit employeesChosen(caption, m_count.EmployeeIdsAt(row));
}
