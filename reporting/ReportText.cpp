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
    const bool tall = m_height > rect.height() + Slack;
    const bool wide = m_naturalWidth > rect.width() + Slack;
    double top = rect.top();
    if (!tall && valign != VAlign::Top)
        top += valign == VAlign::Bottom ? rect.height() - m_height : (rect.height() - m_height) / 2;
    // Clipping costs a clip path per text in a PDF, so only texts that
    // overflow get one.
    if (tall || wide) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    bool first = true;
    for (const auto &layout : m_paragraphs) {
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            if (tall && !first && line.y() + line.height() > rect.height() + Slack)
                break;
            line.draw(&painter, QPointF(rect.left(), top));
            first = false;
        }
    }
    if (tall || wide)
        painter.restore();
}
