#include "spectrum/spectrum_lines.h"

#include "files/whole_file.h"

#include <QCoreApplication>
#include <QIODevice>

#include <string>

namespace rlc {

namespace {

// The texts this file shows, through Qt's translation.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::SpectrumText)
};

} // namespace

QString PercentText(double share) { return QString::number(100.0 * share, 'f', 2); }

QStringList DistortionLines(const HarmonicDistortion& distortion, bool simulated)
{
    const QString which = simulated ? Tr::tr(" simulata") : QString();
    return {Tr::tr("THD iserie%1 = %2 %").arg(which, PercentText(distortion.thd)),
            Tr::tr("fondamentale%1 = %2 % del valore efficace").arg(which, PercentText(distortion.fundamentalShare))};
}

bool ExportSpectrumCsv(const Spectrum& spectrum, QWidget* parent, const QByteArray& path, CsvDialect dialect)
{
    const std::string text = ToCsvDialect(SpectrumCsv(spectrum), dialect);
    return WriteFile(parent, path, [&](QIODevice& device, QString& reason) {
               if (device.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()))
                   return true;
               reason = device.errorString();
               return false;
           }) == WriteOutcome::Written;
}

} // namespace rlc
