/*
 * Turns the spectrum's distortion figures into a block of text and its samples into a CSV file,
 * both from standard strings built elsewhere.
 */
#include "spectrum/spectrum_lines.h"

#include "files/whole_file.h"
#include "view/spectrum_texts.h"

#include <QIODevice>

#include <string>

namespace rlc {

QString DistortionBlock(const HarmonicDistortion& distortion, bool simulated)
{
    QString block;
    for (const std::string& line : DistortionLines(distortion, simulated))
        block += QString::fromStdString(line) + QLatin1Char('\n');
    return block;
}

bool ExportSpectrumCsv(const Spectrum& spectrum, QWidget* parent, const QByteArray& path, CsvDialect dialect)
{
    // Converted in full before WriteFile is called, so the callback has only bytes to write.
    const std::string text = ToCsvDialect(SpectrumCsv(spectrum), dialect);
    return WriteFile(parent, path, [&](QIODevice& device, QString& reason) {
               // A short count is a failure as much as -1 is; the device's own error then becomes
               // the reason.
               if (device.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()))
                   return true;
               reason = device.errorString();
               return false;
           }) == WriteOutcome::Written;
}

} // namespace rlc
