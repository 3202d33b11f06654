/*
 * Keeps what was drawn slot by slot and answers questions about it. KeepSlot adds one peak per
 * call and, where samples are kept, the data to have them again; PeakAt, CommonPeak and
 * ReadoutText then read those peaks back, with the description giving the scale. The description
 * and keepsSamples must therefore be set before the first KeepSlot.
 */
#include "plot/drawn_graph.h"

#include "view/figure_texts.h"
#include "view/readout.h"

#include <algorithm>
#include <cmath>

namespace rlc {

QString UnstableStepNote(const GraphDescription& graph)
{
    return QString::fromStdString(rlc::UnstableStepNote(graph.parameters, graph.dt, graph.kind == GraphKind::Transient));
}

PlotScale GraphDescription::scale() const { return {.N = parameters.N, .NP = parameters.NP, .f = parameters.f}; }

std::optional<double> DrawnGraph::PeakAt(double x) const { return SlotPeakAt(slotPeaks, description.scale(), x); }

std::optional<double> DrawnGraph::CommonPeak() const
{
    // With no peaks max_element would return the end iterator, which must not be dereferenced.
    if (slotPeaks.empty())
        return std::nullopt;
    return *std::max_element(slotPeaks.begin(), slotPeaks.end());
}

QString DrawnGraph::ReadoutText(float x, float y, bool commonScale) const
{
    const std::optional<double> peak = commonScale ? CommonPeak() : PeakAt(static_cast<double>(x));
    if (!peak)
        return {};
    return QString::fromStdString(ReadoutAt(x, y, description.scale(), *peak).shown);
}

void DrawnGraph::KeepSlot(const SampleBuffers& buffers, double peak, std::int32_t original)
{
    const bool transient = description.kind == GraphKind::Transient;
    // An empty peak list marks the first slot of a graph: only then is the period log made anew,
    // for this graph's N.
    if (slotPeaks.empty()) {
        const std::int32_t N = description.parameters.N;
        if (transient)
            slotPeaks.reserve(static_cast<std::size_t>(std::max(description.parameters.NP, 0)));
        if (keepsSamples && transient) {
            periods = PeriodLog(N);
            periods.Reserve(description.parameters.NP);
        }
    }
    // Slots count from 1 and this one's peak is not yet in the list, so only an earlier slot can
    // be copied: with two slots kept, 1 and 2 are copies, while 0 and 3 are stored as periods of
    // their own.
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
        return sizeof(double) + (keepsSamples ? SampleBuffers::BytesFor(std::max(p.N, 0)) : 0);
    // A negative NP is raised to 0 before the cast, which would otherwise wrap it to a huge count.
    const auto periods = static_cast<std::uint64_t>(std::max(p.NP, 0));
    return periods * sizeof(double) + (keepsSamples ? PeriodLog::BytesFor(p.N, p.NP) : 0);
}

} // namespace rlc
