/*
 * Picks and runs the commands that need no window. FindTextCommand matches the arguments against a
 * table whose rows lead to the Run...Line functions, the fit or the saving of a study; callers
 * that draw use the Run...Line functions directly, with a callback for the figure. Each of those
 * functions catches signals and messages for its whole length, computes through CommandLineRunner,
 * prints, writes the CSV and calls the callback last. A message reported on the way makes the exit
 * status 1, even when results were printed.
 */
#include "text_commands.h"

#include "command_line.h"
#include "analysis/refined_sweep.h"
#include "fit_batch.h"
#include "core/fault.h"
#include "core/number_text.h"
#include "export/csv_file.h"
#include "files/whole_file.h"
#include "simulation/exact_solution.h"
#include "simulation/period_log.h"
#include "standard_streams.h"
#include "spectrum/spectrum_lines.h"
#include "study_batch.h"
#include "text/message_report.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

namespace rlc {

namespace {

// The resonance run's printed lines and the band's limits, in the command line's context rlc::CommandLine.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::CommandLine)
};

// The status of a run that failed; a measurements file that cannot be used gives 2 instead, in
// RunResonanceBatch.
constexpr int kFailed = 1;

// Prints every message on standard error and remembers that one came, for as long as it lives.
class MessagesToStandardError {
public:
    // The reporter captures this, so the object must stay where it is while installed; that is why
    // copying is deleted.
    MessagesToStandardError()
        : m_previous(SetFaultReporter([this](QWidget*, const QString& message) {
              PrintError(message + QLatin1Char('\n'));
              m_failed = true;
          }))
    {
    }
    // Puts back the reporter found at construction, so two of these alive at once must end in
    // reverse order.
    ~MessagesToStandardError() { SetFaultReporter(m_previous); }
    MessagesToStandardError(const MessagesToStandardError&) = delete;
    MessagesToStandardError& operator=(const MessagesToStandardError&) = delete;

    // A reference, not a copy: RunComputeLine hands it to the figure callback, which can then see
    // a message that arrives while it is running.
    const bool& failed() const { return m_failed; }

private:
    // Declared before m_previous, so it is already initialised when that member's initialiser
    // installs the reporter that sets it.
    bool m_failed = false;
    FaultReporter m_previous;
};

// The three results.
void PrintResults(const CommandLine& commandLine, const SimulationState& state)
{
    const ResultTexts results = FormatResults(state);
    const QString lines =
        QCoreApplication::translate("rlc::CommandLine", "iserie di picco = %1 A\nfris = %2 Hz\nQris = %3\n")
            .arg(QString::fromStdString(results.iseriePicco), QString::fromStdString(results.fris),
                 QString::fromStdString(results.Qris));
    PrintResult(commandLine, lines);
}

// Prints the circuit's exact steady-state peak under the results, in the fris format; a fault is reported instead.
void PrintExactPeak(const CommandLine& commandLine, const SimulationState& state)
{
    // Caught here so that the caller goes on to the CSV; the reported message still makes the run
    // fail.
    try {
        const double peak = ExactSteadyStatePeak(state.parameters);
        const QString line = QCoreApplication::translate("rlc::CommandLine", "iserie di picco esatta = %1 A\n")
                                 .arg(QString::fromStdString(FormatNumber(peak, NumberFormat::Scientific4)));
        PrintResult(commandLine, line);
    } catch (const Fault& fault) {
        ReportMessage(nullptr, QString::fromUtf8(fault.what()));
    }
}

QString Scientific(double value, NumberFormat format) { return QString::fromStdString(FormatNumber(value, format)); }

// "1.4022E+02 Hz", or why the edge has no value.
QString EdgeText(const BandEdge& edge)
{
    // The order matters: a value wins, and aboveRange is read only once beyondRange is set. With
    // neither a value nor beyondRange, the edge is undetermined.
    if (edge.f)
        return Scientific(*edge.f, NumberFormat::Scientific4) + QStringLiteral(" Hz");
    if (edge.beyondRange)
        return edge.aboveRange ? Tr::tr("sopra l'intervallo") : Tr::tr("sotto l'intervallo");
    return Tr::tr("non determinata");
}

// The four lines.
void PrintFigures(const CommandLine& commandLine, const ResonanceCurve& curve)
{
    const ResonanceAnalysis& a = curve.analysis;
    const QString q = a.measuredQ ? Scientific(*a.measuredQ, NumberFormat::Scientific2) : Tr::tr("non determinato");
    const QString lines = Tr::tr("fris = %1 Hz\nf1 = %2\nf2 = %3\nQ misurato = %4\n")
                              .arg(Scientific(curve.sweep.resonance.fris, NumberFormat::Scientific4), EdgeText(a.f1),
                                   EdgeText(a.f2), q);
    PrintResult(commandLine, lines);
}

bool AnyFigure(const CommandLine& c) { return c.pngFile || c.svgFile || c.pdfFile; }

int RunCompute(const CommandLine& commandLine) { return RunComputeLine(commandLine); }

// The empty list of measured peaks is right here, since the table sends a resonance run this way
// only without a measurements file.
int RunResonance(const CommandLine& commandLine) { return RunResonanceLine(commandLine, {}); }

int RunSpectrum(const CommandLine& commandLine) { return RunSpectrumLine(commandLine); }

// Every command that writes only text or CSV; a new one joins here with the arguments it takes.
constexpr TextCommand kTextCommands[] = {
    {[](const CommandLine& c) { return c.fitFree.has_value(); }, RunFitBatch},
    {[](const CommandLine& c) { return c.resonance && !AnyFigure(c) && !c.measurementsFile; }, RunResonance},
    {[](const CommandLine& c) { return c.spectrum && !AnyFigure(c); }, RunSpectrum},
    {[](const CommandLine& c) { return c.compute && !c.resonance && !c.graph && !AnyFigure(c); }, RunCompute},
    {[](const CommandLine& c) { return c.action == CommandLine::Action::SaveStudy; }, SaveStudy},
};

} // namespace

const TextCommand* FindTextCommand(const CommandLine& commandLine)
{
    // All the rows but the last test only what was asked for, not the action, so without this
    // check another action with, say, spectrum set would be taken as a text command.
    if (commandLine.action != CommandLine::Action::Batch && commandLine.action != CommandLine::Action::SaveStudy)
        return nullptr;
    // The first row that matches wins: with fitFree set the fit runs, even if resonance is set
    // too. The pointer returned is into a constant table and stays valid for the whole program.
    for (const TextCommand& command : kTextCommands)
        if (command.takes(commandLine))
            return &command;
    return nullptr;
}

WorkRunner CommandLineRunner()
{
    // The progress callback ignores how far the work has got; its answer turns false after a
    // signal, which asks the work to stop.
    return [](const CommandWork& work) {
        return RunReporting(
            work, [](double, std::int64_t) { return !InterruptRequested(); },
            [](const Fault& fault) { ReportMessage(nullptr, QString::fromUtf8(fault.what())); });
    };
}

int RunComputeLine(const CommandLine& commandLine, const GraphFigure& figure)
{
    // SIGINT, SIGTERM and SIGHUP stop the work as Annulla does; the program ends by the signal once it has stopped.
    const InterruptibleScope interruptible;
    // Must exist before any work starts, since a message reported earlier would not count in the
    // exit status.
    const MessagesToStandardError messages;
    SimulationState state;
    bool computed = false;
    // Without compute nothing is simulated: state stays as constructed and computed false, yet the
    // figure may still be called below.
    if (commandLine.compute && ComputeValuesWith(CommandLineRunner(), state, commandLine.texts)) {
        computed = true;
        PrintResults(commandLine, state);
        if (commandLine.exact)
            PrintExactPeak(commandLine, state);
        if (commandLine.csvFile || commandLine.csvItFile) {
            // Where there is no steady state the exact peak's fault has said so: the CSV goes without the column.
            const ExactCsvColumn exact =
                commandLine.exact ? ChooseExactCsvColumn(state.parameters, true) : ExactCsvColumn{};
            const std::uint64_t columnBytes = exact.BytesFor(state.parameters.N);
            // One producer serves both files. It holds state and the exact column by reference, so
            // both must outlive the writes; the dialect is passed separately.
            const CsvProducer produce = [&](const TextSink& sink, const ProgressCallback& progress) {
                WriteSteadyStateCsv(state.parameters, state.dt, state.buffers, sink, progress, exact.get());
            };
            for (const auto& [file, dialect] : {std::pair{&commandLine.csvFile, CsvDialect::Plain},
                                                {&commandLine.csvItFile, CsvDialect::Italian}})
                if (*file)
                    WriteCsvFileWith(CommandLineRunner(), nullptr, **file, columnBytes, produce, dialect);
        }
    }
    // A message so far, such as one from a CSV that could not be written, or a signal cancels the
    // figure. The last test also drops it when compute was asked for but did not finish.
    if (figure && !messages.failed() && !InterruptRequested() && commandLine.graph && (computed || !commandLine.compute))
        figure(state, computed, messages.failed());
    // Read again after the figure, so that a message reported while drawing counts too.
    return messages.failed() ? kFailed : 0;
}

int RunResonanceLine(const CommandLine& commandLine, const std::vector<MeasuredPeak>& measured,
                     const CurveFigures& figures)
{
    const InterruptibleScope interruptible;
    const MessagesToStandardError messages;
    // Zero threads means no number was chosen, and the default count is used.
    const unsigned workers = commandLine.threads > 0 ? commandLine.threads : DefaultWorkerCount();
    std::optional<ResonanceCurve> curve = ComputeResonanceCurve(
        CommandLineRunner(), commandLine.texts,
        [&](const ResonanceFigures& resonance) {
            // The limits depend on fris, known only inside the run, so they are settled in this
            // callback. Each is filled in on its own: with only from = 100 given, the range goes
            // from 100 to fris * kResonanceRangeFactor.
            return CheckLogSpacedRange(commandLine.from.value_or(resonance.fris / kResonanceRangeFactor),
                                       commandLine.to.value_or(resonance.fris * kResonanceRangeFactor),
                                       commandLine.points);
        },
        workers);
    bool unsimulated = false;
    if (curve) {
        // Attached before the exports and the callback, so that the CSV and the figures receive
        // the curve with its measured peaks.
        curve->measured = measured;
        PrintFigures(commandLine, *curve);
        // Printed directly rather than reported, so some missing points alone leave the exit
        // status at 0.
        if (const QString note = MissingPointsNote(*curve); !note.isEmpty())
            PrintError(note + QLatin1Char('\n'));
        // The exact curve alone is no resonance curve of the simulation: a run with no point simulated has failed.
        const std::vector<SweepPoint>& points = curve->sweep.points;
        // none_of is also true of an empty list, so a curve without points fails as well. The
        // files are still written; only the status changes.
        unsimulated = std::none_of(points.begin(), points.end(),
                                   [](const SweepPoint& point) { return point.simulated.has_value(); });
        if (commandLine.csvFile)
            ExportResonanceCsv(*curve, nullptr, *commandLine.csvFile);
        if (commandLine.csvItFile)
            ExportResonanceCsv(*curve, nullptr, *commandLine.csvItFile, CsvDialect::Italian);
        if (figures)
            figures(*curve);
    }
    // With no curve, unsimulated is still false and the status rests on the messages alone.
    return messages.failed() || unsimulated ? kFailed : 0;
}

int RunSpectrumLine(const CommandLine& commandLine, const SpectrumFigures& figures)
{
    const InterruptibleScope interruptible;
    const MessagesToStandardError messages;
    std::optional<Spectrum> spectrum;
    // The fields are read inside the work, so a fault in them is reported by the runner. The
    // runner's result is not needed: spectrum stays empty if the work throws.
    CommandLineRunner()([&](const ProgressCallback& progress) {
        spectrum = ComputeSpectrum(ReadCircuitParameters(commandLine.texts), commandLine.harmonics, progress);
    });
    // Needed beside messages.failed(), because the simulation's fault goes out through PrintError,
    // which does not pass through the reporter and so does not set that flag.
    bool simulationFaulted = false;
    if (spectrum) {
        PrintResult(commandLine, DistortionBlock(spectrum->exact, false));
        if (spectrum->simulated)
            PrintResult(commandLine, DistortionBlock(*spectrum->simulated, true));
        if (spectrum->simulationFault) {
            // The exact lines stand; the simulation's fault is told as every command tells one.
            PrintError(QString::fromStdString(*spectrum->simulationFault) + QLatin1Char('\n'));
            simulationFaulted = true;
        }
        if (commandLine.csvFile)
            ExportSpectrumCsv(*spectrum, nullptr, *commandLine.csvFile);
        if (commandLine.csvItFile)
            ExportSpectrumCsv(*spectrum, nullptr, *commandLine.csvItFile, CsvDialect::Italian);
        if (figures)
            figures(*spectrum);
    }
    return messages.failed() || simulationFaulted ? kFailed : 0;
}

} // namespace rlc
