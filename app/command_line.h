#pragma once

// The program's arguments read into what they ask for: the action, the fields' texts and the files to write.

#include "analysis/circuit_fit.h"
#include "core/circuit_parameters.h"
#include "io/measurement_table.h"
#include "io/study_file.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace rlc {

/// A study named on the command line, read once: the name's bytes as given and what the file held.
struct StudyFileRead {
    QByteArray name;
    Study study;
};

/// What the program's arguments ask for.
struct CommandLine {
    enum class Action { Window, Help, Version, Batch, SaveStudy };
    enum class Graph { SteadyState, Transient };

    Action action = Action::Window;
    bool compute = false;            // --calcola
    std::optional<QByteArray> csvFile; // --csv, the name's bytes as given; "-" for standard output
    bool exact = false;                // --esatto
    std::optional<Graph> graph;        // --grafico regime or transitorio
    std::optional<QByteArray> pngFile, svgFile, pdfFile; // --png, --svg, --pdf, as --csv
    std::optional<int> width; // --larghezza: the PNG figure's width in pixels, the graph drawn again at it
    struct Traces {
        bool vC = false, vL = false, e = false; // iserie is always drawn
    } traces;                        // --tracce
    bool commonScale = false;        // --scala-comune
    bool resonance = false;          // --risonanza
    std::optional<double> from, to;  // --da, --a: Hz; fris / 10 and 10 fris when not given
    std::int32_t points = 0;         // --punti
    unsigned threads = 0;            // --thread; 0 for one per hardware thread
    bool spectrum = false;           // --spettro
    std::int32_t harmonics = 0;      // --armoniche; kDefaultHarmonics when not given
    std::optional<QByteArray> measurementsFile; // --misure, the name's bytes as given
    std::optional<std::array<bool, 4>> fitFree;  // --adatta: E, R, L, C
    std::optional<double> measuringResistor;     // --r-misura, ohm; R's value when not given
    std::optional<MeasurementColumns> columns;   // --colonne, for a file without a header
    std::optional<QByteArray> csvItFile; // --csv-it: the same CSV for spreadsheets set to Italian
    std::optional<StudyFileRead> studyFile; // --studio, or a name ending in .rlcstudio among the fields
    std::optional<QByteArray> saveStudyFile; // --salva-studio
    Study study;                     // the study read, or the defaults; with --titolo and --note in its place
    ParameterTexts texts;            // the window's default texts, with the fields given in their place
    bool fieldsGiven = false;
    QString error;                   // why the arguments are refused, or empty
    bool parserRefused = false;      // the error is Qt's parser's own text, translated only under an application
    QString usage;                   // the synopsis line
    QString help;                    // the whole --help text

    /// Tells whether one of the files is "-", standard output, which then carries that file alone.
    bool WritesStandardOutput() const
    {
        for (const std::optional<QByteArray>* file :
             {&csvFile, &csvItFile, &pngFile, &svgFile, &pdfFile, &saveStudyFile})
            if (*file == "-")
                return true;
        return false;
    }
};

/// Reads the arguments as the bytes argv holds (the program's name first); sets `error` for a bad one. A study file
/// named is read here, once. Qt's own texts (the help and the parser's refusals) are Italian only under a running
/// QCoreApplication with the Italian translations; they come before the study is read.
CommandLine ParseCommandLine(const QList<QByteArray>& arguments);

} // namespace rlc
