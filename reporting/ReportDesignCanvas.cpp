/*
 * Shows a ReportTemplate as a page of stacked bands and edits it in place with mouse and keys.
 * Each band is drawn as a caption strip above its area. Its objects are painted by ReportRenderer
 * at m_scale pixels per mm, offset by the page's left margin. BandTop, ObjectRect and BandAt turn
 * millimetres into widget pixels and back, and both painting and hit testing use them. The
 * selection is a band plus an ordered list of object references; the first reference is the
 * primary one that alignment and resizing follow. Every edit emits changed with a caption and a
 * key that stays the same across one press-and-drag or one run of arrow keys, and editing steps
 * that add, remove or move objects end with setSelection and Relayout.
 */
#include "ReportDesignCanvas.h"

#include "ReportRenderer.h"
#include "ReportTemplate.h"
#include "qmImageBox.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr int Margin = 20;
constexpr int HandleSize = 7;
// Painting scales by m_scale / U, so an object's size in renderer units lands on its size in
// pixels.
constexpr double U = ReportRenderer::UnitsPerMm;

// Adds the band's data set to its caption. A linked detail band also shows "set.keyField =
// masterField", and group bands show their condition.
QString bandStripText(const ReportBand &band)
{
    QString text = ReportTemplate::bandTypeCaption(band.type);
    switch (band.type) {
    case BandType::Master:
    case BandType::DetailHeader:
    case BandType::DetailFooter:
        if (!band.dataSet.isEmpty())
            text += QStringLiteral(": ") + band.dataSet;
        break;
    case BandType::Detail:
        if (!band.dataSet.isEmpty())
            text += QStringLiteral(": ") + band.dataSet;
        if (!band.keyField.isEmpty())
            text += QStringLiteral("  (%1.%2 = %3)")
                        .arg(band.dataSet, band.keyField, band.masterField);
        break;
    case BandType::GroupHeader:
    case BandType::GroupFooter:
        if (!band.condition.isEmpty())
            text += QStringLiteral(": ") + band.condition;
        break;
    default:
        break;
    }
    return text;
}

} // namespace

// Strong focus lets arrow keys and Tab reach keyPressEvent. Mouse tracking lets mouseMoveEvent
// change the cursor over handles and band edges with no button pressed.
ReportDesignCanvas::ReportDesignCanvas(ReportTemplate &report, QWidget *parent)
    : QWidget(parent)
    , m_report(report)
{
    setObjectName(QStringLiteral("DesignCanvas1"));
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(p);
    Relayout();
}

void ReportDesignCanvas::SetScale(double pixelsPerMm)
{
    // The scale is kept between 1 and 20 pixels per mm before the widget is resized to match.
    m_scale = qBound(1.0, pixelsPerMm, 20.0);
    Relayout();
}

void ReportDesignCanvas::Relayout()
{
    // After an undo or a band removed elsewhere the selection may name
    // objects that are gone.
    ReportSelection kept;
    // A band index of -1 passes through unchanged; only indexes past the last band are dropped. An
    // object reference survives only while its band and index still exist.
    kept.band = m_selection.band < m_report.bands.size() ? m_selection.band : -1;
    for (const ReportObjectRef &ref : m_selection.objects)
        if (ref.band >= 0 && ref.band < m_report.bands.size() && ref.object >= 0
            && ref.object < m_report.bands[ref.band].objects.size())
            kept.objects.append(ref);
    if (kept != m_selection)
        setSelection(kept, true);
    resize(sizeHint());
    updateGeometry();
    update();
}

QSize ReportDesignCanvas::sizeHint() const
{
    // The height adds each band's strip and scaled height to the margins plus one extra strip; the
    // width is the whole paper plus a margin on each side.
    int height = Margin;
    for (const ReportBand &band : m_report.bands)
        height += StripHeight + qRound(band.height * m_scale);
    return QSize(qRound(m_report.page.paperWidth() * m_scale) + 2 * Margin,
        height + 2 * Margin + StripHeight);
}

int ReportDesignCanvas::pageLeft() const
{
    // Object x coordinates are measured from here: the paper's left margin, scaled, inside the
    // canvas margin.
    return Margin + qRound(m_report.page.left * m_scale);
}

// Returns the top of a band's drawing area, just below its strip. For example, at 4 px/mm with a
// first band 10 mm high, BandTop(1) = 20 + StripHeight + 40 + StripHeight.
int ReportDesignCanvas::BandTop(int band) const
{
    int y = Margin;
    for (int i = 0; i < band && i < m_report.bands.size(); ++i)
        y += StripHeight + qRound(m_report.bands[i].height * m_scale);
    return y + StripHeight;
}

// Width and height are at least one pixel, so zero-size objects can still be drawn and clicked.
QRectF ReportDesignCanvas::ObjectRect(int band, int object) const
{
    const ReportObject &o = m_report.bands[band].objects[object];
    return QRectF(pageLeft() + o.x * m_scale, BandTop(band) + o.y * m_scale,
        qMax(1.0, o.w * m_scale), qMax(1.0, o.h * m_scale));
}

int ReportDesignCanvas::BandAt(int y) const
{
    for (int i = 0; i < m_report.bands.size(); ++i) {
        const int bottom = BandTop(i) + qRound(m_report.bands[i].height * m_scale);
        // A band claims its strip, its area and one pixel below, so a click on its bottom line
        // still finds it. Returns -1 in the margins.
        if (y >= BandTop(i) - StripHeight && y < bottom + 1)
            return i;
    }
    return -1;
}

QRect ReportDesignCanvas::handleRect(const QRectF &r) const
{
    // A HandleSize square centred on the rectangle's bottom-right corner.
    return QRect(qRound(r.right()) - HandleSize / 2, qRound(r.bottom()) - HandleSize / 2,
        HandleSize, HandleSize);
}

// Does no range check; callers pass only references that Relayout or SetSelection have validated.
ReportObject &ReportDesignCanvas::objectAt(const ReportObjectRef &ref) const
{
    return m_report.bands[ref.band].objects[ref.object];
}

int ReportDesignCanvas::SelectedObject() const
{
    return m_selection.objects.isEmpty() ? -1 : m_selection.objects.first().object;
}

// Forces the band to the primary object's band, so SelectedObject and m_selection.band always
// describe the same object. An unchanged selection emits nothing. Any change ends the current
// nudge run.
void ReportDesignCanvas::setSelection(const ReportSelection &selection, bool announce)
{
    ReportSelection s = selection;
    if (!s.objects.isEmpty())
        s.band = s.objects.first().band;
    if (s == m_selection)
        return;
    m_selection = s;
    m_nudging = false;
    update();
    if (announce)
        emit selectionChanged();
}

// A band out of range gives an empty selection with band -1, and object -1 selects the band alone.
void ReportDesignCanvas::Select(int band, int object)
{
    ReportSelection s;
    if (band >= 0 && band < m_report.bands.size()) {
        s.band = band;
        if (object >= 0 && object < m_report.bands[band].objects.size())
            s.objects.append({band, object});
    }
    setSelection(s, true);
}

// Keeps the given order, so the first valid reference stays primary; references out of range and
// repeats are dropped.
void ReportDesignCanvas::SetSelection(const ReportSelection &selection)
{
    ReportSelection s;
    s.band = selection.band >= 0 && selection.band < m_report.bands.size() ? selection.band : -1;
    for (const ReportObjectRef &ref : selection.objects)
        if (ref.band >= 0 && ref.band < m_report.bands.size() && ref.object >= 0
            && ref.object < m_report.bands[ref.band].objects.size() && !s.objects.contains(ref))
            s.objects.append(ref);
    setSelection(s, true);
}

bool ReportDesignCanvas::IsSelected(int band, int object) const
{
    return m_selection.objects.contains(ReportObjectRef{band, object});
}

void ReportDesignCanvas::ToggleObject(int band, int object)
{
    ReportSelection s = m_selection;
    const ReportObjectRef ref{band, object};
    if (s.objects.contains(ref))
        s.objects.removeAll(ref);
    else
        s.objects.append(ref);
    // When the last object is removed, the clicked band remains selected on its own.
    if (s.objects.isEmpty())
        s.band = band;
    SetSelection(s);
}

void ReportDesignCanvas::SelectAll()
{
    ReportSelection s;
    s.band = m_selection.band;
    // With a band selected, only that band's objects are taken; with none, the objects of every
    // band are.
    for (int b = 0; b < m_report.bands.size(); ++b)
        if (m_selection.band < 0 || b == m_selection.band)
            for (int i = 0; i < m_report.bands[b].objects.size(); ++i)
                s.objects.append({b, i});
    SetSelection(s);
}

ReportObject *ReportDesignCanvas::CurrentObject() const
{
    if (m_selection.objects.isEmpty())
        return nullptr;
    return &objectAt(m_selection.objects.first());
}

QVector<ReportObject> ReportDesignCanvas::SelectedObjectsData() const
{
    QVector<ReportObject> objects;
    for (const ReportObjectRef &ref : m_selection.objects)
        objects.append(objectAt(ref));
    return objects;
}

// The width is capped at the printable width first, which keeps the x range non-negative. For
// example, a printable width of 190 and w 50 limit x to 0-140. Nothing limits y to the band's
// height.
void ReportDesignCanvas::clampObject(ReportObject &o) const
{
    const double width = m_report.page.printableWidth();
    o.w = qBound(0.0, o.w, width);
    o.h = qMax(0.0, o.h);
    o.x = qBound(0.0, o.x, qMax(0.0, width - o.w));
    o.y = qMax(0.0, o.y);
}

// Rounds to the nearest 0.5 mm, or 0.1 mm when fine: 12.26 becomes 12.5 or 12.3.
double ReportDesignCanvas::snap(double mm, bool fine)
{
    const double step = fine ? 0.1 : 0.5;
    return std::round(mm / step) * step;
}

// m_gesture goes up once per mouse press and once per nudge run, so every changed signal within
// one gesture carries the same key.
QString ReportDesignCanvas::gestureKey() const
{
    return QStringLiteral("canvas#%1").arg(m_gesture);
}

int ReportDesignCanvas::AddObject(const ReportObject &object)
{
    if (m_report.bands.isEmpty())
        return -1;
    // Adds to the selected band, or to the first band when none is selected; returns -1 when there
    // are no bands.
    const int band = m_selection.band >= 0 ? m_selection.band : 0;
    ReportObject o = object;
    clampObject(o);
    m_report.bands[band].objects.append(o);
    const int index = static_cast<int>(m_report.bands[band].objects.size()) - 1;
    ReportSelection s;
    s.objects.append({band, index});
    setSelection(s, false);
    Relayout();
    emit changed(QStringLiteral("添加对象"), QString());
    emit selectionChanged();
    return index;
}

bool ReportDesignCanvas::PasteObjects(const QVector<ReportObject> &objects, int band)
{
    if (m_report.bands.isEmpty() || objects.isEmpty())
        return false;
    if (band < 0 || band >= m_report.bands.size())
        band = m_selection.band >= 0 ? m_selection.band : 0;
    QVector<ReportObject> placed = objects;
    for (ReportObject &o : placed)
        clampObject(o);
    // A copy pasted where its original is would hide it: it moves down and
    // right until it covers nothing at its own place.
    auto covers = [&] {
        for (const ReportObject &o : placed)
            for (const ReportObject &there : m_report.bands[band].objects)
                if (qAbs(o.x - there.x) < 0.05 && qAbs(o.y - there.y) < 0.05)
                    return true;
        return false;
    };
    // All pasted objects move together by PasteOffset. After 50 steps it gives up, since clamping
    // at the right edge can stop them from ever clearing the objects they cover.
    for (int tries = 0; tries < 50 && covers(); ++tries)
        for (ReportObject &o : placed) {
            o.x += PasteOffset;
            o.y += PasteOffset;
            clampObject(o);
        }
    ReportSelection s;
    for (const ReportObject &o : placed) {
        m_report.bands[band].objects.append(o);
        s.objects.append({band, static_cast<int>(m_report.bands[band].objects.size()) - 1});
    }
    // The selection is set silently and Relayout runs before the signals, so listeners see the
    // pasted objects already selected.
    setSelection(s, false);
    Relayout();
    emit changed(QStringLiteral("粘贴"), QString());
    emit selectionChanged();
    return true;
}

void ReportDesignCanvas::DuplicateSelection()
{
    if (m_selection.objects.isEmpty())
        return;
    ReportSelection s;
    // Each copy goes into its original's band, and the new selection holds only the copies.
    for (const ReportObjectRef &ref : m_selection.objects) {
        ReportObject copy = objectAt(ref);
        copy.x += PasteOffset;
        copy.y += PasteOffset;
        clampObject(copy);
        m_report.bands[ref.band].objects.append(copy);
        s.objects.append({ref.band, static_cast<int>(m_report.bands[ref.band].objects.size()) - 1});
    }
    setSelection(s, false);
    Relayout();
    emit changed(QStringLiteral("复制对象"), QString());
    emit selectionChanged();
}

void ReportDesignCanvas::DeleteSelection()
{
    // With objects selected, only they are removed and their band stays selected; with the band
    // alone, the whole band is removed.
    if (m_selection.band < 0)
        return;
    ReportSelection s;
    if (!m_selection.objects.isEmpty()) {
        // From the last, so the indexes of the others stay right.
        QVector<ReportObjectRef> doomed = m_selection.objects;
        std::sort(doomed.begin(), doomed.end());
        for (auto it = doomed.crbegin(); it != doomed.crend(); ++it)
            m_report.bands[it->band].objects.removeAt(it->object);
        s.band = m_selection.band;
    } else {
        m_report.bands.removeAt(m_selection.band);
    }
    setSelection(s, false);
    Relayout();
    emit changed(QStringLiteral("删除"), QString());
    emit selectionChanged();
}

// Moves or resizes every selected object by dx and dy in millimetres, with no snapping.
void ReportDesignCanvas::Nudge(double dx, double dy, bool resize)
{
    if (m_selection.objects.isEmpty())
        return;
    for (const ReportObjectRef &ref : m_selection.objects) {
        ReportObject &o = objectAt(ref);
        if (resize) {
            o.w = qMax(0.0, o.w + dx);
            o.h = qMax(0.0, o.h + dy);
        } else {
            o.x += dx;
            o.y += dy;
        }
        clampObject(o);
    }
    update();
    // Only the first nudge of a run opens a new gesture; a mouse press, a change of selection or
    // any other key ends the run.
    if (!m_nudging) {
        m_nudging = true;
        ++m_gesture;
    }
    emit changed(resize ? QStringLiteral("改变大小") : QStringLiteral("移动"),
        gestureKey() + (resize ? QStringLiteral("size") : QStringLiteral("move")));
}

void ReportDesignCanvas::AlignSelection(Align how)
{
    if (m_selection.objects.size() < 2)
        return;
    // The primary object is copied before the loop. For Right, an anchor at x 10 with w 40 puts a
    // 20-wide object at x 30.
    const ReportObject anchor = objectAt(m_selection.objects.first());
    for (int i = 1; i < m_selection.objects.size(); ++i) {
        ReportObject &o = objectAt(m_selection.objects[i]);
        switch (how) {
        case Align::Left:
            o.x = anchor.x;
            break;
        case Align::Right:
            o.x = anchor.x + anchor.w - o.w;
            break;
        case Align::Top:
            o.y = anchor.y;
            break;
        case Align::Bottom:
            o.y = anchor.y + anchor.h - o.h;
            break;
        case Align::HCenter:
            o.x = anchor.x + (anchor.w - o.w) / 2;
            break;
        case Align::VCenter:
            o.y = anchor.y + (anchor.h - o.h) / 2;
            break;
        }
        clampObject(o);
    }
    update();
    emit changed(QStringLiteral("对齐"), QString());
}

void ReportDesignCanvas::SameSize(bool width, bool height)
{
    if (m_selection.objects.size() < 2)
        return;
    const ReportObject anchor = objectAt(m_selection.objects.first());
    for (int i = 1; i < m_selection.objects.size(); ++i) {
        ReportObject &o = objectAt(m_selection.objects[i]);
        if (width)
            o.w = anchor.w;
        if (height)
            o.h = anchor.h;
        clampObject(o);
    }
    update();
    emit changed(width && height ? QStringLiteral("同样大小")
            : width              ? QStringLiteral("同样宽度")
                                 : QStringLiteral("同样高度"),
        QString());
}

void ReportDesignCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int pageWidth = qRound(m_report.page.paperWidth() * m_scale);
    const int top = Margin;
    const int bottom = height() - Margin;
    // The paper fills the canvas height between the margins, and dashed lines mark its left and
    // right print margins.
    painter.fillRect(QRect(Margin, top, pageWidth, bottom - top), Qt::white);
    painter.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 1, Qt::DashLine));
    const int right = Margin + qRound((m_report.page.paperWidth() - m_report.page.right) * m_scale);
    painter.drawLine(pageLeft(), top, pageLeft(), bottom);
    painter.drawLine(right, top, right, bottom);

    QFont stripFont = font();
    stripFont.setPointSizeF(8);
    // A band's strip is highlighted only while the band is selected without any of its objects.
    const bool bandAlone = m_selection.objects.isEmpty();
    for (int b = 0; b < m_report.bands.size(); ++b) {
        const ReportBand &band = m_report.bands[b];
        const int bandTop = BandTop(b);
        const int bandHeight = qRound(band.height * m_scale);
        const QRect strip(Margin, bandTop - StripHeight, pageWidth, StripHeight);
        painter.fillRect(strip,
            b == m_selection.band && bandAlone ? QColor(0xff, 0xd8, 0x80)
                                               : QColor(0xe4, 0xe8, 0xf0));
        painter.setPen(QColor(0x40, 0x40, 0x60));
        painter.setFont(stripFont);
        painter.drawText(
            strip.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, bandStripText(band));
        painter.setPen(QPen(QColor(0xc8, 0xcc, 0xd8), 1));
        painter.drawLine(Margin, bandTop + bandHeight, Margin + pageWidth, bandTop + bandHeight);

        for (int i = 0; i < band.objects.size(); ++i) {
            const ReportObject &o = band.objects[i];
            const QRectF r = ObjectRect(b, i);
            painter.save();
            // Objects are clipped to their band's area plus the bottom line, so anything reaching
            // past the band is cut off here.
            painter.setClipRect(QRect(Margin, bandTop, pageWidth, bandHeight + 1));
            painter.translate(r.topLeft());
            painter.scale(m_scale / U, m_scale / U);
            // After translate and scale, the renderer draws in its own units from the object's
            // top-left corner.
            const QRectF units(0, 0, o.w * U, o.h * U);
            // Pictures of a field and barcodes without content show what
            // they will print instead of an empty box.
            const bool fieldImage = o.type == ObjectType::Image && !o.field.isEmpty();
            const bool emptyBarcode = o.type == ObjectType::Barcode && o.text.isEmpty();
            if (fieldImage || emptyBarcode) {
                ReportObject placeholder = o;
                placeholder.type = ObjectType::Text;
                placeholder.align = HAlign::Center;
                placeholder.color = Qt::darkGray;
                ReportRenderer::paintObject(painter, m_report, placeholder, units,
                    fieldImage ? QLatin1Char('[') + o.field + QLatin1Char(']')
                               : QStringLiteral("条码"),
                    QImage());
            } else {
                const QImage image
                    = o.type == ObjectType::Image ? QmPicture::Decode(o.data) : QImage();
                ReportRenderer::paintObject(painter, m_report, o, units, o.text, image);
            }
            painter.restore();
            // A dotted outline marks objects without a frame, so an invisible object can still be
            // found; lines and rectangles draw their own shape.
            if (o.frame.isEmpty() && o.type != ObjectType::Line && o.type != ObjectType::Rect) {
                painter.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 1, Qt::DotLine));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
            }
            if (IsSelected(b, i)) {
                const bool primary = m_selection.objects.first() == ReportObjectRef{b, i};
                const QColor mark = primary ? QColor(0x20, 0x60, 0xe0) : QColor(0x50, 0xa0, 0xf0);
                painter.setPen(QPen(mark, 1, Qt::DashLine));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r.adjusted(-1, -1, 1, 1));
                // Only the primary object gets a filled handle, the one that press and hover treat
                // as a resize grip.
                if (primary)
                    painter.fillRect(handleRect(r), mark);
                else
                    painter.drawRect(handleRect(r).adjusted(1, 1, -1, -1));
            }
        }
    }
    if (m_drag == Drag::Rubber && !m_rubber.isNull()) {
        painter.setPen(QPen(QColor(0x20, 0x60, 0xe0), 1, Qt::DashLine));
        painter.setBrush(QColor(0x20, 0x60, 0xe0, 0x28));
        painter.drawRect(m_rubber);
    }
}

void ReportDesignCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    m_pressAt = p;
    m_drag = Drag::None;
    m_nudging = false;
    // Every press starts a new gesture key and ends any nudge run.
    ++m_gesture;

    // The primary object's resize handle is checked before anything else, and only without Shift.
    if (const ReportObject *o = CurrentObject();
        o && !shift && handleRect(ObjectRect(m_selection.band, SelectedObject())).contains(p)) {
        m_drag = Drag::Resize;
        m_startRect = QRectF(o->x, o->y, o->w, o->h);
        return;
    }
    const int band = BandAt(p.y());
    if (band >= 0) {
        // Searches from the last object, which is painted on top, with 2 pixels of slack around
        // each.
        for (int i = static_cast<int>(m_report.bands[band].objects.size()) - 1; i >= 0; --i) {
            if (!ObjectRect(band, i).adjusted(-2, -2, 2, 2).contains(p))
                continue;
            if (shift) {
                ToggleObject(band, i);
                return;
            }
            // A click on one of several selected objects keeps them all, so
            // that they move together.
            if (!IsSelected(band, i))
                Select(band, i);
            m_drag = Drag::Move;
            // The start rectangles follow the selection order; mouseMoveEvent pairs them with the
            // objects by index.
            m_startRects.clear();
            for (const ReportObjectRef &ref : m_selection.objects) {
                const ReportObject &o = objectAt(ref);
                m_startRects.append(QRectF(o.x, o.y, o.w, o.h));
            }
            return;
        }
    }
    // Empty paper: the band (or nothing) is selected at once; dragging on
    // from there selects with a rubber band, and the bottom edge of a band
    // drags its height.
    if (band >= 0 && !shift
        && qAbs(p.y() - (BandTop(band) + qRound(m_report.bands[band].height * m_scale))) <= 3) {
        Select(band, -1);
        m_drag = Drag::BandHeight;
        m_startRect = QRectF(0, 0, 0, m_report.bands[band].height);
        return;
    }
    if (shift) {
        // With Shift, the rubber band adds to the selection; without it, the press has already
        // selected the band or nothing.
        m_rubberBase = m_selection;
    } else {
        Select(band, -1);
        m_rubberBase = ReportSelection();
    }
    m_drag = Drag::Rubber;
    m_rubber = QRect();
}

void ReportDesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    // With no drag, only the cursor changes: diagonal over the primary handle, vertical over a
    // band edge.
    if (!(event->buttons() & Qt::LeftButton) || m_drag == Drag::None) {
        const int band = BandAt(p.y());
        const bool onEdge = band >= 0
            && qAbs(p.y() - (BandTop(band) + qRound(m_report.bands[band].height * m_scale))) <= 3;
        const bool onHandle = CurrentObject()
            && handleRect(ObjectRect(m_selection.band, SelectedObject())).contains(p);
        setCursor(onHandle ? Qt::SizeFDiagCursor : onEdge ? Qt::SizeVerCursor : Qt::ArrowCursor);
        return;
    }
    const bool fine = event->modifiers() & Qt::AltModifier;
    // The offsets run from the press point, not from the last move, so snapping the start plus
    // offset never piles up rounding.
    const double dx = toMm(p.x() - m_pressAt.x());
    const double dy = toMm(p.y() - m_pressAt.y());
    switch (m_drag) {
    case Drag::None:
        return;
    case Drag::Rubber:
        m_rubber = QRect(m_pressAt, p).normalized();
        update();
        return;
    case Drag::BandHeight:
        // Relayout follows because a band's height moves every band below it.
        m_report.bands[m_selection.band].height = qMax(0.0, snap(m_startRect.height() + dy, fine));
        Relayout();
        emit changed(QStringLiteral("区高度"), gestureKey());
        return;
    case Drag::Move:
        for (int i = 0; i < m_selection.objects.size() && i < m_startRects.size(); ++i) {
            ReportObject &o = objectAt(m_selection.objects[i]);
            o.x = snap(m_startRects[i].x() + dx, fine);
            o.y = snap(m_startRects[i].y() + dy, fine);
            clampObject(o);
        }
        update();
        emit changed(QStringLiteral("移动"), gestureKey());
        return;
    case Drag::Resize:
        if (ReportObject *o = CurrentObject()) {
            o->w = qMax(0.0, snap(m_startRect.width() + dx, fine));
            o->h = qMax(0.0, snap(m_startRect.height() + dy, fine));
            clampObject(*o);
            update();
            emit changed(QStringLiteral("改变大小"), gestureKey());
        }
        return;
    }
}

void ReportDesignCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    const Drag drag = m_drag;
    m_drag = Drag::None;
    const QPoint p = event->position().toPoint();
    if (drag == Drag::Rubber) {
        const QRect rubber = QRect(m_pressAt, p).normalized();
        m_rubber = QRect();
        update();
        // A rubber band under 4 pixels each way counts as a click, and the selection made at the
        // press stands.
        if (rubber.width() < 4 && rubber.height() < 4)
            return;
        ReportSelection s = m_rubberBase;
        QVector<ReportObjectRef> touched;
        // Any overlap is enough to select an object; objects already in the base selection are
        // skipped.
        for (int b = 0; b < m_report.bands.size(); ++b)
            for (int i = 0; i < m_report.bands[b].objects.size(); ++i)
                if (ObjectRect(b, i).intersects(rubber) && !s.objects.contains({b, i}))
                    touched.append({b, i});
        // In page order, so the top left one leads when nothing did before.
        std::stable_sort(touched.begin(), touched.end(),
            [this](const ReportObjectRef &a, const ReportObjectRef &b) {
                const QRectF ra = ObjectRect(a.band, a.object);
                const QRectF rb = ObjectRect(b.band, b.object);
                return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() < rb.left();
            });
        s.objects += touched;
        // A rubber band that touches nothing leaves the selection as it was at the press.
        if (!s.objects.isEmpty())
            SetSelection(s);
        return;
    }
    // A move into another band applies only to a single object that actually moved.
    if (drag != Drag::Move || m_selection.objects.size() != 1 || p == m_pressAt)
        return;
    // An object dropped over another band moves into it, keeping the place
    // on the page it was dragged to.
    const int target = BandAt(p.y());
    const int from = m_selection.band;
    if (target < 0 || target == from)
        return;
    // The object's top in widget pixels is its start y in its old band plus the mouse offset. It
    // becomes a y inside the target band, not below 0, snapped. The x is kept.
    const double top
        = BandTop(from) + m_startRects.value(0).y() * m_scale + (p.y() - m_pressAt.y());
    ReportObject o = *CurrentObject();
    o.y = qMax(
        0.0, snap(toMm(qRound(top) - BandTop(target)), event->modifiers() & Qt::AltModifier));
    // Removed and appended, the object gets a new index, so the selection is rebuilt around it.
    m_report.bands[from].objects.removeAt(SelectedObject());
    m_report.bands[target].objects.append(o);
    ReportSelection s;
    s.objects.append({target, static_cast<int>(m_report.bands[target].objects.size()) - 1});
    setSelection(s, false);
    update();
    emit changed(QStringLiteral("移动"), gestureKey());
    emit selectionChanged();
}

void ReportDesignCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The press logic selects the object under the cursor, and the drag is cancelled so the second
    // click starts no move.
    mousePressEvent(event);
    m_drag = Drag::None;
    if (const ReportObject *o = CurrentObject();
        o && (o->type == ObjectType::Text || o->type == ObjectType::Barcode))
        emit editRequested();
}

void ReportDesignCanvas::keyPressEvent(QKeyEvent *event)
{
    const bool resize = event->modifiers() & Qt::ShiftModifier;
    // Shift resizes instead of moving, and Control uses a tenth of GridStep.
    const double step = event->modifiers() & Qt::ControlModifier ? GridStep / 10 : GridStep;
    switch (event->key()) {
    case Qt::Key_Left:
        Nudge(-step, 0, resize);
        return;
    case Qt::Key_Right:
        Nudge(step, 0, resize);
        return;
    case Qt::Key_Up:
        Nudge(0, -step, resize);
        return;
    case Qt::Key_Down:
        Nudge(0, step, resize);
        return;
    case Qt::Key_Delete:
        DeleteSelection();
        return;
    case Qt::Key_Tab: {
        const int band = m_selection.band;
        if (band >= 0 && !m_report.bands[band].objects.isEmpty()) {
            // Tab wraps to the first object. With the band alone, SelectedObject is -1, so Tab
            // selects object 0.
            Select(band,
                (SelectedObject() + 1) % static_cast<int>(m_report.bands[band].objects.size()));
            return;
        }
        break;
    }
    default:
        break;
    }
    // Keys that reach here end the nudge run and go on to QWidget.
    m_nudging = false;
    QWidget::keyPressEvent(event);
}

// Returning false keeps the focus, and Qt then delivers the Tab to keyPressEvent.
bool ReportDesignCanvas::focusNextPrevChild(bool next)
{
    // Tab cycles through the band's objects instead of leaving the canvas.
    return m_selection.band >= 0 && !m_report.bands[m_selection.band].objects.isEmpty()
        ? false
        : QWidget::focusNextPrevChild(next);
}

void ReportDesignCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void ReportDesignCanvas::dropEvent(QDropEvent *event)
{
    const QPoint p = event->position().toPoint();
    const int band = BandAt(p.y());
    if (band < 0)
        return;
    ReportObject o;
    o.text = event->mimeData()->text();
    o.x = snap(toMm(p.x() - pageLeft()), false);
    o.y = snap(qMax(0.0, toMm(p.y() - BandTop(band))), false);
    o.w = 25;
    // The new object is 25 mm wide and 3-6 mm high, limited by the room left in the band. For
    // example, a 10 mm band dropped at y 8 gives 3 mm, and at y 2 gives 6 mm.
    o.h = qMin(6.0, qMax(3.0, m_report.bands[band].height - o.y));
    ReportSelection s;
    s.band = band;
    // The band is selected first so that AddObject puts the object there and not into a band
    // selected earlier.
    setSelection(s, false);
    AddObject(o);
    event->acceptProposedAction();
}
