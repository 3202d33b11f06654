// The names a study's file gives the "Misure" panel's choices, for the page's part of the study that the panel keeps:
// the kind of measurements, the instrument's reading and the fit's free values, as the measurements window writes them.

#include "analysis/circuit_fit.h"
#include "view/measurement_texts.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>

EMSCRIPTEN_BINDINGS(study_measurements)
{
    emscripten::function("studyMeasurementKindName", +[](bool waveform) {
        return std::string(rlc::StudyMeasurementKindName(waveform));
    });
    emscripten::function("studyReadingName", +[](int index) { return std::string(rlc::StudyReadingName(index)); });
    emscripten::function("studyReadingIndex", +[](const std::string& name) { return rlc::StudyReadingIndex(name); });
    emscripten::function("studyFitParameterNames", +[] {
        emscripten::val names = emscripten::val::array();
        for (const rlc::FitParameter p : rlc::kFitParameters)
            names.call<void>("push", std::string(rlc::FitParameterName(p)));
        return names;
    });
}
