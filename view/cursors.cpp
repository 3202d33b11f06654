/*
 * Snaps a plot abscissa to a sample and writes the cursors' readings as text. NearestSamplePlace
 * gives only the place: the quantities there must be put into a CursorReading before
 * CursorPanelTexts can write them. No state is kept between calls, and every number goes through
 * FormatSi with kOverlayDigits.
 */
#include "view/cursors.h"

#include "core/number_text.h"

#include <algorithm>
#include <cmath>

namespace rlc {

namespace {

// The cast is unchecked: a column's enumerator value is its position in QuantityValues.
std::size_t Index(SampleColumn c) { return static_cast<std::size_t>(c); }

std::string Signed(double value, SampleColumn c) { return FormatSi(value, kOverlayDigits, QuantityUnit(c)); }

} // namespace

std::optional<SamplePlace> NearestSamplePlace(const PlotScale& scale, std::int32_t slots, double x)
{
    // N and slots of at least 1 keep the divisions by N and the clamp's bounds valid below.
    if (scale.N < 1 || slots < 1 || !std::isfinite(x))
        return std::nullopt;
    const std::int64_t N = scale.N;
    // Sample s = (k - 1) N + j lies at s / (N NP) of the width; the slots drawn hold samples 1 to N of each.
    const std::int64_t count = N * slots;
    const double nearest = std::round(x / kFullScale * static_cast<double>(N * scale.NP));
    // Clamping comes before the cast, as a double too large for the integer has no defined
    // conversion. With N = 100, NP = 4 and x at half of kFullScale, s = 200, so k = 2 and j = 100:
    // a slot's last sample stays in that slot.
    const auto s = static_cast<std::int64_t>(std::clamp(nearest, 1.0, static_cast<double>(count)));
    SamplePlace place;
    place.k = static_cast<std::int32_t>((s - 1) / N + 1);
    place.j = (s - 1) % N + 1;
    place.x = scale.SampleX(place.k, place.j);
    place.seconds = scale.Seconds(place.x);
    return place;
}

std::string QuantityName(SampleColumn column)
{
    return column == SampleColumn::e ? "e(t)" : std::string(ColumnName(column));
}

std::string QuantityUnit(SampleColumn column) { return column == SampleColumn::iserie ? "A" : "V"; }

std::string ValuesLine(const QuantityValues& values, std::span<const SampleColumn> shown)
{
    std::string line;
    for (const SampleColumn c : shown)
        line += (line.empty() ? "" : "; ") + QuantityName(c) + " = " + Signed(values[Index(c)], c);
    return line;
}

std::vector<std::string> CursorPanelTexts(const std::optional<CursorReading>& a, const std::optional<CursorReading>& b,
                                          std::span<const SampleColumn> shown)
{
    std::vector<std::string> panel;
    const auto line = [&](const char* name, const CursorReading& r) {
        panel.push_back(std::string(name) + ": t = " + FormatSi(r.seconds, kOverlayDigits, "s") + "; " +
                        ValuesLine(r.values, shown));
    };
    if (a)
        line("A", *a);
    if (b)
        line("B", *b);
    if (a && b) {
        const double dt = b->seconds - a->seconds;
        std::string parts = "Δt = " + FormatSi(dt, kOverlayDigits, "s");
        // Both cursors on one sample give dt = 0, which has no frequency; B left of A gives
        // negative values.
        if (dt != 0.0)
            parts += "; 1/Δt = " + FormatSi(1.0 / dt, kOverlayDigits, "Hz");
        for (const SampleColumn c : shown)
            parts += "; Δ" + QuantityName(c) + " = " + Signed(b->values[Index(c)] - a->values[Index(c)], c);
        panel.push_back(parts);
    }
    return panel;
}

} // namespace rlc
