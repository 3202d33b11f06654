#include "plot/drawn_graph.h"

#include "core/number_text.h"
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
    const QString grows = Tr::tr("ogni passo amplifica la corrente, che cresce da un periodo all'altro invece di "
                                 "assestarsi");
    if (!stability->leastStableN)
        return Tr::tr("La simulazione è instabile con N = %1 e nessun N la rende stabile: %2.").arg(p.N).arg(grows);
    return Tr::tr("La simulazione è instabile con N = %1: %2; il più piccolo N stabile è %3.")
        .arg(p.N)
        .arg(grows)
        .arg(*stability->leastStableN);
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

void DrawnGraph::KeepSlot(const SampleBuffers& buffers, double peak, std::int32_t original)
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
    const bool copy = original >= 1 && original <= static_cast<std::int32_t>(slotPeaks.size());
    if (keepsSamples && transient && copy)
        periods.AppendCopy(original);
    else if (keepsSamples && transient)
        periods.Append(peak, buffers);
    else if (keepsSamples)
        period = buffers;
    slotPeaks.push_back(peak);
}

std::uint64_t DrawnGraph::BytesFor(const GraphDescription& description, bool keepsSamples)
{
    const CircuitParameters& p = description.parameters;
    if (description.kind == GraphKind::SteadyState)
        return sizeof(double) +
               (keepsSamples ? kSampleColumns.size() * (static_cast<std::uint64_t>(std::max(p.N, 0)) + 2) * sizeof(double)
                             : 0);
    const auto periods = static_cast<std::uint64_t>(std::max(p.NP, 0));
    return periods * sizeof(double) + (keepsSamples ? PeriodLog::BytesFor(p.N, p.NP) : 0);
}

} // namespace rlc
