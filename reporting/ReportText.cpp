#include "ReportText.h"

#include <QPainter>
#include <QTextLayout>

namespace {

// A hundredth of a millimetre in the renderer's units: differences below it
// are rounding, not overflow.
constexpr double Slack = 1;

} // namespace

ReportTextBlock::ReportTextBlock(
    const QString &text, const QFont &font, double width, bool wrap, HAlign align)
{
    if (text.isEmpty())
        return;
    QTextOption option(align == HAlign::Center ? Qt::AlignHCenter
            : align == HAlign::Right           ? Qt::AlignRight
                                               : Qt::AlignLeft);
    // A word wider than the box (a long e-mail address, a number without
    // spaces) is broken inside rather than running over the box's edge.
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    double y = 0;
    for (QString paragraph : text.split(QLatin1Char('\n'))) {
        if (paragraph.endsWith(QLatin1Char('\r')))
            paragraph.chop(1);
        auto layout = std::make_unique<QTextLayout>(paragraph, font);
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
            m_naturalWidth = qMax(m_naturalWidth, line.naturalTextWidth());
        }
        layout->endLayout();
        m_paragraphs.push_back(std::move(layout));
    }
    m_height = y;
}

ReportTextBlock::~ReportTextBlock() = default;

bool ReportTextBlock::fits(const QSizeF &room) const
{
    return m_height <= room.height() + Slack && m_naturalWidth <= room.width() + Slack;
}

void ReportTextBlock::paint(QPainter &painter, const QRectF &rect, VAlign valign) const
{
    if (m_paragraphs.empty() || rect.width() <= 0)
        return;
    // What is shown: every line, or when they are too tall the lines that
    // fit whole, at least the first. That part is placed by valign, so a
    // single line too tall for its box is cut evenly at top and bottom.
    const bool tall = m_height > rect.height() + Slack;
    double shown = m_height;
    if (tall) {
        shown = 0;
        for (const auto &layout : m_paragraphs) {
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const double bottom = line.y() + line.height();
                if (shown > 0 && bottom > rect.height() + Slack)
                    break;
                shown = bottom;
            }
        }
    }
    double top = rect.top();
    if (valign != VAlign::Top)
        top += valign == VAlign::Bottom ? rect.height() - shown : (rect.height() - shown) / 2;
    // Clipping costs a clip path per text in a PDF, so only texts that
    // overflow get one.
    const bool clip = shown > rect.height() + Slack || m_naturalWidth > rect.width() + Slack;
    if (clip) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    for (const auto &layout : m_paragraphs) {
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            if (line.y() + line.height() > shown + Slack)
                break;
            line.draw(&painter, QPointF(rect.left(), top));
        }
    }
    if (clip)
        painter.restore();
}
