#include "plot/drawn_graph.h"

#include "core/number_text.h"
#include "simulation/growth_text.h"
#include "simulation/step_stability.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace rlc {

namespace {

struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::DrawnGraph)
};

} // namespace

QString UnstableStepNote(const GraphDescription& graph)
{
    const CircuitParameters& p = graph.parameters;
    // A steady-state graph never draws an unstable run, and with N < 3 or NP = 0 no period makes steps.
    if (graph.kind != GraphKind::Transient || p.N < 3 || p.NP < 1)
        return {};
    const std::optional<StepStability> stability = AnalyzeStepStability(p, graph.dt);
    if (!stability || stability->stable)
        return {};
    return QString::fromStdString(UnstableTransientNote(p.N, stability->leastStableN));
}

PlotScale GraphDescription::scale() const { return {.N = parameters.N, .NP = parameters.NP, .f = parameters.f}; }

std::optional<double> DrawnGraph::PeakAt(double x) const
{
    if (slotPeaks.empty())
        return std::nullopt;
    const auto slot = static_cast<std::size_t>(description.scale().SlotAt(x));
    return slotPeaks[std::min(slot, slotPeaks.size() - 1)];
}

std::optional<double> DrawnGraph::CommonPeak() const
{
    if (slotPeaks.empty())
        return std::nullopt;
    return *std::max_element(slotPeaks.begin(), slotPeaks.end());
}

QString DrawnGraph::ReadoutText(float x, float y, bool commonScale) const
{
    const std::optional<double> peak = commonScale ? CommonPeak() : PeakAt(static_cast<double>(x));
    if (!peak)
        return {};
    const double t = description.scale().Microseconds(static_cast<double>(x));
    const double i = YToCurrent(static_cast<double>(y), *peak);
    if (!std::isfinite(t) || !std::isfinite(i))
        return {};
    return Tr::tr("t= ") + QString::fromStdString(FormatNumber(t, NumberFormat::Fixed2)) +
           Tr::tr("usec") + QStringLiteral(" ; ") + Tr::tr("iserie(t) = ") +
           QString::fromStdString(FormatNumber(i, NumberFormat::Fixed2)) + Tr::tr("A");
}

void DrawnGraph::KeepSlot(const SampleBuffers& buffers, double peak)
{
    const bool transient = description.kind == GraphKind::Transient;
    if (slotPeaks.empty()) {
        const std::int32_t N = description.parameters.N;
        if (transient)
            slotPeaks.reserve(static_cast<std::size_t>(std::max(description.parameters.NP, 0)));
        if (keepsSamples && transient) {
            periods = PeriodLog(N);
            periods.Reserve(description.parameters.NP);
        }
    }
    if (keepsSamples && transient)
        periods.Append(peak, buffers);
    else if (keepsSamples)
        period = buffers;
    slotPeaks.push_back(peak);
}

std::uint64_t DrawnGraph::BytesFor(const GraphDescription& description, bool keepsSamples)
{
    const CircuitParameters& p = description.parameters;
    if (description.kind == GraphKind::SteadyState)
        return sizeof(double) + (keepsSamples ? SampleBuffers::BytesFor(std::max(p.N, 0)) : 0);
    const auto periods = static_cast<std::uint64_t>(std::max(p.NP, 0));
    return periods * sizeof(double) + (keepsSamples ? PeriodLog::BytesFor(p.N, p.NP) : 0);
}

} // namespace rlc
