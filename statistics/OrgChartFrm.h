#pragma once

#include "OrgChart.h"
#include "Win.h"

#include <QWidget>

class QAction;
class QLabel;
class QScrollArea;
class QToolBar;

// The drawing of an organisation chart at a zoom factor. A click on a box
// chooses it (boxChosen); Ctrl with the wheel zooms. It does not own the
// chart.
class TOrgChartView : public QWidget
{
    Q_OBJECT
public:
    explicit TOrgChartView(const TOrgChart &chart, QWidget *parent = nullptr);

    double Zoom() const { return m_zoom; }
    // Within 0.1 and 4.
    void SetZoom(double zoom);
    int Highlighted() const { return m_highlighted; }
    void SetHighlighted(int box);
    // Call after the chart was built again.
    void ChartChanged();
    // The box under a point of the view; -1 for none.
    int BoxAt(const QPoint &pos) const;

    QSize sizeHint() const override;

signals:
    void boxChosen(int box);
    // Ctrl + wheel: steps up (positive) or down.
    void zoomRequested(int steps);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    const TOrgChart &m_chart;
    double m_zoom = 1;
    int m_highlighted = -1;
};

// "组织结构图": the department tree drawn as a chart with each department's
// head count on duty, itself and with its sub-departments, as the logged-in
// operator may see them. Clicking a box lists its people in the main window
// (DepartmentLister). It zooms, prints through the system dialog (right
// 10002) and saves as PNG, SVG or PDF (right 10004). Modeless, freed when
// closed; "刷新" counts again.
class TOrgChartFrm : public TWinFrm
{
    Q_OBJECT
public:
    explicit TOrgChartFrm(QWidget *parent = nullptr);

    // Builds the chart from the database and shows it fitted to the window.
    void LoadChart();
    const TOrgChart &Chart() const { return m_chart; }

    QToolBar *ToolBar1;
    QAction *ZoomInAction1;
    QAction *ZoomOutAction1;
    QAction *FitAction1;
    QAction *ActualSizeAction1;
    QAction *RefreshAction1;
    QAction *PrintAction1;
    QAction *SaveAction1;
    QAction *ExitAction1;
    QScrollArea *ScrollBox1;
    TOrgChartView *Chart1;
    QLabel *lblInfo1;

    void PrintAction1Execute();
    void SaveAction1Execute();
    // Lists the people of box in the main window.
    void ChooseBox(int box);
    // The zoom at which the whole chart fits the visible area (at most 1,
    // at least smallest).
    double FittingZoom(double smallest) const;
    // The smallest zoom a chart opens with: its boxes still readable.
    static constexpr double ReadableZoom = 0.35;

private:
    QAction *makeAction(const char *name, const QString &caption, void (TOrgChartFrm::*handler)());
    void zoomBy(int steps);

    TOrgChart m_chart;
};

// Opens the chart as a window of parent and shows it.
TOrgChartFrm *ShowOrgChart(QWidget *parent);
