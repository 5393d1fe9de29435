#pragma once

#include <QChartView>
#include <QString>
#include <QVector>

class QPainter;
class QPieSeries;
class QPrinter;

// The chart of a head count: a pie (the default) or bars, one slice or bar
// per group, titled with what was counted. Groups beyond the largest twelve
// are shown together as one "其他" slice, so a count by 200 departments
// stays readable. It also renders itself for saving and printing, laid out
// anew at the size of the page or picture.
class TCountChart : public QChartView
{
    Q_OBJECT
public:
    enum class Kind { Pie, Bar };

    struct Slice
    {
        QString Label;
        int Count = 0;
    };

    // Groups shown on their own; the rest become one slice.
    static constexpr int LargestShown = 12;

    explicit TCountChart(QWidget *parent = nullptr);

    void ShowCounts(const QString &title, const QVector<Slice> &counts);
    void SetKind(Kind kind);
    Kind ChartKind() const { return m_kind; }
    QString Title() const { return m_title; }
    // What is drawn: the largest groups in their own order, then "其他"
    // with the rest; groups of nobody are left out.
    const QVector<Slice> &Shown() const { return m_shown; }
    static QVector<Slice> Condense(const QVector<Slice> &counts, int largest = LargestShown);

    // The pie series while the pie is shown, else null.
    QPieSeries *Series1() const { return m_pie; }

    // Draws the chart laid out for target (logical pixels) with painter.
    void Render(QPainter &painter, const QRectF &target);
    // The chart as a picture of size logical pixels at twice the resolution.
    QImage RenderImage(const QSize &size);
    // Writes a PNG or a one-page landscape A4 PDF; false when the file
    // cannot be written.
    bool SavePng(const QString &path);
    bool SavePdf(const QString &path);
    // Prints on one page of the printer, scaled to fit.
    void Print(QPrinter &printer);

private:
    void rebuild();
    // Lays the chart out about 1000 logical pixels wide on a device area.
    void renderScaled(QPainter &painter, const QRect &area);

    Kind m_kind = Kind::Pie;
    QString m_title;
    QVector<Slice> m_shown;
    QPieSeries *m_pie = nullptr;
};
