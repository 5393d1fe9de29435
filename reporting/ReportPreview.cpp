/*
 * Shows a rendered report with a page view, a strip of page thumbnails, page navigation, zoom
 * choices, text search, printing and export. A ReportRenderer owned by the dialog supplies the
 * page count, paper size in millimetres, page images at a requested resolution and search hits.
 * Every view change ends in showPage, which syncs the toolbar and thumbnail selection, renders the
 * current page at the effective zoom and paints search hits over it. Thumbnails start as blank
 * frames and are drawn one per idle timer tick, the visible ones first, while fitting zooms are
 * recomputed through the event filter whenever the page viewport resizes.
 */
#include "ReportPreview.h"

#include "Error.h"
#include "GridExport.h"
#include "HelpBrowser.h"
#include "Utils.h"
#include "a.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One row of the zoom box; zoom is read only when mode is Fixed, so the fitting rows carry 0.
struct ZoomChoice
{
    const char *caption;
    double zoom;
    ReportPreview::ZoomMode mode;
};

// zoomChosen indexes this array by combo row, so the box items and this array must stay in the
// same order.
const ZoomChoice ZoomChoices[] = {
    {"页宽", 0, ReportPreview::ZoomMode::FitWidth},
    {"整页", 0, ReportPreview::ZoomMode::FitPage},
    {"50%", 0.5, ReportPreview::ZoomMode::Fixed},
    {"75%", 0.75, ReportPreview::ZoomMode::Fixed},
    {"100%", 1.0, ReportPreview::ZoomMode::Fixed},
    {"150%", 1.5, ReportPreview::ZoomMode::Fixed},
    {"200%", 2.0, ReportPreview::ZoomMode::Fixed},
};

// Grey shown around the page when it fits the window.
constexpr int PageGap = 12;
// Thumbnail icon width in pixels; the height follows from the paper's aspect.
constexpr int ThumbWidth = 110;

// The screen's pixels per millimetre of paper at zoom 1.
double screenDotsPerMm()
{
    // Falls back to 96 dpi when there is no primary screen, giving about 3.78 pixels per
    // millimetre.
    const QScreen *screen = QGuiApplication::primaryScreen();
    return (screen ? screen->logicalDotsPerInchX() : 96.0) / 25.4;
}

// Texts of the files an export wrote, for telling the user where they are.
QString fileList(const QStringList &files)
{
    QStringList shown;
    for (const QString &file : files)
        shown << QDir::toNativeSeparators(file);
    // More than six paths shrink to the first, an ellipsis and the last; ten page images become
    // three lines.
    if (shown.size() > 6)
        shown = QStringList{shown.first(), QStringLiteral("..."), shown.last()};
    return shown.join(QStringLiteral("\r\n"));
}

} // namespace

ReportPreview::ReportPreview(const ReportTemplate &report, const ReportData &data, QWidget *parent)
    : QDialog(parent)
    , m_renderer(std::make_unique<ReportRenderer>(report, data))
    , m_thumbTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(report.name.isEmpty() ? QStringLiteral("预览")
                                         : QStringLiteral("预览 - %1").arg(report.name));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(1080, 760);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action is also added to the dialog so its shortcut works in the window, including
    // actions reached only through the export menu.
    auto action = [this](const char *name, const QString &caption) {
        QAction *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        addAction(a);
        return a;
    };
    PrintAction1 = action("PrintAction1", QStringLiteral("打印..."));
    PrintAction1->setShortcut(QKeySequence::Print);
    ExportPdfAction1 = action("ExportPdfAction1", QStringLiteral("PDF 文件..."));
    ExportPngAction1 = action("ExportPngAction1", QStringLiteral("PNG 图片..."));
    ExportJpegAction1 = action("ExportJpegAction1", QStringLiteral("JPEG 图片..."));
    ExportXlsxAction1 = action("ExportXlsxAction1", QStringLiteral("Excel 表格..."));
    ExportOdtAction1 = action("ExportOdtAction1", QStringLiteral("文字处理文档 (ODT)..."));
    FirstAction1 = action("FirstAction1", QStringLiteral("首页"));
    PriorAction1 = action("PriorAction1", QStringLiteral("上一页"));
    NextAction1 = action("NextAction1", QStringLiteral("下一页"));
    LastAction1 = action("LastAction1", QStringLiteral("末页"));
    FindAction1 = action("FindAction1", QStringLiteral("查找"));
    FindAction1->setShortcut(QKeySequence::Find);
    FindPriorAction1 = action("FindPriorAction1", QStringLiteral("上一处"));
    FindPriorAction1->setShortcut(QKeySequence::FindPrevious);
    FindNextAction1 = action("FindNextAction1", QStringLiteral("下一处"));
    FindNextAction1->setShortcut(QKeySequence::FindNext);
    HelpAction1 = action("HelpAction1", QStringLiteral("帮助"));
    HelpAction1->setShortcut(QKeySequence::HelpContents);
    CloseAction1 = action("CloseAction1", QStringLiteral("关闭"));

    ToolBar1->addAction(PrintAction1);
    auto *exportMenu = new QMenu(this);
    exportMenu->setObjectName(QStringLiteral("ExportMenu1"));
    exportMenu->addActions({ExportPdfAction1, ExportPngAction1, ExportJpegAction1,
        ExportXlsxAction1, ExportOdtAction1});
    auto *exportButton = new QToolButton(ToolBar1);
    exportButton->setObjectName(QStringLiteral("ExportBtn1"));
    exportButton->setText(QStringLiteral("导出"));
    exportButton->setMenu(exportMenu);
    exportButton->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addWidget(exportButton);
    ToolBar1->addSeparator();
    ToolBar1->addAction(FirstAction1);
    ToolBar1->addAction(PriorAction1);
    PageEdit1 = new QSpinBox(ToolBar1);
    PageEdit1->setObjectName(QStringLiteral("PageEdit1"));
    // At least 1, so the spin box keeps a valid range even for a report with no pages.
    PageEdit1->setRange(1, qMax(1, PageCount()));
    ToolBar1->addWidget(PageEdit1);
    PageInfo1 = new QLabel(ToolBar1);
    PageInfo1->setObjectName(QStringLiteral("PageInfo1"));
    ToolBar1->addWidget(PageInfo1);
    ToolBar1->addAction(NextAction1);
    ToolBar1->addAction(LastAction1);
    ToolBar1->addSeparator();
    ZoomBox1 = new QComboBox(ToolBar1);
    ZoomBox1->setObjectName(QStringLiteral("ZoomBox1"));
    for (const ZoomChoice &z : ZoomChoices)
        ZoomBox1->addItem(QString::fromUtf8(z.caption));
    ToolBar1->addWidget(ZoomBox1);
    ToolBar1->addSeparator();
    FindEdit1 = new QLineEdit(ToolBar1);
    FindEdit1->setObjectName(QStringLiteral("FindEdit1"));
    FindEdit1->setPlaceholderText(QStringLiteral("查找文字 (Ctrl+F)"));
    FindEdit1->setClearButtonEnabled(true);
    FindEdit1->setMaximumWidth(180);
    ToolBar1->addWidget(FindEdit1);
    ToolBar1->addAction(FindPriorAction1);
    ToolBar1->addAction(FindNextAction1);
    FindInfo1 = new QLabel(ToolBar1);
    FindInfo1->setObjectName(QStringLiteral("FindInfo1"));
    ToolBar1->addWidget(FindInfo1);
    ToolBar1->addSeparator();
    ToolBar1->addAction(HelpAction1);
    ToolBar1->addAction(CloseAction1);

    ThumbList1 = new QListWidget(this);
    ThumbList1->setObjectName(QStringLiteral("ThumbList1"));
    ThumbList1->setViewMode(QListView::IconMode);
    ThumbList1->setFlow(QListView::TopToBottom);
    ThumbList1->setWrapping(false);
    ThumbList1->setMovement(QListView::Static);
    ThumbList1->setUniformItemSizes(true);
    ThumbList1->setSpacing(6);
    const QSizeF paper = m_renderer->pageSize();
    // A 210 by 297 mm page gives 110 by 156 pixel icons (110 × 297 / 210 = 155.6, rounded).
    const QSize thumb(ThumbWidth, qRound(ThumbWidth * paper.height() / paper.width()));
    ThumbList1->setIconSize(thumb);
    ThumbList1->setMinimumWidth(ThumbWidth + 24);
    ThumbList1->setBackgroundRole(QPalette::Dark);

    // Created without a parent; setWidget below gives it to the scroll area.
    PageView1 = new QLabel;
    PageView1->setObjectName(QStringLiteral("PageView1"));
    PageView1->setAlignment(Qt::AlignCenter);
    PageScroll1 = new QScrollArea(this);
    PageScroll1->setObjectName(QStringLiteral("PageScroll1"));
    PageScroll1->setAlignment(Qt::AlignCenter);
    PageScroll1->setBackgroundRole(QPalette::Dark);
    PageScroll1->setWidget(PageView1);
    // Left false so the label keeps the pixmap's size and is scrolled rather than stretched to the
    // viewport.
    PageScroll1->setWidgetResizable(false);
    // The fitting zooms follow the room the page really gets: that is known
    // only once the window is laid out, and changes with every resize.
    PageScroll1->viewport()->installEventFilter(this);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(ThumbList1);
    Splitter1->addWidget(PageScroll1);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({ThumbWidth + 48, 1000});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Splitter1, 1);

    connect(FirstAction1, &QAction::triggered, this, [this] { SetPage(0); });
    // SetPage clamps, so stepping past either end is harmless.
    connect(PriorAction1, &QAction::triggered, this, [this] { SetPage(m_page - 1); });
    connect(NextAction1, &QAction::triggered, this, [this] { SetPage(m_page + 1); });
    connect(LastAction1, &QAction::triggered, this, [this] { SetPage(PageCount() - 1); });
    // The spin box counts from 1, SetPage from 0.
    connect(PageEdit1, qOverload<int>(&QSpinBox::valueChanged), this,
        [this](int value) { SetPage(value - 1); });
    // activated fires on a user choice even when the same row is picked again, so choosing a fit
    // mode again re-applies it.
    connect(ZoomBox1, qOverload<int>(&QComboBox::activated), this, &ReportPreview::zoomChosen);
    connect(ThumbList1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            SetPage(row);
    });
    connect(FindAction1, &QAction::triggered, this, [this] {
        FindEdit1->setFocus();
        FindEdit1->selectAll();
    });
    connect(FindEdit1, &QLineEdit::returnPressed, this, [this] { FindNext(); });
    connect(FindEdit1, &QLineEdit::textChanged, this, &ReportPreview::searchChanged);
    connect(FindNextAction1, &QAction::triggered, this, [this] { FindNext(); });
    connect(FindPriorAction1, &QAction::triggered, this, [this] { FindNext(true); });
    connect(PrintAction1, &QAction::triggered, this, &ReportPreview::PrintReport);
    connect(
        ExportPdfAction1, &QAction::triggered, this, [this] { Export(ReportExport::Format::Pdf); });
    connect(
        ExportPngAction1, &QAction::triggered, this, [this] { Export(ReportExport::Format::Png); });
    connect(ExportJpegAction1, &QAction::triggered, this,
        [this] { Export(ReportExport::Format::Jpeg); });
    connect(ExportXlsxAction1, &QAction::triggered, this,
        [this] { Export(ReportExport::Format::Xlsx); });
    connect(
        ExportOdtAction1, &QAction::triggered, this, [this] { Export(ReportExport::Format::Odt); });
    connect(HelpAction1, &QAction::triggered, this,
        [] { ShowHelpTopic(QStringLiteral("ReportPreview")); });
    connect(CloseAction1, &QAction::triggered, this, &QDialog::accept);

    // Thumbnails are drawn one at a time while the window is idle, so a long
    // report opens at once and stays usable.
    m_thumbTimer->setInterval(0);
    connect(m_thumbTimer, &QTimer::timeout, this, &ReportPreview::drawNextThumbnail);
    // Thumbnail rows must exist before showPage syncs the list selection, and searchChanged
    // disables the find actions while the search box is empty.
    fillThumbnails();
    searchChanged();
    showPage();
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::PageCount() const
{
    return m_renderer->pageCount();
}

void ReportPreview::SetPage(int page)
{
    // Out-of-range requests land on the nearest end; with 5 pages SetPage(7) shows index 4.
    page = qBound(0, page, PageCount() - 1);
    // The early return needs an existing pixmap, so the first call with page 0 still renders.
    if (page == m_page && !PageView1->pixmap().isNull())
        return;
    m_page = page;
    showPage();
}

void ReportPreview::SetZoom(double zoom)
{
    m_mode = ZoomMode::Fixed;
    // Choosing a number leaves the fit modes; the zoom is kept between 0.1 and 8.0.
    m_zoom = qBound(0.1, zoom, 8.0);
    showPage();
}

void ReportPreview::SetZoomMode(ZoomMode mode)
{
    m_mode = mode;
    showPage();
}

double ReportPreview::Zoom() const
{
    if (m_mode == ZoomMode::Fixed)
        return m_zoom;
    // Measured without scroll bars, so the zoom does not depend on whether
    // the last one needed them; fitting the width leaves room for the
    // vertical bar a taller page brings.
    const QSizeF paper = m_renderer->pageSize() * screenDotsPerMm();
    const QSize room = PageScroll1->maximumViewportSize() - QSize(2 * PageGap, 2 * PageGap);
    const double across = room.width() / paper.width();
    const double down = room.height() / paper.height();
    if (m_mode == ZoomMode::FitPage)
        return qMax(0.1, qMin(across, down));
    // E.g. an 800 by 600 room and A4 at 3.78 px/mm (794 by 1123): across is 1.008, the page would
    // be 1131 high, over 600, so a 17 pixel bar gives 783 / 794 = 0.987.
    if (paper.height() * across <= room.height())
        return qMax(0.1, across);
    const int bar
        = PageScroll1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, PageScroll1);
    return qMax(0.1, (room.width() - bar) / paper.width());
}

void ReportPreview::zoomChosen(int index)
{
    // Ignores -1 and any row beyond the table.
    if (index < 0 || index >= int(std::size(ZoomChoices)))
        return;
    if (ZoomChoices[index].mode == ZoomMode::Fixed)
        SetZoom(ZoomChoices[index].zoom);
    else
        SetZoomMode(ZoomChoices[index].mode);
}

void ReportPreview::showPage()
{
    const int pages = PageCount();
    {
        // Blocked so setting the value does not come back through valueChanged into SetPage.
        const QSignalBlocker block(PageEdit1);
        PageEdit1->setValue(m_page + 1);
    }
    PageInfo1->setText(QStringLiteral(" / %1 页 ").arg(pages));
    FirstAction1->setEnabled(m_page > 0);
    PriorAction1->setEnabled(m_page > 0);
    NextAction1->setEnabled(m_page + 1 < pages);
    LastAction1->setEnabled(m_page + 1 < pages);
    // Blocked so the selection change does not re-enter SetPage; the count check covers a page
    // without a thumbnail row.
    if (ThumbList1->currentRow() != m_page && m_page < ThumbList1->count()) {
        const QSignalBlocker block(ThumbList1);
        ThumbList1->setCurrentRow(m_page);
        ThumbList1->scrollToItem(ThumbList1->item(m_page));
    }

    // Rendered in device pixels so the page stays sharp on high-density screens; pageImage takes
    // dots per inch, hence × 25.4. At 96 dpi, zoom 1.5 and ratio 2 that is 11.34 dots/mm, 288 dpi.
    const double ratio = devicePixelRatioF();
    const double dotsPerMm = screenDotsPerMm() * Zoom() * ratio;
    QImage image = m_renderer->pageImage(m_page, dotsPerMm * 25.4);
    QRectF current;
    {
        QPainter painter(&image);
        // Hit rectangles are in millimetres and are scaled to image pixels; the current hit gets a
        // stronger fill and an outline, the others a pale fill.
        for (int i = 0; i < m_hits.size(); ++i) {
            if (m_hits[i].page != m_page)
                continue;
            const QRectF &mm = m_hits[i].rect;
            const QRectF r(mm.x() * dotsPerMm, mm.y() * dotsPerMm, mm.width() * dotsPerMm,
                mm.height() * dotsPerMm);
            painter.fillRect(r, i == m_hit ? QColor(255, 140, 0, 110) : QColor(255, 230, 0, 90));
            if (i == m_hit) {
                painter.setPen(QPen(QColor(230, 90, 0), qMax(1.0, ratio)));
                painter.drawRect(r);
                // Kept in logical pixels because the scroll area works in widget coordinates, not
                // image pixels.
                current = QRectF(r.topLeft() / ratio, r.size() / ratio);
            }
        }
    }
    // Without this the label would show the image at device size, twice too large at ratio 2.
    image.setDevicePixelRatio(ratio);
    PageView1->setPixmap(QPixmap::fromImage(image));
    // Needed because the scroll area does not resize its widget itself.
    PageView1->resize(PageView1->sizeHint());
    // Scrolls so the current hit and a 40 pixel margin around it are in view.
    if (current.isValid())
        PageScroll1->ensureVisible(qRound(current.center().x()), qRound(current.center().y()),
            qRound(current.width() / 2) + 40, qRound(current.height() / 2) + 40);
}

void ReportPreview::fillThumbnails()
{
    const QSize size = ThumbList1->iconSize();
    // One white placeholder with a grey frame serves every row until its page is drawn.
    QPixmap blank(size);
    blank.fill(Qt::white);
    {
        QPainter painter(&blank);
        painter.setPen(QColor(0xb0, 0xb0, 0xb0));
        painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    }
    for (int p = 0; p < PageCount(); ++p) {
        auto *item = new QListWidgetItem(QIcon(blank), QString::number(p + 1), ThumbList1);
        item->setTextAlignment(Qt::AlignHCenter);
        item->setToolTip(QStringLiteral("第 %1 页").arg(p + 1));
    }
    // One flag per page, all false; drawNextThumbnail sets them and ThumbnailReady reads them.
    m_thumbDrawn = QVector<bool>(PageCount(), false);
    {
        const QSignalBlocker block(ThumbList1);
        // Blocked so marking the first row does not trigger SetPage before the page has been
        // shown.
        ThumbList1->setCurrentRow(0);
    }
    if (PageCount() > 0)
        m_thumbTimer->start();
}

bool ReportPreview::ThumbnailReady(int page) const
{
    // Out-of-range pages return false rather than indexing past the flags.
    return page >= 0 && page < m_thumbDrawn.size() && m_thumbDrawn[page];
}

void ReportPreview::drawNextThumbnail()
{
    // The thumbnails in view come first.
    int next = -1;
    const QRect view = ThumbList1->viewport()->rect();
    // First pass takes the first undrawn row intersecting the list's viewport, so scrolling the
    // strip changes what is drawn next; the second pass takes any undrawn row, and none left stops
    // the timer.
    for (int p = 0; p < m_thumbDrawn.size() && next < 0; ++p)
        if (!m_thumbDrawn[p] && ThumbList1->visualItemRect(ThumbList1->item(p)).intersects(view))
            next = p;
    for (int p = 0; p < m_thumbDrawn.size() && next < 0; ++p)
        if (!m_thumbDrawn[p])
            next = p;
    if (next < 0) {
        m_thumbTimer->stop();
        return;
    }
    // Drawn at twice the size and scaled down, so that thin rules and small
    // text stay visible.
    const QSize size = ThumbList1->iconSize();
    // Picks the dpi that makes the page twice the icon width: a 110 pixel icon and 210 mm paper
    // give 220 / 8.27 ≈ 26.6 dpi.
    const double dpi = 2 * size.width() / (m_renderer->pageSize().width() / 25.4);
    const QImage page = m_renderer->pageImage(next, dpi).scaled(
        size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ThumbList1->item(next)->setIcon(QIcon(QPixmap::fromImage(page)));
    m_thumbDrawn[next] = true;
}

void ReportPreview::searchChanged()
{
    // Clearing the last searched text forces FindNext to search anew even if the same words are
    // typed back; the page is repainted only when old highlights were on it.
    m_searched.clear();
    const bool hadHits = !m_hits.isEmpty();
    m_hits.clear();
    m_hit = -1;
    FindInfo1->clear();
    const bool any = !FindEdit1->text().trimmed().isEmpty();
    FindNextAction1->setEnabled(any);
    FindPriorAction1->setEnabled(any);
    if (hadHits)
        showPage();
}

bool ReportPreview::FindNext(bool backwards)
{
    const QString needle = FindEdit1->text().trimmed();
    if (needle.isEmpty())
        return false;
    // Searching runs only when the trimmed text differs from the last one, so repeated steps walk
    // the cached hits.
    if (needle != m_searched) {
        m_searched = needle;
        m_hits = m_renderer->findText(needle);
        m_hit = -1;
    }
    const int count = static_cast<int>(m_hits.size());
    if (count == 0) {
        FindInfo1->setText(QStringLiteral(" 找不到\"%1\" ").arg(needle));
        return false;
    }
    // With hits on pages 1, 3 and 7 and page 4 shown, forward takes the page 7 hit and backward
    // the page 3 hit; with no hit on the needed side the preset first or last hit is used.
    if (m_hit < 0) {
        // A new search starts on the page shown.
        m_hit = backwards ? count - 1 : 0;
        for (int i = 0; i < count; ++i) {
            const int at = backwards ? count - 1 - i : i;
            if (backwards ? m_hits[at].page <= m_page : m_hits[at].page >= m_page) {
                m_hit = at;
                break;
            }
        }
    } else {
        // Adding count - 1 steps back with wrap-around: with 5 hits, 0 goes to 4.
        m_hit = (m_hit + (backwards ? count - 1 : 1)) % count;
    }
    FindInfo1->setText(QStringLiteral(" 第 %1 处, 共 %2 处 ").arg(m_hit + 1).arg(count));
    // Set directly rather than through SetPage, whose early return would skip redrawing when the
    // next hit is on the same page.
    m_page = m_hits[m_hit].page;
    showPage();
    return true;
}

bool ReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    // Only the fitting modes depend on the viewport's size; a fixed zoom keeps its image.
    if (watched == PageScroll1->viewport() && event->type() == QEvent::Resize
        && m_mode != ZoomMode::Fixed)
        showPage();
    return QDialog::eventFilter(watched, event);
}

void ReportPreview::keyPressEvent(QKeyEvent *event)
{
    // F1 reaches here when the window is not active and its shortcut sleeps.
    if (TFormHelper::IsHelpKey(event)) {
        event->accept();
        HelpAction1->trigger();
        return;
    }
    // Keys the search box and the page number box do not use page through.
    switch (event->key()) {
    case Qt::Key_PageDown:
        SetPage(m_page + 1);
        return;
    case Qt::Key_PageUp:
        SetPage(m_page - 1);
        return;
    case Qt::Key_Home:
        // Plain Home and End go on to the dialog's default handling.
        if (event->modifiers() & Qt::ControlModifier) {
            SetPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            SetPage(PageCount() - 1);
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

void ReportPreview::Export(ReportExport::Format format)
{
    const QString path = GridExport::AskSaveFileName(
        this, ReportExport::FileFilter(format), ReportExport::DefaultSuffix(format));
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty())
        return;
    QString error;
    // Single-file formats report just the chosen path; image exports clear the list and let
    // WriteImages fill in each file it wrote.
    QStringList written{path};
    bool ok = false;
    switch (format) {
    case ReportExport::Format::Pdf:
        ok = ReportExport::WritePdf(*m_renderer, path, &error);
        break;
    case ReportExport::Format::Png:
    case ReportExport::Format::Jpeg:
        written.clear();
        ok = ReportExport::WriteImages(*m_renderer, path, format, 150, &written, &error);
        break;
    case ReportExport::Format::Xlsx:
        ok = ReportExport::WriteXlsx(*m_renderer, path, &error);
        break;
    case ReportExport::Format::Odt:
        ok = ReportExport::WriteOdt(*m_renderer, path, &error);
        break;
    }
    // One written file gets the single-file message; several images get the count and the
    // shortened list.
    if (!ok)
        ShowInfo(error);
    else if (written.size() == 1)
        ShowInfo(QStringLiteral("报表已导出到文件:\r\n%1").arg(fileList(written)));
    else
        ShowInfo(QStringLiteral("报表已导出为 %1 个图片文件, 每页一个:\r\n%2")
                     .arg(written.size())
                     .arg(fileList(written)));
}

void ReportPreview::PrintReport()
{
    // Only QmError is caught and shown; any other exception leaves this method.
    try {
        ReportExport::Print(*m_renderer, this);
    } catch (const QmError &e) {
        ShowInfo(e.message());
    }
}
