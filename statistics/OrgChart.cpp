/*
 * Builds an organisation chart as a tree of boxes and draws it on a painter, as SVG text, or into
 * PNG, PDF and printer output. Box 0 is the company and is keyed by the empty code. A department
 * hangs below the nearest shown ancestor, found by removing two characters at a time from its
 * code. Build fills the boxes and their counts and then calls layout, which sets each box's Rect
 * and the chart size m_size; every painting and export method reads these. Load collects on-duty
 * counts and the operator's visible departments and then calls Build.
 */
#include "OrgChart.h"

#include "Company.h"
#include "DepartmentSet.h"
#include "EmployeeWhere.h"
#include "Operator.h"
#include "qmProj.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>

namespace {

// Fonts in pixels, so they scale with the chart on every device.
constexpr int NamePixels = 14;
constexpr int CountPixels = 12;
constexpr double Radius = 6;
const char *const FontFamily = "Noto Sans CJK SC";

// The company is dark with white text, the first two levels below it get their own tints, and all
// deeper levels share one fill.
QColor fillOf(int depth)
{
    switch (depth) {
    case 0:
        return QColor(52, 101, 164);
    case 1:
        return QColor(222, 235, 247);
    case 2:
        return QColor(232, 243, 226);
    default:
        return QColor(250, 248, 240);
    }
}

QColor textOf(int depth)
{
    return depth == 0 ? QColor(Qt::white) : QColor(32, 32, 32);
}

const QColor LineColor(128, 128, 128);
const QColor BorderColor(96, 112, 128);
const QColor HighlightColor(230, 126, 34);

// SVG coordinates are written with one decimal.
QString svgNumber(double value)
{
    return QString::number(value, 'f', 1);
}

// A function-local static holds the installed lister; SetDepartmentLister swaps it and
// DepartmentLister reads it.
TDepartmentLister &lister()
{
    static TDepartmentLister installed;
    return installed;
}

} // namespace

TOrgChart::TOrgChart()
{
    m_nameFont = QFont(QLatin1String(FontFamily));
    m_nameFont.setPixelSize(NamePixels);
    m_nameFont.setBold(true);
    m_countFont = QFont(QLatin1String(FontFamily));
    m_countFont.setPixelSize(CountPixels);
}

void TOrgChart::Build(const QString &companyName, const std::vector<RDepartment> &departments,
    const QHash<QString, int> &counts, const QStringList &visibleCodes)
{
    m_boxes.clear();
    m_index.clear();
    TOrgBox company;
    // The company box gets a fixed caption when no company name is given.
    company.Name = companyName.isEmpty() ? QStringLiteral("全公司") : companyName;
    m_boxes.append(company);
    m_index.insert(QString(), 0);

    // An empty list shows every department. Otherwise a code is shown when it starts with a
    // visible code, so each visible department brings all its descendants with it.
    const auto shown = [&visibleCodes](const QString &code) {
        if (visibleCodes.isEmpty())
            return true;
        return std::any_of(visibleCodes.begin(), visibleCodes.end(),
            [&code](const QString &visible) { return code.startsWith(visible); });
    };
    for (const RDepartment &department : departments) {
        const QString code = department.Code.trimmed();
        // Blank codes and repeated codes are skipped, so only the first department with a given
        // code is kept.
        if (code.isEmpty() || m_index.contains(code) || !shown(code))
            continue;
        // The nearest shown ancestor: a department whose parent is hidden
        // (or missing) hangs from the company.
        int parent = 0;
        // Code "010203" tries "0102" and then "01". Only boxes already added are found, and a
        // one-character code looks for no parent at all.
        for (QString up = code.chopped(std::min<qsizetype>(2, code.size())); !up.isEmpty();
             up.chop(2)) {
            const auto it = m_index.constFind(up);
            if (it != m_index.constEnd()) {
                parent = it.value();
                break;
            }
        }
        TOrgBox box;
        box.Code = code;
        box.Name = department.Name;
        box.OnDuty = counts.value(code);
        box.Parent = parent;
        box.Depth = m_boxes[parent].Depth + 1;
        // The new box's index is the box count before the append, so the index map and the
        // parent's child list point to where the box will land.
        m_index.insert(code, m_boxes.size());
        m_boxes[parent].Children.append(m_boxes.size());
        m_boxes.append(box);
    }
    // People of no shown department (none, or one since deleted) count at
    // the company itself.
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (!m_index.contains(it.key()) || it.key().isEmpty())
            m_boxes[0].OnDuty += it.value();
    for (TOrgBox &box : m_boxes)
        box.Total = box.OnDuty;
    // Children come after their parents, so one backward pass sums them up.
    for (int i = m_boxes.size() - 1; i > 0; --i)
        m_boxes[m_boxes[i].Parent].Total += m_boxes[i].Total;
    layout();
}

void TOrgChart::Load()
{
    TEmployeeWhere onDuty;
    // Only employees matching a condition with DisyesFld false are counted.
    onDuty.DisyesFld->SetValue(false);
    const QHash<QString, int> counts = CountByDepartment(onDuty);
    QStringList visible;
    const RDeptRit &rights = TheOperatorRight.EmpRight;
    // Without rights to every department, the operator's own department codes limit which parts of
    // the tree are shown.
    if (!rights.AllDepts)
        for (const RShortDept &dept : rights.Depts)
            visible << dept.Code.trimmed();
    // Departments are created and loaded on first use.
    if (!TheDepartments)
        CreateDepartments()->Load();
    Build(TheCompany ? TheCompany->CompanyName.trimmed() : QString(), TheDepartments->Rows(),
        counts, visible);
}

int TOrgChart::IndexOf(const QString &code) const
{
    // Unknown codes give -1; the empty code gives 0, the company.
    return m_index.value(code, -1);
}

int TOrgChart::BoxAt(const QPointF &point) const
{
    // Returns the first box containing the point, or -1 when none does.
    for (int i = 0; i < m_boxes.size(); ++i)
        if (m_boxes[i].Rect.contains(point))
            return i;
    return -1;
}

void TOrgChart::layout()
{
    // Each subtree takes the next free strip from the left: a leaf its box,
    // a parent of leaves only its box with the column of leaves below, any
    // other parent the strips of its children, standing over their middle.
    // A row of every leaf would make the chart as wide as all of them.
    double nextX = Margin;
    double bottom = Margin;
    // The lambda refers to itself by reference, which is why it is a std::function.
    const std::function<void(int)> place = [&](int i) {
        TOrgBox &box = m_boxes[i];
        // Each depth level is one box height plus a gap lower than the level above it.
        const double y = Margin + box.Depth * (BoxHeight + VerticalGap);
        // A column needs two or more children that are all leaves. A single leaf child goes
        // through the recursion and gets its own strip, with the parent centred above it.
        box.Stacked = box.Children.size() > 1
            && std::all_of(box.Children.begin(), box.Children.end(),
                [this](int child) { return m_boxes[child].Children.isEmpty(); });
        if (box.Children.isEmpty() || box.Stacked) {
            box.Rect = QRectF(nextX, y, BoxWidth, BoxHeight);
            double childY = box.Rect.bottom() + ColumnGap;
            for (int child : box.Children) {
                // Leaves in a column are indented from the parent's left edge and placed one below
                // another. They are marked not stacked because they have no children.
                m_boxes[child].Rect = QRectF(nextX + ColumnIndent, childY, BoxWidth, BoxHeight);
                m_boxes[child].Stacked = false;
                childY += BoxHeight + ColumnGap;
            }
            // For a leaf with no children, childY minus the gap is its own bottom edge, so bottom
            // still tracks the lowest box drawn.
            bottom = std::max(bottom, childY - ColumnGap);
            // A column's strip is wider by the indent, so the next strip starts clear of the
            // indented leaves.
            nextX += (box.Stacked ? ColumnIndent : 0) + BoxWidth + HorizontalGap;
            return;
        }
        for (int child : box.Children)
            place(child);
        const double middle = (m_boxes[box.Children.first()].Rect.center().x()
                                  + m_boxes[box.Children.last()].Rect.center().x())
            / 2;
        // The parent is centred between its first and last child, and each of those was placed
        // inside its own strip.
        box.Rect = QRectF(middle - BoxWidth / 2, y, BoxWidth, BoxHeight);
    };
    place(0);
    // The last strip's trailing gap is replaced by the margin.
    m_size = QSizeF(nextX - HorizontalGap + Margin, bottom + Margin);
}

QStringList TOrgChart::lines(const TOrgBox &box) const
{
    const QFontMetricsF metrics(m_nameFont);
    // The name is shortened with an ellipsis so it fits within the box width less 12 pixels.
    QStringList result{metrics.elidedText(box.Name, Qt::ElideRight, BoxWidth - 12)};
    // A negative Parent selects the company lines: the overall total, plus the people of no shown
    // department when there are any.
    if (box.Parent < 0) {
        result << QStringLiteral("在职共 %1 人").arg(box.Total);
        if (box.OnDuty > 0)
            result << QStringLiteral("其中未分部门 %1 人").arg(box.OnDuty);
    } else if (box.Children.isEmpty()) {
        result << QStringLiteral("在职 %1 人").arg(box.OnDuty);
    } else {
        result << QStringLiteral("本部门 %1 人").arg(box.OnDuty)
               << QStringLiteral("含下级共 %1 人").arg(box.Total);
    }
    return result;
}

namespace {

// The text lines of a box as rectangles: the name taller than the counts.
QVector<QRectF> lineRects(const QRectF &box, int lineCount)
{
    const double nameHeight = NamePixels + 4;
    const double countHeight = CountPixels + 3;
    // With three lines, the height is 18 plus 2 times 15, which is 48, so the first line starts 24
    // pixels above the box centre.
    const double total = nameHeight + (lineCount - 1) * countHeight;
    double y = box.center().y() - total / 2;
    QVector<QRectF> rects;
    for (int i = 0; i < lineCount; ++i) {
        const double h = i == 0 ? nameHeight : countHeight;
        rects.append(QRectF(box.left() + 4, y, box.width() - 8, h));
        y += h;
    }
    return rects;
}

// The connector of a parent to its children: down, across, down; for a
// column of leaves, down along its left side and across into each box.
QPainterPath connector(const TOrgBox &parent, const QVector<TOrgBox> &boxes)
{
    QPainterPath path;
    if (parent.Stacked) {
        // The vertical of a column runs halfway into the indent, between the parent's edge and the
        // leaves.
        const double x = parent.Rect.left() + TOrgChart::ColumnIndent / 2;
        path.moveTo(x, parent.Rect.bottom());
        path.lineTo(x, boxes[parent.Children.last()].Rect.center().y());
        for (int child : parent.Children) {
            const QRectF &r = boxes[child].Rect;
            path.moveTo(x, r.center().y());
            path.lineTo(r.left(), r.center().y());
        }
        return path;
    }
    // The horizontal bar lies halfway down the gap between levels.
    const double middleY = parent.Rect.bottom() + TOrgChart::VerticalGap / 2;
    path.moveTo(parent.Rect.center().x(), parent.Rect.bottom());
    path.lineTo(parent.Rect.center().x(), middleY);
    const QRectF &first = boxes[parent.Children.first()].Rect;
    const QRectF &last = boxes[parent.Children.last()].Rect;
    path.moveTo(first.center().x(), middleY);
    path.lineTo(last.center().x(), middleY);
    for (int child : parent.Children) {
        const QRectF &r = boxes[child].Rect;
        path.moveTo(r.center().x(), middleY);
        path.lineTo(r.center().x(), r.top());
    }
    return path;
}

} // namespace

void TOrgChart::Paint(QPainter &painter, const QRectF &area, int highlighted) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // An empty area means the whole chart is drawn. Otherwise only items meeting the area are
    // drawn; they are widened first so pens and the highlight border are not cut off.
    const auto visible = [&area](const QRectF &r) {
        return area.isEmpty() || area.intersects(r);
    };

    // Connectors are drawn first, so the boxes are painted over their ends.
    painter.setPen(QPen(LineColor, 1.2));
    painter.setBrush(Qt::NoBrush);
    for (const TOrgBox &box : m_boxes) {
        if (box.Children.isEmpty())
            continue;
        const QPainterPath path = connector(box, m_boxes);
        if (visible(path.boundingRect().adjusted(-2, -2, 2, 2)))
            painter.drawPath(path);
    }

    for (int i = 0; i < m_boxes.size(); ++i) {
        const TOrgBox &box = m_boxes[i];
        if (!visible(box.Rect.adjusted(-3, -3, 3, 3)))
            continue;
        const bool chosen = i == highlighted;
        // The highlighted box gets a 3-pixel border in its own colour instead of the normal
        // 1-pixel border.
        painter.setPen(QPen(chosen ? HighlightColor : BorderColor, chosen ? 3 : 1));
        painter.setBrush(fillOf(box.Depth));
        painter.drawRoundedRect(box.Rect, Radius, Radius);
        painter.setPen(textOf(box.Depth));
        const QStringList texts = lines(box);
        const QVector<QRectF> rects = lineRects(box.Rect, texts.size());
        for (int l = 0; l < texts.size(); ++l) {
            painter.setFont(l == 0 ? m_nameFont : m_countFont);
            painter.drawText(rects[l], Qt::AlignCenter, texts[l]);
        }
    }
    painter.restore();
}

QString TOrgChart::ToSvg() const
{
    QString svg;
    svg += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                          "viewBox=\"0 0 %1 %2\">\n")
               .arg(svgNumber(m_size.width()), svgNumber(m_size.height()));
    svg += QStringLiteral("<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n");
    svg += QStringLiteral("<g fill=\"none\" stroke=\"%1\" stroke-width=\"1.2\">\n")
               .arg(LineColor.name());
    for (const TOrgBox &box : m_boxes) {
        if (box.Children.isEmpty())
            continue;
        const QPainterPath path = connector(box, m_boxes);
        QString d;
        // connector builds its paths only from moveTo and lineTo, so each element is written as M
        // or L.
        for (int e = 0; e < path.elementCount(); ++e) {
            const QPainterPath::Element element = path.elementAt(e);
            d += QStringLiteral("%1%2 %3 ")
                     .arg(element.isMoveTo() ? QLatin1Char('M') : QLatin1Char('L'))
                     .arg(svgNumber(element.x), svgNumber(element.y));
        }
        svg += QStringLiteral("<path d=\"%1\"/>\n").arg(d.trimmed());
    }
    svg += QStringLiteral("</g>\n<g font-family=\"%1, sans-serif\" text-anchor=\"middle\" "
                          "dominant-baseline=\"central\">\n")
               .arg(QLatin1String(FontFamily));
    for (const TOrgBox &box : m_boxes) {
        const QRectF &r = box.Rect;
        // The full name goes into the title tooltip, because the drawn name may be shortened.
        svg += QStringLiteral("<g><title>%1</title>\n").arg(box.Name.toHtmlEscaped());
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" "
                              "fill=\"%6\" stroke=\"%7\"/>\n")
                   .arg(svgNumber(r.x()), svgNumber(r.y()), svgNumber(r.width()),
                       svgNumber(r.height()), svgNumber(Radius), fillOf(box.Depth).name(),
                       BorderColor.name());
        const QStringList texts = lines(box);
        const QVector<QRectF> rects = lineRects(r, texts.size());
        for (int l = 0; l < texts.size(); ++l)
            svg += QStringLiteral(
                "<text x=\"%1\" y=\"%2\" font-size=\"%3\"%4 fill=\"%5\">%6</text>\n")
                       .arg(svgNumber(rects[l].center().x()), svgNumber(rects[l].center().y()))
                       .arg(l == 0 ? NamePixels : CountPixels)
                       .arg(l == 0 ? QStringLiteral(" font-weight=\"bold\"") : QString(),
                           textOf(box.Depth).name(), texts[l].toHtmlEscaped());
        svg += QStringLiteral("</g>\n");
    }
    svg += QStringLiteral("</g>\n</svg>\n");
    return svg;
}

bool TOrgChart::SavePng(const QString &path) const
{
    constexpr double Largest = 16000;
    // The scale is 2 unless the longer side would then pass 16000 pixels; a chart 10000 wide gets
    // 1.6. The floor of 1 prevents division by zero for an empty size.
    const double scale = std::min(2.0, Largest / std::max({m_size.width(), m_size.height(), 1.0}));
    QImage image((m_size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // A null image means it could not be allocated at that size.
    if (image.isNull())
        return false;
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(scale, scale);
        Paint(painter);
    }
    return image.save(path, "PNG");
}

bool TOrgChart::SaveSvg(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = ToSvg().toUtf8();
    return file.write(bytes) == bytes.size() && file.flush();
}

bool TOrgChart::SavePdf(const QString &path) const
{
    {
        // Opening and truncating the file first makes an unwritable path return false before any
        // PDF is started.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
    }
    // One page of the chart's own size, 96 logical pixels to the inch.
    QPdfWriter writer(path);
    writer.setResolution(96);
    // The chart's pixels are turned into points at 96 to the inch, so 960 pixels become 720
    // points.
    writer.setPageSize(QPageSize(m_size * 72.0 / 96.0, QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    Paint(painter);
    painter.end();
    // Success is taken to mean that the file now holds data.
    return QFileInfo(path).size() > 0;
}

bool TOrgChart::Print(QPrinter &printer) const
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // Printed at the screen's size when it fits, otherwise smaller.
    const double natural = printer.resolution() / 96.0;
    const double scale
        = std::min({natural, page.width() / m_size.width(), page.height() / m_size.height()});
    // The chart is centred across the page and keeps to its top edge.
    painter.translate((page.width() - m_size.width() * scale) / 2, 0);
    painter.scale(scale, scale);
    Paint(painter);
    return painter.end();
}

TDepartmentLister SetDepartmentLister(TDepartmentLister lister)
{
    // The previous lister is returned so that a caller can put it back.
    TDepartmentLister previous = std::move(::lister());
    ::lister() = std::move(lister);
    return previous;
}

const TDepartmentLister &DepartmentLister()
{
    return lister();
}
