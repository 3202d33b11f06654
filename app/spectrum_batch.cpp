#include "spectrum_batch.h"

#include "analysis/spectrum.h"
#include "command_line.h"
#include "commands/commands.h"
#include "core/fault.h"
#include "spectrum/spectrum_figure.h"
#include "spectrum/spectrum_text.h"
#include "standard_streams.h"
#include "widgets/controls.h"

#include <QString>

#include <optional>
#include <utility>

namespace rlc {

namespace {

constexpr int kFailed = 1;

void PrintDistortion(const Spectrum& spectrum)
{
    PrintOut(DistortionLines(spectrum.exact, false).join(QLatin1Char('\n')) + QLatin1Char('\n'));
    if (spectrum.simulated)
        PrintOut(DistortionLines(*spectrum.simulated, true).join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

// The figure is drawn only where one is asked for, so the text and the CSV need no painting.
bool SaveFigures(const CommandLine& commandLine, const Spectrum& spectrum)
{
    if (!commandLine.pngFile && !commandLine.svgFile && !commandLine.pdfFile)
        return true;
    const SpectrumChart chart(spectrum, SpectrumAxis::Linear);
    bool saved = true;
    for (const auto& [file, format] : {std::pair{&commandLine.pngFile, FigureFormat::Png},
                                       {&commandLine.svgFile, FigureFormat::Svg},
                                       {&commandLine.pdfFile, FigureFormat::Pdf}})
        if (*file && !SaveSpectrumFigure(chart, nullptr, TargetPath(**file), format))
            saved = false;
    return saved;
}

} // namespace

int RunSpectrumBatch(const CommandLine& commandLine)
{
    bool failed = false;
    const FaultReporter previous = SetFaultReporter([&failed](QWidget*, const QString& message) {
        PrintError(message + QLatin1Char('\n'));
        failed = true;
    });
    std::optional<Spectrum> spectrum;
    RunWithProgress(nullptr, [&](const ProgressCallback& progress) {
        spectrum = ComputeSpectrum(ReadCircuitParameters(commandLine.texts), commandLine.harmonics, progress);
    });
    if (spectrum) {
        PrintDistortion(*spectrum);
        if (spectrum->simulationFault) {
            PrintError(QString::fromStdString(*spectrum->simulationFault) + QLatin1Char('\n'));
            failed = true;
        }
        if (commandLine.csvFile && !ExportSpectrumCsv(*spectrum, nullptr, TargetPath(*commandLine.csvFile)))
            failed = true;
        if (!SaveFigures(commandLine, *spectrum))
            failed = true;
    }
    SetFaultReporter(previous);
    return failed ? kFailed : 0;
}

} // namespace rlc
