#include "resonance_batch.h"

#include "command_line.h"
#include "resonance/resonance_figure.h"
#include "resonance/resonance_plot.h"
#include "standard_streams.h"
#include "text_commands.h"

namespace rlc {

int RunResonanceBatch(const CommandLine& commandLine)
{
    return RunResonanceLine(commandLine, [&](const ResonanceCurve& curve) {
        if (!(commandLine.pngFile || commandLine.svgFile || commandLine.pdfFile))
            return;
        const ResonanceChart chart(curve);
        if (commandLine.pngFile)
            SaveResonanceFigure(chart, nullptr, *commandLine.pngFile, FigureFormat::Png);
        if (commandLine.svgFile)
            SaveResonanceFigure(chart, nullptr, *commandLine.svgFile, FigureFormat::Svg);
        if (commandLine.pdfFile)
            SaveResonanceFigure(chart, nullptr, *commandLine.pdfFile, FigureFormat::Pdf);
    });
}

} // namespace rlc
