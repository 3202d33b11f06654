// A transient graph's samples for export: logged and replayed against kept in a SampleRecord, NP = 1e4, N = 1000.

#include "circuit_parameters.h"
#include "period_log.h"
#include "period_stepper.h"
#include "sample_record.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

rlc::CircuitParameters TransientGraph()
{
    rlc::CircuitParameters p = rlc::ReadCircuitParameters(rlc::DefaultTexts());
    p.N = 1000;
    p.NP = 10000;
    return p;
}

// Counts the bytes of the CSV and folds in the last one, so the writing is not optimized away.
struct CountingSink {
    std::uint64_t bytes = 0;
    char last = 0;
    rlc::TextSink Sink()
    {
        return [this](std::string_view piece) {
            bytes += piece.size();
            last = piece.back();
        };
    }
};

// What a SampleRecord of every period holds: four columns of N doubles a period.
std::uint64_t RecordBytes(const rlc::CircuitParameters& p)
{
    return std::uint64_t{4} * sizeof(double) * static_cast<std::uint64_t>(p.N) * static_cast<std::uint64_t>(p.NP);
}

void Report(benchmark::State& state, std::uint64_t kept, std::uint64_t written)
{
    state.counters["kept_MiB"] = static_cast<double>(kept) / (1 << 20);
    state.counters["csv_MiB"] = static_cast<double>(written) / (1 << 20);
}

// The stepping alone: what a transient graph costs before anything is kept of it.
void BM_TransientAlone(benchmark::State& state)
{
    const rlc::CircuitParameters p = TransientGraph();
    const double dt = rlc::ComputeTimeStep(p);
    rlc::SampleBuffers buffers;
    for (auto _ : state)
        benchmark::DoNotOptimize(rlc::RunTransient(p, dt, buffers, {}));
    Report(state, 0, 0);
}

void BM_RecordRun(benchmark::State& state)
{
    const rlc::CircuitParameters p = TransientGraph();
    const double dt = rlc::ComputeTimeStep(p);
    rlc::SampleBuffers buffers;
    for (auto _ : state) {
        rlc::SampleRecord record(p.N, dt, p.NP, true);
        rlc::RunTransient(p, dt, buffers, [&](std::int32_t k, double) { record.Append(k, buffers); });
        benchmark::DoNotOptimize(record.periods());
    }
    Report(state, RecordBytes(p), 0);
}

void BM_LogRun(benchmark::State& state)
{
    const rlc::CircuitParameters p = TransientGraph();
    const double dt = rlc::ComputeTimeStep(p);
    rlc::SampleBuffers buffers;
    rlc::PeriodLog log;
    for (auto _ : state) {
        rlc::RunLoggedTransient(p, dt, buffers, log);
        benchmark::DoNotOptimize(log.periods());
    }
    Report(state, log.bytes(), 0);
}

// Today's export: every period kept while the graph runs, then written.
void BM_RecordExport(benchmark::State& state)
{
    const rlc::CircuitParameters p = TransientGraph();
    const double dt = rlc::ComputeTimeStep(p);
    rlc::SampleBuffers buffers;
    CountingSink sink;
    for (auto _ : state) {
        rlc::SampleRecord record(p.N, dt, p.NP, true);
        rlc::RunTransient(p, dt, buffers, [&](std::int32_t k, double) { record.Append(k, buffers); });
        sink.bytes = 0;
        record.WriteCsv(sink.Sink());
        benchmark::DoNotOptimize(sink.last);
    }
    Report(state, RecordBytes(p),
           sink.bytes);
}

// The log while the graph runs, then every period replayed as it is written.
void BM_LogExport(benchmark::State& state)
{
    const rlc::CircuitParameters p = TransientGraph();
    const double dt = rlc::ComputeTimeStep(p);
    rlc::SampleBuffers buffers, replay;
    rlc::PeriodLog log;
    CountingSink sink;
    for (auto _ : state) {
        rlc::RunLoggedTransient(p, dt, buffers, log);
        sink.bytes = 0;
        rlc::WriteTransientCsv(p, dt, log, replay, sink.Sink(), [](double, std::int64_t) { return true; });
        benchmark::DoNotOptimize(sink.last);
    }
    Report(state, log.bytes(), sink.bytes);
}

void Repeated(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_TransientAlone)->Apply(Repeated);
BENCHMARK(BM_RecordRun)->Apply(Repeated);
BENCHMARK(BM_LogRun)->Apply(Repeated);
BENCHMARK(BM_RecordExport)->Apply(Repeated);
BENCHMARK(BM_LogExport)->Apply(Repeated);

} // namespace

int main(int argc, char** argv)
{
    // The comparison only counts if both give the same file.
    rlc::CircuitParameters p = TransientGraph();
    p.NP = 20;
    const double dt = rlc::ComputeTimeStep(p);
    rlc::SampleBuffers buffers;
    rlc::SampleRecord record(p.N, dt, p.NP, true);
    rlc::PeriodLog log;
    rlc::RunLoggedTransient(p, dt, buffers, log, [&](std::int32_t k, double) { record.Append(k, buffers); });
    std::string kept, replayed;
    record.WriteCsv([&](std::string_view piece) { kept += piece; });
    rlc::WriteTransientCsv(p, dt, log, buffers, [&](std::string_view piece) { replayed += piece; });
    if (kept != replayed) {
        std::fprintf(stderr, "the replayed CSV differs from the recorded one\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    rlc::bench::RatioReporter reporter({{"BM_LogRun", "BM_RecordRun"},
                                        {"BM_LogRun", "BM_TransientAlone"},
                                        {"BM_RecordRun", "BM_TransientAlone"},
                                        {"BM_LogExport", "BM_RecordExport"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
