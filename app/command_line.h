#pragma once

#include "circuit_parameters.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace rlc {

/// What the program's arguments ask for.
struct CommandLine {
    enum class Action { Window, Help, Version, Batch };
    enum class Graph { SteadyState, Transient };

    Action action = Action::Window;
    bool compute = false;            // --calcola
    QString csvFile;                 // --csv, "-" for standard output; empty when not asked
    bool exact = false;              // --esatto
    std::optional<Graph> graph;      // --grafico regime or transitorio
    QString pngFile, svgFile;        // --png, --svg
    ParameterTexts texts;            // the window's default texts, with the fields given in their place
    bool fieldsGiven = false;
    QString error;                   // why the arguments are refused, or empty
    QString usage;                   // the synopsis line
    QString help;                    // the whole --help text
};

/// Reads the arguments (the program's name first) under a running QCoreApplication; sets `error` for a bad one.
CommandLine ParseCommandLine(const QStringList& arguments);

} // namespace rlc
