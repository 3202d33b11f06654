#include "view/readout.h"

#include "core/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace rlc {

namespace {

// The text keeps hundredths of an ampere, so below one ampere whole milliamperes say all of it: "-0.06" is
// "-60 milliampere", "0.00" "0 milliampere", "1.25" "1.25 ampere". Read from the digits, whatever the C locale.
std::string SpokenAmperes(const std::string& amperes)
{
    const bool negative = !amperes.empty() && amperes.front() == '-';
    const std::string digits = negative ? amperes.substr(1) : amperes;
    if (digits.size() != 4 || digits[0] != '0' || digits[1] != '.')
        return amperes + " ampere";
    const int hundredths = (digits[2] - '0') * 10 + (digits[3] - '0');
    return (negative && hundredths != 0 ? "-" : "") + std::to_string(hundredths * 10) + " milliampere";
}

} // namespace

std::optional<double> SlotPeakAt(std::span<const double> slotPeaks, const PlotScale& scale, double x)
{
    if (slotPeaks.empty())
        return std::nullopt;
    const auto slot = static_cast<std::size_t>(scale.SlotAt(x));
    return slotPeaks[std::min(slot, slotPeaks.size() - 1)];
}

Readout ReadoutAt(float x, float y, const PlotScale& scale, double peak)
{
    const double t = scale.Microseconds(static_cast<double>(x));
    const double i = YToCurrent(static_cast<double>(y), peak);
    if (!std::isfinite(t) || !std::isfinite(i))
        return {};
    const std::string time = FormatNumber(t, NumberFormat::Fixed2);
    const std::string amperes = FormatNumber(i, NumberFormat::Fixed2);
    return {.shown = "t= " + time + "usec ; iserie(t) = " + amperes + "A",
            .spoken = "t = " + time + " microsecondi; iserie(t) = " + SpokenAmperes(amperes)};
}

} // namespace rlc
