#include "command_line.h"

#include "commands.h"
#include "controls.h"
#include "graph_drawing.h"
#include "module1.h"
#include "plot_area.h"
#include "plot_export.h"
#include "sample_record.h"
#include "whole_file.h"

#include <QCommandLineParser>
#include <QFile>
#include <QIODevice>

#include <array>
#include <cstdio>
#include <utility>

namespace rlc {

namespace {

constexpr int kFailed = 1;

const char* const kSynopsis =
    "rlc_circuit [--calcola] [--csv FILE] [--grafico regime|transitorio (--png FILE | --svg FILE)] [CAMPO=VALORE ...]";

// The fields by the names the main window shows next to them.
constexpr std::array<std::pair<const char*, std::string ParameterTexts::*>, 7> kFields = {{
    {"E", &ParameterTexts::E},
    {"R", &ParameterTexts::R},
    {"C", &ParameterTexts::C},
    {"L", &ParameterTexts::L},
    {"f", &ParameterTexts::f},
    {"N", &ParameterTexts::N},
    {"NP", &ParameterTexts::NP},
}};

void Print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

// Reads the KEY=VALUE arguments into the texts; returns why one is refused, or an empty text.
QString ReadFields(const QStringList& arguments, CommandLine& commandLine)
{
    QStringList seen;
    for (const QString& argument : arguments) {
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString key = argument.left(equals);
        const auto field = std::find_if(kFields.begin(), kFields.end(),
                                        [&](const auto& entry) { return key == QLatin1String(entry.first); });
        if (equals < 0 || field == kFields.end())
            return QStringLiteral("argomento non valido \"%1\": i campi si scrivono CAMPO=VALORE, con CAMPO fra "
                                  "E, R, C, L, f, N e NP.")
                .arg(argument);
        if (seen.contains(key))
            return QStringLiteral("il campo %1 è dato due volte.").arg(key);
        seen.append(key);
        commandLine.texts.*(field->second) = argument.mid(equals + 1).toStdString();
        commandLine.fieldsGiven = true;
    }
    return {};
}

// Checks that the options asked go together; returns why not, or an empty text.
QString CheckCombination(const CommandLine& c)
{
    if (!c.csvFile.isEmpty() && !c.compute)
        return QStringLiteral("--csv va usato con --calcola.");
    if (!c.graph && (!c.pngFile.isEmpty() || !c.svgFile.isEmpty()))
        return QStringLiteral("--png e --svg vanno usati con --grafico.");
    if (c.graph && c.pngFile.isEmpty() == c.svgFile.isEmpty())
        return QStringLiteral("--grafico vuole uno solo fra --png FILE e --svg FILE.");
    return {};
}

bool WriteCsv(const Module1& state, const QString& fileName)
{
    SampleRecord period(state.parameters.N, state.dt, 1, false);
    if (period.keepsNothing()) {
        ReportMessage(nullptr, QString::fromStdString(period.shortfall()));
        return false;
    }
    period.Append(1, state.buffers);
    const auto write = [&](QIODevice& device, QString& reason) { return WriteSamplesCsv(period, device, reason); };
    if (fileName != QLatin1String("-"))
        return WriteWholeFile(nullptr, fileName, write);
    QFile out;
    QString reason;
    if (!out.open(stdout, QIODevice::WriteOnly) || !write(out, reason) || !out.flush()) {
        ReportMessage(nullptr, QStringLiteral("Impossibile scrivere i campioni sullo standard output: %1.")
                                   .arg(reason.isEmpty() ? out.errorString() : reason));
        return false;
    }
    return true;
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments)
{
    CommandLine commandLine;
    commandLine.texts = DefaultTexts();
    commandLine.usage = QStringLiteral("Uso: ") + QString::fromUtf8(kSynopsis);

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Circuito RLC serie: la corrente in un circuito risonante serie pilotato da un'onda quadra.\n"
        "Senza --calcola né --grafico apre la finestra principale, con i campi dati al posto dei testi iniziali."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Mostra questo aiuto ed esce."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Mostra la versione del programma ed esce."));
    const QCommandLineOption compute(
        QStringLiteral("calcola"),
        QStringLiteral("Calcola iserie di picco, fris e Qris come il pulsante \"calcola valori\" e li scrive in tre "
                       "righe, senza aprire finestre."));
    const QCommandLineOption csv(QStringLiteral("csv"),
                                 QStringLiteral("Con --calcola, scrive in FILE (\"-\" per lo standard output) i "
                                                "campioni del periodo a regime, in formato CSV."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption graph(QStringLiteral("grafico"),
                                   QStringLiteral("Disegna, senza mostrarlo, il grafico a regime o con il transitorio "
                                                  "iniziale e lo salva con la sua legenda in --png o --svg."),
                                   QStringLiteral("regime|transitorio"));
    const QCommandLineOption png(QStringLiteral("png"), QStringLiteral("Con --grafico, salva l'immagine PNG in FILE."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption svg(QStringLiteral("svg"), QStringLiteral("Con --grafico, salva l'immagine SVG in FILE."),
                                 QStringLiteral("FILE"));
    for (const QCommandLineOption* option : {&help, &version, &compute, &csv, &graph, &png, &svg})
        parser.addOption(*option);
    parser.addPositionalArgument(
        QStringLiteral("CAMPO=VALORE"),
        QStringLiteral("Il testo di un campo della finestra principale: E [V], R [ohm], C [F], L [H], f [Hz], N "
                       "(numero campioni), NP (numero periodi visualizzati). I campi non dati hanno il testo che la "
                       "finestra mostra all'apertura."),
        QStringLiteral("[CAMPO=VALORE ...]"));

    QStringList helpLines = parser.helpText().split(QLatin1Char('\n'));
    if (!helpLines.isEmpty())
        helpLines.front() = commandLine.usage;
    while (!helpLines.isEmpty() && helpLines.back().isEmpty())
        helpLines.removeLast();
    helpLines << QString() << QStringLiteral("Stato d'uscita:")
              << QStringLiteral("  0   il comando è riuscito")
              << QStringLiteral("  1   un errore del calcolo, con il messaggio che mostra la finestra,")
              << QStringLiteral("      o un file che non si può scrivere")
              << QStringLiteral("  2   un argomento non valido");
    commandLine.help = helpLines.join(QLatin1Char('\n')) + QLatin1Char('\n');

    if (!parser.parse(arguments)) {
        commandLine.error = parser.errorText();
        return commandLine;
    }
    if (parser.isSet(help)) {
        commandLine.action = CommandLine::Action::Help;
        return commandLine;
    }
    if (parser.isSet(version)) {
        commandLine.action = CommandLine::Action::Version;
        return commandLine;
    }
    for (const QCommandLineOption* option : {&csv, &graph, &png, &svg})
        if (parser.values(*option).size() > 1)
            commandLine.error = QStringLiteral("l'opzione --%1 è data più volte.").arg(option->names().back());
    if (!commandLine.error.isEmpty())
        return commandLine;
    commandLine.compute = parser.isSet(compute);
    commandLine.csvFile = parser.value(csv);
    commandLine.pngFile = parser.value(png);
    commandLine.svgFile = parser.value(svg);
    if (parser.isSet(graph)) {
        const QString kind = parser.value(graph);
        if (kind != QLatin1String("regime") && kind != QLatin1String("transitorio")) {
            commandLine.error = QStringLiteral("--grafico vuole regime o transitorio, non \"%1\".").arg(kind);
            return commandLine;
        }
        commandLine.graph =
            kind == QLatin1String("transitorio") ? CommandLine::Graph::Transient : CommandLine::Graph::SteadyState;
    }
    commandLine.error = ReadFields(parser.positionalArguments(), commandLine);
    if (commandLine.error.isEmpty())
        commandLine.error = CheckCombination(commandLine);
    if (commandLine.error.isEmpty() && (commandLine.compute || commandLine.graph))
        commandLine.action = CommandLine::Action::Batch;
    return commandLine;
}

int RunBatch(const CommandLine& commandLine)
{
    bool failed = false;
    const FaultReporter previous = SetFaultReporter([&failed](QWidget*, const QString& message) {
        Print(stderr, message + QLatin1Char('\n'));
        failed = true;
    });
    Module1 state;
    if (commandLine.compute && ComputeValues(state, commandLine.texts, nullptr)) {
        const ResultTexts results = FormatResults(state);
        Print(stdout, QStringLiteral("iserie di picco = %1 A\nfris = %2 Hz\nQris = %3\n")
                          .arg(QString::fromStdString(results.iseriePicco), QString::fromStdString(results.fris),
                               QString::fromStdString(results.Qris)));
        std::fflush(stdout);
        if (!commandLine.csvFile.isEmpty())
            WriteCsv(state, commandLine.csvFile);
    }
    if (!failed && commandLine.graph) {
        // The plot area as the plot window holds it, drawn into without a window around it.
        PlotArea area(Twips(kPlotAreaTwips));
        GraphDrawing drawing(area);
        if (*commandLine.graph == CommandLine::Graph::Transient)
            PlotWithTransient(drawing, state, commandLine.texts, nullptr);
        else
            PlotSteadyState(drawing, state, commandLine.texts, nullptr);
        if (!failed) {
            const bool asPng = !commandLine.pngFile.isEmpty();
            SaveFigure(area, drawing.drawn(), nullptr, asPng ? commandLine.pngFile : commandLine.svgFile,
                       asPng ? FigureFormat::Png : FigureFormat::Svg);
        }
    }
    SetFaultReporter(previous);
    return failed ? kFailed : 0;
}

} // namespace rlc
