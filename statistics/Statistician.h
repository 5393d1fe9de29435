#pragma once

#include "EmployeeCount.h"
#include "Win.h"

#include <QString>
#include <QVector>

class QAction;
class QListWidget;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;
class TCountChart;
class TqmGridcx;

// "统计": head counts of one employee list by attribute or age bracket, as a
// grid with shares and a total and as a chart, printed (report group 38),
// exported and saved as pictures. It counts the list it was given when it
// opened (its own snapshot, so the main window may show other lists
// meanwhile). Double-clicking a count row asks for the people it counts
// through employeesChosen; whoever opened the window decides where they are
// listed. Modeless, freed when closed; it owns its counts and grid.
class TStatisticianFrm : public TWinFrm
{
    Q_OBJECT
public:
    explicit TStatisticianFrm(QWidget *parent = nullptr);
    ~TStatisticianFrm() override;

    // Counts rows, whose list is described by listCaption ("在职人员"), and
    // shows the first attribute.
    void ShowFor(const TDataSet &rows, const QString &listCaption = QString());

    TEmployeeCount &Counts() { return m_count; }

    QToolBar *ToolBar1;
    QToolButton *ToolButton8;
    QToolButton *ToolButton3;
    QToolButton *ToolButton9;
    QMenu *PopupMenu1;
    QMenu *PopupMenu2;
    QMenu *PopupMenu3;
    QAction *ExportExcelAction1;
    QAction *ExportHtmlAction1;
    QAction *PrintAction1;
    QAction *PrintChartAction1;
    QAction *PieAction1;
    QAction *BarAction1;
    QAction *SaveChartAction1;
    QAction *ConfigAction1;
    QAction *ExitAction1;
    QTabWidget *TabControl1;
    QListWidget *ListBox1;
    QTabWidget *TabControl2;
    TqmGridcx *Grid1;
    TCountChart *Chart1;

    // Counts by the attribute selected in ListBox1 and redraws the chart.
    void ListBox1Click();
    // "打印..." (report group 38) and "打印图片".
    void PrintAction1Execute();
    void PrintChartAction1Execute();
    // "保存图片...": a PNG or PDF of the chart.
    void SaveChartAction1Execute();
    // "设置": the age brackets (right 6); counts again when they changed and
    // the ages are shown.
    void ConfigAction1Execute();
    // Asks for the employees of count row row.
    void DrillDown(int row);

signals:
    // The people counted in a row; caption says which ("性别: 男").
    void employeesChosen(const QString &caption, const QVector<int> &employeeIds);

private:
    QAction *makeAction(const char *name, const char *caption, void (TStatisticianFrm::*handler)());
    void updateChart();

    TEmployeeCount m_count;
};
