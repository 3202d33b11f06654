// The transient graph at NP = 1e5, N = 1000 drawn into a plot area offscreen, against its stepping alone; then the
// peak resident memory of the program drawing it from the command line, against the buffers, the drawing and 64 MiB.
// At NP = 1e6, the transient graph whose periods after the first repeat are copies against the steady-state graph and
// against the full stepping, in one process, then both graphs drawn by the program, in time and peak memory.

#include "core/circuit_parameters.h"
#include "commands/commands.h"
#include "widgets/controls.h"
#include "plot/graph_drawing.h"
#include "simulation/period_stepper.h"
#include "plot/plot_area.h"
#include "ratio_reporter.h"
#include "simulation/simulation_state.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::int64_t kSlack = std::int64_t{64} << 20; // what the program itself and its libraries may take

// 1e5 periods of 1,000 samples, 1e8 samples if each one is stepped. ReportPeakMemory passes the
// same two values on the command line, so a change here has to be made there too.
rlc::ParameterTexts Texts()
{
    rlc::ParameterTexts texts = rlc::DefaultTexts();
    texts.N = "1000";
    texts.NP = "1e5";
    return texts;
}

void BM_TransientStepping(benchmark::State& state)
{
    const rlc::CircuitParameters p = rlc::ReadCircuitParameters(Texts());
    const double dt = rlc::ComputeTimeStep(p);
    // Kept across iterations, while the empty callback discards what a graph would draw, which
    // leaves the stepping itself to be timed.
    rlc::SampleBuffers buffers;
    for (auto _ : state)
        benchmark::DoNotOptimize(rlc::RunTransient(p, dt, buffers, [](std::int32_t, double) {}));
}
// A fixed count without repetitions yields no median, so the reporter takes the time of this run
// itself.
BENCHMARK(BM_TransientStepping)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TransientGraph(benchmark::State& state)
{
    // Area, drawing and simulation state are new in each iteration: their construction is part of
    // the time, and no iteration finds results left by the one before.
    for (auto _ : state) {
        rlc::PlotArea area(rlc::Twips(rlc::kPlotAreaTwips));
        rlc::GraphDrawing drawing(area);
        rlc::SimulationState simulation;
        rlc::PlotWithTransient(drawing, simulation, Texts(), nullptr);
        benchmark::DoNotOptimize(drawing.drawn().slotPeaks.data());
    }
}
BENCHMARK(BM_TransientGraph)->Unit(benchmark::kMillisecond)->Iterations(3);

rlc::ParameterTexts MillionPeriods()
{
    rlc::ParameterTexts texts = Texts();
    texts.NP = "1e6";
    return texts;
}

// Shared by the two transient benchmarks at NP = 1e6, so that they differ in `steps` alone.
// BM_SteadyStateGraph repeats the same setup around its own plot call, which keeps their ratio to
// the work of the graphs.
void TransientGraphAtMillion(benchmark::State& state, rlc::TransientSteps steps)
{
    for (auto _ : state) {
        rlc::PlotArea area(rlc::Twips(rlc::kPlotAreaTwips));
        rlc::GraphDrawing drawing(area, nullptr, rlc::DrawingKeeps::PngFigure);
        rlc::SimulationState simulation;
        rlc::PlotWithTransient(drawing, simulation, MillionPeriods(), nullptr, steps);
        benchmark::DoNotOptimize(drawing.drawn().slotPeaks.data());
    }
}

void BM_TransientGraphCopies(benchmark::State& state) { TransientGraphAtMillion(state, rlc::TransientSteps::UntilRepeat); }
BENCHMARK(BM_TransientGraphCopies)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TransientGraphFullStepping(benchmark::State& state) { TransientGraphAtMillion(state, rlc::TransientSteps::Every); }
// Once only, since stepping every period means 1e6 × 1,000 = 1e9 samples.
BENCHMARK(BM_TransientGraphFullStepping)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SteadyStateGraph(benchmark::State& state)
{
    for (auto _ : state) {
        rlc::PlotArea area(rlc::Twips(rlc::kPlotAreaTwips));
        rlc::GraphDrawing drawing(area, nullptr, rlc::DrawingKeeps::PngFigure);
        rlc::SimulationState simulation;
        rlc::PlotSteadyState(drawing, simulation, MillionPeriods(), nullptr);
        benchmark::DoNotOptimize(drawing.drawn().slotPeaks.data());
    }
}
BENCHMARK(BM_SteadyStateGraph)->Unit(benchmark::kMillisecond)->Iterations(5);

// The time and the peak are filled in even when the run failed, so `ok` must be checked before
// either is used.
struct ProgramRun {
    double seconds = 0.0;
    std::int64_t peakBytes = 0;
    bool ok = false;
};

// Runs the program on one graph at NP = 1e6 as a user would: its wall time and peak resident memory, from wait4.
ProgramRun RunGraphProgram(const char* graph, const QByteArray& png)
{
    // Taken before the fork, so the time covers process creation, loading and exit as well as the
    // drawing.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // Set in the child alone; the 1 replaces any value inherited from the parent.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execl(RLC_CIRCUIT, RLC_CIRCUIT, "--grafico", graph, "--png", png.constData(), "N=1000", "NP=1e6",
              static_cast<char*>(nullptr));
        // Reached only if execl failed. _exit skips the exit handlers and stdio buffers copied
        // from the parent, which exit would run and flush a second time; the 127 then makes `ok`
        // false.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    ProgramRun run;
    // The order matters: after a failed fork `child` is -1, which wait4 would take as any child,
    // and `status` means something only once wait4 has returned this one.
    run.ok = child > 0 && wait4(child, &status, 0, &usage) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Linux gives ru_maxrss in KiB: 51,200 becomes 50 MiB. The usage from wait4 belongs to this
    // child, so earlier runs do not raise it.
    run.peakBytes = std::int64_t{usage.ru_maxrss} * 1024;
    return run;
}

// Paired runs of the program, the transient graph and the steady-state graph one after the other, with the medians.
void ReportProgramRatios()
{
    // Removed with its contents on return; all the runs write to the same file name in it.
    QTemporaryDir dir;
    const QByteArray png = QFile::encodeName(dir.filePath(QStringLiteral("g.png")));
    // Odd, so that the median is a measured value: index 7 / 2 = 3 of the sorted seven.
    constexpr int kPairs = 7;
    std::vector<double> transientTime, steadyTime, transientPeak, steadyPeak;
    // Alternating the two graphs lets a slow drift of the machine fall on both alike.
    for (int pair = 0; pair < kPairs; ++pair) {
        const ProgramRun transient = RunGraphProgram("transitorio", png);
        const ProgramRun steady = RunGraphProgram("regime", png);
        // One failed run ends the report, so no median comes from a partial set.
        if (!transient.ok || !steady.ok) {
            std::printf("program runs at NP = 1e6: the program did not draw a graph\n");
            return;
        }
        transientTime.push_back(transient.seconds);
        steadyTime.push_back(steady.seconds);
        transientPeak.push_back(double(transient.peakBytes));
        steadyPeak.push_back(double(steady.peakBytes));
    }
    // Takes its vector by value, so sorting leaves the caller's in order of measurement; it must
    // not be empty.
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("rlc_circuit --grafico transitorio / regime --png N=1000 NP=1e6, %d paired runs, medians:\n"
                "time %.3f s / %.3f s: ratio %.3g\npeak memory %.1f MiB / %.1f MiB: ratio %.3g\n",
                kPairs, median(transientTime), median(steadyTime), median(transientTime) / median(steadyTime),
                median(transientPeak) / (1 << 20), median(steadyPeak) / (1 << 20),
                median(transientPeak) / median(steadyPeak));
}

// Runs the program on the transient graph as a user would and prints its peak resident memory beside the budget.
void ReportPeakMemory()
{
    QTemporaryDir dir;
    const QByteArray png = QFile::encodeName(dir.filePath(QStringLiteral("x.png")));
    const pid_t child = fork();
    if (child == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execl(RLC_CIRCUIT, RLC_CIRCUIT, "--grafico", "transitorio", "--png", png.constData(), "N=1000", "NP=1e5",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // The tests of RunGraphProgram negated, in the same order for the same reason. The status
    // printed is the raw one from wait4, so an exit code of 1 usually shows as 256.
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("peak memory: the program did not draw the graph (status %d)\n", status);
        return;
    }
    const std::int64_t peak = std::int64_t{usage.ru_maxrss} * 1024;
    // The parent builds an area and a drawing of its own only to ask for their sizes; it plots
    // nothing here.
    rlc::PlotArea area(rlc::Twips(rlc::kPlotAreaTwips));
    const rlc::GraphDrawing drawing(area, nullptr, rlc::DrawingKeeps::PngFigure);
    // Must describe the graph the child drew, or the budget would belong to another one.
    const rlc::CircuitParameters p = rlc::ReadCircuitParameters(Texts());
    const rlc::GraphDescription description{.caption = {}, .parameters = p, .dt = rlc::ComputeTimeStep(p),
                                            .kind = rlc::GraphKind::Transient};
    const auto buffers = static_cast<std::int64_t>(rlc::SampleBuffers::BytesFor(p.N));
    const std::int64_t image = area.image().sizeInBytes();
    const auto kept = static_cast<std::int64_t>(drawing.BytesFor(description));
    // The sample buffers, the image, what the drawing keeps and the fixed allowance, all in bytes.
    const std::int64_t budget = buffers + image + kept + kSlack;
    // The verdict is only printed: going over the budget does not change the exit code.
    std::printf("peak resident memory of rlc_circuit --grafico transitorio --png x.png N=1000 NP=1e5: %.1f MiB\n"
                "budget: buffers %.1f MiB + drawing %.1f MiB (image %.1f, lines, peaks and figure %.1f) + 64 MiB = "
                "%.1f MiB; %s\n",
                double(peak) / (1 << 20), double(buffers) / (1 << 20), double(image + kept) / (1 << 20),
                double(image) / (1 << 20), double(kept) / (1 << 20), double(budget) / (1 << 20),
                peak <= budget ? "within" : "OVER");
}

} // namespace

int main(int argc, char** argv)
{
    // Falls back to offscreen but respects a platform already chosen; it has to come before
    // QApplication, which reads the variable when constructed.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The copies appear in two pairs: against the steady-state graph, and against the full
    // stepping, where a ratio below 1 is the time saved by copying.
    rlc::bench::RatioReporter reporter(std::vector<std::pair<std::string, std::string>>{
        {"BM_TransientGraph", "BM_TransientStepping"},
        {"BM_TransientGraphCopies", "BM_SteadyStateGraph"},
        {"BM_TransientGraphCopies", "BM_TransientGraphFullStepping"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Both reports start the program themselves, after the benchmarks, so the children do not
    // compete with a timed loop.
    ReportPeakMemory();
    ReportProgramRatios();
    return 0;
}
