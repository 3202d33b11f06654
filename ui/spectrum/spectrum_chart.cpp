#include "spectrum/spectrum_chart.h"

#include "plot/figure.h"
#include "plot/plot_view.h"
#include "widgets/si_text.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace rlc {

namespace {

// The texts this file shows, through Qt's translation.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::SpectrumChart)
};

constexpr double kLeft = 78.0, kRight = 16.0, kTop = 34.0, kGap = 46.0, kBottom = 40.0;
constexpr double kCaptionGap = 12.0; // pixels between a panel's title and its axis's name on one line
constexpr double kBarShare = 0.8; // of a column, the rest a gap between harmonics
constexpr int kTickDigits = 3;
constexpr QColor kGrid(220, 220, 220);
constexpr QColor kSelection(255, 240, 180);

// A round step near a fifth of `top`: 1, 2 or 5 times a power of ten.
double RoundStep(double top)
{
    if (!(top > 0.0) || !std::isfinite(top))
        return 1.0;
    const double raw = top / 5.0;
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0})
        if (m * decade >= raw)
            return m * decade;
    return 10.0 * decade;
}

struct Bar {
    double amplitude;
    QColor colour;
};

} // namespace

SpectrumChart::SpectrumChart(Spectrum spectrum, SpectrumAxis axis, QSize size)
    : m_spectrum(std::move(spectrum)), m_axis(axis), m_size(size)
{
    for (const SpectrumLine& line : m_spectrum.lines) {
        m_voltageTop = std::max({m_voltageTop, std::abs(line.e), std::abs(line.vCExact), std::abs(line.vLExact)});
        m_currentTop = std::max({m_currentTop, std::abs(line.iserieExact), std::abs(line.iserieSimulated.value_or(0.0))});
    }
    if (m_axis == SpectrumAxis::Linear) {
        // The axis ends at the round tick above the largest bar.
        for (double* top : {&m_voltageTop, &m_currentTop})
            if (*top > 0.0)
                *top = std::ceil(*top / RoundStep(*top) * (1.0 - 1e-12)) * RoundStep(*top);
    }
}

QRectF SpectrumChart::Panel(bool current) const
{
    const double height = (m_size.height() - kTop - kGap - kBottom) / 2.0;
    const double top = current ? kTop + height + kGap : kTop;
    return {kLeft, top, m_size.width() - kLeft - kRight, height};
}

double SpectrumChart::ColumnWidth() const
{
    return Panel(false).width() / static_cast<double>(std::max<std::size_t>(m_spectrum.lines.size(), 1));
}

double SpectrumChart::ColumnLeft(std::int32_t k) const { return Panel(false).left() + k * ColumnWidth(); }

std::optional<std::int32_t> SpectrumChart::HarmonicAt(double x) const
{
    const QRectF panel = Panel(false);
    if (m_spectrum.lines.empty() || x < panel.left() || x >= panel.right())
        return std::nullopt;
    const auto k = static_cast<std::int32_t>((x - panel.left()) / ColumnWidth());
    return std::clamp(k, 0, static_cast<std::int32_t>(m_spectrum.lines.size()) - 1);
}

double SpectrumChart::Height(double amplitude, double top) const
{
    amplitude = std::abs(amplitude);
    if (!(top > 0.0) || !(amplitude > 0.0))
        return 0.0;
    if (m_axis == SpectrumAxis::Linear)
        return std::min(amplitude / top, 1.0);
    const double db = 20.0 * std::log10(amplitude / top);
    return std::clamp(1.0 + db / kSpectrumFloorDb, 0.0, 1.0);
}

void SpectrumChart::Paint(QPainter& painter, std::optional<std::int32_t> selected) const
{
    painter.save();
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(m_size)), Qt::white);
    painter.setFont(FigureFont(painter));
    if (selected && *selected >= 0 && *selected < static_cast<std::int32_t>(m_spectrum.lines.size()))
        for (const bool current : {false, true}) {
            const QRectF panel = Panel(current);
            painter.fillRect(QRectF(ColumnLeft(*selected), panel.top(), ColumnWidth(), panel.height()), kSelection);
        }
    PaintPanel(painter, false);
    PaintPanel(painter, true);
    // The harmonic numbers under the lower panel, thinned out where the columns are narrow.
    const QFontMetricsF metrics(painter.font());
    const QRectF lower = Panel(true);
    const double labelWidth = metrics.horizontalAdvance(QStringLiteral("000"));
    const auto every = static_cast<std::int32_t>(std::ceil(labelWidth / std::max(ColumnWidth(), 1.0)));
    painter.setPen(Qt::black);
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(m_spectrum.lines.size()); k += std::max(every, 1))
        painter.drawText(QRectF(ColumnLeft(k), lower.bottom() + 2, ColumnWidth(), metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, QString::number(k));
    // Cut with an ellipsis where the panel is narrower than the name, rather than clipped at both ends.
    const QString axisName =
        Tr::tr("armonica k (frequenza k·f, f = %1)").arg(SiText(m_spectrum.parameters.f, QStringLiteral("Hz"), 4));
    painter.drawText(QRectF(lower.left(), lower.bottom() + 4 + metrics.height(), lower.width(), metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop, metrics.elidedText(axisName, Qt::ElideRight, lower.width()));
    painter.restore();
}

void SpectrumChart::PaintPanel(QPainter& painter, bool current) const
{
    const QRectF panel = Panel(current);
    const double top = current ? m_currentTop : m_voltageTop;
    const QString unit = current ? QStringLiteral("A") : QStringLiteral("V");
    const QFontMetricsF metrics(painter.font());
    // Grid and ticks: round steps of the unit, or 20 dB down from the largest bar.
    std::vector<std::pair<double, QString>> ticks;
    if (m_axis == SpectrumAxis::Linear) {
        const double step = RoundStep(top);
        for (int n = 0; n * step <= top * (1.0 + 1e-9) && top > 0.0; ++n)
            ticks.emplace_back(n * step / top, SiText(n * step, unit, kTickDigits));
    } else {
        for (int db = 0; db <= static_cast<int>(kSpectrumFloorDb); db += 20)
            ticks.emplace_back(1.0 - db / kSpectrumFloorDb, db == 0 ? QStringLiteral("0 dB") : QStringLiteral("-%1 dB").arg(db));
    }
    for (const auto& [fraction, label] : ticks) {
        const double y = panel.bottom() - fraction * panel.height();
        painter.setPen(QPen(kGrid, 0));
        painter.drawLine(QPointF(panel.left(), y), QPointF(panel.right(), y));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, y - metrics.height() / 2, panel.left() - 6, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, label);
    }
    // The bars of each harmonic side by side.
    const double column = ColumnWidth();
    for (const SpectrumLine& line : m_spectrum.lines) {
        std::vector<Bar> bars;
        if (current) {
            bars = {{line.iserieExact, kExactColour}, {line.iserieSimulated.value_or(0.0), TraceColour(SampleColumn::iserie)}};
        } else {
            bars = {{line.e, TraceColour(SampleColumn::e)}, {line.vCExact, TraceColour(SampleColumn::vC)},
                    {line.vLExact, TraceColour(SampleColumn::vL)}};
        }
        const double width = column * kBarShare / static_cast<double>(bars.size());
        double x = ColumnLeft(line.k) + column * (1.0 - kBarShare) / 2.0;
        for (const Bar& bar : bars) {
            const double h = Height(bar.amplitude, top) * panel.height();
            if (h > 0.0)
                painter.fillRect(QRectF(x, panel.bottom() - h, width, h), bar.colour);
            x += width;
        }
    }
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(panel);
    const Captions captions = CaptionsOf(current, metrics);
    painter.drawText(captions.titleBox, Qt::AlignLeft | Qt::AlignBottom | Qt::TextDontClip, captions.title);
    painter.drawText(captions.scaleBox, Qt::AlignRight | Qt::AlignBottom | Qt::TextDontClip, captions.scale);
}

SpectrumChart::Captions SpectrumChart::CaptionsOf(bool current, const QFontMetricsF& metrics) const
{
    const QRectF panel = Panel(current);
    const double top = current ? m_currentTop : m_voltageTop;
    const QString unit = current ? QStringLiteral("A") : QStringLiteral("V");
    // The panel's title and its legend in its own colours.
    const QString title = current ? Tr::tr("iserie: esatta (blu), simulata (rosso)")
                                  : Tr::tr("tensioni: e(t) (grigio), vC (verde), vL (viola)");
    const QString scale = m_axis == SpectrumAxis::Linear ? Tr::tr("ampiezza di picco [%1]").arg(unit)
                                                         : Tr::tr("dB rispetto alla barra più alta (%1)")
                                                               .arg(SiText(top, unit, 4));
    Captions captions{metrics.elidedText(title, Qt::ElideRight, panel.width()),
                      metrics.elidedText(scale, Qt::ElideRight, panel.width()), {}, {}};
    const double height = metrics.height(), line = panel.top() - height - 4;
    const double titleWidth = metrics.horizontalAdvance(captions.title);
    const double scaleWidth = metrics.horizontalAdvance(captions.scale);
    const bool sideBySide = titleWidth + kCaptionGap + scaleWidth <= panel.width();
    captions.titleBox = QRectF(panel.left(), line, titleWidth, height);
    captions.scaleBox = QRectF(panel.right() - scaleWidth, sideBySide ? line : line - height, scaleWidth, height);
    return captions;
}

} // namespace rlc
