#pragma once

// A study: what a teacher prepares for a class, saved whole as one JSON file (.rlcstudio) that every front end reads
// and writes with the same bytes.

#include "core/circuit_parameters.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rlc {

/// The schema version this program writes; it reads every 1.x and refuses a newer major version.
inline constexpr int kStudyMajorVersion = 1;
inline constexpr int kStudyMinorVersion = 0;

/// The largest study file read: a study holds texts and a measured table, never samples.
inline constexpr std::uint64_t kStudyMaxBytes = 10ull * 1024 * 1024;

/// The file name extension of a study, with its dot.
inline constexpr std::string_view kStudyExtension = ".rlcstudio";

/// What the plot window shows over the graph.
struct StudyView {
    bool traceVC = false, traceVL = false, traceE = false;
    bool exactSolution = false; // "Soluzione esatta"
    bool commonScale = false;   // "Scala comune"
    bool numberedAxes = false;  // "Assi numerati"
    bool scope = false;         // "Vista oscilloscopio"

    bool operator==(const StudyView&) const = default;
};

/// The resonance window's range and points, as their fields hold them (empty: the defaults around fris).
struct StudyResonance {
    std::string from, to, points;

    bool operator==(const StudyResonance&) const = default;
};

/// A measured table as the measurements window holds it: its cells as typed, and how to read them.
struct StudyMeasurements {
    std::string kind;                         // "risonanza", "forma d'onda", or empty when there is no table
    std::vector<std::string> columns;         // the header's cells ("f [Hz]", "VR [mV]")
    std::vector<std::vector<std::string>> rows;
    std::vector<bool> excluded;               // one a row: left out of the fit, still shown
    std::string measuringResistor;            // the field's text, ohm
    std::string reading;                      // "picco", "picco-picco" or "efficace"
    std::int32_t probeFactor = 1;             // 1 or 10

    bool operator==(const StudyMeasurements&) const = default;
};

/// The fit's choices and, once it ran, its result as the window showed it.
struct StudyFit {
    std::vector<std::string> freeValues; // among "E", "R", "L", "C"
    std::vector<std::string> result;     // the result's lines, as printed ("R = 1.6600E+01 ± 1.2E-01 ohm")

    bool operator==(const StudyFit&) const = default;
};

/// Everything a study holds. `unknown` keeps, as JSON text of one object, the keys a newer minor version wrote, so
/// that saving the study again keeps them.
struct Study {
    ParameterTexts fields = DefaultTexts();
    std::string title;
    std::string notes;
    StudyResonance resonance;
    StudyView view;
    StudyMeasurements measurements;
    StudyFit fit;
    std::string unknown = "{}";

    bool operator==(const Study&) const = default;
};

/// Why a study could not be read: the Italian sentence a user reads, naming what and where.
struct StudyError {
    std::string message;
};

/// Returns the file's bytes for `study`: UTF-8 JSON, keys in a fixed order, two spaces of indent, a final line break.
/// Texts that are not valid UTF-8 have their bad bytes replaced by U+FFFD.
std::string WriteStudy(const Study& study);

/// Why a study written as `bytes` would not open again (above kStudyMaxBytes), or an empty text: a front end
/// refuses to save it rather than write a file it then refuses.
std::string StudyTooLargeToSave(std::string_view bytes);

/// Reads a study from the bytes of a file; on a file that is not a study of a version this program reads, returns
/// the reason and no study.
std::optional<Study> ReadStudy(std::string_view bytes, StudyError& error);

} // namespace rlc
