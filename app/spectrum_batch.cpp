/*
 * Gives RunSpectrumLine a callback that saves the spectrum as PNG, SVG or PDF; printing, CSV and
 * exit status stay with that function, which calls back last and only if a spectrum was computed.
 */
#include "spectrum_batch.h"

#include "command_line.h"
#include "export/plot_export.h"
#include "spectrum/spectrum_chart.h"
#include "spectrum/spectrum_figure.h"
#include "standard_streams.h"
#include "text_commands.h"

#include <utility>

namespace rlc {

int RunSpectrumBatch(const CommandLine& commandLine)
{
    return RunSpectrumLine(commandLine, [&](const Spectrum& spectrum) {
        if (!(commandLine.pngFile || commandLine.svgFile || commandLine.pdfFile))
            return;
        // Drawn without an explicit size, and shared by the SVG, the PDF and a PNG for which no
        // width was given.
        const SpectrumChart chart(spectrum, SpectrumAxis::Linear);
        // The PNG at the width asked has its bars drawn again across it, as the window's "Salva immagine..." does.
        if (commandLine.pngFile && commandLine.width)
            SaveSpectrumFigure(SpectrumChart(spectrum, SpectrumAxis::Linear, SpectrumChartSizeFor(*commandLine.width)),
                               nullptr, *commandLine.pngFile, FigureFormat::Png);
        else if (commandLine.pngFile)
            SaveSpectrumFigure(chart, nullptr, *commandLine.pngFile, FigureFormat::Png);
        // Each pair points at the option itself: one star tests whether the file was asked for,
        // two give its name.
        for (const auto& [file, format] :
             {std::pair{&commandLine.svgFile, FigureFormat::Svg}, {&commandLine.pdfFile, FigureFormat::Pdf}})
            if (*file)
                SaveSpectrumFigure(chart, nullptr, **file, format);
    });
}

} // namespace rlc
