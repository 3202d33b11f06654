/*
 * Converts between a slider's whole positions and a field's values, around a centre that sits at
 * half the last position. The factories fix range and step; ValueAt and PositionOf then undo each
 * other up to rounding. Two free functions write the value for display and for speech.
 */
#include "view/slider_scale.h"

#include "core/number_text.h"

#include <algorithm>
#include <cmath>

namespace rlc {

SliderScale::SliderScale(bool logarithmic, double centre, double step, int maximum)
    : m_logarithmic(logarithmic), m_centre(centre), m_step(step), m_maximum(maximum)
{
}

SliderScale SliderScale::Logarithmic(double centre)
{
    return {true, centre, 0.0, 2 * kDecadesEachSide * kStepsPerDecade};
}

SliderScale SliderScale::Linear(double centre)
{
    // A centre of 0 takes a magnitude of 1, giving a step of 0.01 instead of a zero that
    // PositionOf would divide by.
    const double magnitude = centre == 0.0 ? 1.0 : std::abs(centre);
    return {false, centre, 2.0 * magnitude / kLinearSteps, kLinearSteps};
}

bool SliderScale::ShowsOnLogarithmic(double value) { return value > 0.0 && std::isfinite(value); }

double SliderScale::ValueAt(int position) const
{
    const int offset = std::clamp(position, 0, m_maximum) - centre();
    if (m_logarithmic)
        return m_centre * std::pow(10.0, static_cast<double>(offset) / kStepsPerDecade);
    return m_centre + offset * m_step;
}

int SliderScale::PositionOf(double value) const
{
    double offset = 0.0;
    if (m_logarithmic)
        offset = value > 0.0 ? std::log10(value / m_centre) * kStepsPerDecade : -static_cast<double>(m_maximum);
    else
        offset = (value - m_centre) / m_step;
    // Infinity goes to the end of its sign; NaN fails the comparison and lands at position 0.
    if (!std::isfinite(offset))
        offset = offset > 0.0 ? m_maximum : -m_maximum;
    // Clamped while still a double, since casting a value beyond int's range is undefined.
    const double position = std::clamp(std::round(offset) + centre(), 0.0, static_cast<double>(m_maximum));
    return static_cast<int>(position);
}

std::string SliderShownText(double value, std::string_view unit)
{
    return FormatSi(value, SliderScale::kShownDigits, unit == "ohm" ? std::string_view("Ω") : unit);
}

std::string SliderValueText(double value, std::string_view unit)
{
    return FormatWithPrefix(value, SliderScale::kShownDigits) + " " + std::string(unit);
}

} // namespace rlc
