/*
 * Draws a head count as a pie or as bars and renders it for files and printers. ShowCounts stores
 * the title and the slices that Condense returns, then rebuild clears the chart and builds it
 * again from them; SetKind rebuilds from the same stored slices. Render lays the chart out again
 * at the target size, draws the scene and then puts back the on-screen size and position.
 * RenderImage, SavePng, SavePdf and Print all draw through Render, the last two through
 * renderScaled.
 */
#include "CountChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrinter>
#include <QValueAxis>
#include <algorithm>
#include <iterator>
#include <numeric>

namespace {

QString otherCaption()
{
    return QStringLiteral("其他");
}

// Thirteen colours that stay apart from each other on screen and on paper;
// the default theme gives a pie shades of one blue.
QColor sliceColor(int index)
{
    // Index is taken modulo the table size, so slice 13 reuses the first colour.
    static const QRgb colors[] = {0x4e79a7, 0xf28e2b, 0xe15759, 0x76b7b2, 0x59a14f, 0xedc948,
        0xb07aa1, 0xff9da7, 0x9c755f, 0x86bcb6, 0xd37295, 0x8cd17d, 0xbab0ac};
    return QColor(colors[static_cast<size_t>(index) % std::size(colors)]);
}

} // namespace

TCountChart::TCountChart(QWidget *parent)
    : QChartView(parent)
{
    setObjectName(QStringLiteral("Chart1"));
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->setAlignment(Qt::AlignRight);
    QFont title = chart()->titleFont();
    title.setPointSizeF(title.pointSizeF() * 1.4);
    title.setBold(true);
    chart()->setTitleFont(title);
}

// Groups with no people are dropped before ranking, and stable_sort keeps groups with equal counts
// in input order, so ties rank the same way every time.
QVector<TCountChart::Slice> TCountChart::Condense(const QVector<Slice> &counts, int largest)
{
    QVector<int> order;
    for (int i = 0; i < counts.size(); ++i)
        if (counts[i].Count > 0)
            order << i;
    std::stable_sort(order.begin(), order.end(),
        [&](int a, int b) { return counts[a].Count > counts[b].Count; });
    int rest = 0;
    // The rest is split off only when at least two groups would go into it. With largest 12,
    // thirteen groups all stay. With fifteen, the groups ranked 13 to 15 are summed into rest.
    if (order.size() > largest + 1) {
        for (int k = largest; k < order.size(); ++k)
            rest += counts[order[k]].Count;
        order.resize(largest);
    }
    // Sorting the kept indices again restores the input order for display, since the ranking was
    // used only to choose which groups stay.
    std::sort(order.begin(), order.end());
    QVector<Slice> shown;
    for (int i : order)
        shown << counts[i];
    if (rest > 0) {
        // A group that is itself called "其他" (people in no age bracket)
        // takes the rest instead of standing beside a second "其他".
        auto it = std::find_if(
            shown.begin(), shown.end(), [](const Slice &s) { return s.Label == otherCaption(); });
        if (it != shown.end()) {
            it->Count += rest;
            // The merged "其他" is moved to the end, where a new rest slice would be placed. For
            // example, A 5, 其他 1, B 3 with rest 4 becomes A 5, B 3, 其他 5.
            std::rotate(it, it + 1, shown.end());
        } else {
            shown << Slice{otherCaption(), rest};
        }
    }
    return shown;
}

void TCountChart::ShowCounts(const QString &title, const QVector<Slice> &counts)
{
    m_title = title;
    m_shown = Condense(counts);
    rebuild();
}

void TCountChart::SetKind(Kind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    rebuild();
}

void TCountChart::rebuild()
{
    QChart *c = chart();
    // removeAllSeries deletes the old pie series, so m_pie is reset here and points to the new
    // series only when a pie is built.
    c->removeAllSeries();
    for (QAbstractAxis *axis : c->axes())
        c->removeAxis(axis);
    m_pie = nullptr;
    c->setTitle(m_title);
    const int total = std::accumulate(
        m_shown.cbegin(), m_shown.cend(), 0, [](int sum, const Slice &s) { return sum + s.Count; });

    if (m_kind == Kind::Pie) {
        m_pie = new QPieSeries();
        m_pie->setObjectName(QStringLiteral("Series1"));
        for (const Slice &s : m_shown) {
            // The label shows the share to two decimals; 3 of 8 people reads "37.50%". A total of
            // zero gives 0.00 rather than dividing by zero.
            QPieSlice *slice
                = m_pie->append(QStringLiteral("%1 %2 (%3%)")
                                    .arg(s.Label)
                                    .arg(s.Count)
                                    .arg(total > 0 ? 100.0 * s.Count / total : 0.0, 0, 'f', 2),
                    s.Count);
            // The colour follows the slice's position in the series, so a condensed "其他" at the
            // end takes the next colour in turn.
            slice->setColor(sliceColor(static_cast<int>(m_pie->count()) - 1));
            slice->setBorderColor(Qt::white);
            // Labels of thin slices would be written over each other; the
            // legend still names them.
            slice->setLabelVisible(total > 0 && s.Count * 40 >= total);
        }
        c->addSeries(m_pie);
        c->legend()->setVisible(true);
        return;
    }

    auto *set = new QBarSet(QStringLiteral("人数"));
    set->setColor(sliceColor(0));
    set->setLabelColor(Qt::black);
    QStringList categories;
    int highest = 0;
    for (const Slice &s : m_shown) {
        *set << s.Count;
        categories << s.Label;
        highest = std::max(highest, s.Count);
    }
    auto *bars = new QBarSeries();
    bars->setObjectName(QStringLiteral("Series2"));
    bars->append(set);
    bars->setLabelsVisible(true);
    bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    c->addSeries(bars);
    auto *x = new QBarCategoryAxis();
    x->append(categories);
    c->addAxis(x, Qt::AlignBottom);
    bars->attachAxis(x);
    auto *y = new QValueAxis();
    y->setLabelFormat(QStringLiteral("%d"));
    // Room above the highest bar for its label.
    y->setRange(0, std::max(1, highest + std::max(1, highest / 10)));
    y->applyNiceNumbers();
    c->addAxis(y, Qt::AlignLeft);
    bars->attachAxis(y);
    c->legend()->setVisible(false);
}

void TCountChart::Render(QPainter &painter, const QRectF &target)
{
    QChart *c = chart();
    const QSizeF shownSize = c->size();
    const QPointF shownPos = c->pos();
    // The chart is moved to the origin and resized to the target, so the scene rectangle from
    // (0,0) covers exactly the newly laid-out chart.
    c->setPos(0, 0);
    c->resize(target.size());
    c->scene()->render(&painter, target, QRectF(QPointF(0, 0), target.size()));
    // Restoring the size and position afterwards leaves the on-screen view as it was.
    c->resize(shownSize);
    c->setPos(shownPos);
}

QImage TCountChart::RenderImage(const QSize &size)
{
    // Twice the pixels with a device pixel ratio of 2 lets the painter work in logical pixels
    // while the output stays sharp.
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Render(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

bool TCountChart::SavePng(const QString &path)
{
    const QSize shown = viewport()->size();
    // A view smaller than 600 by 400 would make a cramped picture, so 960 by 640 is used instead.
    const QSize size = shown.width() >= 600 && shown.height() >= 400 ? shown : QSize(960, 640);
    return RenderImage(size).save(path, "PNG");
}

void TCountChart::renderScaled(QPainter &painter, const QRect &area)
{
    // The painter is scaled so the chart always lays out 1000 logical pixels wide. An area of 3000
    // by 2000 device pixels gives scale 3 and a layout of 1000 by about 667.
    const qreal scale = area.width() / 1000.0;
    painter.save();
    painter.translate(area.topLeft());
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    Render(painter, QRectF(0, 0, 1000, area.height() / scale));
    painter.restore();
}

bool TCountChart::SavePdf(const QString &path)
{
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Landscape);
    pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    pdf.setTitle(m_title);
    QPainter painter;
    if (!painter.begin(&pdf))
        return false;
    renderScaled(
        painter, QRect(QPoint(0, 0), pdf.pageLayout().paintRectPixels(pdf.resolution()).size()));
    return painter.end();
}

void TCountChart::Print(QPrinter &printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The chart keeps a landscape shape on a portrait page.
    QRect area(QPoint(0, 0), page.size());
    // On a portrait page 2400 wide and 3400 high, the height is cut to 1800.
    if (area.height() > area.width() * 3 / 4)
        area.setHeight(area.width() * 3 / 4);
    renderScaled(painter, area);
    painter.end();
}
