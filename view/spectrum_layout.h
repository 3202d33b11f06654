#pragma once

// The spectrum's chart laid out over a size, for the window's painter and the page's canvas alike: a panel of the
// voltages (e, vC, vL) above one of the current (exact and simulated), their bars, ticks, titles and harmonic numbers.

#include "analysis/spectrum.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rlc {

/// How the bars' heights are scaled.
enum class SpectrumAxis { Linear, Decibel };

/// The chart's size in logical pixels, in the window and in a figure drawn without it.
inline constexpr int kSpectrumChartWidth = 760;
inline constexpr int kSpectrumChartHeight = 520;

/// The lowest level a dB bar reaches below its panel's largest amplitude.
inline constexpr double kSpectrumFloorDb = 80.0;

/// A rectangle in the chart's logical pixels, y downwards.
struct SpectrumBox {
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;

    double right() const noexcept { return left + width; }
    double bottom() const noexcept { return top + height; }
};

/// A colour as red, green and blue from 0 to 255.
struct SpectrumRgb {
    int red = 0;
    int green = 0;
    int blue = 0;

    bool operator==(const SpectrumRgb&) const = default;
};

/// The bars' colours: the traces' colours of the plot window for e, vC, vL and the simulated iserie, the exact line's
/// blue for the exact iserie.
inline constexpr SpectrumRgb kSpectrumERgb{90, 90, 90};
inline constexpr SpectrumRgb kSpectrumVCRgb{0, 130, 0};
inline constexpr SpectrumRgb kSpectrumVLRgb{150, 0, 210};
inline constexpr SpectrumRgb kSpectrumExactRgb{0, 112, 255};
inline constexpr SpectrumRgb kSpectrumSimulatedRgb{255, 0, 0};
/// The grid's lines and the selected harmonic's column behind its bars.
inline constexpr SpectrumRgb kSpectrumGridRgb{220, 220, 220};
inline constexpr SpectrumRgb kSpectrumSelectionRgb{255, 240, 180};

/// One bar: where it is and its colour.
struct SpectrumBar {
    SpectrumBox box;
    SpectrumRgb colour;
};

/// One grid line of a panel: its height as a share of the panel, its ordinate and its label ("100 mA", "-20 dB").
struct SpectrumTick {
    double fraction = 0.0;
    double y = 0.0;
    std::string label;
};

/// The chart of a spectrum laid out over a size: numbers only, the spectrum itself passed where its bars are wanted.
class SpectrumLayout {
public:
    /// Lays out the chart of `spectrum` on `axis` over `width` × `height` logical pixels.
    SpectrumLayout(const Spectrum& spectrum, SpectrumAxis axis, double width = kSpectrumChartWidth,
                   double height = kSpectrumChartHeight);

    /// Returns the axis it lays out.
    SpectrumAxis axis() const noexcept { return m_axis; }

    /// Returns the voltage panel, or with `current` the current's.
    SpectrumBox Panel(bool current) const;

    /// Returns the width of one harmonic's column.
    double ColumnWidth() const;

    /// Returns the left edge of harmonic k's column.
    double ColumnLeft(std::int32_t k) const;

    /// Returns the column of harmonic k in the voltage panel, or with `current` in the current's, as the selection marks it.
    SpectrumBox Column(std::int32_t k, bool current) const;

    /// Returns the harmonic whose column holds pixel column x (k = 0 … K), or nothing outside the panels.
    std::optional<std::int32_t> HarmonicAt(double x) const;

    /// Returns the bar's height as a fraction of its panel: linear against the panel's top, or dB above the floor.
    double Height(double amplitude, double top) const;

    /// Returns the top of the voltage panel's axis and of the current panel's: the largest amplitude, on a linear
    /// axis raised to the round tick above it.
    double VoltageTop() const noexcept { return m_voltageTop; }
    double CurrentTop() const noexcept { return m_currentTop; }

    /// Returns a panel's grid lines, bottom first: round steps of its unit, or 20 dB apart down from the largest bar.
    std::vector<SpectrumTick> Ticks(bool current) const;

    /// Returns a panel's bars, harmonic by harmonic, side by side in each column; none for an amplitude of no height.
    std::vector<SpectrumBar> Bars(const Spectrum& spectrum, bool current) const;

    /// Returns the panel's title, its legend in its own colours: "tensioni: e(t) (grigio), ...".
    std::string Title(bool current) const;

    /// Returns what the panel's axis measures: "ampiezza di picco [A]" or "dB rispetto alla barra più alta (...)".
    std::string ScaleText(bool current) const;

    /// Returns the bottom of a panel's scale text, `scaleWidth` wide: on the title's line, 4 pixels above the panel,
    /// where it fits beside the title `titleWidth` wide, or else a line of `lineHeight` above it (a narrow chart).
    double ScaleBottom(bool current, double titleWidth, double scaleWidth, double lineHeight) const;

    /// Returns every how many harmonics a number is written under the current's panel, so that numbers
    /// `labelWidth` pixels wide (the width of "000" in the chart's font) do not touch.
    std::int32_t LabelEvery(double labelWidth) const;

    /// Returns the caption under the harmonic numbers: "armonica k (frequenza k·f, f = 159 Hz)".
    static std::string AxisCaption(const Spectrum& spectrum);

private:
    SpectrumAxis m_axis;
    double m_width;
    double m_height;
    std::size_t m_columns;
    double m_voltageTop = 0.0;
    double m_currentTop = 0.0;
};

} // namespace rlc
