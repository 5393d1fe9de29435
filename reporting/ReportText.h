#pragma once

#include "ReportTemplate.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

class QPainter;
class QTextLayout;

// A text laid out in a box the way a report prints it, in the painter's
// units: each paragraph is broken at word boundaries (anywhere inside a word
// wider than the box) or, without wrapping, kept on one line. The same layout
// measures a growing band and paints the text, so both agree on every line.
class ReportTextBlock
{
public:
    ReportTextBlock(const QString &text, const QFont &font, double width, bool wrap, HAlign align);
    ~ReportTextBlock();
    ReportTextBlock(const ReportTextBlock &) = delete;
    ReportTextBlock &operator=(const ReportTextBlock &) = delete;

    double height() const { return m_height; }
    // The widest line as set, which exceeds the box only without wrapping.
    double naturalWidth() const { return m_naturalWidth; }
    bool fits(const QSizeF &room) const;

    // Paints the lines in rect, placed by valign. When they are taller than
    // rect, only the lines from the first that fit whole are painted (at
    // least the first, cut), so what shows reads from the start. Nothing is
    // painted outside rect.
    void paint(QPainter &painter, const QRectF &rect, VAlign valign) const;

private:
    std::vector<std::unique_ptr<QTextLayout>> m_paragraphs;
    double m_height = 0;
    double m_naturalWidth = 0;
};
