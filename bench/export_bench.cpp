// A transient graph's samples for export: logged and replayed against every period's samples kept, NP = 1e4, N = 1000.

#include "core/circuit_parameters.h"
#include "simulation/period_log.h"
#include "simulation/period_stepper.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The reference: samples 1 to N of every period kept as the run goes, then written row by row.
class KeptSamples {
public:
    KeptSamples(std::int32_t N, double dt, std::int32_t periods) : m_N(N), m_dt(dt)
    {
        // Room for every period is taken here, so the inserts in Append do not reallocate and copy
        // as long as no more than the given periods are appended. Both factors are widened before
        // the product: N = 1000 and 10000 periods give 10,000,000 doubles, 80 MB a column.
        for (std::vector<double>& column : m_columns)
            column.reserve(static_cast<std::size_t>(N) * static_cast<std::size_t>(periods));
    }

    void Append(const rlc::SampleBuffers& buffers)
    {
        for (const rlc::SampleColumn c : rlc::kSampleColumns) {
            // Entry 0 of the buffers is left out, so each column must hold at least N + 1 entries.
            const auto samples = buffers.column(c).subspan(1, static_cast<std::size_t>(m_N));
            m_columns[static_cast<std::size_t>(c)].insert(m_columns[static_cast<std::size_t>(c)].end(), samples.begin(),
                                                          samples.end());
        }
        // One step per append keeps every column at m_periods * m_N samples, the extent WriteCsv
        // reads.
        ++m_periods;
    }

    std::int32_t periods() const { return m_periods; }

    void WriteCsv(const rlc::TextSink& sink) const
    {
        // The columns are written in index order, which is the numeric order of SampleColumn, so
        // the last four names here have to follow it.
        std::string chunk = "periodo,t [s],e [V],iserie [A],vC [V],vL [V]\n";
        char field[32];
        // to_chars writes no terminator, hence the append up to the returned end. For a double it
        // gives the shortest text that reads back as the same value, at most 24 characters, so 32
        // are enough.
        const auto put = [&](auto value) { chunk.append(field, std::to_chars(field, field + sizeof field, value).ptr); };
        // Runs on across periods without a reset: with N = 1000, the first row of period 2 reads
        // index 1000.
        std::size_t sample = 0;
        for (std::int32_t k = 1; k <= m_periods; ++k)
            for (std::int32_t j = 1; j <= m_N; ++j, ++sample) {
                put(k);
                chunk += ',';
                // Time starts again in each period, from 0 at j = 1 to (N - 1) * dt at j = N.
                put(static_cast<double>(j - 1) * m_dt);
                for (const std::vector<double>& column : m_columns) {
                    chunk += ',';
                    put(column[sample]);
                }
                chunk += '\n';
                // Tested only after a whole row, so a piece never splits a row and passes 64 KiB
                // by less than one row.
                if (chunk.size() >= (1 << 16)) {
                    sink(chunk);
                    chunk.clear();
                }
            }
        // The check keeps an empty piece from the sink, since CountingSink calls back() on what it
        // gets. With no periods the header still goes out.
        if (!chunk.empty())
            sink(chunk);
    }

private:
    std::int32_t m_N;
    double m_dt;
    std::int32_t m_periods = 0;
    std::array<std::vector<double>, rlc::kSampleColumns.size()> m_columns;
};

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
        // The lambda holds this, so the CountingSink must outlive the sink it returns.
        return [this](std::string_view piece) {
            bytes += piece.size();
            last = piece.back();
        };
    }
};

// What keeping every period holds: four columns of N doubles a period.
std::uint64_t RecordBytes(const rlc::CircuitParameters& p)
{
    // The 64-bit first factor keeps the whole product in 64 bits. For N = 1000 and NP = 10000 it
    // is 320,000,000 bytes, shown as about 305.2 MiB.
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
        // Built inside the loop, so each iteration also pays for reserving and freeing the
        // columns.
        KeptSamples record(p.N, dt, p.NP);
        // The callback ignores its arguments and copies straight from buffers, so it relies on
        // being called once a period, before the next one overwrites them.
        rlc::RunTransient(p, dt, buffers, [&](std::int32_t, double) { record.Append(buffers); });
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

// The reference export: every period kept while the graph runs, then written.
void BM_RecordExport(benchmark::State& state)
{
    const rlc::CircuitParameters p = TransientGraph();
    const double dt = rlc::ComputeTimeStep(p);
    rlc::SampleBuffers buffers;
    CountingSink sink;
    for (auto _ : state) {
        KeptSamples record(p.N, dt, p.NP);
        rlc::RunTransient(p, dt, buffers, [&](std::int32_t, double) { record.Append(buffers); });
        // Reset each time, so the counter reports one file and not the sum over iterations.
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
    // The replay gets its own buffers, apart from those the run steps in.
    rlc::SampleBuffers buffers, replay;
    rlc::PeriodLog log;
    CountingSink sink;
    for (auto _ : state) {
        rlc::RunLoggedTransient(p, dt, buffers, log);
        sink.bytes = 0;
        // The callback always returns true, so it never asks for the writing to stop.
        rlc::WriteTransientCsv(p, dt, log, replay, sink.Sink(), [](double, std::int64_t) { return true; });
        benchmark::DoNotOptimize(sink.last);
    }
    Report(state, log.bytes(), sink.bytes);
}

void Repeated(benchmark::internal::Benchmark* b)
{
    // A single iteration already steps 10000 periods; the three repetitions supply the spread, and
    // only their aggregates are printed.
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
    // Twenty periods, 20,000 rows, keep this check short; it must be set before the record is
    // sized and the run started.
    p.NP = 20;
    const double dt = rlc::ComputeTimeStep(p);
    rlc::SampleBuffers buffers;
    KeptSamples record(p.N, dt, p.NP);
    rlc::PeriodLog log;
    // One run feeds both the log and the record, so a difference in the text can only come from
    // the replay or the writing.
    rlc::RunLoggedTransient(p, dt, buffers, log, [&](std::int32_t, double) { record.Append(buffers); });
    std::string kept, replayed;
    record.WriteCsv([&](std::string_view piece) { kept += piece; });
    // The run's buffers can serve for the replay here, because the record already has its own
    // copies.
    rlc::WriteTransientCsv(p, dt, log, buffers, [&](std::string_view piece) { replayed += piece; });
    // The texts are compared byte for byte, and a mismatch ends the program before any benchmark
    // runs.
    if (kept != replayed) {
        std::fprintf(stderr, "the replayed CSV differs from the recorded one\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    // These strings repeat the registered function names, so renaming a benchmark means changing
    // them here too.
    rlc::bench::RatioReporter reporter({{"BM_LogRun", "BM_RecordRun"},
                                        {"BM_LogRun", "BM_TransientAlone"},
                                        {"BM_RecordRun", "BM_TransientAlone"},
                                        {"BM_LogExport", "BM_RecordExport"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
