#include "view/resonance_texts.h"

#include "core/checked_math.h"

namespace rlc {

namespace {

void AppendNumber(std::string& row, double value) { row += detail::ShortText(value); }

// A field in double quotes where it holds a comma, a quote or a line break.
void AppendText(std::string& row, const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        row += text;
        return;
    }
    row += '"';
    for (const char c : text) {
        if (c == '"')
            row += '"';
        row += c;
    }
    row += '"';
}

} // namespace

std::string ResonanceCsvText(const ResonanceSweep& sweep)
{
    std::string text = "f [Hz],iserie di picco [A],esatta [A],prima armonica [A],errore\n";
    for (const SweepPoint& point : sweep.points) {
        AppendNumber(text, point.f);
        text += ',';
        if (point.simulated)
            AppendNumber(text, *point.simulated);
        text += ',';
        if (point.exact)
            AppendNumber(text, *point.exact);
        text += ',';
        AppendNumber(text, point.firstHarmonic);
        text += ',';
        if (const std::optional<PointFault>& fault = point.simulatedFault ? point.simulatedFault : point.exactFault)
            AppendText(text, fault->message);
        text += '\n';
    }
    return text;
}

} // namespace rlc
