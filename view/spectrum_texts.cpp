/*
 * Puts a computed spectrum into Italian text: distortion and estimate lines, one harmonic's
 * read-out, a description in words and a legend. Small helpers write the numbers, and longer texts
 * are assembled from shorter ones, so a change to DistortionText or EstimateLine also shows in
 * SpectrumLegendLines. Simulated values are optional: where they are absent, a text leaves its
 * part out or says they were not calculated.
 */
#include "view/spectrum_texts.h"

#include "core/number_text.h"
#include "platform/portable.h"
#include "view/figure_texts.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>

namespace rlc {

namespace {

constexpr int kDigits = 4;

// `value` with `decimals` digits after the point, as the window's percentages are written.
std::string Fixed(double value, int decimals)
{
    std::array<char, 400> digits{}; // a double's whole fixed text fits
    const char* end = detail::WriteFormatted(digits.data(), digits.data() + digits.size(), value,
                                             std::chars_format::fixed, decimals);
    return {digits.data(), static_cast<std::size_t>(end - digits.data())};
}

// As the window's speech reads a number: its mantissa, a space, the prefix and the unit in words.
std::string Spoken(double value, const std::string& unitWord)
{
    // Prefix and unit are joined without a space so that they are read as one word.
    const SiNumber number = SplitSi(value, kDigits);
    return number.mantissa + ' ' + std::string(number.prefixName) + unitWord;
}

std::string Join(const std::vector<std::string>& parts, const std::string& between)
{
    // The separator goes before each part but the first, so an empty list gives an empty text.
    std::string text;
    for (std::size_t n = 0; n < parts.size(); ++n)
        text += (n ? between : std::string()) + parts[n];
    return text;
}

} // namespace

// Takes a fraction, not a percentage: 0.1234 gives "12.34". The sign or the words for per cent are
// left to the caller.
std::string PercentText(double share) { return Fixed(100.0 * share, 2); }

std::vector<std::string> DistortionLines(const HarmonicDistortion& distortion, bool simulated)
{
    const std::string which = simulated ? " simulata" : "";
    return {"THD iserie" + which + " = " + PercentText(distortion.thd) + " %",
            "fondamentale" + which + " = " + PercentText(distortion.fundamentalShare) + " % del valore efficace"};
}

std::string DistortionText(const Spectrum& s)
{
    // The exact lines come first; the simulated pair follows only where the simulation produced
    // one.
    std::vector<std::string> lines = DistortionLines(s.exact, false);
    if (s.simulated)
        for (std::string& line : DistortionLines(*s.simulated, true))
            lines.push_back(std::move(line));
    return Join(lines, ";  ");
}

std::string EstimateLine(const Spectrum& s)
{
    // Relative to the exact peak: an estimate of 0.26 against 0.25 gives 0.04, written "+4.0 %".
    // An exact peak of 0 reports no error rather than dividing by it. The sign is written apart
    // from the absolute value so that a positive error shows its plus.
    const double error = s.exactPeak > 0.0 ? s.estimate / s.exactPeak - 1.0 : 0.0;
    std::string line = "Stima 2E/(πR) = " + FormatSi(s.estimate, kDigits, "A") + " contro il picco esatto " +
                       FormatSi(s.exactPeak, kDigits, "A") + " (" + (error >= 0.0 ? "+" : "-") +
                       Fixed(100.0 * std::abs(error), 1) + " %)";
    if (s.simulatedPeak)
        line += "; simulato " + FormatSi(*s.simulatedPeak, kDigits, "A");
    return line + '.';
}

std::string SpectrumParametersLine(const Spectrum& s)
{
    return "Lo spettro è calcolato per: " + ParametersText(s.parameters) + ".";
}

std::string SimulationFaultNote(const Spectrum& s)
{
    // An empty text means there is no fault; SpectrumLegendLines relies on that to omit the line.
    return s.simulationFault ? "Simulazione non riuscita: " + *s.simulationFault : std::string();
}

std::string HarmonicReadout(const Spectrum& s, std::int32_t k, bool spoken)
{
    // Negative k is rejected before the conversion to an unsigned index, where it would become
    // huge. The index is also taken as the harmonic number, so the lines must be stored in order
    // from k = 0.
    if (k < 0 || k >= static_cast<std::int32_t>(s.lines.size()))
        return {};
    const SpectrumLine& line = s.lines[static_cast<std::size_t>(k)];
    // One formatter serves both forms, so the shown and spoken read-outs keep the same fields in
    // the same order and differ only in how numbers and units are written.
    const auto text = [spoken](double value, const char* unit, const char* word) {
        return spoken ? Spoken(value, word) : FormatSi(value, kDigits, unit);
    };
    const std::string simulated = line.iserieSimulated ? text(*line.iserieSimulated, "A", "ampere") : "non calcolata";
    return "k = " + std::to_string(k) + "; f = " + text(line.f, "Hz", "hertz") + "; e = " + text(line.e, "V", "volt") +
           "; iserie esatta = " + text(line.iserieExact, "A", "ampere") + "; simulata = " + simulated +
           "; vC = " + text(line.vCExact, "V", "volt") + "; vL = " + text(line.vLExact, "V", "volt");
}

std::string SpectrumDescription(const Spectrum& s)
{
    // A lone line would be the mean value, k = 0, which leaves no harmonic to describe.
    if (s.lines.size() < 2)
        return "Nessuno spettro calcolato.";
    // The three largest harmonics of the current, the largest first.
    std::vector<std::int32_t> order;
    for (std::int32_t k = 1; k < static_cast<std::int32_t>(s.lines.size()); ++k)
        order.push_back(k);
    // Sorts harmonic numbers rather than the lines themselves, which stay indexed by k. Being
    // stable, it puts the lower harmonic first among equal amplitudes.
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        return s.lines[static_cast<std::size_t>(a)].iserieExact > s.lines[static_cast<std::size_t>(b)].iserieExact;
    });
    // The minimum matters with fewer than three harmonics: a plain resize to 3 would grow the list
    // with zeros and name k = 0 among the largest.
    order.resize(std::min<std::size_t>(order.size(), 3));
    std::vector<std::string> largest;
    for (const std::int32_t k : order) {
        const SpectrumLine& line = s.lines[static_cast<std::size_t>(k)];
        largest.push_back("k = " + std::to_string(k) + " (" + Spoken(line.f, "hertz") + ", " +
                          Spoken(line.iserieExact, "ampere") + ")");
    }
    // Uses the exact distortion only, so the description reads the same whether or not the
    // simulation succeeded.
    return "Spettro delle armoniche da 1 a " + std::to_string(s.K) +
           ": barre per e(t), iserie esatta e simulata, vC e vL. Le armoniche più ampie di iserie sono " +
           Join(largest, ", ") + ". La distorsione armonica totale di iserie è del " + PercentText(s.exact.thd) +
           " per cento; la fondamentale porta il " + PercentText(s.exact.fundamentalShare) +
           " per cento del valore efficace.";
}

std::vector<std::string> SpectrumLegendLines(const Spectrum& s)
{
    std::vector<std::string> lines;
    lines.push_back("Spettro a regime: l'ampiezza di picco delle armoniche k = 0 … " + std::to_string(s.K) +
                    " (k = 0: il valore medio), esatte dall'impedenza del circuito a k·f e, per iserie, simulate dalla "
                    "DFT del periodo a regime.");
    lines.push_back(ParametersText(s.parameters));
    lines.push_back(DistortionText(s));
    lines.push_back(EstimateLine(s));
    // Added last and only when there is a fault, so the number of lines varies between four and
    // five.
    if (const std::string note = SimulationFaultNote(s); !note.empty())
        lines.push_back(note);
    return lines;
}

} // namespace rlc
