#pragma once

#include <QRect>
#include <QRectF>
#include <QVector>
#include <QWidget>

class ReportTemplate;
struct ReportObject;

// An object of the template by position: band index, object index.
struct ReportObjectRef
{
    int band = -1;
    int object = -1;
    bool operator==(const ReportObjectRef &o) const { return band == o.band && object == o.object; }
    bool operator<(const ReportObjectRef &o) const
    {
        return band != o.band ? band < o.band : object < o.object;
    }
};

// What is selected on the canvas: a band alone, or objects (the first is the
// primary one, which aligning and sizing follow), or nothing (the page).
struct ReportSelection
{
    int band = -1;
    QVector<ReportObjectRef> objects;
    bool operator==(const ReportSelection &o) const
    {
        return band == o.band && objects == o.objects;
    }
    bool operator!=(const ReportSelection &o) const { return !(*this == o); }
};

// The designer's drawing of a template: the page's width with its bands
// stacked, each under a caption strip, and the objects drawn as they print
// (texts show their expressions). A band, or one or more objects are
// selected: a click selects, Shift+click adds or removes an object, and
// dragging over empty paper selects what the rubber band touches. The mouse
// moves the selected objects and resizes the primary one and band heights;
// arrow keys move the selection by a grid step and Shift+arrows resize it;
// Delete removes it; texts dropped from the field palette become text
// objects. The template is the designer's: the canvas changes it in place
// and says so with changed(), whose merge key is the same for the changes of
// one gesture (one drag, a run of arrow keys), so that they undo as one.
class ReportDesignCanvas : public QWidget
{
    Q_OBJECT
public:
    static constexpr int StripHeight = 18;
    // Arrow keys move by this many millimetres (Ctrl: a tenth).
    static constexpr double GridStep = 1.0;
    // Pasted and duplicated objects land this far right of and below the
    // objects they copy when they would cover them.
    static constexpr double PasteOffset = 2.0;

    enum class Align { Left, Right, Top, Bottom, HCenter, VCenter };

    explicit ReportDesignCanvas(ReportTemplate &report, QWidget *parent = nullptr);

    // Pixels per millimetre.
    double Scale() const { return m_scale; }
    void SetScale(double pixelsPerMm);

    // The selected band (of the primary object when objects are selected)
    // and the primary object (-1: none).
    int SelectedBand() const { return m_selection.band; }
    int SelectedObject() const;
    // object -1 selects the band alone, band -1 nothing (the page).
    void Select(int band, int object);
    const ReportSelection &Selection() const { return m_selection; }
    // Refs that do not exist are left out; an empty list selects the band.
    void SetSelection(const ReportSelection &selection);
    bool IsSelected(int band, int object) const;
    // Adds the object to the selection, or takes it out when it is in.
    void ToggleObject(int band, int object);
    // Every object of the selected band, or of all bands when none is.
    void SelectAll();
    // The primary object.
    ReportObject *CurrentObject() const;
    QVector<ReportObject> SelectedObjectsData() const;

    // Adds an object to the selected band (or the first one), selects it and
    // returns its index; -1 without any band.
    int AddObject(const ReportObject &object);
    // Adds copies of the objects to band (the selected one when -1, else
    // the first), moved by PasteOffset while they would cover objects of the
    // same place, and selects them; false without any band.
    bool PasteObjects(const QVector<ReportObject> &objects, int band = -1);
    // Copies of the selected objects in their own bands, moved by
    // PasteOffset, become the selection.
    void DuplicateSelection();
    // Removes the selected objects, or the selected band.
    void DeleteSelection();
    // Moves or resizes the selected objects by millimetres.
    void Nudge(double dx, double dy, bool resize);
    // Lines the selected objects up with the primary one, or gives them its
    // width or height; nothing with fewer than two selected.
    void AlignSelection(Align how);
    void SameSize(bool width, bool height);

    // Widget geometry, for the designer and tests.
    int BandTop(int band) const; // top of the band's area, under its strip
    QRectF ObjectRect(int band, int object) const;
    // The band whose area or strip holds y, -1 below the last one.
    int BandAt(int y) const;
    void Relayout();

    QSize sizeHint() const override;

signals:
    void selectionChanged();
    // what: the change as the undo list names it.
    void changed(const QString &what, const QString &mergeKey);
    // A double-click on a text or barcode object.
    void editRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    enum class Drag { None, Move, Resize, BandHeight, Rubber };
    double toMm(int pixels) const { return pixels / m_scale; }
    int pageLeft() const;
    QRect handleRect(const QRectF &objectRect) const;
    void clampObject(ReportObject &object) const;
    static double snap(double mm, bool fine);
    ReportObject &objectAt(const ReportObjectRef &ref) const;
    void setSelection(const ReportSelection &selection, bool announce);
    QString gestureKey() const;

    ReportTemplate &m_report;
    double m_scale = 96.0 / 25.4;
    ReportSelection m_selection;
    Drag m_drag = Drag::None;
    QPoint m_pressAt;
    QRectF m_startRect; // mm, of the band height or the resized object
    QVector<QRectF> m_startRects; // mm, of the selected objects when a move began
    QRect m_rubber; // widget pixels, while selecting with the rubber band
    ReportSelection m_rubberBase; // what Shift kept selected under it
    int m_gesture = 0;
    bool m_nudging = false;
};
