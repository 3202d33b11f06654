#include "view/resonance_texts.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/checked_math.h"
#include "core/fault.h"
#include "core/number_text.h"
#include "platform/portable.h"

#include <array>

namespace rlc {

namespace {

void AppendNumber(std::string& row, double value) { row += detail::ShortText(value); }

// A field in double quotes where it holds a comma, a quote or a line break.
void AppendText(std::string& row, const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        row += text;
        return;
    }
    row += '"';
    for (const char c : text) {
        if (c == '"')
            row += '"';
        row += c;
    }
    row += '"';
}

constexpr int kReadoutDigits = 4;
constexpr int kMaxShortestDigits = 17; // every double reads back from this many significant digits

std::string Amperes(const std::optional<double>& value)
{
    return value ? FormatSi(*value, kReadoutDigits, "A") : "nessun valore";
}

} // namespace

std::string ResonanceReadout(const SweepPoint& point)
{
    return "f = " + FormatSi(point.f, kReadoutDigits, "Hz") + "; simulata = " + Amperes(point.simulated) +
           "; esatta = " + Amperes(point.exact) + "; prima armonica = " + Amperes(point.firstHarmonic);
}

std::string ShortestNumberText(double value)
{
    std::array<char, 40> digits{};
    for (int precision = 1; precision <= kMaxShortestDigits; ++precision) {
        const char* end =
            detail::WriteFormatted(digits.data(), digits.data() + digits.size(), value, std::chars_format::general, precision);
        std::string text(digits.data(), static_cast<std::size_t>(end - digits.data()));
        try {
            if (ParseNumber(text) == value)
                return text;
        } catch (const Fault&) {
        }
    }
    const char* end = detail::WriteShortest(digits.data(), digits.data() + digits.size(), value);
    return {digits.data(), static_cast<std::size_t>(end - digits.data())};
}

std::string ResonanceCsvText(const ResonanceSweep& sweep, const std::vector<MeasuredPeak>& measured)
{
    std::string text = "f [Hz],iserie di picco [A],esatta [A],prima armonica [A],aggiunto,errore";
    // The measured points in columns of their own: a spreadsheet plots each pair of columns as it is.
    text += measured.empty() ? "\n" : ",f misura [Hz],iserie misurata [A],incertezza [A],adattata\n";
    // Every point in order of f, those simulated at the exact curve's maxima among them.
    std::vector<std::pair<const SweepPoint*, bool>> rows;
    for (const SweepPoint& point : sweep.points)
        rows.emplace_back(&point, false);
    for (const SweepPoint& point : sweep.addedPoints)
        rows.emplace_back(&point, true);
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first->f < b.first->f; });
    const auto appendMeasured = [&](std::size_t k) {
        if (measured.empty())
            return;
        if (k >= measured.size()) {
            text += ",,,,";
            return;
        }
        const MeasuredPeak& peak = measured[k];
        text += ',';
        AppendNumber(text, peak.f);
        text += ',';
        AppendNumber(text, peak.i);
        text += ',';
        if (peak.di > 0.0)
            AppendNumber(text, peak.di);
        text += peak.included ? ",1" : ",0";
    };
    for (std::size_t k = 0; k < std::max(rows.size(), measured.size()); ++k) {
        if (k >= rows.size()) {
            text += ",,,,,";
            appendMeasured(k);
            text += '\n';
            continue;
        }
        const auto& [row, added] = rows[k];
        const SweepPoint& point = *row;
        AppendNumber(text, point.f);
        text += ',';
        if (point.simulated)
            AppendNumber(text, *point.simulated);
        text += ',';
        if (point.exact)
            AppendNumber(text, *point.exact);
        text += ',';
        AppendNumber(text, point.firstHarmonic);
        // 1 for a point added at a maximum of the exact curve, 0 for one of the points asked for.
        text += added ? ",1," : ",0,";
        if (const std::optional<PointFault>& fault = point.simulatedFault ? point.simulatedFault : point.exactFault)
            AppendText(text, fault->message);
        appendMeasured(k);
        text += '\n';
    }
    return text;
}

} // namespace rlc
