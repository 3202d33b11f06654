// From a changed field to the updated results and graph, as the automatic update does it on the user-interface
// thread at the defaults, against the one steady-state run of the engine it needs at least; and a slider dragged, with
// the longest wait for an update while it moves.

#include "adjust/adjustments_window.h"
#include "adjust/auto_update.h"
#include "core/circuit_parameters.h"
#include "windows/main_window.h"
#include "simulation/period_stepper.h"
#include "windows/plot_window.h"
#include "ratio_reporter.h"
#include "simulation/simulation_state.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>

#include <benchmark/benchmark.h>

namespace {

// The main window with a plot window showing `kind`, the automatic update on; every iteration changes R back and
// forth, runs the update the quiet time would end in, and lets the windows repaint.
void AutoUpdateAfterAChange(benchmark::State& state, rlc::GraphKind kind)
{
    rlc::SimulationState simulation;
    rlc::MainWindow form(simulation);
    form.show();
    if (kind == rlc::GraphKind::SteadyState)
        rlc::PlotSteadyState(simulation, form.Texts(), &form);
    else
        rlc::PlotWithTransient(simulation, form.Texts(), &form);
    QCoreApplication::processEvents();
    rlc::AutoUpdate& update = form.autoUpdate();
    update.SetEnabled(true);
    auto* field = form.findChild<QLineEdit*>(QStringLiteral("Text2"));
    int finished = 0;
    QObject::connect(&update, &rlc::AutoUpdate::runEnded, &form, [&](int, rlc::CommandResult result) {
        finished += result == rlc::CommandResult::Finished;
    });
    bool odd = false;
    for (auto _ : state) {
        field->setText((odd = !odd) ? QStringLiteral("25.1") : QStringLiteral("25"));
        update.UpdateNow();
        QCoreApplication::processEvents();
    }
    update.SetEnabled(false);
    if (finished != static_cast<int>(state.iterations()))
        state.SkipWithError("an automatic update did not finish");
    if (rlc::PlotWindow* plot = rlc::PlotWindow::Instance())
        plot->close();
    QCoreApplication::processEvents();
}

void BM_AutoUpdateSteadyState(benchmark::State& state) { AutoUpdateAfterAChange(state, rlc::GraphKind::SteadyState); }
void BM_AutoUpdateTransient(benchmark::State& state) { AutoUpdateAfterAChange(state, rlc::GraphKind::Transient); }

// A slider of Regolazioni moved 20 times 40 ms apart at the defaults with the steady-state graph shown, `held` as a
// hand drags it or else as changes that wait for the quiet time: the counter is the longest time between the moves'
// start or an update's end and the next update's end.
void SliderMoves(benchmark::State& state, bool held)
{
    constexpr int kMoves = 20;
    constexpr int kMoveMs = 40;
    rlc::SimulationState simulation;
    rlc::MainWindow form(simulation);
    form.show();
    rlc::PlotSteadyState(simulation, form.Texts(), &form);
    QCoreApplication::processEvents();
    rlc::AutoUpdate& update = form.autoUpdate();
    update.SetEnabled(true);
    form.findChild<QAction*>(QStringLiteral("OpenAdjustments"))->trigger();
    rlc::AdjustmentsWindow* window = rlc::AdjustmentsWindow::Instance();
    auto* slider = window ? window->findChild<QSlider*>(QStringLiteral("SliderR")) : nullptr;
    if (!slider) {
        state.SkipWithError("no slider");
        return;
    }
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    int ended = 0;
    QObject::connect(&update, &rlc::AutoUpdate::runEnded, &form, [&](int, rlc::CommandResult) {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        ++ended;
    });
    for (auto _ : state) {
        const int from = slider->value();
        ended = 0;
        last = 0;
        clock.start();
        slider->setSliderDown(held);
        for (int move = 1; move <= kMoves; ++move) {
            slider->setValue(from + (move % 2 == 0 ? move : -move) / 2);
            QElapsedTimer pause;
            pause.start();
            while (pause.elapsed() < kMoveMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        slider->setSliderDown(false);
        // The update that follows the release, then quiet.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 4 * rlc::AutoUpdate::kQuietMs || update.running())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    state.counters["longest_gap_ms"] = static_cast<double>(longest);
    state.counters["updates"] = ended;
    update.SetEnabled(false);
    window->close();
    if (rlc::PlotWindow* plot = rlc::PlotWindow::Instance())
        plot->close();
    QCoreApplication::processEvents();
}

void BM_DragFollowed(benchmark::State& state) { SliderMoves(state, true); }
void BM_MovesAwaitingQuiet(benchmark::State& state) { SliderMoves(state, false); }

void BM_RunSteadyState(benchmark::State& state)
{
    const rlc::CircuitParameters p = rlc::ReadCircuitParameters(rlc::DefaultTexts());
    const double dt = rlc::ComputeTimeStep(p);
    rlc::SampleBuffers buffers;
    for (auto _ : state)
        benchmark::DoNotOptimize(rlc::RunSteadyState(p, dt, buffers));
}

BENCHMARK(BM_AutoUpdateSteadyState)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoUpdateTransient)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragFollowed)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MovesAwaitingQuiet)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RunSteadyState)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    rlc::bench::RatioReporter reporter(
        {{"BM_AutoUpdateSteadyState", "BM_RunSteadyState"}, {"BM_AutoUpdateTransient", "BM_RunSteadyState"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
