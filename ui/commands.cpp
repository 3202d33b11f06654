#include "commands.h"

#include "controls.h"
#include "fault.h"
#include "graph_drawing.h"
#include "number_text.h"

#include <QCoreApplication>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPointer>
#include <QProgressDialog>

#include <algorithm>
#include <utility>

namespace rlc {

namespace {

// The texts this file shows, through Qt's translation.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::Commands)
};

constexpr qint64 kDialogDelayMs = 300;   // runs shorter than this look as if nothing yielded
constexpr qint64 kRefreshMs = 30;        // repaints and the cancel button answer this often
constexpr int kTitleBarControls = 160;   // the frame's icon and buttons beside the title, as desktops draw them


// The progress dialog of one command: it appears only once the run has lasted a while.
class ProgressWatch {
public:
    explicit ProgressWatch(QWidget* parent)
        : m_parent(parent)
    {
        m_started.start();
    }

    ~ProgressWatch() { Close(); }

    void Close()
    {
        if (m_dialog) {
            m_dialog->hide();
            m_dialog->deleteLater();
        }
    }

    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;

    bool Update(double periodsDone, std::int64_t periodsTotal)
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return true; // a run from the command line has no window to show progress in
        const qint64 elapsed = m_started.elapsed();
        if (elapsed < kDialogDelayMs || elapsed - m_lastRefresh < kRefreshMs)
            return true;
        m_lastRefresh = elapsed;
        if (!m_dialog)
            Open();
        const double share = periodsTotal > 0 ? periodsDone / static_cast<double>(periodsTotal) : 0.0;
        m_dialog->setValue(static_cast<int>(std::clamp(share, 0.0, 1.0) * 100.0));
        QApplication::processEvents();
        return m_dialog && !m_dialog->wasCanceled();
    }

private:
    void Open()
    {
        m_dialog = new QProgressDialog(Tr::tr("Simulazione in corso..."), Tr::tr("Annulla"), 0, 100,
                                       m_parent);
        m_dialog->setObjectName(QStringLiteral("ProgressDialog"));
        m_dialog->setWindowTitle(Tr::tr("Circuito RLC serie"));
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setMinimumDuration(0);
        m_dialog->setFont(ControlFont());
        // Wide enough that the title bar shows the whole title, not its ends around an ellipsis.
        const QFontMetrics titleFont(QApplication::font("QMdiSubWindowTitleBar"));
        m_dialog->setMinimumWidth(titleFont.horizontalAdvance(m_dialog->windowTitle()) + kTitleBarControls);
        m_dialog->show();
    }

    QWidget* m_parent;
    QElapsedTimer m_started;
    qint64 m_lastRefresh = 0;
    QPointer<QProgressDialog> m_dialog;
};

// What a graph command tells the drawing once the fields are read into the work copy.
GraphDescription Describe(GraphKind kind, const SimulationState& work)
{
    const QString caption = kind == GraphKind::SteadyState ? Tr::tr("Forme d'onda a regime")
                                                           : Tr::tr("Forme d'onda con transitorio iniziale");
    return {.caption = caption, .parameters = work.parameters, .dt = work.dt, .kind = kind};
}

const RunReporter*& InstalledReporter()
{
    static const RunReporter* reporter = nullptr;
    return reporter;
}

} // namespace

ScopedRunReporter::ScopedRunReporter(const RunReporter& reporter)
    : m_previous(std::exchange(InstalledReporter(), &reporter))
{
}

ScopedRunReporter::~ScopedRunReporter() { InstalledReporter() = m_previous; }

CommandResult RunWithProgress(QWidget* parent, const std::function<void(const ProgressCallback& progress)>& work)
{
    ProgressWatch watch(parent);
    const RunReporter* reporter = InstalledReporter();
    const ProgressCallback progress =
        reporter ? reporter->progress
                 : ProgressCallback([&watch](double done, std::int64_t total) { return watch.Update(done, total); });
    try {
        work(progress);
        return CommandResult::Finished;
    } catch (const Fault& fault) {
        watch.Close();
        if (reporter)
            reporter->fault(fault);
        else
            ReportFault(parent, fault);
        return CommandResult::Faulted;
    } catch (const Cancelled&) {
        return CommandResult::Cancelled;
    }
}

CommandResult RunCommand(QWidget* parent, SimulationState& state, const ParameterTexts& texts, const CommandBody& body,
                         const std::function<bool()>& keepOnFault)
{
    // A command recomputes what it needs from rest; what it does not compute carries over from the last one.
    SimulationState work{.parameters = {}, .dt = 0.0, .resonance = state.resonance, .buffers = {}, .iseriePicco = state.iseriePicco};
    const CommandResult result = RunWithProgress(parent, [&](const ProgressCallback& progress) {
        work.parameters = ReadCircuitParameters(texts);
        work.dt = ComputeTimeStep(work.parameters);
        body(work, progress);
    });
    if (result == CommandResult::Finished || (result == CommandResult::Faulted && keepOnFault && keepOnFault()))
        state = std::move(work);
    return result;
}

ResultTexts FormatResults(const SimulationState& state)
{
    return {.Qris = FormatNumber(state.resonance.Qris, NumberFormat::Scientific2),
            .fris = FormatNumber(state.resonance.fris, NumberFormat::Scientific4),
            .iseriePicco = FormatNumber(state.iseriePicco, NumberFormat::Scientific2)};
}

bool ComputeValues(SimulationState& state, const ParameterTexts& texts, QWidget* parent)
{
    return RunCommand(parent, state, texts, [](SimulationState& work, const ProgressCallback& progress) {
               work.resonance = ComputeResonance(work.parameters);
               work.iseriePicco = RunSteadyState(work.parameters, work.dt, work.buffers, progress);
           }) == CommandResult::Finished;
}

void PlotSteadyState(GraphDrawing& drawing, SimulationState& state, const ParameterTexts& texts, QWidget* parent)
{
    drawing.DrawFrame();
    const CommandResult simulated =
        RunCommand(parent, state, texts, [&](SimulationState& work, const ProgressCallback& progress) {
            drawing.Begin(Describe(GraphKind::SteadyState, work));
            work.iseriePicco = RunSteadyState(work.parameters, work.dt, work.buffers, progress);
        });
    if (simulated != CommandResult::Finished)
        return;
    // The run stands once simulated; the drawing that follows may still be cancelled or fault on its own.
    RunWithProgress(parent,
                    [&](const ProgressCallback&) { drawing.DrawSteadyState(state.buffers, state.iseriePicco); });
    drawing.Finish();
}

void PlotWithTransient(GraphDrawing& drawing, SimulationState& state, const ParameterTexts& texts, QWidget* parent)
{
    drawing.DrawFrame();
    std::int32_t drawn = 0;
    const CommandResult result = RunCommand(
        parent, state, texts,
        [&](SimulationState& work, const ProgressCallback& progress) {
            drawing.Begin(Describe(GraphKind::Transient, work));
            RunTransient(
                work.parameters, work.dt, work.buffers,
                [&](std::int32_t k, double peak) {
                    drawing.DrawPeriodTrace(k, work.buffers, peak);
                    work.iseriePicco = peak;
                    drawn = k;
                },
                progress);
        },
        // A run that faults leaves the buffers as the last period drawn left them, so the periods drawn stand.
        [&] { return drawn > 0; });
    if (result == CommandResult::Finished)
        drawing.Finish();
}

} // namespace rlc
