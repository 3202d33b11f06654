#pragma once

#include "circuit_parameters.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace rlc {

/// What the program's arguments ask for.
struct CommandLine {
    enum class Action { Window, Help, Version, Batch };
    enum class Graph { SteadyState, Transient };

    Action action = Action::Window;
    bool compute = false;            // --calcola
    std::optional<QByteArray> csvFile; // --csv, the name's bytes as given; "-" for standard output
    bool exact = false;                // --esatto
    std::optional<Graph> graph;        // --grafico regime or transitorio
    std::optional<QByteArray> pngFile, svgFile; // --png, --svg, as --csv
    ParameterTexts texts;            // the window's default texts, with the fields given in their place
    bool fieldsGiven = false;
    QString error;                   // why the arguments are refused, or empty
    QString usage;                   // the synopsis line
    QString help;                    // the whole --help text
};

/// Reads the arguments as the bytes argv holds (the program's name first) under a running QCoreApplication; sets
/// `error` for a bad one.
CommandLine ParseCommandLine(const QList<QByteArray>& arguments);

} // namespace rlc
