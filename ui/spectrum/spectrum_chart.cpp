/*
 * Paints a spectrum as two panels of bars over a shared row of harmonic numbers. The positions,
 * ticks, bars and caption texts come from the layout, which is computed once in the constructor
 * for a fixed size; Paint turns them into drawing calls and PaintPanel does one panel. The font is
 * set first, because the spacing of the labels and the caption boxes are measured with it.
 */
#include "spectrum/spectrum_chart.h"

#include "plot/figure.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace rlc {

namespace {

QColor Colour(SpectrumRgb rgb) { return {rgb.red, rgb.green, rgb.blue}; }

QRectF Rect(const SpectrumBox& box) { return {box.left, box.top, box.width, box.height}; }

QString Text(const std::string& text) { return QString::fromStdString(text); }

} // namespace

// The layout is built from the member and not from the parameter, which has been moved from by
// then, so m_spectrum must be declared before m_layout in the class.
SpectrumChart::SpectrumChart(Spectrum spectrum, SpectrumAxis axis, QSize size)
    : m_spectrum(std::move(spectrum)), m_size(size), m_layout(m_spectrum, axis, size.width(), size.height())
{
}

void SpectrumChart::Paint(QPainter& painter, std::optional<std::int32_t> selected) const
{
    // Paired with the restore at the end, so the caller's painter gets back its font, pen and
    // brush.
    painter.save();
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(m_size)), Qt::white);
    painter.setFont(FigureFont(painter));
    // A selection outside the lines is ignored. The highlight goes down before the panels, so that
    // grid and bars are drawn over it in both.
    if (selected && *selected >= 0 && *selected < static_cast<std::int32_t>(m_spectrum.lines.size()))
        for (const bool current : {false, true})
            painter.fillRect(Rect(m_layout.Column(*selected, current)), Colour(kSpectrumSelectionRgb));
    PaintPanel(painter, false);
    PaintPanel(painter, true);
    // The harmonic numbers under the lower panel, thinned out where the columns are narrow.
    const QFontMetricsF metrics(painter.font());
    const SpectrumBox lower = m_layout.Panel(true);
    // Measured with three digits, so the spacing suits numbers up to 999. With a step of 5 the
    // labels are 0, 5, 10 and so on.
    const std::int32_t every = m_layout.LabelEvery(metrics.horizontalAdvance(QStringLiteral("000")));
    painter.setPen(Qt::black);
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(m_spectrum.lines.size()); k += every)
        painter.drawText(QRectF(m_layout.ColumnLeft(k), lower.bottom() + 2, m_layout.ColumnWidth(), metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, QString::number(k));
    // Cut with an ellipsis where the panel is narrower than the name, rather than clipped at both ends.
    painter.drawText(QRectF(lower.left, lower.bottom() + 4 + metrics.height(), lower.width, metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop,
                     metrics.elidedText(Text(SpectrumLayout::AxisCaption(m_spectrum)), Qt::ElideRight, lower.width));
    painter.restore();
}

void SpectrumChart::PaintPanel(QPainter& painter, bool current) const
{
    const QRectF panel = Rect(m_layout.Panel(current));
    const QFontMetricsF metrics(painter.font());
    // The grid comes before the bars and the frame after them, so bars cover grid lines and the
    // frame stays whole. Pens of width 0 draw one pixel wide at any scale.
    for (const SpectrumTick& tick : m_layout.Ticks(current)) {
        painter.setPen(QPen(Colour(kSpectrumGridRgb), 0));
        painter.drawLine(QPointF(panel.left(), tick.y), QPointF(panel.right(), tick.y));
        painter.setPen(Qt::black);
        // The label's box ends 6 units left of the panel and is centred on the tick's line.
        painter.drawText(QRectF(0, tick.y - metrics.height() / 2, panel.left() - 6, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, Text(tick.label));
    }
    for (const SpectrumBar& bar : m_layout.Bars(m_spectrum, current))
        painter.fillRect(Rect(bar.box), Colour(bar.colour));
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(panel);
    const Captions captions = CaptionsOf(current, metrics);
    painter.drawText(captions.titleBox, Qt::AlignLeft | Qt::AlignBottom | Qt::TextDontClip, captions.title);
    painter.drawText(captions.scaleBox, Qt::AlignRight | Qt::AlignBottom | Qt::TextDontClip, captions.scale);
}

SpectrumChart::Captions SpectrumChart::CaptionsOf(bool current, const QFontMetricsF& metrics) const
{
    // The panel's title and its legend in its own colours; on a chart too narrow for both on one line (a figure
    // saved narrower) the scale goes a line above the title, and what the panel cannot hold ends in an ellipsis.
    const QRectF panel = Rect(m_layout.Panel(current));
    // The texts are shortened first, because the widths measured below, and the choice of line for
    // the scale, must be those of what is really drawn.
    Captions captions{metrics.elidedText(Text(m_layout.Title(current)), Qt::ElideRight, panel.width()),
                      metrics.elidedText(Text(m_layout.ScaleText(current)), Qt::ElideRight, panel.width()), {}, {}};
    const double height = metrics.height();
    const double titleWidth = metrics.horizontalAdvance(captions.title);
    const double scaleWidth = metrics.horizontalAdvance(captions.scale);
    const double scaleBottom = m_layout.ScaleBottom(current, titleWidth, scaleWidth, height);
    captions.titleBox = QRectF(panel.left(), panel.top() - height - 4, titleWidth, height);
    // Set back from the right edge by its own width: with the edge at 500 and a text 120 wide, it
    // starts at 380.
    captions.scaleBox = QRectF(panel.right() - scaleWidth, scaleBottom - height, scaleWidth, height);
    return captions;
}

} // namespace rlc
