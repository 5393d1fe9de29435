#pragma once

#include <QFont>
#include <QHash>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <vector>

class QPainter;
class QPrinter;
struct RDepartment;

// One box of the organisation chart: a department, or the company at the
// top. Counts are of employees on duty.
struct TOrgBox
{
    // The department's code; empty for the company box.
    QString Code;
    QString Name;
    // Working in the department itself (the company box: in no department
    // the chart shows).
    int OnDuty = 0;
    // With every department below it.
    int Total = 0;
    int Parent = -1;
    QVector<int> Children;
    int Depth = 0;
    // Its children hang in one column below it, indented: they are all
    // leaves, and more than one.
    bool Stacked = false;
    // Where the layout put it, in chart coordinates (logical pixels).
    QRectF Rect;
};

// The department tree as an organisation chart: the company on top, each
// department a box under its parent, laid out top-down with every parent
// centred over its children, except that the leaves of a parent with
// nothing else below it stand in one column under it, so that a tree of
// hundreds of departments stays a few screens wide. Box 0 is the company. A restricted operator's
// chart holds only the departments it may see (the subtrees of its visible
// codes, each hanging from the company box) and counts only their people, so
// it shows nothing the operator's lists would not.
//
// The chart draws itself with any painter, so the window, printing and the
// PNG and PDF files share one picture; the SVG file is written from the
// same layout.
class TOrgChart
{
public:
    TOrgChart();

    // Builds the boxes from departments (in code order, as the department
    // tree holds them) and head counts by department code; visibleCodes
    // limits the chart to those subtrees (none: every department). Then
    // lays them out.
    void Build(const QString &companyName, const std::vector<RDepartment> &departments,
        const QHash<QString, int> &counts, const QStringList &visibleCodes = {});
    // Builds from the department tree, the on-duty head counts and the
    // logged-in operator's visibility.
    void Load();

    const QVector<TOrgBox> &Boxes() const { return m_boxes; }
    int BoxCount() const { return m_boxes.size(); }
    // The box of the department with code ("" the company); -1 for none.
    int IndexOf(const QString &code) const;
    // The whole chart's size with its margin.
    QSizeF Size() const { return m_size; }
    // The box at point (chart coordinates); -1 for none.
    int BoxAt(const QPointF &point) const;

    // Draws the boxes meeting area (all for an empty one); highlighted is a
    // box drawn as chosen, or -1.
    void Paint(QPainter &painter, const QRectF &area = {}, int highlighted = -1) const;

    // The chart as an SVG document.
    QString ToSvg() const;
    // Writes the chart as a PNG (at twice the resolution as far as the
    // picture stays within 16,000 pixels a side), an SVG, or a PDF page of
    // the chart's own size; false when the file cannot be written.
    bool SavePng(const QString &path) const;
    bool SaveSvg(const QString &path) const;
    bool SavePdf(const QString &path) const;
    // Prints on one page, scaled down to fit when needed.
    bool Print(QPrinter &printer) const;

    // Box size and gaps, in logical pixels.
    static constexpr double BoxWidth = 148;
    static constexpr double BoxHeight = 60;
    static constexpr double HorizontalGap = 14;
    static constexpr double VerticalGap = 40;
    static constexpr double Margin = 24;
    // A column of leaves: how far it is indented from its parent's left
    // edge, and the gap between its boxes.
    static constexpr double ColumnIndent = 24;
    static constexpr double ColumnGap = 12;

private:
    void layout();
    // The three lines of a box, elided to its width.
    QStringList lines(const TOrgBox &box) const;

    QVector<TOrgBox> m_boxes;
    QHash<QString, int> m_index;
    QSizeF m_size;
    QFont m_nameFont;
    QFont m_countFont;
};

// Lists the on-duty employees of a department and every department below
// it (all of them for an empty code) wherever the program lists employees:
// the main window installs itself here, the chart calls it when a box is
// clicked. Returns the previous lister; without one a click lists nothing.
using TDepartmentLister = std::function<void(const QString &code, const QString &caption)>;
TDepartmentLister SetDepartmentLister(TDepartmentLister lister);
const TDepartmentLister &DepartmentLister();
