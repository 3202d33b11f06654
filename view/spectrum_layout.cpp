/*
 * Turns a spectrum's amplitudes into rectangles, grid lines and labels for two stacked panels,
 * voltages above and current below. The constructor scans the lines once for the column count and
 * each panel's largest amplitude; those tops then scale both Ticks and Bars, so Bars needs the
 * spectrum the layout was built from. Horizontal positions come from the voltage panel alone, as
 * both panels share their left edge and width.
 */
#include "view/spectrum_layout.h"

#include "core/number_text.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace rlc {

namespace {

// Margins in logical pixels. At 760 × 520 each panel is 666 wide and (520 − 34 − 46 − 40) / 2 =
// 200 high: the voltages span y 34 to 234, the current 280 to 480.
constexpr double kLeft = 78.0, kRight = 16.0, kTop = 34.0, kGap = 46.0, kBottom = 40.0;
constexpr double kBarShare = 0.8; // of a column, the rest a gap between harmonics
constexpr int kTickDigits = 3;
constexpr int kCaptionDigits = 4;

// A round step near a fifth of `top`: 1, 2 or 5 times a power of ten.
double RoundStep(double top)
{
    // Written as a negation so that NaN is caught too; the step of 1 keeps callers from dividing
    // by zero.
    if (!(top > 0.0) || !std::isfinite(top))
        return 1.0;
    // For a top of 0.26, raw is 0.052 and decade 0.01; 0.05 is still too small, so the step
    // becomes 0.1. Taking the first step not below raw gives about five intervals at most.
    const double raw = top / 5.0;
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0})
        if (m * decade >= raw)
            return m * decade;
    return 10.0 * decade;
}

} // namespace

SpectrumLayout::SpectrumLayout(const Spectrum& spectrum, SpectrumAxis axis, double width, double height)
    : m_axis(axis), m_width(width), m_height(height), m_columns(spectrum.lines.size())
{
    for (const SpectrumLine& line : spectrum.lines) {
        m_voltageTop = std::max({m_voltageTop, std::abs(line.e), std::abs(line.vCExact), std::abs(line.vLExact)});
        m_currentTop = std::max({m_currentTop, std::abs(line.iserieExact), std::abs(line.iserieSimulated.value_or(0.0))});
    }
    // With a step of 0.1, a largest amplitude of 0.26 raises the top to 0.3. The factor just under
    // 1 keeps an amplitude already on a tick from being pushed a whole step higher by rounding. A
    // dB axis keeps the raw maximum as its 0 dB reference.
    if (m_axis == SpectrumAxis::Linear) {
        // The axis ends at the round tick above the largest bar.
        for (double* top : {&m_voltageTop, &m_currentTop})
            if (*top > 0.0)
                *top = std::ceil(*top / RoundStep(*top) * (1.0 - 1e-12)) * RoundStep(*top);
    }
}

SpectrumBox SpectrumLayout::Panel(bool current) const
{
    const double height = (m_height - kTop - kGap - kBottom) / 2.0;
    const double top = current ? kTop + height + kGap : kTop;
    return {kLeft, top, m_width - kLeft - kRight, height};
}

double SpectrumLayout::ColumnWidth() const
{
    // An empty spectrum counts as one column, which avoids a division by zero.
    return Panel(false).width / static_cast<double>(std::max<std::size_t>(m_columns, 1));
}

double SpectrumLayout::ColumnLeft(std::int32_t k) const { return Panel(false).left + k * ColumnWidth(); }

SpectrumBox SpectrumLayout::Column(std::int32_t k, bool current) const
{
    const SpectrumBox panel = Panel(current);
    return {ColumnLeft(k), panel.top, ColumnWidth(), panel.height};
}

std::optional<std::int32_t> SpectrumLayout::HarmonicAt(double x) const
{
    const SpectrumBox panel = Panel(false);
    if (m_columns == 0 || x < panel.left || x >= panel.right())
        return std::nullopt;
    const auto k = static_cast<std::int32_t>((x - panel.left) / ColumnWidth());
    // Rounding in the division could yield one past the last harmonic at the right edge, hence the
    // clamp.
    return std::clamp(k, 0, static_cast<std::int32_t>(m_columns) - 1);
}

double SpectrumLayout::Height(double amplitude, double top) const
{
    amplitude = std::abs(amplitude);
    if (!(top > 0.0) || !(amplitude > 0.0))
        return 0.0;
    if (m_axis == SpectrumAxis::Linear)
        return std::min(amplitude / top, 1.0);
    // A tenth of the top is −20 dB, which fills 1 − 20/80 = 0.75 of the panel; a ten-thousandth or
    // less gets no height.
    const double db = 20.0 * std::log10(amplitude / top);
    return std::clamp(1.0 + db / kSpectrumFloorDb, 0.0, 1.0);
}

std::vector<SpectrumTick> SpectrumLayout::Ticks(bool current) const
{
    const SpectrumBox panel = Panel(current);
    const double top = current ? m_currentTop : m_voltageTop;
    const char* unit = current ? "A" : "V";
    std::vector<SpectrumTick> ticks;
    const auto add = [&](double fraction, std::string label) {
        ticks.push_back({fraction, panel.bottom() - fraction * panel.height, std::move(label)});
    };
    if (m_axis == SpectrumAxis::Linear) {
        const double step = RoundStep(top);
        // Each tick is a multiple of the step, so errors do not add up, and the tolerance keeps
        // the tick that falls on the top. A top of 0 yields no ticks, as the fraction would be
        // 0/0.
        for (int n = 0; n * step <= top * (1.0 + 1e-9) && top > 0.0; ++n)
            add(n * step / top, FormatSi(n * step, kTickDigits, unit));
    } else {
        for (int db = 0; db <= static_cast<int>(kSpectrumFloorDb); db += 20)
            add(1.0 - db / kSpectrumFloorDb, db == 0 ? std::string("0 dB") : "-" + std::to_string(db) + " dB");
    }
    return ticks;
}

std::vector<SpectrumBar> SpectrumLayout::Bars(const Spectrum& spectrum, bool current) const
{
    struct Amplitude {
        double value;
        SpectrumRgb colour;
    };
    const SpectrumBox panel = Panel(current);
    const double top = current ? m_currentTop : m_voltageTop;
    const double column = ColumnWidth();
    std::vector<SpectrumBar> bars;
    for (const SpectrumLine& line : spectrum.lines) {
        std::vector<Amplitude> amplitudes;
        if (current)
            amplitudes = {{line.iserieExact, kSpectrumExactRgb}, {line.iserieSimulated.value_or(0.0), kSpectrumSimulatedRgb}};
        else
            amplitudes = {{line.e, kSpectrumERgb}, {line.vCExact, kSpectrumVCRgb}, {line.vLExact, kSpectrumVLRgb}};
        // Three voltages or two currents share 80 % of the column: in one 60 pixels wide, bars of
        // 16 or 24 pixels after a margin of 6.
        const double width = column * kBarShare / static_cast<double>(amplitudes.size());
        double x = ColumnLeft(line.k) + column * (1.0 - kBarShare) / 2.0;
        for (const Amplitude& amplitude : amplitudes) {
            const double h = Height(amplitude.value, top) * panel.height;
            if (h > 0.0)
                bars.push_back({{x, panel.bottom() - h, width, h}, amplitude.colour});
            // Advances past a bar of no height as well, so each quantity keeps its place within
            // the column.
            x += width;
        }
    }
    return bars;
}

std::string SpectrumLayout::Title(bool current) const
{
    return current ? "iserie: esatta (blu), simulata (rosso)" : "tensioni: e(t) (grigio), vC (verde), vL (viola)";
}

std::string SpectrumLayout::ScaleText(bool current) const
{
    const char* unit = current ? "A" : "V";
    if (m_axis == SpectrumAxis::Linear)
        return std::string("ampiezza di picco [") + unit + "]";
    return "dB rispetto alla barra più alta (" + FormatSi(current ? m_currentTop : m_voltageTop, 4, unit) + ")";
}

double SpectrumLayout::ScaleBottom(bool current, double titleWidth, double scaleWidth, double lineHeight) const
{
    constexpr double kHeadingGap = 12.0; // between the title and the scale on one line
    const SpectrumBox panel = Panel(current);
    const double titleBottom = panel.top - 4.0;
    return titleWidth + kHeadingGap + scaleWidth <= panel.width ? titleBottom : titleBottom - lineHeight;
}

std::int32_t SpectrumLayout::LabelEvery(double labelWidth) const
{
    // Labels 24 pixels wide over columns of 10 give ceil(2.4) = 3. The result is at least 1, so it
    // can serve as a loop step or divisor.
    return std::max(static_cast<std::int32_t>(std::ceil(labelWidth / std::max(ColumnWidth(), 1.0))), 1);
}

std::string SpectrumLayout::AxisCaption(const Spectrum& spectrum)
{
    return "armonica k (frequenza k·f, f = " + FormatSi(spectrum.parameters.f, kCaptionDigits, "Hz") + ")";
}

} // namespace rlc
