#pragma once

// A slider's positions and the values of its field they stand for, as the windows' and the page's sliders step.

#include <string>
#include <string_view>

namespace rlc {

/// How a slider's positions 0 to maximum() stand for a field's values: logarithmic over decades either side of a
/// centre, or linear from zero to twice the centre.
class SliderScale {
public:
    static constexpr int kStepsPerDecade = 200; // one arrow key: about 1.2 %, finer than three digits near 1
    static constexpr int kDecadesEachSide = 2;
    static constexpr int kLinearSteps = 200;    // one arrow key: 1 % of the centre
    static constexpr int kPageSteps = 10;
    static constexpr int kTextDigits = 3;  // the significant digits a slider writes into its field
    static constexpr int kShownDigits = 6; // the value shown beside it keeps what was typed, up to these

    /// Returns the logarithmic scale centred on `centre`, which must be positive.
    static SliderScale Logarithmic(double centre);

    /// Returns the linear scale from 0 to 2 × `centre` (−1 to 1 for a centre of 0).
    static SliderScale Linear(double centre);

    /// Returns whether a logarithmic scale can be centred on `value`: positive and finite.
    static bool ShowsOnLogarithmic(double value);

    /// Returns the last position; the first is 0.
    int maximum() const { return m_maximum; }

    /// Returns the position of the centre.
    int centre() const { return m_maximum / 2; }

    /// Returns whether the scale is logarithmic.
    bool logarithmic() const { return m_logarithmic; }

    /// Returns the value at `position`, unrounded.
    double ValueAt(int position) const;

    /// Returns the position nearest to `value`, held to the ends.
    int PositionOf(double value) const;

private:
    SliderScale(bool logarithmic, double centre, double step, int maximum);

    bool m_logarithmic = false;
    double m_centre = 0.0; // the value at centre()
    double m_step = 0.0;   // a linear scale's step between positions
    int m_maximum = 0;
};

/// Returns the value shown beside a slider: the field's value in up to SliderScale::kShownDigits digits with an SI
/// prefix, a space and the unit's symbol, the field's "ohm" as "Ω" ("10 µF", "25 Ω", "100 mH").
std::string SliderShownText(double value, std::string_view unit);

/// Returns the value a slider gives a screen reader as its value: the field's notation, ASCII prefix and unit name
/// ("10u F", "25 ohm"), as the fields themselves are read.
std::string SliderValueText(double value, std::string_view unit);

} // namespace rlc
