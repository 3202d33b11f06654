#include "commands/commands.h"
#include "view/figure_texts.h"

#include "commands/parameter_form.h"
#include "widgets/si_text.h"
#include "widgets/controls.h"
#include "simulation/exact_solution.h"
#include "core/fault.h"
#include "plot/graph_drawing.h"
#include "core/memory_guard.h"
#include "core/number_text.h"
#include "files/whole_file.h"
#include "simulation/growth_text.h"

#include <QCoreApplication>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QFontMetrics>
#include <QPointer>
#include <QProgressDialog>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace rlc {

namespace {

// The progress dialog, the graphs' captions and the results' notes, translated in the context rlc::Commands.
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
        if (InterruptRequested())
            return false; // a signal to end the program stops the work as Annulla does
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
    const QString caption = QString::fromUtf8(kind == GraphKind::SteadyState ? kSteadyStateCaption : kTransientCaption);
    return {.caption = caption, .parameters = work.parameters, .dt = work.dt, .kind = kind};
}

// A relative difference in per cent after its article, as it is read: "del 2.5 %", "dell'8.0 %", "dello 0.2 %"; one
// decimal where that shows two digits or more, two digits otherwise.
QString PercentWithArticle(double percent)
{
    const QString number =
        percent >= 0.1 && percent < 1e6 ? QString::number(percent, 'f', 1) : QString::number(percent, 'G', 2);
    const QString whole = number.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('E'), 0, 0);
    const QString article = number.startsWith(QLatin1Char('0'))                       ? Tr::tr("dello ")
                            : number.startsWith(QLatin1Char('8')) || whole == QLatin1String("1") ||
                                    whole == QLatin1String("11")
                                ? Tr::tr("dell'")
                                : Tr::tr("del ");
    return article + number + Tr::tr(" %");
}

// Why the free oscillation of a circuit with no steady state never dies out, in a few words.
QString NoSteadyState(const CircuitParameters& p)
{
    return QString::fromStdString(NoSteadyStateNote(p));
}

// The circuit's exact steady-state peak and how the simulated one compares with it.
QString CompareWithExact(const SimulationState& state)
{
    const CircuitParameters& p = state.parameters;
    double exact = 0.0;
    try {
        const ExactSolution solution(p);
        if (!solution.hasSteadyState())
            return NoSteadyState(p);
        exact = solution.SteadyStatePeak();
    } catch (const Fault& fault) {
        return Tr::tr("non calcolabile (%1)").arg(QString::fromUtf8(fault.what()));
    }
    const double simulated = state.iseriePicco;
    const QString head = QString::fromStdString(FormatNumber(exact, NumberFormat::Scientific4)) + Tr::tr(" A") +
                         Tr::tr("; la simulazione con N = %1 campioni ").arg(p.N);
    if (simulated == exact)
        return head + Tr::tr("coincide con essa");
    const double percent = std::abs(simulated - exact) / exact * 100.0;
    if (!std::isfinite(percent))
        return head + Tr::tr("dà invece %1 A")
                          .arg(QString::fromStdString(FormatNumber(simulated, NumberFormat::Scientific4)));
    return head +
           (simulated > exact ? Tr::tr("la supera %1") : Tr::tr("è inferiore %1")).arg(PercentWithArticle(percent));
}

// Counts once everything a graph command holds at once, the run's buffers and what the drawing keeps of the graph,
// and raises OutOfMemory before any of it is allocated.
void CheckGraphMemory(const GraphDrawing& drawing, const GraphDescription& description, bool runs)
{
    const CircuitParameters& p = description.parameters;
    if (p.N < 1 || p.N == std::numeric_limits<std::int32_t>::max())
        return; // the run refuses such an N with a fault of its own
    const std::uint64_t buffers = runs ? SampleBuffers::BytesFor(p.N) : 0;
    CheckMemory(buffers + drawing.BytesFor(description),
                "il grafico, cioè i vettori dei campioni, i picchi, le linee del disegno e quanto serve per esportarlo",
                " (N = " + std::to_string(p.N) + ", NP = " + std::to_string(p.NP) + "). Ridurre N o NP.");
}

// Begins a graph in the drawing once its memory is counted and its lines have room.
void BeginGraph(GraphDrawing& drawing, const GraphDescription& description, bool runs)
{
    CheckGraphMemory(drawing, description, runs);
    drawing.Reserve(description);
    drawing.Begin(description);
}

const RunReporter*& InstalledReporter()
{
    static const RunReporter* reporter = nullptr;
    return reporter;
}

// Shows a command's fault over `parent`, then puts the focus on the field it is about, its text selected: the user's
// next step is to mend that text, which waits to be typed over.
void ReportCommandFault(QWidget* parent, const Fault& fault)
{
    ReportFault(parent, fault);
    const ParameterForm* form = ParameterForm::OfWindow(parent);
    if (QLineEdit* box = form ? form->FaultField(fault) : nullptr) {
        QWidget* window = box->window();
        window->raise();
        window->activateWindow();
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
    }
}

} // namespace

ScopedRunReporter::ScopedRunReporter(const RunReporter& reporter)
    : m_previous(std::exchange(InstalledReporter(), &reporter))
{
}

ScopedRunReporter::~ScopedRunReporter() { InstalledReporter() = m_previous; }

CommandResult RunWithProgress(QWidget* parent, const CommandWork& work)
{
    ProgressWatch watch(parent);
    const RunReporter* reporter = InstalledReporter();
    const ProgressCallback progress =
        reporter ? reporter->progress
                 : ProgressCallback([&watch](double done, std::int64_t total) { return watch.Update(done, total); });
    return RunReporting(work, progress, [&](const Fault& fault) {
        watch.Close();
        if (reporter)
            reporter->fault(fault);
        else
            ReportCommandFault(parent, fault);
    });
}

WorkRunner ProgressRunner(QWidget* parent)
{
    return [parent](const CommandWork& work) { return RunWithProgress(parent, work); };
}

CommandResult RunCommand(QWidget* parent, SimulationState& state, const ParameterTexts& texts, const CommandBody& body,
                         const std::function<bool()>& keepOnFault)
{
    return RunCommandWith(ProgressRunner(parent), state, texts, body, keepOnFault);
}

ResultNotes SpokenResults(const SimulationState& state)
{
    // As many digits as the boxes show.
    return {.Qris = {},
            .fris = SpokenSiText(state.resonance.fris, QStringLiteral("hertz"), 5),
            .iseriePicco = SpokenSiText(state.iseriePicco, QStringLiteral("ampere"), 3)};
}

ResultNotes DescribeResults(const SimulationState& state)
{
    return {.Qris = Tr::tr("formula esatta: Qris = 2π·fris·L/R"),
            .fris = Tr::tr("formula esatta: fris = 1/(2π·√(L·C))"),
            .iseriePicco = Tr::tr("soluzione esatta del circuito: ") + CompareWithExact(state)};
}

bool ComputeValues(SimulationState& state, const ParameterTexts& texts, QWidget* parent)
{
    return ComputeValuesWith(ProgressRunner(parent), state, texts);
}

void PlotSteadyState(GraphDrawing& drawing, SimulationState& state, const ParameterTexts& texts, QWidget* parent)
{
    drawing.DrawFrame();
    const CommandResult simulated =
        RunCommand(parent, state, texts, [&](SimulationState& work, const ProgressCallback& progress) {
            BeginGraph(drawing, Describe(GraphKind::SteadyState, work), true);
            work.iseriePicco = RunSteadyState(work.parameters, work.dt, work.buffers, progress);
        });
    if (simulated != CommandResult::Finished)
        return;
    // The run stands once simulated; the drawing that follows may still be cancelled or fault on its own.
    RunWithProgress(parent,
                    [&](const ProgressCallback&) { drawing.DrawSteadyState(state.buffers, state.iseriePicco); });
    drawing.Finish();
}

void PlotWithTransient(GraphDrawing& drawing, SimulationState& state, const ParameterTexts& texts, QWidget* parent,
                       TransientSteps steps)
{
    drawing.DrawFrame();
    std::int32_t drawn = 0;
    const CommandResult result = RunCommand(
        parent, state, texts,
        [&](SimulationState& work, const ProgressCallback& progress) {
            BeginGraph(drawing, Describe(GraphKind::Transient, work), true);
            RunTransientWithCopies(
                work.parameters, work.dt, work.buffers,
                [&](std::int32_t k, std::int32_t original, const SampleBuffers& samples, double peak) {
                    drawing.DrawPeriodTrace(k, samples, peak, original);
                    work.iseriePicco = peak;
                    drawn = k;
                },
                progress, steps);
        },
        // A run that faults leaves the buffers as the last period drawn left them, so the periods drawn stand.
        [&] { return drawn > 0; });
    drawing.Flush();
    if (result == CommandResult::Finished)
        drawing.Finish();
}

void DrawComputedSteadyState(GraphDrawing& drawing, const SimulationState& state, QWidget* parent)
{
    drawing.DrawFrame();
    RunWithProgress(parent, [&](const ProgressCallback&) {
        BeginGraph(drawing, Describe(GraphKind::SteadyState, state), false);
        drawing.DrawSteadyState(state.buffers, state.iseriePicco);
    });
    drawing.Finish();
}

} // namespace rlc
