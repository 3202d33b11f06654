#include "batch_run.h"

#include "command_line.h"
#include "commands.h"
#include "controls.h"
#include "graph_drawing.h"
#include "simulation_state.h"
#include "plot_area.h"
#include "plot_export.h"
#include "resonance_batch.h"
#include "sample_record.h"
#include "whole_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QIODevice>

#include <cstdio>

namespace rlc {

namespace {

constexpr int kFailed = 1;

void Print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

void PrintResults(const SimulationState& state)
{
    const ResultTexts results = FormatResults(state);
    Print(stdout, QCoreApplication::translate("rlc::CommandLine", "iserie di picco = %1 A\nfris = %2 Hz\nQris = %3\n")
                      .arg(QString::fromStdString(results.iseriePicco), QString::fromStdString(results.fris),
                           QString::fromStdString(results.Qris)));
    std::fflush(stdout);
}

// Writes the steady-state period's samples to `fileName`, or to standard output for "-".
bool WriteCsv(const SimulationState& state, const QString& fileName)
{
    SampleRecord period(state.parameters.N, state.dt, 1, false);
    if (period.keepsNothing()) {
        ReportMessage(nullptr, QString::fromStdString(period.shortfall()));
        return false;
    }
    period.Append(1, state.buffers);
    const auto write = [&](QIODevice& device, QString& reason) { return WriteSamplesCsv(period, device, reason); };
    if (fileName != QLatin1String("-"))
        return WriteWholeFile(nullptr, fileName, write);
    QFile out;
    QString reason;
    if (!out.open(stdout, QIODevice::WriteOnly) || !write(out, reason) || !out.flush()) {
        ReportMessage(nullptr, QCoreApplication::translate("rlc::CommandLine",
                                                           "Impossibile scrivere i campioni sullo standard output: %1.")
                                   .arg(reason.isEmpty() ? out.errorString() : reason));
        return false;
    }
    return true;
}

// Draws the graph asked for into a plot area of the plot window's size, with no window around it, and saves it.
// `failed` is the flag the fault reporter sets while the graph runs.
void DrawAndSave(SimulationState& state, const CommandLine& commandLine, const bool& failed)
{
    PlotArea area(Twips(kPlotAreaTwips));
    GraphDrawing drawing(area);
    if (*commandLine.graph == CommandLine::Graph::Transient)
        PlotWithTransient(drawing, state, commandLine.texts, nullptr);
    else
        PlotSteadyState(drawing, state, commandLine.texts, nullptr);
    if (failed)
        return;
    const bool asPng = !commandLine.pngFile.isEmpty();
    SaveFigure(area, drawing.drawn(), nullptr, asPng ? commandLine.pngFile : commandLine.svgFile,
               asPng ? FigureFormat::Png : FigureFormat::Svg);
}

} // namespace

int RunBatch(const CommandLine& commandLine)
{
    if (commandLine.resonance)
        return RunResonanceBatch(commandLine);
    bool failed = false;
    const FaultReporter previous = SetFaultReporter([&failed](QWidget*, const QString& message) {
        Print(stderr, message + QLatin1Char('\n'));
        failed = true;
    });
    SimulationState state;
    if (commandLine.compute && ComputeValues(state, commandLine.texts, nullptr)) {
        PrintResults(state);
        if (!commandLine.csvFile.isEmpty())
            WriteCsv(state, commandLine.csvFile);
    }
    if (!failed && commandLine.graph)
        DrawAndSave(state, commandLine, failed);
    SetFaultReporter(previous);
    return failed ? kFailed : 0;
}

} // namespace rlc
