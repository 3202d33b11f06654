/*
 * Hands out the samples behind a drawn graph one period at a time: a transient's periods are run
 * again from the start states the drawing logged, a steady state's single period is read where it
 * lies. ForEachPeriod lends the buffers to a callback and records peaks on the way, so the sample
 * lookup and the peak queries all draw on it. Peaks and the last period run stay cached between
 * calls, so Reset has to follow a change of the drawing, or old values would answer for the new
 * graph.
 */
#include "plot/graph_samples.h"
#include "view/plot_tools.h"

#include "core/peak_search.h"
#include "simulation/period_log.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace rlc {

GraphSamples::GraphSamples(const DrawnGraph& drawn)
    : m_drawn(drawn)
{
}

void GraphSamples::Reset()
{
    m_peaks.clear();
    // Periods count from 1, so 0 matches no request and the next one runs afresh.
    m_cachedSlot = 0;
    m_cached = {};
}

std::int32_t GraphSamples::Slots() const
{
    const GraphDescription& graph = m_drawn.description;
    if (graph.kind == GraphKind::SteadyState)
        return m_drawn.slotPeaks.empty() ? 0 : std::max(graph.parameters.NP, 0);
    // A slot counts once it has both a peak and a log entry: 5 peaks with 4 logged periods give 4.
    return std::min(static_cast<std::int32_t>(m_drawn.slotPeaks.size()), m_drawn.periods.periods());
}

bool GraphSamples::available() const
{
    if (!m_drawn.keepsSamples || m_drawn.description.parameters.N < 1 || Slots() < 1)
        return false;
    const auto size = static_cast<std::size_t>(m_drawn.description.parameters.N) + 2;
    return m_drawn.description.kind == GraphKind::Transient || m_drawn.period.size() == size;
}

QuantityValues GraphSamples::PeaksOf(const SampleBuffers& buffers, std::int32_t N, double iseriePeak)
{
    return PeriodPeaksOf(buffers, N, iseriePeak);
}

void GraphSamples::Remember(std::int32_t k, const SampleBuffers& buffers)
{
    // A steady state's slots share entry 0; a transient's period k uses entry k - 1, and periods
    // skipped so far stay empty.
    const std::size_t slot = m_drawn.description.kind == GraphKind::SteadyState ? 0 : static_cast<std::size_t>(k - 1);
    if (m_peaks.size() <= slot)
        m_peaks.resize(slot + 1);
    if (!m_peaks[slot])
        m_peaks[slot] = PeaksOf(buffers, m_drawn.description.parameters.N, m_drawn.slotPeaks[slot]);
}

void GraphSamples::ForEachPeriod(std::int32_t first, std::int32_t last,
                                 const std::function<void(std::int32_t k, const SampleBuffers&)>& period)
{
    if (!available())
        return;
    first = std::max(first, 1);
    last = std::min(last, Slots());
    if (first > last)
        return;
    const GraphDescription& graph = m_drawn.description;
    const std::int32_t N = graph.parameters.N;
    const double R = graph.parameters.R;
    if (graph.kind == GraphKind::SteadyState) {
        // The drawing's own period, lent for the calls and given back bit for bit (it is never a const object).
        auto& steady = const_cast<SampleBuffers&>(m_drawn.period);
        const FirstSampleAsCircuit circuit(steady, N, R, std::nullopt);
        Remember(1, steady);
        for (std::int32_t k = first; k <= last; ++k)
            period(k, steady);
        return;
    }
    // Sample 1 of period k holds the state period k + 1 starts from: its own start is in the log.
    if (first == last && first == m_cachedSlot) {
        // The period is still in m_cached and its peaks were recorded when it ran, so neither is
        // done again.
        const FirstSampleAsCircuit circuit(m_cached, N, R, m_drawn.periods.StartState(first));
        period(first, m_cached);
        return;
    }
    ReplayPeriods(graph.parameters, graph.dt, m_drawn.periods, first, last, m_cached,
                  [&](std::int32_t k, const SampleBuffers& buffers) {
                      // Leaves scope at the end of each call, which puts sample 1 back before the
                      // replay goes on to the period that starts from it.
                      const FirstSampleAsCircuit circuit(m_cached, N, R, m_drawn.periods.StartState(k));
                      Remember(k, buffers);
                      period(k, buffers);
                  });
    // After a run over 3 to 7, m_cached holds 7: asking for 7 alone costs nothing, asking for 6
    // runs it again.
    m_cachedSlot = last;
}

std::optional<GraphSample> GraphSamples::NearestSample(double x)
{
    if (!available() || !std::isfinite(x))
        return std::nullopt;
    const std::optional<SamplePlace> place = NearestSamplePlace(m_drawn.description.scale(), Slots(), x);
    if (!place)
        return std::nullopt;
    GraphSample sample;
    sample.k = place->k;
    sample.j = place->j;
    sample.x = place->x;
    sample.seconds = place->seconds;
    ForEachPeriod(sample.k, sample.k, [&](std::int32_t, const SampleBuffers& buffers) {
        for (const SampleColumn c : kSampleColumns)
            sample.values[static_cast<std::size_t>(c)] = buffers.column(c)[static_cast<std::size_t>(sample.j)];
    });
    return sample;
}

QuantityValues GraphSamples::PeriodPeaks(std::int32_t k)
{
    const std::size_t slot = m_drawn.description.kind == GraphKind::SteadyState ? 0 : static_cast<std::size_t>(k - 1);
    // The empty callback is enough, since the run itself records the peaks; a k outside the slots
    // records nothing and falls through to the default values.
    if (slot >= m_peaks.size() || !m_peaks[slot])
        ForEachPeriod(k, k, [](std::int32_t, const SampleBuffers&) {});
    if (slot < m_peaks.size() && m_peaks[slot])
        return *m_peaks[slot];
    return {};
}

QuantityValues GraphSamples::CommonPeaks()
{
    const std::int32_t drawnSlots = m_drawn.description.kind == GraphKind::SteadyState ? std::min(Slots(), 1) : Slots();
    // The periods not yet measured, run again in one pass from the first of them.
    std::int32_t first = 1;
    // Stops at the first gap: with 1, 2 and 5 of 6 measured, periods 3 to 6 are run, and 5 keeps
    // its earlier peaks.
    while (first <= drawnSlots && static_cast<std::size_t>(first) <= m_peaks.size() && m_peaks[static_cast<std::size_t>(first - 1)])
        ++first;
    if (first <= drawnSlots)
        ForEachPeriod(first, drawnSlots, [](std::int32_t, const SampleBuffers&) {});
    QuantityValues common{};
    for (std::int32_t k = 1; k <= drawnSlots; ++k)
        if (static_cast<std::size_t>(k) <= m_peaks.size() && m_peaks[static_cast<std::size_t>(k - 1)])
            for (std::size_t c = 0; c < common.size(); ++c)
                common[c] = std::max(common[c], (*m_peaks[static_cast<std::size_t>(k - 1)])[c]);
    return common;
}

} // namespace rlc
