// The transient graph at NP = 1e5, N = 1000 drawn into a plot area offscreen, against its stepping alone; then the
// peak resident memory of the program drawing it from the command line, against the buffers, the drawing and 64 MiB.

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

#include <cstdio>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::int64_t kSlack = std::int64_t{64} << 20; // what the program itself and its libraries may take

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
    rlc::SampleBuffers buffers;
    for (auto _ : state)
        benchmark::DoNotOptimize(rlc::RunTransient(p, dt, buffers, [](std::int32_t, double) {}));
}
BENCHMARK(BM_TransientStepping)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TransientGraph(benchmark::State& state)
{
    for (auto _ : state) {
        rlc::PlotArea area(rlc::Twips(rlc::kPlotAreaTwips));
        rlc::GraphDrawing drawing(area);
        rlc::SimulationState simulation;
        rlc::PlotWithTransient(drawing, simulation, Texts(), nullptr);
        benchmark::DoNotOptimize(drawing.drawn().slotPeaks.data());
    }
}
BENCHMARK(BM_TransientGraph)->Unit(benchmark::kMillisecond)->Iterations(3);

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
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("peak memory: the program did not draw the graph (status %d)\n", status);
        return;
    }
    const std::int64_t peak = std::int64_t{usage.ru_maxrss} * 1024;
    rlc::PlotArea area(rlc::Twips(rlc::kPlotAreaTwips));
    const rlc::GraphDrawing drawing(area, nullptr, rlc::DrawingKeeps::PngFigure);
    const rlc::CircuitParameters p = rlc::ReadCircuitParameters(Texts());
    const rlc::GraphDescription description{.caption = {}, .parameters = p, .dt = rlc::ComputeTimeStep(p),
                                            .kind = rlc::GraphKind::Transient};
    const auto buffers = static_cast<std::int64_t>(rlc::kSampleColumns.size() * (std::size_t(p.N) + 2) * sizeof(double));
    const std::int64_t image = area.image().sizeInBytes();
    const auto kept = static_cast<std::int64_t>(drawing.BytesFor(description));
    const std::int64_t budget = buffers + image + kept + kSlack;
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
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    rlc::bench::RatioReporter reporter(std::vector<std::pair<std::string, std::string>>{{"BM_TransientGraph", "BM_TransientStepping"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    ReportPeakMemory();
    return 0;
}
