#pragma once

/// The spectrum's chart: bars of the harmonics of the voltages and of the current, on a linear or a dB axis.

#include "analysis/spectrum.h"
#include "view/spectrum_layout.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

class QFontMetricsF;
class QPainter;

namespace rlc {

/// The chart's size in logical pixels, in the window and in a figure drawn without it.
inline constexpr QSize kSpectrumChartSize{kSpectrumChartWidth, kSpectrumChartHeight};

/// The spectrum painted as its layout places it: a panel of voltages (e, vC, vL) above one of the current.
class SpectrumChart {
public:
    /// Lays out the chart of `spectrum` over `size` logical pixels.
    SpectrumChart(Spectrum spectrum, SpectrumAxis axis, QSize size = kSpectrumChartSize);

    /// Returns the spectrum it draws.
    const Spectrum& spectrum() const noexcept { return m_spectrum; }

    /// Returns the axis it draws on.
    SpectrumAxis axis() const noexcept { return m_layout.axis(); }

    /// Returns its size in logical pixels.
    QSize size() const noexcept { return m_size; }

    /// Paints the whole chart, background included, with harmonic `selected` marked where given.
    void Paint(QPainter& painter, std::optional<std::int32_t> selected = std::nullopt) const;

    /// Returns the harmonic whose column holds pixel column x (k = 0 … K), or nothing outside the panels.
    std::optional<std::int32_t> HarmonicAt(double x) const { return m_layout.HarmonicAt(x); }

    /// Returns the bar's height as a fraction of its panel: linear against the panel's top, or dB above the floor.
    double Height(double amplitude, double top) const { return m_layout.Height(amplitude, top); }

    /// A panel's title, at its left, and its axis's name, at its right, with the boxes their texts take.
    struct Captions {
        QString title, scale;
        QRectF titleBox, scaleBox;
    };

    /// Lays out the captions over the current panel or the voltage one for a font's `metrics`: on one line above the
    /// panel where they fit side by side, else the axis's name on a line above the title; each cut with an ellipsis
    /// where it is wider than the panel.
    Captions CaptionsOf(bool current, const QFontMetricsF& metrics) const;

    /// Returns the largest amplitude of the voltage panel and of the current panel, the tops of their axes.
    double VoltageTop() const noexcept { return m_layout.VoltageTop(); }
    double CurrentTop() const noexcept { return m_layout.CurrentTop(); }

private:
    void PaintPanel(QPainter& painter, bool current) const;

    Spectrum m_spectrum;
    QSize m_size;
    SpectrumLayout m_layout;
};

} // namespace rlc
