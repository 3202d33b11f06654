/*
 * Turns the raw argument bytes into one CommandLine that says what to do, or why the arguments are
 * refused. QCommandLineParser splits them by the definitions in Options; a chain of readers then
 * fills the CommandLine, and checks judge how the pieces go together. Readers and checks share one
 * convention: an empty text means success, and the first message stops the chain. The order
 * matters, because the study is read according to the options already stored, supplies the
 * fallbacks for the resonance range, and is overridden by the CAMPO=VALORE fields. The checks on
 * range and harmonics come last since they compute from the final fields.
 */
#include "command_line.h"
#include "text/figure_width.h"
#include "view/field_table.h"

#include "core/fault.h"
#include "core/memory_guard.h"
#include "core/number_text.h"
#include "analysis/resonance_sweep.h"
#include "analysis/spectrum.h"
#include "resonance/resonance_curve.h"
#include "io/study_file.h"
#include "files/read_file.h"
#include "files/whole_file.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <QLocale>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace rlc {

namespace {

// The continuation lines start with five spaces because ParseCommandLine puts the five characters
// of "Uso: " before the first one, and the commands then line up under each other. The text is not
// translated, only that prefix is.
const char* const kSynopsis =
    "rlc_circuit [--calcola] [--csv FILE] [--grafico regime|transitorio (--png FILE [--larghezza PIXEL] | --svg FILE\n"
    "                 | --pdf FILE) [--tracce iserie,vC,vL,e] [--scala-comune]] [--esatto] [CAMPO=VALORE ...]\n"
    "     rlc_circuit --risonanza [--da F1] [--a F2] [--punti K] [--thread T] [--csv FILE] [--png FILE [--larghezza PIXEL]]\n"
    "                 [--svg FILE] [--pdf FILE] [--misure FILE] [CAMPO=VALORE ...]\n"
    "     rlc_circuit --misure FILE --adatta [E,R,L,C] [--r-misura OHM] [--colonne f,I|f,VR|t,I|t,VR] [--csv FILE]\n"
    "                 [CAMPO=VALORE ...]\n"
    "     rlc_circuit --spettro [--armoniche K] [--csv FILE] [--png FILE [--larghezza PIXEL]] [--svg FILE] [--pdf FILE]\n"
    "                 [CAMPO=VALORE ...]\n"
    "     rlc_circuit --salva-studio FILE [--studio FILE] [--titolo TESTO] [--note TESTO] [--da F1] [--a F2]\n"
    "                 [--punti K] [CAMPO=VALORE ...]\n"
    "     rlc_circuit [FILE.rlcstudio] [CAMPO=VALORE ...]";
// The traces --tracce names, iserie first: it is drawn whether named or not.
constexpr std::array<const char*, 4> kTraceNames = {"iserie", "vC", "vL", "e"};
// Inclusive bound of --thread: 1024 is accepted, 1025 refused, and the refusal quotes this value.
constexpr int kMaxThreads = 1024;
// The commands whose results a CSV holds, and those that draw a figure: the help and the refusals name them from here.
constexpr std::array<const char*, 3> kCsvCommands = {"--calcola", "--risonanza", "--spettro"};
// Alternatives takes arrays of exactly three names, so a fourth command here or above needs its
// parameter type changed too.
constexpr std::array<const char*, 3> kFigureCommands = {"--grafico", "--risonanza", "--spettro"};

// The options' help and the arguments' errors, translated in the context rlc::CommandLine.
struct Tr {
    // The macro gives the struct a static tr(), so the free functions here and the initialisers of
    // Options can translate without being part of a QObject.
    Q_DECLARE_TR_FUNCTIONS(rlc::CommandLine)
};

// Built from pointer and length because a string_view need not end with a zero. The text is taken
// as UTF-8, unlike the arguments, which Bytes treats as Latin-1.
QString Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The parser reads each argument byte for byte as Latin-1, so that nothing is lost on the way: these are its bytes.
QByteArray Bytes(const QString& argument) { return argument.toLatin1(); }

// An argument in double quotes as field messages quote a text: cut at 40 characters, control characters escaped.
QString Quoted(const QString& argument) { return Text(detail::QuotedText(Bytes(argument).toStdString())); }

// "--grafico, --risonanza o --spettro", or with `each` before every name, "con --grafico, con --risonanza o con
// --spettro": the alternatives as a sentence lists them.
QString Alternatives(const std::array<const char*, 3>& commands, const QString& each = {})
{
    // With `each` empty the names are joined bare; otherwise it is put before each name, the last
    // included, so it must bring its own trailing space, as "con " does.
    QStringList names;
    for (const char* command : commands)
        names << each + QLatin1String(command);
    // The last name is taken off before the join, so the commas fall only between the others and "
    // o " comes once. takeLast needs a list that is not empty, which the array's fixed size of
    // three ensures.
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + Tr::tr(" o ") + last;
}

// "E, R, C, L, f, N e NP": the fields' names as a sentence lists them.
QString FieldNames()
{
    // Built from kParameterFields, the table ReadFields searches, so the names a refusal lists are
    // the names that are accepted.
    QStringList names;
    for (const ParameterField& field : kParameterFields)
        names << Text(field.name);
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + Tr::tr(" e ") + last;
}

// "E [V], ..., N (numero campioni), ...": each field with its unit, or a count with what it counts.
QString FieldsWithUnits()
{
    // A count has its meaning in lower case because it stands inside a sentence; the units are
    // left as they are, since their case carries meaning.
    QStringList fields;
    for (const ParameterField& field : kParameterFields)
        fields << (field.unit.empty() ? QStringLiteral("%1 (%2)").arg(Text(field.name), Text(MeaningOf(field)).toLower())
                                      : QStringLiteral("%1 [%2]").arg(Text(field.name), Text(field.unit)));
    return fields.join(QStringLiteral(", "));
}

// The options the program takes, added to a parser.
struct Options {
    // The members are both the definitions given to the parser and the keys with which the readers
    // ask isSet and value. Those with a last text such as FILE take a value; those without are
    // plain flags.
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, Tr::tr("Mostra questo aiuto ed esce.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               Tr::tr("Mostra la versione del programma ed esce.")};
    QCommandLineOption compute{QStringLiteral("calcola"),
                               Tr::tr("Calcola iserie di picco, fris e Qris come il pulsante \"calcola valori\" e li "
                                  "scrive in tre righe, senza aprire finestre.")};
    QCommandLineOption csv{QStringLiteral("csv"),
                           Tr::tr("Con --calcola, scrive in FILE (\"-\" per lo standard output) i campioni del "
                                  "periodo a regime, in formato CSV; con --risonanza, i punti della curva; con "
                                  "--spettro, le armoniche; con --adatta, le misure con il modello e i residui."),
                           QStringLiteral("FILE")};
    QCommandLineOption graph{QStringLiteral("grafico"),
                             Tr::tr("Disegna, senza mostrarlo, il grafico a regime o con il transitorio iniziale e lo "
                                "salva con gli assi numerati e la sua legenda in --png, --svg o --pdf."),
                             QStringLiteral("regime|transitorio")};
    QCommandLineOption png{QStringLiteral("png"),
                           Tr::tr("Con %1, salva l'immagine PNG in FILE.").arg(Alternatives(kFigureCommands)),
                           QStringLiteral("FILE")};
    // The three arg calls run one after the other, each filling the lowest marker left: the
    // commands go to %1, then the two limits to %2 and %3. The limits are the constants
    // ReadBatchOptions checks against, so help and check agree.
    QCommandLineOption width{QStringLiteral("larghezza"),
                             Tr::tr("Con --png e %1, la larghezza dell'immagine in pixel, da %2 a %3: il grafico è "
                                    "ridisegnato a quella larghezza, non ingrandito.")
                                 .arg(Alternatives(kFigureCommands))
                                 .arg(kMinFigureWidth)
                                 .arg(kMaxFigureWidth),
                             QStringLiteral("PIXEL")};
    QCommandLineOption svg{QStringLiteral("svg"),
                           Tr::tr("Con %1, salva l'immagine SVG in FILE.").arg(Alternatives(kFigureCommands)),
                           QStringLiteral("FILE")};
    QCommandLineOption pdf{QStringLiteral("pdf"),
                           Tr::tr("Con %1, salva in FILE la pagina PDF che \"Stampa...\" stampa, in grafica vettoriale.")
                               .arg(Alternatives(kFigureCommands)),
                           QStringLiteral("FILE")};
    QCommandLineOption traces{QStringLiteral("tracce"),
                              Tr::tr("Con --grafico, le tracce da disegnare, separate da virgole, fra iserie, vC, vL "
                                     "ed e; iserie c'è sempre."),
                              QStringLiteral("iserie,vC,vL,e")};
    QCommandLineOption commonScale{QStringLiteral("scala-comune"),
                                   Tr::tr("Con --grafico transitorio, disegna tutti i periodi sulla stessa scala, "
                                          "quella del picco più alto, invece di ognuno sul proprio picco.")};
    QCommandLineOption resonance{QStringLiteral("risonanza"),
                                 Tr::tr("Calcola la curva di risonanza, il picco di iserie in funzione di f, e scrive "
                                        "fris, i limiti f1 e f2 della banda a metà potenza e il Q misurato, senza "
                                        "aprire finestre.")};
    QCommandLineOption from{QStringLiteral("da"),
                            Tr::tr("Con --risonanza, la frequenza più bassa della curva (predefinita fris/10)."),
                            QStringLiteral("F1")};
    // A long option whose name has one letter, which Qt's help prints with a single dash; HelpText
    // rewrites that row. It looks for the value name F2, so changing the value name here means
    // changing the row there.
    QCommandLineOption to{QStringLiteral("a"),
                          Tr::tr("Con --risonanza, la frequenza più alta della curva (predefinita 10·fris)."),
                          QStringLiteral("F2")};
    QCommandLineOption points{QStringLiteral("punti"),
                              Tr::tr("Con --risonanza, il numero di punti, in scala logaritmica (predefinito %1).")
                                  .arg(kDefaultResonancePoints),
                              QStringLiteral("K")};
    QCommandLineOption threads{QStringLiteral("thread"),
                               Tr::tr("Con --risonanza, i thread che calcolano i punti (predefinito: uno per "
                                      "processore)."),
                               QStringLiteral("T")};
    QCommandLineOption spectrum{QStringLiteral("spettro"),
                                Tr::tr("Calcola lo spettro a regime, le armoniche di e(t), iserie, vC e vL, e scrive la "
                                       "distorsione armonica totale di iserie e la parte del suo valore efficace nella "
                                       "fondamentale, esatte e simulate, senza aprire finestre.")};
    QCommandLineOption harmonics{QStringLiteral("armoniche"),
                                 Tr::tr("Con --spettro, il numero K di armoniche, da 1 a N/2 (predefinito %1).")
                                     .arg(kDefaultHarmonics),
                                 QStringLiteral("K")};
    QCommandLineOption csvIt{QStringLiteral("csv-it"),
                             Tr::tr("Come --csv, ma per i fogli di calcolo in italiano: le celle separate da punti e "
                                    "virgola, i decimali con la virgola."),
                             QStringLiteral("FILE")};
    QCommandLineOption study{QStringLiteral("studio"),
                             Tr::tr("Legge lo studio FILE (.rlcstudio) prima delle altre opzioni, che ne cambiano i "
                                    "campi."),
                             QStringLiteral("FILE")};
    QCommandLineOption saveStudy{QStringLiteral("salva-studio"),
                                 Tr::tr("Scrive in FILE lo studio di quanto è dato (campi, titolo, note, intervallo "
                                        "della curva di risonanza) ed esce, senza calcolare."),
                                 QStringLiteral("FILE")};
    QCommandLineOption title{QStringLiteral("titolo"),
                             Tr::tr("Il titolo dello studio, in cima a ogni figura."), QStringLiteral("TESTO")};
    QCommandLineOption notes{QStringLiteral("note"),
                             Tr::tr("Le note dello studio, sotto il titolo di ogni figura."), QStringLiteral("TESTO")};
    QCommandLineOption exact{QStringLiteral("esatto"),
                             Tr::tr("Con --calcola, scrive anche il picco della soluzione esatta del circuito, "
                                    "\"iserie di picco esatta\"; con --grafico, disegna la soluzione esatta in "
                                    "tratteggio blu sopra la curva rossa.")};

    QCommandLineOption measurements{QStringLiteral("misure"),
                                    Tr::tr("Legge le misure da FILE (CSV, con un'intestazione come \"f [Hz],VR [V]\" o "
                                           "\"t [ms],I [A]\"): con --adatta vi adatta il circuito, con --risonanza "
                                           "ne disegna i punti sulla curva, con --grafico regime la forma d'onda, "
                                           "allineata al regime."),
                                    QStringLiteral("FILE")};
    // To the parser this option must have a value. The bare form that the help promises works
    // because WithFitList puts in "R" before parsing.
    QCommandLineOption fit{QStringLiteral("adatta"),
                           Tr::tr("Adatta alle misure il circuito, con liberi i valori della lista fra E, R, L e C "
                                  "separati da virgole (R se la lista manca), e scrive ognuno con la sua incertezza, "
                                  "chi2/gdl, fris e Qris."),
                           QStringLiteral("LISTA")};
    QCommandLineOption measuringResistor{QStringLiteral("r-misura"),
                                         Tr::tr("Con --misure, la resistenza ai cui capi si è misurata VR "
                                                "(predefinita: il valore di R)."),
                                         QStringLiteral("OHM")};
    QCommandLineOption columns{QStringLiteral("colonne"),
                               Tr::tr("Con --misure, le colonne di un file senza intestazione."),
                               QStringLiteral("f,I|f,VR|t,I|t,VR")};

    // Registers the options on the caller's parser, so it has to run before helpText and parse are
    // called on that parser.
    explicit Options(QCommandLineParser& parser)
    {
        // With this mode "-csv" means --csv; the parser's default would read it as the short
        // options c, s and v run together. It is also why WithFitList looks for "-adatta" beside
        // "--adatta".
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.setApplicationDescription(
            Tr::tr("Circuito RLC serie: la corrente in un circuito risonante serie pilotato da un'onda quadra.\n"
               "Senza --calcola né --grafico apre la finestra principale, con i campi dati al posto dei testi "
               "iniziali."));
        // The order here is the order of the help. A member left out of this list would be refused
        // as an unknown option when given on the command line.
        for (const QCommandLineOption* option :
             {&help, &version, &compute, &csv, &csvIt, &graph, &png, &width, &svg, &pdf, &traces, &commonScale, &exact,
              &resonance, &from, &to, &points, &threads, &spectrum, &harmonics, &study, &saveStudy, &title, &notes,
              &measurements, &fit, &measuringResistor, &columns})
            parser.addOption(*option);
        // This only adds to the help: the parser does not check positional arguments against it.
        // ReadStudyOptions and ReadFields decide which ones are valid.
        parser.addPositionalArgument(
            QStringLiteral("CAMPO=VALORE"),
            Tr::tr("Il testo di un campo della finestra principale: %1. I campi non dati hanno il testo che la "
                   "finestra mostra all'apertura.")
                .arg(FieldsWithUnits()),
            QStringLiteral("[CAMPO=VALORE ...]"));
    }
};

// Qt's help with the synopsis for its first line and the exit statuses at its end.
QString HelpText(const QCommandLineParser& parser, const QString& usage)
{
    // Qt's first line is its own usage line, replaced whole by `usage`, which may itself hold
    // several lines. In the row of --a, 11 characters are replaced by 11: the extra dash takes one
    // of the two spaces before the description, so the column of descriptions stays straight.
    QStringList lines = parser.helpText().split(QLatin1Char('\n'));
    if (!lines.isEmpty())
        lines.front() = usage;
    // Qt writes a one-letter long option with one dash; the synopsis, and every other long option, have two.
    for (QString& line : lines)
        if (line.startsWith(QStringLiteral("  -a <F2>  ")))
            line.replace(0, 11, QStringLiteral("  --a <F2> "));
    // Qt's text ends with a newline, which the split turns into an empty last line. Trailing
    // blanks are dropped so that exactly one, the empty text added below, separates the options
    // from the exit statuses.
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    lines << QString() << Tr::tr("Stato d'uscita:") << Tr::tr("  0   il comando è riuscito")
          << Tr::tr("  1   un errore del calcolo, con il messaggio che mostra la finestra,")
          << Tr::tr("      o un file che non si può scrivere, o un adattamento che non riesce")
          << Tr::tr("  2   un argomento non valido, o un file di misure che non si legge");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Reads the KEY=VALUE arguments into the texts; returns why one is refused, or an empty text.
QString ReadFields(const QStringList& arguments, CommandLine& commandLine)
{
    // Starts empty at each call and holds only keys from the arguments, so a field that the study
    // also sets is an override and not a duplicate.
    QStringList seen;
    for (const QString& argument : arguments) {
        // The first equals sign splits the argument, so a value may contain others: "R=a=b" gives
        // the key "R" and the text "a=b".
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        // The mirror of the test in ReadStudyOptions: an argument without an equals sign and with
        // the study's extension belongs there. "R=x.rlcstudio" has the sign, so it is read as a
        // field here.
        if (equals < 0 && argument.endsWith(QLatin1String(kStudyExtension.data(), kStudyExtension.size()),
                                            Qt::CaseInsensitive))
            continue; // the study, read before the fields

        // Without an equals sign the index is -1 and left returns the whole argument. A bare "R"
        // therefore matches a field's name, which is why the refusal below tests the index as
        // well. The comparison is exact, case included.
        const QString key = argument.left(equals);
        const auto field = std::find_if(kParameterFields.begin(), kParameterFields.end(),
                                        [&](const ParameterField& f) { return key == Text(f.name); });
        // Both texts go into one arg call, which fills the markers together: a "%2" typed by the
        // user inside the argument is shown as typed and not replaced by the field names.
        if (equals < 0 || field == kParameterFields.end())
            return Tr::tr("argomento non valido %1: i campi si scrivono CAMPO=VALORE, con CAMPO fra %2.")
                .arg(Quoted(argument), FieldNames());
        if (seen.contains(key))
            return Tr::tr("il campo %1 è dato due volte.").arg(key);
        seen.append(key);
        // The text is stored unread, through the member pointer of the field's table entry.
        // "R=abc" is accepted at this point; whether it is a number is settled when
        // ReadCircuitParameters reads the texts.
        commandLine.texts.*(field->text) = Bytes(argument.mid(equals + 1)).toStdString();
        // Set only by CAMPO=VALORE arguments; fields that come from a study leave it alone.
        commandLine.fieldsGiven = true;
    }
    return {};
}

// Reads --tracce's comma-separated names; returns why they are refused, or an empty text.
QString ReadTraces(const QString& list, CommandLine::Traces& traces)
{
    // Empty names are kept by the split and match no known trace, so "vC,,e" or an empty list is
    // refused.
    QStringList seen;
    for (const QString& name : list.split(QLatin1Char(','))) {
        const auto known = std::find_if(kTraceNames.begin(), kTraceNames.end(),
                                        [&](const char* trace) { return name == QLatin1String(trace); });
        if (known == kTraceNames.end())
            return Tr::tr("--tracce vuole dei nomi fra iserie, vC, vL ed e, separati da virgole, non %1.")
                .arg(Quoted(name));
        if (seen.contains(name))
            return Tr::tr("la traccia %1 è data due volte in --tracce.").arg(name);
        seen.append(name);
        // Each pass can only switch a trace on. For "vC,e" the first pass sets vC and the second
        // keeps it while setting e; "iserie" changes none of the three flags, as it has none of
        // its own.
        traces.vC = traces.vC || name == QLatin1String("vC");
        traces.vL = traces.vL || name == QLatin1String("vL");
        traces.e = traces.e || name == QLatin1String("e");
    }
    return {};
}

// Reads the options of a batch run; returns why they are refused, or an empty text.
QString ReadBatchOptions(const QCommandLineParser& parser, const Options& options, CommandLine& commandLine)
{
    // The parser's value() gives the last of several values, so a repeated option would silently
    // lose the earlier ones. Only options with a value are listed: a flag given twice says the
    // same thing twice. The options about measurements have the same check in
    // ReadMeasurementOptions.
    QString repeated; // the last option given more than once
    for (const QCommandLineOption* option :
         {&options.csv, &options.csvIt, &options.graph, &options.png, &options.width, &options.svg, &options.pdf,
          &options.traces, &options.from, &options.to, &options.points, &options.threads, &options.harmonics,
          &options.study, &options.saveStudy, &options.title, &options.notes})
        if (parser.values(*option).size() > 1)
            repeated = Tr::tr("l'opzione --%1 è data più volte.").arg(option->names().back());
    if (!repeated.isEmpty())
        return repeated;
    // These three are what was asked on the command line itself. ReadStudyOptions may later add
    // the study's own settings to exact and commonScale, so they must be stored before it runs.
    commandLine.compute = parser.isSet(options.compute);
    commandLine.exact = parser.isSet(options.exact);
    commandLine.commonScale = parser.isSet(options.commonScale);
    // Each option is paired with the address of the optional it fills; an option not given leaves
    // its optional empty, and the later checks read that as "not asked". The type is written out
    // on the first pair only, and the others take it from there.
    for (const auto& [option, file] :
         {std::pair{&options.csv, &commandLine.csvFile}, {&options.csvIt, &commandLine.csvItFile},
          {&options.png, &commandLine.pngFile}, {&options.svg, &commandLine.svgFile},
          {&options.pdf, &commandLine.pdfFile}, {&options.saveStudy, &commandLine.saveStudyFile}}) {
        if (!parser.isSet(*option))
            continue;
        *file = Bytes(parser.value(*option));
        // Refusing an empty name here lets the later code take a filled optional as a usable name.
        // A "-" passes: it stands for the standard output, and CheckCombination counts how many
        // files claim it.
        if (file->value().isEmpty())
            return Tr::tr("il nome del file di --%1 è vuoto.").arg(option->names().back());
    }
    if (parser.isSet(options.graph)) {
        const QString kind = parser.value(options.graph);
        if (kind != QLatin1String("regime") && kind != QLatin1String("transitorio"))
            return Tr::tr("--grafico vuole regime o transitorio, non %1.").arg(Quoted(kind));
        // The kind is one of the two words by now, so whatever is not transitorio is regime.
        commandLine.graph =
            kind == QLatin1String("transitorio") ? CommandLine::Graph::Transient : CommandLine::Graph::SteadyState;
    }
    if (parser.isSet(options.width)) {
        // toInt clears the flag for text such as "800px", for an empty text and for a number too
        // large for an int, so these are refused with the same message as a width outside the
        // limits. Both limits are accepted.
        bool read = false;
        const int pixels = parser.value(options.width).toInt(&read);
        // The user's text is filled in last, so a percent marker typed in it cannot catch one of
        // the numbers.
        if (!read || pixels < kMinFigureWidth || pixels > kMaxFigureWidth)
            return Tr::tr("--larghezza vuole un numero intero di pixel da %1 a %2, non %3.")
                .arg(kMinFigureWidth)
                .arg(kMaxFigureWidth)
                .arg(Quoted(parser.value(options.width)));
        commandLine.width = pixels;
    }
    if (parser.isSet(options.traces) && !commandLine.graph)
        return Tr::tr("--tracce va usato con --grafico.");
    // The answer of ReadTraces is returned as this function's own, so a check added below would be
    // skipped whenever --tracce is given.
    if (parser.isSet(options.traces))
        return ReadTraces(parser.value(options.traces), commandLine.traces);
    return {};
}

// Tells whether a file name ends with a dot and `suffix`, in any case.
bool EndsWith(const QByteArray& name, const char* suffix)
{
    // Only the name is put in lower case, so `suffix` has to be given in lower case. "curva.PNG"
    // ends with "png" in this sense; "curvapng", without the dot, does not.
    return name.toLower().endsWith(QByteArray(".") + suffix);
}

// Checks that each figure's file name does not say another format; returns why it does, or an empty text.
QString CheckFigureSuffixes(const CommandLine& c)
{
    // The window takes the format from the suffix: a name that says the other one is a slip, not a wish.
    if (c.pngFile && EndsWith(*c.pngFile, "svg"))
        return Tr::tr("--png scrive un'immagine PNG, ma il nome %1 finisce con .svg: per l'SVG si usa --svg.")
            .arg(Quoted(QString::fromLatin1(*c.pngFile)));
    // Only a suffix of another known format is refused. A name with no suffix, with an unrelated
    // one, or "-" passes, and the option alone decides the format.
    if (c.svgFile && EndsWith(*c.svgFile, "png"))
        return Tr::tr("--svg scrive un'immagine SVG, ma il nome %1 finisce con .png: per il PNG si usa --png.")
            .arg(Quoted(QString::fromLatin1(*c.svgFile)));
    // The name is turned into Latin-1 text only for Quoted, which turns it back into the same
    // bytes before quoting them.
    for (const auto& [file, option] : {std::pair{&c.pngFile, "--png"}, {&c.svgFile, "--svg"}})
        if (*file && EndsWith(**file, "pdf"))
            return Tr::tr("%1 scrive un'immagine, ma il nome %2 finisce con .pdf: per il PDF si usa --pdf.")
                .arg(QLatin1String(option), Quoted(QString::fromLatin1(**file)));
    // The marker %2 occurs twice in the message, and the one value fills both: for "pagina.svg" it
    // reads .svg and --svg.
    if (c.pdfFile && (EndsWith(*c.pdfFile, "png") || EndsWith(*c.pdfFile, "svg")))
        return Tr::tr("--pdf scrive una pagina PDF, ma il nome %1 finisce con .%2: per l'immagine si usa --%2.")
            .arg(Quoted(QString::fromLatin1(*c.pdfFile)),
                 EndsWith(*c.pdfFile, "png") ? QStringLiteral("png") : QStringLiteral("svg"));
    return {};
}

// Checks that the options asked go together; returns why not, or an empty text.
QString CheckCombination(const CommandLine& c)
{
    // The first rule broken gives the message, and several rules count on the ones above them
    // having passed, so their order is part of their meaning.
    if (c.saveStudyFile && (c.fitFree || c.measurementsFile))
        return Tr::tr("--salva-studio esclude --misure e --adatta.");
    // The settings exact and commonScale can come from the study only together with --grafico,
    // which is refused here anyway. A study that has them on can therefore still be read with
    // --studio and saved again.
    if (c.saveStudyFile && (c.compute || c.graph || c.resonance || c.spectrum || c.csvFile || c.csvItFile ||
                            c.pngFile || c.svgFile || c.pdfFile || c.exact || c.commonScale))
        return Tr::tr("--salva-studio scrive lo studio senza calcolare: esclude --calcola, --grafico, --risonanza, "
                      "--spettro e i file che scrivono.");
    if (c.saveStudyFile)
        return {};
    if (c.fitFree && !c.measurementsFile)
        return Tr::tr("--adatta va usato con --misure.");
    if (c.fitFree && (c.compute || c.graph || c.resonance || c.spectrum))
        return Tr::tr("--adatta esclude --calcola, --grafico, --risonanza e --spettro.");
    if ((c.measuringResistor || c.columns) && !c.measurementsFile)
        return Tr::tr("--r-misura e --colonne vanno usati con --misure.");
    // An empty optional differs from any value, so this refuses --misure without a graph as well
    // as with --grafico transitorio.
    if (c.measurementsFile && !c.fitFree && !c.resonance && c.graph != CommandLine::Graph::SteadyState)
        return Tr::tr("--misure va usato con --adatta, con --risonanza o con --grafico regime.");
    // A fit may write a CSV, while a rule further down ties --csv and --csv-it to --calcola.
    // Returning from this block keeps that rule from refusing a valid fit.
    if (c.fitFree) {
        if (c.pngFile || c.svgFile || c.pdfFile || c.exact)
            return Tr::tr("--adatta scrive i valori adattati e, con --csv o --csv-it, le misure e i residui: esclude "
                          "--png, --svg, --pdf ed --esatto.");
        return {};
    }
    // Together with the next rule this leaves at most one of resonance, spectrum and the pair
    // --calcola and --grafico, which may be given together.
    if (c.resonance && (c.compute || c.graph))
        return Tr::tr("--risonanza esclude --calcola e --grafico.");
    if (c.spectrum && (c.compute || c.graph || c.resonance))
        return Tr::tr("--spettro esclude --calcola, --grafico e --risonanza.");
    // As with --misure above, a missing graph is unequal to Transient, so --scala-comune alone is
    // refused too.
    if (c.commonScale && c.graph != CommandLine::Graph::Transient)
        return Tr::tr("--scala-comune va usato con --grafico transitorio.");
    if (c.exact && !c.compute && !c.graph)
        return Tr::tr("--esatto va usato con --calcola o con --grafico.");
    if (c.width && !((c.graph || c.resonance || c.spectrum) && c.pngFile))
        return Tr::tr("--larghezza va usato con --png e %1.").arg(Alternatives(kFigureCommands, Tr::tr("con ")));
    // An empty optional compared with "-" is false, so only the files really sent to the standard
    // output count. "--csv - --png curva.png" gives 1 and passes; "--csv - --png -" gives 2 and is
    // refused, since the two contents would run together in one stream.
    if (int{c.csvFile == "-"} + int{c.csvItFile == "-"} + int{c.pngFile == "-"} + int{c.svgFile == "-"} +
            int{c.pdfFile == "-"} >
        1)
        return Tr::tr("lo standard output (\"-\") può ricevere un solo file fra --csv, --csv-it, --png, --svg e --pdf.");
    // Every figure takes the format of its option, whichever command draws it.
    if (c.resonance || c.spectrum)
        return CheckFigureSuffixes(c);
    // The resonance and spectrum runs have returned by now, so --calcola is the only command left
    // that can fill a CSV. With --grafico alone there is none, and --csv is refused unless
    // --calcola is given too.
    for (const auto& [file, option] : {std::pair{&c.csvFile, "--csv"}, {&c.csvItFile, "--csv-it"}})
        if (*file && !c.compute)
            return Tr::tr("%1 va usato %2.").arg(QLatin1String(option), Alternatives(kCsvCommands, Tr::tr("con ")));
    if (!c.graph && (c.pngFile || c.svgFile || c.pdfFile))
        return Tr::tr("--png, --svg e --pdf vanno usati %1.").arg(Alternatives(kFigureCommands, Tr::tr("con ")));
    // Exactly one: none gives 0 and --png with --svg gives 2, both refused. FigureTarget in
    // batch_run.cpp depends on this, because after finding neither PNG nor PDF it reads svgFile
    // without testing it.
    if (c.graph && int{c.pngFile.has_value()} + int{c.svgFile.has_value()} + int{c.pdfFile.has_value()} != 1)
        return Tr::tr("--grafico vuole uno solo fra --png FILE, --svg FILE e --pdf FILE.");
    return CheckFigureSuffixes(c);
}

// Reads --misure and the options that go with it; returns why they are refused, or an empty text.
QString ReadMeasurementOptions(const QCommandLineParser& parser, const Options& options, CommandLine& c)
{
    // These four are left out of the list in ReadBatchOptions, so repeats are caught here. The
    // loop stops at the first one found.
    for (const QCommandLineOption* option : {&options.measurements, &options.fit, &options.measuringResistor,
                                             &options.columns})
        if (parser.values(*option).size() > 1)
            return Tr::tr("l'opzione --%1 è data più volte.").arg(option->names().back());
    if (parser.isSet(options.measurements)) {
        c.measurementsFile = Bytes(parser.value(options.measurements));
        if (c.measurementsFile->isEmpty())
            return Tr::tr("il nome del file di --misure è vuoto.");
    }
    // A filled fitFree is also what marks the run as a fit for CheckCombination and for the choice
    // of action in ParseCommandLine.
    if (parser.isSet(options.fit)) {
        const QString list = parser.value(options.fit);
        c.fitFree = ParseFitParameters(list.toStdString());
        if (!c.fitFree)
            return Tr::tr("--adatta vuole dei nomi fra E, R, L e C, separati da virgole, non %1.").arg(Quoted(list));
    }
    if (parser.isSet(options.measuringResistor)) {
        const QString text = parser.value(options.measuringResistor);
        try {
            c.measuringResistor = ParseNumber(text.toStdString(), "--r-misura");
        } catch (const Fault& fault) {
            return Tr::tr("--r-misura vuole una resistenza in ohm: %1").arg(QString::fromUtf8(fault.what()));
        }
        // Written as a negated comparison so that a NaN, for which no comparison holds, would be
        // refused along with zero and negative values.
        if (!(*c.measuringResistor > 0.0))
            return Tr::tr("--r-misura vuole una resistenza sopra zero, non %1.").arg(Quoted(text));
    }
    if (parser.isSet(options.columns)) {
        const QString text = parser.value(options.columns);
        c.columns = ParseMeasurementColumns(text.toStdString());
        if (!c.columns)
            return Tr::tr("--colonne vuole f,I, f,VR, t,I o t,VR, non %1.").arg(Quoted(text));
    }
    return {};
}

// "--adatta" with no list before another option, a field or the end means R: the parser wants a value, so it gets one.
QStringList WithFitList(QStringList arguments)
{
    // Works on its own copy of the list and starts at 1, past the program's name. "--adatta R=50"
    // becomes "--adatta R R=50", so the field is not swallowed as the list, while "--adatta R,L"
    // is left alone. The form "--adatta=R,L" equals neither spelling and needs no help.
    for (qsizetype k = 1; k < arguments.size(); ++k) {
        if (arguments[k] != QLatin1String("--adatta") && arguments[k] != QLatin1String("-adatta"))
            continue;
        const bool listFollows = k + 1 < arguments.size() && !arguments[k + 1].startsWith(QLatin1Char('-')) &&
                                 !arguments[k + 1].contains(QLatin1Char('='));
        // The inserted "R" is the next element the loop looks at, and since it is not the option
        // itself the loop moves on.
        if (!listFollows)
            arguments.insert(k + 1, QStringLiteral("R"));
    }
    return arguments;
}

// Why the parser refused the arguments, with what the user wrote quoted as every other message quotes it.
QString ParserError(const QCommandLineParser& parser)
{
    // Unknown options are reported one at a time, the first found, in this program's words. Other
    // refusals, such as an option without its value, keep the text of Qt.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
        return Tr::tr("opzione sconosciuta %1.").arg(Quoted(unknown.front()));
    return parser.errorText();
}

// A bound of the curve's range: a number, with an SI prefix if any, above zero.
// Where the option is not given, the study's text for it, if any, is read the same way.
QString ReadBound(const QCommandLineParser& parser, const QCommandLineOption& option, const std::string& studyText,
                  std::optional<double>& bound)
{
    // The option wins over the study's text. With neither, `bound` is left as it came, empty, and
    // that tells CheckRange that the default applies.
    if (!parser.isSet(option) && studyText.empty())
        return {};
    const QString text = parser.isSet(option) ? parser.value(option) : QString::fromStdString(studyText);
    const QString name = option.names().back();
    try {
        // A text from the study goes through the same reading and is refused under the option's
        // name too, so a message about --da can concern a range that was not typed.
        bound = ParseNumber(Bytes(text).toStdString(), ("--" + name).toStdString());
    } catch (const Fault& fault) {
        return Tr::tr("--%1 vuole una frequenza in Hz: %2").arg(name, QString::fromUtf8(fault.what()));
    }
    if (!(*bound > 0.0))
        return Tr::tr("--%1 vuole una frequenza sopra zero, non %2.").arg(name, Quoted(text));
    return {};
}

// The bounds the curve takes where not given: fris / 10 and 10 fris, or nothing where the fields fault (as the run will).
std::optional<std::pair<double, double>> DefaultRange(const ParameterTexts& texts)
{
    try {
        // The range is centred on fris on a logarithmic scale: with fris at 5000 Hz it goes from
        // 500 Hz to 50 kHz.
        const double fris = ComputeResonance(ReadCircuitParameters(texts)).fris;
        return std::pair{fris / kResonanceRangeFactor, fris * kResonanceRangeFactor};
    } catch (const Fault&) {
        return std::nullopt;
    }
}

// Reads --risonanza and the options that go with it; returns why they are refused, or an empty text.
QString ReadResonanceOptions(const QCommandLineParser& parser, const Options& options, CommandLine& c)
{
    // Three cases follow: saving a study, where the range is only stored; no resonance, where the
    // options are refused; and the resonance run, where they are read as numbers. Asking for both
    // --salva-studio and --risonanza takes the third, and CheckCombination refuses the pair later.
    c.resonance = parser.isSet(options.resonance);
    const bool anyGiven = parser.isSet(options.from) || parser.isSet(options.to) || parser.isSet(options.points) ||
                          parser.isSet(options.threads);
    if (c.saveStudyFile && !c.resonance) {
        // The study keeps the range as the resonance window's fields would hold it, to be read when it opens.
        if (parser.isSet(options.threads))
            return Tr::tr("--thread va usato con --risonanza.");
        // Only the options given replace the study's texts, so "--da 100" changes the lower bound
        // and keeps the upper one and the points read from --studio. The texts are stored without
        // being read as numbers.
        for (const auto& [option, text] : {std::pair{&options.from, &c.study.resonance.from},
                                           {&options.to, &c.study.resonance.to},
                                           {&options.points, &c.study.resonance.points}})
            if (parser.isSet(*option))
                *text = Bytes(parser.value(*option)).toStdString();
        return {};
    }
    // Reached only when no study is being saved, since there --da, --a and --punti are valid
    // without --risonanza. A range held by the study that was read raises no message here: only
    // the options count.
    if (!c.resonance)
        return anyGiven ? Tr::tr("--da, --a, --punti e --thread vanno usati con --risonanza.") : QString();
    // The study's texts are the fallback for both bounds, so ReadStudyOptions must have filled
    // c.study before this point.
    if (QString why = ReadBound(parser, options.from, c.study.resonance.from, c.from); !why.isEmpty())
        return why;
    if (QString why = ReadBound(parser, options.to, c.study.resonance.to, c.to); !why.isEmpty())
        return why;
    c.points = kDefaultResonancePoints;
    if (parser.isSet(options.points) || !c.study.resonance.points.empty()) {
        // The count rule and the memory check of the window's "punti", with its texts.
        const QString text = parser.isSet(options.points) ? parser.value(options.points)
                                                          : QString::fromStdString(c.study.resonance.points);
        try {
            // The reading and the memory check share one handler, so a fault from either is
            // reported under --punti, whether the count was typed or came from the study.
            c.points = ParseCount(Bytes(text).toStdString(), "punti", 2);
            CheckSweepPointsMemory(static_cast<std::uint64_t>(c.points));
        } catch (const Fault& fault) {
            return Tr::tr("--punti: %1").arg(QString::fromUtf8(fault.what()));
        }
    }
    if (parser.isSet(options.threads)) {
        const QString text = parser.value(options.threads);
        bool ok = false;
        // The range check comes before the cast to unsigned below; a negative number cast first
        // would turn into a huge count. Without the option c.threads is not touched.
        const int threads = text.toInt(&ok);
        if (!ok || threads < 1 || threads > kMaxThreads)
            return Tr::tr("--thread vuole un numero intero di thread da 1 a %1, non %2.").arg(kMaxThreads).arg(Quoted(text));
        c.threads = static_cast<unsigned>(threads);
    }
    return {};
}

// Reads --spettro and --armoniche; returns why they are refused, or an empty text.
QString ReadSpectrumOptions(const QCommandLineParser& parser, const Options& options, CommandLine& c)
{
    c.spectrum = parser.isSet(options.spectrum);
    if (!c.spectrum)
        return parser.isSet(options.harmonics) ? Tr::tr("--armoniche va usato con --spettro.") : QString();
    c.harmonics = kDefaultHarmonics;
    if (parser.isSet(options.harmonics)) {
        // The count rule of N and "punti", with its texts.
        try {
            // Only the count itself is read here. Its upper limit, N/2, depends on the fields,
            // which ReadFields has not read yet, so CheckHarmonics tests it at the end.
            c.harmonics = ParseCount(Bytes(parser.value(options.harmonics)).toStdString(), "armoniche", 1);
        } catch (const Fault& fault) {
            return Tr::tr("--armoniche: %1").arg(QString::fromUtf8(fault.what()));
        }
    }
    return {};
}

// K against the N of the fields, where N reads (a field at fault is the run's to report).
QString CheckHarmonics(const CommandLine& c)
{
    if (!c.spectrum)
        return {};
    try {
        const CircuitParameters parameters = ReadCircuitParameters(c.texts);
        // The halving is an integer division, so N = 7 allows 3 harmonics and N = 1 allows none.
        // That last case has its own message because a range from 1 to 0 would make no sense to
        // the user.
        if (parameters.N / 2 < 1)
            return Tr::tr("con N = %1 lo spettro non ha armoniche: le armoniche vanno da 1 a N/2, e servono N ≥ 2.")
                .arg(parameters.N);
        // With N = 100, K = 50 passes and 51 is refused. The default count is held to the same
        // limit, so a small N can bring this message even when --armoniche was not given.
        if (c.harmonics > parameters.N / 2)
            return Tr::tr("--armoniche %1 è troppo: con N = %2 le armoniche vanno da 1 a N/2 = %3.")
                .arg(c.harmonics)
                .arg(parameters.N)
                .arg(parameters.N / 2);
    } catch (const Fault&) {
    }
    return {};
}

// Reads the study --studio or a name ending in .rlcstudio gives, before the fields, and --titolo and --note over it;
// returns why they are refused, or an empty text.
QString ReadStudyOptions(const QCommandLineParser& parser, const Options& options, CommandLine& c)
{
    // Holds the one study allowed, whichever way it was given. It stays in scope to the end
    // because the last check has to know whether a study was read.
    std::optional<QString> named;
    if (parser.isSet(options.study))
        named = parser.value(options.study);
    for (const QString& argument : parser.positionalArguments()) {
        if (argument.contains(QLatin1Char('=')) ||
            !argument.endsWith(QLatin1String(kStudyExtension.data(), kStudyExtension.size()), Qt::CaseInsensitive))
            continue;
        // Catches --studio beside a positional study as well as two positional ones. The message
        // quotes the later one, the one that is not read.
        if (named)
            return Tr::tr("si può leggere un solo studio, non anche %1.").arg(Quoted(argument));
        named = argument;
    }
    if (named) {
        // Only --studio can bring an empty name here: a positional argument got this far because
        // it ends with the extension.
        const QByteArray name = Bytes(*named);
        if (name.isEmpty())
            return Tr::tr("il nome del file di --studio è vuoto.");
        StudyError error;
        std::optional<Study> study;
        QString why;
        // Two failures meet in one message. If the file cannot be read, its reason is copied into
        // `error` and `study` stays empty; if the bytes are not a valid study, ReadStudy fills
        // `error`. The view borrows the bytes, which live until the end of this if and else.
        if (const std::optional<QByteArray> bytes = ReadNamedFile(name, kStudyMaxBytes, FileKind::Stream, why))
            study = ReadStudy(std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())), error);
        else
            error.message = why.toStdString();
        if (!study)
            return Tr::tr("lo studio \"%1\" non si può leggere: %2.")
                .arg(DisplayFileName(name), QString::fromStdString(error.message));
        // The study is kept twice: studyFile holds it as it was read, with its name, while c.study
        // goes on to take the title, the notes, the range and the fields of the command line.
        c.studyFile = StudyFileRead{name, *study};
        c.study = *study;
        // Replaces the default texts as a whole. Run after ReadFields, this would wipe out the
        // fields given on the command line.
        c.texts = c.study.fields;
        // A graph's figure shows what the study's plot window shows, where the options do not say otherwise.
        if (c.graph && !parser.isSet(options.traces))
            c.traces = {c.study.view.traceVC, c.study.view.traceVL, c.study.view.traceE};
        // The option and the study are joined, so either one turns the overlay on. The test on the
        // graph keeps a study's setting from reaching the rule that ties --esatto to --calcola or
        // --grafico, which would refuse a run where nobody typed it.
        c.exact = c.exact || (c.graph && c.study.view.exactSolution);
        // Taken from the study only for the transient graph. Otherwise a steady-state graph of a
        // study with the common scale on would be refused by CheckCombination for an option not
        // given.
        c.commonScale = c.commonScale || (c.graph == CommandLine::Graph::Transient && c.study.view.commonScale);
    }
    // Comes after the study is loaded so that the option wins. An empty text counts as given and
    // clears the study's title; the notes work the same way.
    if (parser.isSet(options.title))
        c.study.title = Bytes(parser.value(options.title)).toStdString();
    if (parser.isSet(options.notes))
        c.study.notes = Bytes(parser.value(options.notes)).toStdString();
    // Resonance and spectrum are asked of the parser, because c.resonance and c.spectrum are
    // filled only by the readers that run after this one. A study that was read also makes the two
    // options acceptable.
    if ((parser.isSet(options.title) || parser.isSet(options.notes)) && !c.saveStudyFile && !c.graph &&
        !parser.isSet(options.resonance) && !parser.isSet(options.spectrum) && !named)
        return Tr::tr("--titolo e --note vanno usati con --salva-studio, %1.").arg(Alternatives(kFigureCommands));
    return {};
}

// The range's bounds in order, against the default of the one not given; returns why not, or an empty text.
QString CheckRange(const CommandLine& c)
{
    // With neither bound given the range is the default one, which needs no check.
    if (!c.resonance || (!c.from && !c.to))
        return {};
    const std::optional<std::pair<double, double>> range = DefaultRange(c.texts);
    // With one bound missing and fields at fault there is nothing to compare with; the run will
    // report the field. With both bounds given the default is not needed, and the comparison goes
    // on.
    if ((!c.from || !c.to) && !range)
        return {};
    // The zeros only complete the expression: where a bound is missing, the test above has made
    // sure that the default range exists.
    const double from = c.from.value_or(range ? range->first : 0.0), to = c.to.value_or(range ? range->second : 0.0);
    // Equal bounds are refused too. With fris at 1000 Hz and only "--da 20000" given, the upper
    // bound is 10000, and the message names it as 10·fris so the user sees where the number comes
    // from.
    if (from < to)
        return {};
    // The shortest digits that read back as the same double, so two bounds that differ only
    // slightly do not look equal in the message.
    const auto shown = [](double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); };
    const QString fromText = c.from ? shown(from) : Tr::tr("fris/10 = %1").arg(shown(from));
    const QString toText = c.to ? shown(to) : Tr::tr("10·fris = %1").arg(shown(to));
    return Tr::tr("--da deve essere minore di --a (da = %1 Hz, a = %2 Hz).").arg(fromText, toText);
}

} // namespace

// Expects the program's name as the first argument, as the parser and WithFitList do. It does not
// print or exit: the outcome is left in `action`, `error` and the texts of usage and help.
CommandLine ParseCommandLine(const QList<QByteArray>& argv)
{
    QStringList arguments;
    for (const QByteArray& argument : argv)
        arguments << QString::fromLatin1(argument);
    CommandLine commandLine;
    // The lowest layer of the fields: a study replaces these texts, and the CAMPO=VALORE arguments
    // then replace single ones.
    commandLine.texts = DefaultTexts();
    // Usage and help are set before anything can fail, so a refused command line still carries
    // them for the caller to show.
    commandLine.usage = Tr::tr("Uso: ") + QString::fromUtf8(kSynopsis);
    QCommandLineParser parser;
    const Options options(parser);
    commandLine.help = HelpText(parser, commandLine.usage);

    // parse() reports failure by its result, where process() would print and end the program. The
    // flag parserRefused tells these refusals from those of the readers, which leave it unset.
    if (!parser.parse(WithFitList(arguments))) {
        commandLine.error = ParserError(parser);
        commandLine.parserRefused = true;
        return commandLine;
    }
    // Answered before the readers run, so --help works beside an option with an invalid value. An
    // unknown option still wins, as the parser has already refused it.
    if (parser.isSet(options.help)) {
        commandLine.action = CommandLine::Action::Help;
        return commandLine;
    }
    if (parser.isSet(options.version)) {
        commandLine.action = CommandLine::Action::Version;
        return commandLine;
    }
    // Comes first because ReadStudyOptions looks at the graph, the study to save and the two flags
    // that this call stores.
    commandLine.error = ReadBatchOptions(parser, options, commandLine);
    if (commandLine.error.isEmpty())
        commandLine.error = ReadStudyOptions(parser, options, commandLine);
    if (commandLine.error.isEmpty())
        commandLine.error = ReadResonanceOptions(parser, options, commandLine);
    if (commandLine.error.isEmpty())
        commandLine.error = ReadSpectrumOptions(parser, options, commandLine);
    if (commandLine.error.isEmpty())
        commandLine.error = ReadMeasurementOptions(parser, options, commandLine);
    // After the study, so that the fields given on the command line override those of the file.
    if (commandLine.error.isEmpty())
        commandLine.error = ReadFields(parser.positionalArguments(), commandLine);
    // From here the study holds the fields as they finally stand, so a saved study contains the
    // defaults, the file's values and the arguments in their order of precedence. The checks below
    // only read the command line.
    commandLine.study.fields = commandLine.texts;
    if (commandLine.error.isEmpty())
        commandLine.error = CheckCombination(commandLine);
    // Works out fris from the texts when one bound is missing, so it has to follow ReadFields.
    if (commandLine.error.isEmpty())
        commandLine.error = CheckRange(commandLine);
    if (commandLine.error.isEmpty())
        commandLine.error = CheckHarmonics(commandLine);
    // Without an error and with none of these commands or --salva-studio, `action` keeps the value
    // it was created with.
    if (commandLine.error.isEmpty() && (commandLine.compute || commandLine.graph || commandLine.resonance ||
                                        commandLine.spectrum || commandLine.fitFree))
        commandLine.action = CommandLine::Action::Batch;
    // Cannot overwrite a batch run: CheckCombination has refused --salva-studio together with each
    // of the commands tested above.
    if (commandLine.error.isEmpty() && commandLine.saveStudyFile)
        commandLine.action = CommandLine::Action::SaveStudy;
    return commandLine;
}

} // namespace rlc
