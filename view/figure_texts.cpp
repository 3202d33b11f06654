/*
 * Writes the Italian texts that go with a graph: the parameters' line, the legend, the note on an
 * unstable step and the spoken-style description of the plot. FigureLegend gathers the others'
 * work: it puts ParametersText after the caption, then the time and current scales, and for a
 * transient graph the periods' peaks and UnstableStepNote. Whether axis steps are given decides
 * the notation throughout the legend, SI prefixes with them and scientific numbers without.
 * Nothing is stored between calls.
 */
#include "view/figure_texts.h"

#include "core/checked_math.h"
#include "core/number_text.h"
#include "simulation/growth_text.h"
#include "simulation/step_stability.h"

namespace rlc {

namespace {

constexpr int kListedPeaks = 12; // a transient legend lists this many periods' peaks, then the last one

std::string Shortest(double value) { return detail::ShortText(value); }
std::string Scientific(double value) { return FormatNumber(value, NumberFormat::Scientific4); }
std::string Amperes(double value) { return Scientific(value) + " A"; }

constexpr int kSiDigits = 4; // the values of a legend in SI form, as the window's read-outs write them

// The value of a tick is the current read one tick step above the zero axis, so it scales with the
// peak passed in.
std::string TickLine(double peak)
{
    return "una tacca ogni " + Shortest(kVerticalTickStep) + " unità vale " +
           Amperes(YToCurrent(kZeroAxis + kVerticalTickStep, peak)) + ".";
}

// The current axis's step, told where it is numbered at round steps; else the whole view's ticks.
std::string TickLine(double peak, const std::optional<AxisSteps>& steps)
{
    // Steps can be given without a positive current step, when only the time axis has round
    // numbers; the ticks' value is then still told, but in SI form to match the other numbers.
    if (steps && steps->amperes > 0.0)
        return "un numero dell'asse verticale ogni " + FormatSi(steps->amperes, kSiDigits, "A") + ".";
    if (steps)
        return "una tacca ogni " + Shortest(kVerticalTickStep) + " unità vale " +
               FormatSi(YToCurrent(kZeroAxis + kVerticalTickStep, peak), kSiDigits, "A") + ".";
    return TickLine(peak);
}

} // namespace

std::string ParametersText(const CircuitParameters& p)
{
    return "E = " + Shortest(p.E) + " V;  R = " + Shortest(p.R) + " ohm;  C = " + Shortest(p.C) + " F;  L = " +
           Shortest(p.L) + " H;  f = " + Shortest(p.f) + " Hz;  N = " + std::to_string(p.N) +
           " campioni per periodo;  NP = " + std::to_string(p.NP) + " periodi visualizzati";
}

// An empty string means there is nothing to warn of, and FigureLegend then adds no line.
std::string UnstableStepNote(const CircuitParameters& p, double dt, bool transient)
{
    // A steady-state graph never draws an unstable run, and with N < 3 or NP = 0 no period makes steps.
    if (!transient || p.N < 3 || p.NP < 1)
        return {};
    const std::optional<StepStability> stability = AnalyzeStepStability(p, dt);
    // No analysis result is treated like a stable step: no note. Otherwise the note gets both the
    // present N and the least stable one.
    if (!stability || stability->stable)
        return {};
    return UnstableTransientNote(p.N, stability->leastStableN);
}

std::vector<std::string> FigureLegend(const GraphTexts& graph, bool exactShown, std::optional<double> commonPeak,
                                      std::optional<AxisSteps> steps)
{
    // Returning here also guards the steady-state branch, which takes front() of the peaks.
    if (graph.slotPeaks.empty())
        return {"Nessuna forma d'onda disegnata."};
    const CircuitParameters& p = graph.parameters;
    const PlotScale scale{.N = p.N, .NP = p.NP, .f = p.f};
    // One notation for each quantity: with round steps, the SI form the axes' numbers are written in.
    const auto amperes = [&steps](double value) { return steps ? FormatSi(value, kSiDigits, "A") : Amperes(value); };
    std::vector<std::string> lines{graph.caption, ParametersText(p)};
    // Both branches tell the same width, NP / f: 4 periods at 50 Hz last 80 ms. They differ in
    // notation and in the mark described, a numbered round step or a fixed tick.
    if (steps)
        lines.push_back("Tempo: la larghezza intera è di NP periodi = NP / f = " + std::to_string(scale.NP) + " / " +
                        Shortest(scale.f) + " Hz = " + FormatSi(scale.Seconds(kFullScale), kSiDigits, "s") +
                        "; un numero dell'asse dei tempi ogni " + FormatSi(steps->seconds, kSiDigits, "s") + ".");
    else
        lines.push_back("Tempo: la larghezza del grafico è di NP periodi = NP / f = " + std::to_string(scale.NP) + " / " +
                        Shortest(scale.f) + " Hz = " + Scientific(scale.Microseconds(kFullScale) * 1e-6) +
                        " s; una tacca dell'asse dei tempi ogni " + Scientific(scale.Microseconds(kTimeTickStep) * 1e-6) +
                        " s.");
    const std::string axis =
        "Corrente: l'asse rosso è la corrente zero; " + Shortest(kPeakHeight) + " unità sopra o sotto l'asse";
    // Called last in both the steady-state and the transient branch, so the line on the exact
    // solution closes the legend.
    const auto exactLine = [&] {
        if (exactShown)
            lines.emplace_back("Tratteggio blu: la soluzione esatta del circuito agli istanti dei campioni, sulla "
                               "stessa scala della curva rossa.");
    };
    // A steady-state graph has one scale, set by its first peak; commonPeak plays no part.
    if (!graph.transient) {
        const double peak = graph.slotPeaks.front();
        lines.push_back(axis + " valgono " + amperes(peak) + " (la corrente di picco a regime), " + TickLine(peak, steps));
        exactLine();
        return lines;
    }
    // Without a common peak the same height stands for a different current in each period, so no
    // value per tick is given.
    if (commonPeak)
        lines.push_back(axis + " valgono " + amperes(*commonPeak) +
                        ", il più alto dei picchi: scala comune, tutti i periodi sono sulla stessa scala; " +
                        TickLine(*commonPeak, steps));
    else
        lines.push_back(axis + " valgono il picco del periodo: ogni periodo è scalato sul proprio picco.");
    std::string peaks;
    const auto count = static_cast<int>(graph.slotPeaks.size());
    for (int k = 1; k <= count; ++k) {
        // With 20 periods this lists 1 to 12, one "..." and then 20. With 13 nothing is skipped,
        // since the thirteenth is itself the last.
        if (k > kListedPeaks && k < count) {
            if (k == kListedPeaks + 1)
                peaks += ";  ...";
            continue;
        }
        // The inner parentheses build a std::string first; without them two character pointers
        // would be added, which doesn't compile.
        peaks += (k == 1 ? "" : ";  ") + ("periodo " + std::to_string(k) + ": ") +
                 amperes(graph.slotPeaks[static_cast<std::size_t>(k - 1)]);
    }
    lines.push_back("Picchi: " + peaks + ".");
    // The steady-state branch has already returned, so the graph is transient here.
    if (std::string unstable = UnstableStepNote(p, graph.dt, true); !unstable.empty())
        lines.push_back(std::move(unstable));
    exactLine();
    return lines;
}

std::string PlotDescription(const std::string& caption, std::int32_t NP, const std::string& notes)
{
    // The keys' help ends the description whether or not a waveform is drawn.
    const std::string keys =
        "Con le frecce si sposta il cursore di lettura (con Maiusc di un decimo, con Inizio e Fine ai bordi): "
        "il suggerimento dice il tempo in microsecondi e la corrente in ampere nel punto del cursore.";
    if (caption.empty())
        return "Nessuna forma d'onda disegnata. " + keys;
    const std::string periods = NP == 1 ? "1 periodo" : std::to_string(NP) + " periodi";
    // The notes are joined straight to the keys' help, so notes that aren't empty must bring their
    // own closing space.
    return caption + ": la corrente iserie, in rosso, in funzione del tempo su " + periods +
           "; la linea rossa orizzontale a metà altezza è la corrente zero, il picco arriva a quattro quinti della "
           "mezza altezza; le tacche a sinistra dividono l'altezza in venti parti, quelle in basso la durata in "
           "quattro. " +
           notes + keys;
}

} // namespace rlc
