#include "resonance/resonance_curve.h"

#include "files/whole_file.h"
#include "view/resonance_texts.h"

#include <QIODevice>

#include <string>
#include <utility>

namespace rlc {

ResonanceCurve AnalyseCurve(ResonanceSweep sweep)
{
    ResonanceAnalysis analysis = AnalyseResonance(sweep);
    return {std::move(sweep), std::move(analysis)};
}

bool WriteResonanceCsv(const ResonanceSweep& sweep, QIODevice& device, QString& reason)
{
    const std::string text = ResonanceCsvText(sweep);
    if (device.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        reason = device.errorString();
        return false;
    }
    return true;
}

bool ExportResonanceCsv(const ResonanceSweep& sweep, QWidget* parent, const QByteArray& path)
{
    return WriteFile(parent, path, [&](QIODevice& device, QString& reason) {
               return WriteResonanceCsv(sweep, device, reason);
           }) == WriteOutcome::Written;
}

} // namespace rlc
