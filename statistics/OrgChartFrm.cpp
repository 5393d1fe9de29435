/*
 * Shows the department chart in a scroll area through a zoomable view widget, with a tool bar for
 * zooming, refreshing, printing and saving. The window owns the TOrgChart; the view only holds a
 * reference to it and draws it scaled. ShowOrgChart shows the window and then calls LoadChart,
 * which builds the chart, resets the view and picks an opening zoom. A click in the view emits
 * boxChosen, which the window routes through RunUserAction to ChooseBox and on to the installed
 * department lister. Ctrl with the wheel emits zoomRequested into zoomBy.
 */
#include "OrgChartFrm.h"

#include "Error.h"
#include "Operator.h"
#include "Pub.h"
#include "Utils.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace {

// SetZoom clamps every zoom to these limits, and each step multiplies or divides by 1.25. Two
// steps in from 1 give 1.5625, and a step out from 0.1 stays at 0.1.
constexpr double MinZoom = 0.1;
constexpr double MaxZoom = 4;
constexpr double ZoomStep = 1.25;

// "适合窗口": a chart box inside the four corners of a window, drawn at the
// sizes a tool bar asks for (the style's own "restore" picture is a
// title-bar glyph of a few pixels).
QIcon fitIcon()
{
    // Each size is drawn on a 24-unit grid scaled by side / 24. At 48 pixels the unit is 2, so the
    // corner at (3,3) lands at (6,6).
    QIcon icon;
    for (const int side : {16, 24, 32, 48}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const double unit = side / 24.0;
        painter.scale(unit, unit);
        painter.setPen(QPen(QColor(64, 64, 64), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        const QPointF corners[] = {{3, 3}, {21, 3}, {21, 21}, {3, 21}};
        for (const QPointF &corner : corners) {
            // The arms point inward from each corner. For the corner (21,3) they run to (15,3) and
            // to (21,9).
            const double dx = corner.x() < 12 ? 6 : -6;
            const double dy = corner.y() < 12 ? 6 : -6;
            const QPointF arm[] = {corner + QPointF(dx, 0), corner, corner + QPointF(0, dy)};
            painter.drawPolyline(arm, 3);
        }
        painter.setPen(QPen(QColor(52, 101, 164), 1.5));
        painter.setBrush(QColor(222, 235, 247));
        // The box spans 7 to 17 across and 8 to 16 down, so it is centred on (12,12).
        painter.drawRoundedRect(QRectF(7, 8, 10, 8), 1.5, 1.5);
        painter.end();
        // The painter is ended first so that the pixmap is no longer being painted on when it is
        // copied into the icon.
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

// ---------------------------------------------------------------- the view

TOrgChartView::TOrgChartView(const TOrgChart &chart, QWidget *parent)
    : QWidget(parent)
    , m_chart(chart)
{
    setObjectName(QStringLiteral("OrgChartView1"));
    // Mouse tracking delivers mouseMoveEvent with no button held, so the hand cursor can follow
    // the pointer over the boxes.
    setMouseTracking(true);
    // The window colour is filled white, so the space between the boxes stays white.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setFocusPolicy(Qt::StrongFocus);
}

void TOrgChartView::SetZoom(double zoom)
{
    // The view is the scroll area's widget and is not resized by it, so the view's size is set
    // here and the scroll bars follow it.
    m_zoom = std::clamp(zoom, MinZoom, MaxZoom);
    resize(sizeHint());
    update();
}

void TOrgChartView::SetHighlighted(int box)
{
    m_highlighted = box;
    update();
}

void TOrgChartView::ChartChanged()
{
    // Indexes of a rebuilt chart may name other departments, so the old highlight is dropped.
    m_highlighted = -1;
    resize(sizeHint());
    update();
}

int TOrgChartView::BoxAt(const QPoint &pos) const
{
    // Widget pixels are divided by the zoom to give chart coordinates. At zoom 0.5, the point
    // (100,40) becomes (200,80).
    return m_chart.BoxAt(QPointF(pos) / m_zoom);
}

QSize TOrgChartView::sizeHint() const
{
    // The size never falls below 1×1, even for a chart with no size.
    return (m_chart.Size() * m_zoom).toSize().expandedTo(QSize(1, 1));
}

void TOrgChartView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // The painter is scaled so the chart paints in its own coordinates. The exposed rectangle is
    // converted the same way, so that at zoom 2 the area (0,0,200,100) becomes (0,0,100,50).
    painter.scale(m_zoom, m_zoom);
    const QRectF exposed(
        QRectF(event->rect()).topLeft() / m_zoom, QRectF(event->rect()).size() / m_zoom);
    m_chart.Paint(painter, exposed, m_highlighted);
}

void TOrgChartView::mousePressEvent(QMouseEvent *event)
{
    // Buttons other than the left one go to the base handler.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const int box = BoxAt(event->position().toPoint());
    // A click outside every box keeps the current highlight and emits nothing.
    if (box >= 0) {
        SetHighlighted(box);
        emit boxChosen(box);
    }
}

void TOrgChartView::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(BoxAt(event->position().toPoint()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void TOrgChartView::wheelEvent(QWheelEvent *event)
{
    // Without Ctrl, QWidget's handler ignores the event, so it passes on to the scroll area, which
    // scrolls.
    if (!(event->modifiers() & Qt::ControlModifier))
        return QWidget::wheelEvent(event);
    // One wheel notch is 120. A delta of 240 gives 2 steps, while deltas under 120 give 0 and
    // change nothing.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        emit zoomRequested(steps);
    // The event is accepted so the scroll area does not also scroll on a Ctrl+wheel.
    event->accept();
}

// ---------------------------------------------------------------- the window

TOrgChartFrm::TOrgChartFrm(QWidget *parent)
    : TWinFrm(parent)
{
    setObjectName(QStringLiteral("OrgChartFrm"));
    setWindowTitle(QStringLiteral("组织结构图"));
    resize(980, 620);

    // Actions made without a handler are connected to lambdas below. Those with one run their
    // handler inside RunUserAction.
    ZoomInAction1 = makeAction("ZoomInAction1", QStringLiteral("放大"), nullptr);
    ZoomOutAction1 = makeAction("ZoomOutAction1", QStringLiteral("缩小"), nullptr);
    FitAction1 = makeAction("FitAction1", QStringLiteral("适合窗口"), nullptr);
    ActualSizeAction1 = makeAction("ActualSizeAction1", QStringLiteral("实际大小"), nullptr);
    RefreshAction1 = makeAction("RefreshAction1", QStringLiteral("刷新"), &TOrgChartFrm::LoadChart);
    PrintAction1
        = makeAction("PrintAction1", QStringLiteral("打印..."), &TOrgChartFrm::PrintAction1Execute);
    SaveAction1 = makeAction(
        "SaveAction1", QStringLiteral("保存图片..."), &TOrgChartFrm::SaveAction1Execute);
    ExitAction1 = makeAction("ExitAction1", QStringLiteral("退出"), nullptr);
    ZoomInAction1->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    ZoomOutAction1->setShortcut(QKeySequence::ZoomOut);
    FitAction1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    RefreshAction1->setShortcut(QKeySequence::Refresh);
    PrintAction1->setShortcut(QKeySequence::Print);
    SaveAction1->setShortcut(QKeySequence::Save);
    ZoomInAction1->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    ZoomOutAction1->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    FitAction1->setIcon(fitIcon());
    ActualSizeAction1->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
    RefreshAction1->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    PrintAction1->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    SaveAction1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    ExitAction1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connect(ZoomInAction1, &QAction::triggered, this, [this] { zoomBy(1); });
    connect(ZoomOutAction1, &QAction::triggered, this, [this] { zoomBy(-1); });
    // Asked for, the whole chart fits, however small its boxes become.
    connect(
        FitAction1, &QAction::triggered, this, [this] { Chart1->SetZoom(FittingZoom(MinZoom)); });
    connect(ActualSizeAction1, &QAction::triggered, this, [this] { Chart1->SetZoom(1); });
    connect(ExitAction1, &QAction::triggered, this, &QWidget::close);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->addActions({ZoomInAction1, ZoomOutAction1, FitAction1, ActualSizeAction1});
    ToolBar1->addSeparator();
    ToolBar1->addActions({RefreshAction1, PrintAction1, SaveAction1});
    ToolBar1->addSeparator();
    ToolBar1->addAction(ExitAction1);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // A chart narrower than the viewport is centred, and one shorter than it hangs from the top.
    ScrollBox1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ScrollBox1->setBackgroundRole(QPalette::Base);
    // setWidget reparents the view into the scroll area.
    Chart1 = new TOrgChartView(m_chart);
    ScrollBox1->setWidget(Chart1);
    lblInfo1 = new QLabel(this);
    lblInfo1->setObjectName(QStringLiteral("lblInfo1"));
    lblInfo1->setContentsMargins(8, 3, 8, 3);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(ScrollBox1, 1);
    layout->addWidget(lblInfo1);

    // ChooseBox runs inside RunUserAction, as the tool bar handlers do.
    connect(Chart1, &TOrgChartView::boxChosen, this,
        [this](int box) { RunUserAction([this, box] { ChooseBox(box); }); });
    connect(Chart1, &TOrgChartView::zoomRequested, this, &TOrgChartFrm::zoomBy);
}

QAction *TOrgChartFrm::makeAction(
    const char *name, const QString &caption, void (TOrgChartFrm::*handler)())
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    // Each action is added to the window so its shortcut works anywhere in the window.
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    if (handler)
        connect(action, &QAction::triggered, this,
            [this, handler] { RunUserAction([this, handler] { (this->*handler)(); }); });
    return action;
}

void TOrgChartFrm::LoadChart()
{
    {
        // The block confines the WaitCursor to the load alone.
        WaitCursor wait;
        m_chart.Load();
    }
    // The view drops its highlight and takes the new size before the zoom is chosen.
    Chart1->ChartChanged();
    // A chart opens as wide as fits, unless its boxes would become unreadable;
    // a wide tree is then scrolled sideways ("适合窗口" shows it whole).
    Chart1->SetZoom(FittingZoom(ReadableZoom));
    // Box 0 is the company, so one box less is the department count. Its Total is everyone the
    // chart counts, grouped in English style: 12345 shows as "12,345".
    const TOrgBox &company = m_chart.Boxes().first();
    lblInfo1->setText(QStringLiteral("%1 个部门, 在职 %2 人. 单击部门, 在主窗口列出其人员; "
                                     "Ctrl+滚轮缩放.")
                          .arg(m_chart.BoxCount() - 1)
                          .arg(QLocale(QLocale::English).toString(company.Total)));
}

double TOrgChartFrm::FittingZoom(double smallest) const
{
    const QSizeF size = m_chart.Size();
    const QSize area = ScrollBox1->viewport()->size();
    // When the chart or the viewport has no size, the zoom falls back to 1.
    if (size.isEmpty() || area.isEmpty())
        return 1;
    const double byWidth = area.width() / size.width();
    const double byHeight = area.height() / size.height();
    // The smaller ratio makes both sides fit. A 2000×600 chart in a 980×560 viewport gives 0.49,
    // while a 4000-wide one gives 0.245, which opens at 0.35 but fits at 0.245.
    return std::clamp(std::min(byWidth, byHeight), smallest, 1.0);
}

void TOrgChartFrm::zoomBy(int steps)
{
    // A negative steps value divides, so one step out from 1 gives 0.8.
    Chart1->SetZoom(Chart1->Zoom() * std::pow(ZoomStep, steps));
}

void TOrgChartFrm::ChooseBox(int box)
{
    // An index outside the chart is ignored.
    if (box < 0 || box >= m_chart.BoxCount())
        return;
    Chart1->SetHighlighted(box);
    // With no lister installed, the box is only highlighted.
    const TDepartmentLister &list = DepartmentLister();
    if (!list)
        return;
    const TOrgBox &chosen = m_chart.Boxes()[box];
    // The company box has an empty code, which lists every on-duty employee.
    list(chosen.Code,
        chosen.Code.isEmpty() ? QStringLiteral("在职人员")
                              : QStringLiteral("组织结构图: %1").arg(chosen.Name));
}

void TOrgChartFrm::PrintAction1Execute()
{
    // The operator's right is checked before the printer or dialog is set up.
    TheOperator->CheckRight(10002);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    // A chart wider than it is tall prints in landscape.
    printer.setPageOrientation(m_chart.Size().width() > m_chart.Size().height()
            ? QPageLayout::Landscape
            : QPageLayout::Portrait);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("打印组织结构图"));
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    // A failed print is raised as a QmError.
    if (!m_chart.Print(printer))
        throw QmError(QStringLiteral("组织结构图没有打印出来, 请检查打印机."));
}

void TOrgChartFrm::SaveAction1Execute()
{
    TheOperator->CheckRight(10004);
    const QString path = fileChooser().saveFile(QStringLiteral("保存组织结构图"),
        QStringLiteral("PNG 图片 (*.png);;SVG 矢量图 (*.svg);;PDF 文件 (*.pdf)"),
        QStringLiteral("png"), QStringLiteral("组织结构图.png"));
    if (path.isEmpty())
        return;
    // The suffix is compared in lower case. Anything other than svg or pdf, including no suffix,
    // is saved as PNG.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool saved = suffix == QLatin1String("svg") ? m_chart.SaveSvg(path)
        : suffix == QLatin1String("pdf")              ? m_chart.SavePdf(path)
                                                      : m_chart.SavePng(path);
    if (!saved)
        throw QmError(QStringLiteral("组织结构图保存失败: %1").arg(path));
    ShowInfo(QStringLiteral("组织结构图已保存到 %1\t").arg(path));
}

TOrgChartFrm *ShowOrgChart(QWidget *parent)
{
    // The window is shown before loading, so the viewport has its laid-out size when FittingZoom
    // reads it.
    auto *frm = new TOrgChartFrm(parent);
    frm->show();
    frm->LoadChart();
    return frm;
}
