/*
 * Runs the built rlc_circuit program as a child process and checks what a user at a shell gets
 * from it: exit code, standard output, standard error and the files it leaves. A slot whose name
 * ends in _data fills a table, and Qt Test then runs the slot of the same name once for each row,
 * which reads its columns with QFETCH. Most of the runs go through RunProgram or RunShell; tests
 * that need a special environment or the process id drive a QProcess themselves. Texts are
 * compared byte for byte against the constants and tables here, so a reworded message has to
 * change on both sides. CSV rows are compared with the same computation made inside the test, and
 * figures are read back from their PNG, SVG or PDF bytes.
 */
#include "commands/commands.h"
#include "simulation/exact_solution.h"
#include "simulation/simulation_state.h"
#include "csv_checks.h"
#include "export_test_support.h"
#include "program_run.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <bit>
#include <csignal>

#include <dirent.h>
#include <unistd.h>

using rlc::testing_support::Fields;
using rlc::testing_support::SampleRowDifference;
using rlc::testing_support::RedPolylines;
using rlc::testing_support::StrokePolylines;
using rlc::testing_support::ReadPdf;
using rlc::testing_support::PdfHoldsImage;

namespace {

using Run = rlc::testing_support::ProgramRun;
using rlc::testing_support::Finish;
using rlc::testing_support::Headless;

// Runs the program with `arguments`.
Run RunProgram(const QStringList& arguments)
{
    // RLC_CIRCUIT is a string literal set by the build, as QStringLiteral accepts nothing else.
    // The arguments go to the program as a list, with no shell in between, so spaces, quotes and
    // control characters in a row reach it unchanged.
    return rlc::testing_support::RunProgram(QStringLiteral(RLC_CIRCUIT), arguments);
}

// Runs `script` in the shell, with $0 the program and "$@" the arguments, in `folder`.
Run RunShell(const QString& script, const QStringList& arguments = {}, const QString& folder = {})
{
    QProcess process;
    process.setProcessEnvironment(Headless());
    // With no folder given the shell inherits the working directory of the test, so a script that
    // writes to a relative name must pass one.
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    // After -c and the script, sh takes the next argument as $0 and the rest as $1, $2 and so on.
    // The program's path therefore has to come right after the script, and "$@" then holds the
    // arguments without it.
    process.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), script, QStringLiteral(RLC_CIRCUIT)} + arguments);
    return Finish(process);
}

// The names in a folder, byte for byte, sorted.
QList<QByteArray> Names(const QString& folder)
{
    // Reads the directory with readdir and not with QDir because a file name on Linux is a string
    // of bytes that need not be valid text. A QString could not hold such a name faithfully, and
    // fileNameKeepsItsBytes() compares exactly one of those.
    QList<QByteArray> names;
    // A folder that cannot be opened gives an empty list. The callers expect at least one name, so
    // their comparison fails instead of passing by accident.
    if (DIR* dir = opendir(QFile::encodeName(folder).constData())) {
        while (const dirent* entry = readdir(dir))
            if (QByteArray name(entry->d_name); name != "." && name != "..")
                names << name;
        closedir(dir);
    }
    // readdir returns names in whatever order the filesystem keeps them, so they are sorted to
    // make the list comparable with a fixed one.
    std::sort(names.begin(), names.end());
    return names;
}

// The synopsis, without a newline at its end: the help tests and BadArgument() each add their own.
// It is the opening of what --help prints and the middle of what a bad argument prints, so a
// change of the program's synopsis has to be copied here once.
const QByteArray kUsage =
    "Uso: rlc_circuit [--calcola] [--csv FILE] [--grafico regime|transitorio (--png FILE [--larghezza PIXEL] | --svg FILE\n"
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

// Counts exact matches only, alpha included, so a pixel blended with its neighbour does not count.
// `colour` must be opaque, and callers convert the image to Format_RGB32 first so that each pixel
// reads with alpha 255.
int CountPixels(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour;
    return count;
}

// What a bad argument prints on standard error: why, the synopsis and where the options are listed.
QByteArray BadArgument(const QByteArray& why)
{
    // The rows of invocations_data() that use this expect exit code 2 and an empty standard
    // output. A fault in the computation is different: exit code 1 and the message alone, with
    // neither the program's name nor the synopsis.
    return "rlc_circuit: " + why + "\n" + kUsage + "\nL'elenco delle opzioni: rlc_circuit --help\n";
}

// With the default L = 0.1, C = 1e-5 and R = 25, √(L × C) is 1e-3, so fris = 1/(2π × 1e-3) =
// 159.15 Hz, and √(L/C) is 100, so Qris = 100/25 = 4.
const QByteArray kDefaultResults = "iserie di picco = 2.61E-01 A\nfris = 1.5915E+02 Hz\nQris = 4.00E+00\n";
// Only the first line differs from the default results: N sets the time step of the simulation and
// so its peak, while fris and Qris come from R, L and C alone.
const QByteArray kN200Results = "iserie di picco = 2.90E-01 A\nfris = 1.5915E+02 Hz\nQris = 4.00E+00\n";

// The texts of the main window with N = 200, as the CSV tests run.
rlc::ParameterTexts N200()
{
    // Must describe the same circuit as the argument N=200 on the command line, because
    // CheckSteadyStateCsv() compares the program's rows with a run made from these texts.
    rlc::ParameterTexts texts = rlc::DefaultTexts();
    texts.N = "200";
    return texts;
}

// Checks a steady-state CSV of N = 200 against the period the compute command leaves.
void CheckSteadyStateCsv(const QByteArray& csv)
{
    // Runs the same compute command in this process and uses its buffers as the reference. A
    // failed check here returns from this helper only, not from the test that called it, so
    // callers make it their last step.
    rlc::SimulationState state;
    QVERIFY(rlc::ComputeValues(state, N200(), nullptr));
    // Splitting at newlines leaves an empty piece after the last one. Taking that piece off first
    // proves that the file ends with a newline, and taking the header off next leaves just the 200
    // sample rows.
    QList<QByteArray> lines = csv.split('\n');
    QCOMPARE(lines.takeLast(), QByteArray());
    QCOMPARE(lines.takeFirst(), QByteArray("t [s],e [V],iserie [A],vC [V],vL [V]"));
    QCOMPARE(lines.size(), 200);
    // j is the index in the sample buffers, which hold N + 2 elements. The rows cover samples 1 to
    // 200, so the row of sample j is lines[j - 1], and samples 0 and 201 are not in the file.
    for (int j = 1; j <= 200; ++j) {
        const QStringList row = QString::fromLatin1(lines[j - 1]).split(QLatin1Char(','));
        QCOMPARE(row.size(), 5);
        const std::string difference =
            SampleRowDifference(Fields(row), 0, state.buffers, std::size_t(j), state.dt, state.parameters.R);
        QVERIFY2(difference.empty(), difference.c_str());
    }
}

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    // The help rows hold only the start of the output, as the list of options follows the
    // synopsis; the version rows hold the whole of it.
    void helpAndVersionNeedNoDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("--help") << QStringList{"--help"} << kUsage + '\n';
        QTest::newRow("-h") << QStringList{"-h"} << kUsage + '\n';
        // f=0 is a division by zero under --calcola alone, with exit code 1. Here the run must
        // still print the help and exit with 0, so the help has to be handled before any field is
        // computed.
        QTest::newRow("--help wins over the rest") << QStringList{"--calcola", "--help", "f=0"} << kUsage + '\n';
        QTest::newRow("--version") << QStringList{"--version"} << QByteArray("rlc_circuit 1.0.0\n");
        QTest::newRow("-v") << QStringList{"-v"} << QByteArray("rlc_circuit 1.0.0\n");
    }

    void helpAndVersionNeedNoDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, start);
        const Run run = RunProgram(arguments);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith(start), run.out.constData());
        QCOMPARE(run.err, QByteArray());
        // The version's text starts with the program's name and the help's with "Uso:", so this
        // picks out the version rows, where nothing may follow the expected line.
        if (start.startsWith("rlc_circuit"))
            QCOMPARE(run.out, start);
    }

    // The commands that write only text or CSV start with the engine and Qt Core: the dynamic loader, asked to tell
    // every library it starts, names no graphical one of Qt's; a figure does load them, in the desktop side.
    void computingCommandsLoadNoGraphicalLibrary_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("graphical");
        QTest::newRow("--calcola") << QStringList{"--calcola"} << false;
        QTest::newRow("--calcola --esatto --csv -") << QStringList{"--calcola", "--esatto", "--csv", "-", "N=50"} << false;
        QTest::newRow("--risonanza") << QStringList{"--risonanza", "--punti", "5", "--csv", "-"} << false;
        QTest::newRow("--spettro --csv -") << QStringList{"--spettro", "--armoniche", "5", "--csv", "-"} << false;
        QTest::newRow("--help") << QStringList{"--help"} << false;
        QTest::newRow("--version") << QStringList{"--version"} << false;
        QTest::newRow("a bad argument") << QStringList{"--calcola", "X=1"} << false;
        // Runs that fail belong in the table too: reporting a fault or a bad argument must not
        // bring in a graphical library either.
        QTest::newRow("a fault") << QStringList{"--calcola", "f=0"} << false;
        QTest::newRow("--grafico, a figure") << QStringList{"--grafico", "regime", "--svg", "-"} << true;
        QTest::newRow("--risonanza --svg, a figure") << QStringList{"--risonanza", "--punti", "5", "--svg", "-"} << true;
        QTest::newRow("--spettro --svg, a figure") << QStringList{"--spettro", "--svg", "-"} << true;
    }

    void computingCommandsLoadNoGraphicalLibrary()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, graphical);
        QProcess process;
        QProcessEnvironment environment = rlc::testing_support::Headless();
        // With LD_DEBUG=libs the loader of glibc writes its search for each library and each call
        // of an initializer to standard error. That output mixes with the program's own messages,
        // so this test compares neither standard error nor the exit code and only searches for the
        // loader's lines.
        environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(RLC_CIRCUIT), arguments);
        const Run run = rlc::testing_support::Finish(process);
        // Shows that the loader did report before anything is concluded from it. Without this
        // check, a system that ignores LD_DEBUG would pass every row that expects no graphical
        // library. The text shown on failure is cut at 2000 bytes because the full report is long.
        QVERIFY2(run.err.contains("calling init: ") && run.err.contains("libQt6Core.so"), run.err.left(2000).constData());
        const QString told = QString::fromLatin1(run.err);
        for (const char* library : {"libQt6Gui.so", "libQt6Widgets.so", "libQt6Svg.so", "libQt6PrintSupport.so"}) {
            // "calling init" is written for a library that is really started, while a mere search
            // for one is reported in other words. The path before the name is skipped up to its
            // last slash, the dots in the name are escaped, and nothing is required after ".so",
            // so libQt6Gui.so.6 matches.
            const QRegularExpression started(QStringLiteral("calling init: \\S*/") +
                                             QRegularExpression::escape(QString::fromLatin1(library)));
            // The comparison works in both directions: a computing command must start none of the
            // four libraries, and a figure must start all four.
            QVERIFY2(started.match(told).hasMatch() == graphical, library);
        }
    }

    // Alone in a folder, without its desktop side, the program still computes; a figure, which only that side draws,
    // is a fault that names the program it could not start.
    void withoutTheDesktopSideOnlyFiguresFail()
    {
        // Copying the program by itself into an empty folder separates it from whatever is
        // installed beside it, without touching the build folder that the other tests use.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString alone = folder.filePath(QStringLiteral("rlc_circuit"));
        QVERIFY(QFile::copy(QStringLiteral(RLC_CIRCUIT), alone));
        const Run computed = rlc::testing_support::RunProgram(alone, {QStringLiteral("--calcola")});
        QCOMPARE(computed.exitCode, 0);
        QCOMPARE(computed.out, QByteArray("iserie di picco = 2.61E-01 A\nfris = 1.5915E+02 Hz\nQris = 4.00E+00\n"));
        // The figure is sent to standard output so that the empty `out` below also proves that no
        // part of an SVG was written before the fault.
        const Run drawn = rlc::testing_support::RunProgram(alone, {QStringLiteral("--grafico"), QStringLiteral("regime"),
                                                                   QStringLiteral("--svg"), QStringLiteral("-")});
        QCOMPARE(drawn.exitCode, 1);
        QCOMPARE(drawn.out, QByteArray());
        // Two pieces are checked and not the whole line, since the folder inside the parentheses
        // is a temporary one and the reason after the colon comes from the system.
        QVERIFY2(drawn.err.startsWith("rlc_circuit: il programma delle finestre e delle figure (") &&
                     drawn.err.contains("rlc_circuit_desktop) non si può avviare: "),
                 drawn.err.constData());
    }

    void helpNamesEveryOptionInItalian()
    {
        const Run run = RunProgram({QStringLiteral("--help")});
        for (const char* part : {"-h, --help", "-v, --version", "--calcola", "--csv <FILE>",
                                 "--grafico <regime|transitorio>", "--png <FILE>", "--svg <FILE>", "--pdf <FILE>",
                                 "--tracce <iserie,vC,vL,e>", "--scala-comune", "CAMPO=VALORE", "--misure <FILE>",
                                 "--adatta <LISTA>", "--r-misura <OHM>", "--colonne <f,I|f,VR|t,I|t,VR>",
                                 "Opzioni:", "Mostra questo aiuto ed esce.", "Stato d'uscita:"})
            QVERIFY2(run.out.contains(part), part);
    }

    // The manual page describes every option the help lists, each under a tag of its own, and shows every command's
    // synopsis: an option added to the program and not to the page is caught here.
    void manualPageHasEveryOption()
    {
        QFile page(QStringLiteral(RLC_MANUAL_PAGE));
        QVERIFY(page.open(QIODevice::ReadOnly));
        // groff writes a hyphen as \-; the tags and the synopsis read as the help writes them once that is undone.
        const QString manual = QString::fromUtf8(page.readAll()).replace(QStringLiteral("\\-"), QStringLiteral("-"));
        // One pass over the page collects two things: in `synopsis` the lines between the macros
        // .SY and .YS, and in `tags` the line after each .TP, which is where the man macros expect
        // the tag of an indented paragraph.
        QStringList tags, synopsis;
        bool inSynopsis = false;
        const QStringList lines = manual.split(QLatin1Char('\n'));
        for (qsizetype k = 0; k < lines.size(); ++k) {
            if (lines[k] == QLatin1String(".SY rlc_circuit"))
                inSynopsis = true;
            else if (lines[k] == QLatin1String(".YS"))
                inSynopsis = false;
            else if (inSynopsis)
                synopsis << lines[k];
            // A .TP on the last line has no tag after it, so the bound is checked before the next
            // line is read. This test stands apart from the chain above because a line can matter
            // to both.
            if (lines[k] == QLatin1String(".TP") && k + 1 < lines.size())
                tags << lines[k + 1];
        }
        const Run run = RunProgram({QStringLiteral("--help")});
        const QString help = QString::fromUtf8(run.out);
        // An option in the help is a line with two spaces, perhaps a short form, then the long
        // name, which is captured: "  -h, --help" gives "--help". MultilineOption lets ^ match at
        // each line and not only at the start of the text.
        const QRegularExpression option(QStringLiteral("^  (?:-\\w, )?(--[a-z-]+)"), QRegularExpression::MultilineOption);
        int count = 0;
        for (auto match = option.globalMatch(help); match.hasNext(); ++count) {
            const QString name = match.next().captured(1);
            // The tag must be set in .B, .BI or .BR and hold the whole name. The word boundary
            // alone would accept a hyphen after it, so (?!-) is needed: without it the entry of
            // --csv-it would count as the entry of --csv.
            const QRegularExpression tag(QStringLiteral("^\\.B[IR]? .*%1\\b(?!-)").arg(QRegularExpression::escape(name)));
            QVERIFY2(std::any_of(tags.begin(), tags.end(), [&](const QString& t) { return tag.match(t).hasMatch(); }),
                     qPrintable(name + QStringLiteral(" has no entry in the manual page")));
        }
        QVERIFY2(count >= 28, qPrintable(QString::number(count))); // the help's options were read, not skipped
        // The synopsis lines are joined with spaces and still hold their macros, so the study file
        // is searched for as "FILE .rlcstudio", with the space that separates the two arguments of
        // a font macro.
        for (const char* command : {"--calcola", "--risonanza", "--spettro", "--misure", "--adatta", "--salva-studio",
                                    "--larghezza", "--csv", "FILE .rlcstudio"})
            QVERIFY2(synopsis.join(QLatin1Char(' ')).contains(QLatin1String(command)), command);
    }

    void invocations_data()
    {
        // Each row gives the complete standard output, standard error and exit code. The codes
        // expected here are 0 for success, 1 for a fault or a missing display, and 2 for a bad
        // argument.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        const QByteArray none;
        // The three results, as the window shows them.
        QTest::newRow("defaults") << QStringList{"--calcola"} << 0 << kDefaultResults << none;
        QTest::newRow("every field given")
            << QStringList{"--calcola", "E=10", "R=25", "C=1e-5", "L=0.1", "f=159", "N=1000", "NP=10"} << 0
            << kDefaultResults << none;
        // 4u7 reads as 4.7e-6. With L = 0.1, √(L × C) = 6.856e-4, which gives fris = 232.15 Hz,
        // and √(L/C) = 145.9 divided by R = 50 gives Qris = 2.92.
        QTest::newRow("some fields, with prefixes")
            << QStringList{"--calcola", "R=50", "C=4u7", "NP=3"} << 0
            << QByteArray("iserie di picco = 5.75E-02 A\nfris = 2.3215E+02 Hz\nQris = 2.92E+00\n") << none;
        // No period is simulated, so the peak is 0 and not a fault; the two resonance figures do
        // not depend on NP and stay as at the defaults.
        QTest::newRow("NP zero") << QStringList{"--calcola", "NP=0"} << 0
                                 << QByteArray("iserie di picco = 0.00E+00 A\nfris = 1.5915E+02 Hz\nQris = 4.00E+00\n")
                                 << none;
        // A fault of the computation: the window's message, on standard error.
        QTest::newRow("invalid number")
            << QStringList{"--calcola", "L=0,1"} << 1 << none
            << QByteArray("Numero non valido nel campo L: \"0,1\" contiene una virgola: usare il punto come separatore "
                          "decimale (per esempio 0.1, non 0,1).\n");
        QTest::newRow("empty field") << QStringList{"--calcola", "E="} << 1 << none
                                     << QByteArray("Numero non valido nel campo E: il testo è vuoto. Scrivere un "
                                                   "numero, per esempio 10 o 0.1.\n");
        QTest::newRow("division by zero")
            << QStringList{"--calcola", "f=0"} << 1 << none
            << QByteArray("Divisione per zero nel calcolo di dt = (1/f)/N. Il campo f vale 0. (f = 0, N = 1000)\n");
        // The numbers follow from the defaults: dt = 1/(159 × 3) = 2.0964e-3 s against R × C = 25
        // × 1e-5 = 2.5e-4 s. The step comes down to that bound at N = 1/(159 × 2.5e-4) = 25.2, so
        // the least whole N is 26.
        QTest::newRow("unstable run")
            << QStringList{"--calcola", "N=3"} << 1 << none
            << QByteArray("Simulazione instabile con N = 3: il passo dt = 2.0964E-03 s supera R × C = 2.5000E-04 s: "
                          "ogni passo amplifica la corrente invece di smorzarla e la simulazione cresce senza limite, "
                          "qualunque sia NP; usare N ≥ 26.\n");
        // 3e9 is a valid number for a field that holds a double, but it is above 2147483647, so N
        // is refused as an overflow and not as an invalid number.
        QTest::newRow("overflow of a field")
            << QStringList{"--calcola", "N=3e9"} << 1 << none
            << QByteArray("Overflow nel campo N: \"3e9\" non è un intero a 32 bit (da -2147483648 a 2147483647).\n");
        QTest::newRow("invalid argument")
            << QStringList{"--calcola", "L=-0.1"} << 1 << none
            << QByteArray("Argomento non valido nel calcolo di fris = 1/(2π·√(L·C)): la radice quadrata di L × C non "
                          "esiste, perché L × C è negativo. (L = -0.1, C = 1e-05)\n");
        // Four buffers of N + 2 doubles take 2147483648 × 32 bytes, that is 65536 MiB. The refusal
        // needs three quarters of the free memory to be below that. Each # stands where
        // invocations() has replaced a number of MiB, since the amount free differs between runs.
        QTest::newRow("out of memory")
            << QStringList{"--calcola", "N=2147483646"} << 1 << none
            << QByteArray("Memoria insufficiente per i vettori dei campioni: servono # MiB, se ne possono usare al più "
                          "# MiB, i tre quarti dei # MiB disponibili (N = 2147483646). Ridurre N.\n");
        QTest::newRow("control character named, never raw")
            << QStringList{"--calcola", "R=25\x01"} << 1 << none
            << QByteArray("Numero non valido nel campo R: \"25\\x01\" contiene un carattere di controllo (U+0001). "
                          "Cancellare il campo e riscriverlo.\n");
        // Printed raw, ESC [2J would clear the user's terminal. The message must show the escape
        // as the four characters \x1b and name it by its code point.
        QTest::newRow("escape sequence in a value, escaped")
            << QStringList{"--calcola", "E=\x1b[2J1"} << 1 << none
            << QByteArray("Numero non valido nel campo E: \"\\x1b[2J1\" contiene un carattere di controllo (U+001B). "
                          "Cancellare il campo e riscriverlo.\n");
        // A right-to-left override raw would show the message's quote reversed, "52" for "25".
        QTest::newRow("bidirectional control named, never raw")
            << QStringList{"--calcola", QStringLiteral("R=\u202E25")} << 1 << none
            << QByteArray("Numero non valido nel campo R: \"<U+202E>25\" contiene un carattere invisibile (U+202E). "
                          "Cancellare il campo e riscriverlo.\n");
        // The circuit's exact peak under the three results.
        QTest::newRow("exact peak at the defaults")
            << QStringList{"--calcola", "--esatto"} << 0
            << kDefaultResults + "iserie di picco esatta = 2.5462E-01 A\n" << none;
        QTest::newRow("exact peak: N = 100 changes the simulation, not the circuit")
            << QStringList{"--calcola", "--esatto", "N=100"} << 0
            << QByteArray("iserie di picco = 3.33E-01 A\nfris = 1.5915E+02 Hz\nQris = 4.00E+00\n"
                          "iserie di picco esatta = 2.5462E-01 A\n")
            << none;
        QTest::newRow("exact peak at 1 kHz")
            << QStringList{"--calcola", "--esatto", "f=1k"} << 0
            << QByteArray("iserie di picco = 1.27E-02 A\nfris = 1.5915E+02 Hz\nQris = 4.00E+00\n"
                          "iserie di picco esatta = 1.2750E-02 A\n")
            << none;
        // N = 2 makes no steps, so R < 0 reaches the end of the compute; the circuit has no steady state.
        QTest::newRow("exact peak of a circuit with no steady state")
            << QStringList{"--calcola", "--esatto", "R=-25", "N=2"} << 1
            << QByteArray("iserie di picco = 0.00E+00 A\nfris = 1.5915E+02 Hz\nQris = -4.00E+00\n")
            << QByteArray("Argomento non valido nella soluzione esatta: il circuito non ha uno stato di regime, con R "
                          "negativa l'oscillazione libera cresce invece di smorzarsi: la corrente non si assesta mai. "
                          "(R = -25, L = 0.1, C = 1e-05, f = 159)\n");
        QTest::newRow("--esatto alone") << QStringList{"--esatto"} << 2 << none
                                        << BadArgument("--esatto va usato con --calcola o con --grafico.");
        // A bad argument: why, then the synopsis.
        QTest::newRow("unknown option") << QStringList{"--calcolo"} << 2 << none
                                        << BadArgument("opzione sconosciuta \"calcolo\".");
        // The quote is cut after 40 characters of the original, where a control character counts
        // as one although it is shown as four: x, ESC, ], 0, ;, t and BEL make 7, so 33 of the 200
        // letters fit before the ellipsis.
        QTest::newRow("unknown option with an escape sequence, escaped and cut")
            << QStringList{"--x\x1b]0;t\x07" + QString(200, QLatin1Char('a'))} << 2 << none
            << BadArgument("opzione sconosciuta \"x\\x1b]0;t\\x07" + QByteArray(33, 'a') + "…\".");
        QTest::newRow("unknown field")
            << QStringList{"--calcola", "X=1"} << 2 << none
            << BadArgument("argomento non valido \"X=1\": i campi si scrivono CAMPO=VALORE, con CAMPO fra E, R, C, L, "
                           "f, N e NP.");
        // The same cut at 40: the two characters of "X=" and 38 of the nines. An argument of
        // 100000 characters must not flood the terminal.
        QTest::newRow("a long argument, cut at 40 characters")
            << QStringList{"--calcola", "X=" + QString(100000, QLatin1Char('9'))} << 2 << none
            << BadArgument("argomento non valido \"X=" + QByteArray(38, '9') +
                           "…\": i campi si scrivono CAMPO=VALORE, con CAMPO fra E, R, C, L, f, N e NP.");
        QTest::newRow("field in the wrong case")
            << QStringList{"--calcola", "np=3"} << 2 << none
            << BadArgument("argomento non valido \"np=3\": i campi si scrivono CAMPO=VALORE, con CAMPO fra E, R, C, L, "
                           "f, N e NP.");
        QTest::newRow("field without a value sign")
            << QStringList{"--calcola", "E"} << 2 << none
            << BadArgument("argomento non valido \"E\": i campi si scrivono CAMPO=VALORE, con CAMPO fra E, R, C, L, f, "
                           "N e NP.");
        QTest::newRow("field given twice") << QStringList{"--calcola", "E=1", "E=2"} << 2 << none
                                           << BadArgument("il campo E è dato due volte.");
        QTest::newRow("--csv without --calcola") << QStringList{"--csv", "a.csv"} << 2 << none
                                                 << BadArgument("--csv va usato con --calcola, con --risonanza o con "
                                                                "--spettro.");
        QTest::newRow("--csv with --grafico alone")
            << QStringList{"--grafico", "regime", "--png", "a.png", "--csv", "a.csv"} << 2 << none
            << BadArgument("--csv va usato con --calcola, con --risonanza o con --spettro.");
        QTest::newRow("--csv-it with --grafico alone")
            << QStringList{"--grafico", "regime", "--png", "a.png", "--csv-it", "a.csv"} << 2 << none
            << BadArgument("--csv-it va usato con --calcola, con --risonanza o con --spettro.");
        QTest::newRow("--csv without its file") << QStringList{"--calcola", "--csv"} << 2 << none
                                                << BadArgument("Valore mancante dopo '--csv'.");
        QTest::newRow("--csv twice") << QStringList{"--calcola", "--csv", "a", "--csv", "b"} << 2 << none
                                     << BadArgument("l'opzione --csv è data più volte.");
        QTest::newRow("--csv with an empty name") << QStringList{"--calcola", "--csv", ""} << 2 << none
                                                  << BadArgument("il nome del file di --csv è vuoto.");
        QTest::newRow("--png with an empty name") << QStringList{"--grafico", "regime", "--png", ""} << 2 << none
                                                  << BadArgument("il nome del file di --png è vuoto.");
        // This row uses the one-word form --svg=, whose value is empty, where the rows for --csv
        // and --png pass an empty argument of its own; both must give the same message.
        QTest::newRow("--svg with an empty name") << QStringList{"--grafico", "regime", "--svg="} << 2 << none
                                                  << BadArgument("il nome del file di --svg è vuoto.");
        QTest::newRow("unknown graph")
            << QStringList{"--grafico", "sinusoide", "--png", "a.png"} << 2 << none
            << BadArgument("--grafico vuole regime o transitorio, non \"sinusoide\".");
        QTest::newRow("graph without a file") << QStringList{"--grafico", "regime"} << 2 << none
                                              << BadArgument("--grafico vuole uno solo fra --png FILE, --svg FILE e --pdf FILE.");
        QTest::newRow("graph with both files")
            << QStringList{"--grafico", "regime", "--png", "a.png", "--svg", "a.svg"} << 2 << none
            << BadArgument("--grafico vuole uno solo fra --png FILE, --svg FILE e --pdf FILE.");
        QTest::newRow("--png without --grafico") << QStringList{"--calcola", "--png", "a.png"} << 2 << none
                                                 << BadArgument("--png, --svg e --pdf vanno usati con --grafico, con --risonanza o "
                                                                "con --spettro.");
        // The extension is compared without regard to case, while the message quotes the name as
        // it was typed. A name that contradicts the option is refused before anything is drawn.
        QTest::newRow("--png into a name that says SVG")
            << QStringList{"--grafico", "regime", "--png", "x.SVG"} << 2 << none
            << BadArgument("--png scrive un'immagine PNG, ma il nome \"x.SVG\" finisce con .svg: per l'SVG si usa --svg.");
        QTest::newRow("--svg into a name that says PNG")
            << QStringList{"--grafico", "transitorio", "--svg", "x.png"} << 2 << none
            << BadArgument("--svg scrive un'immagine SVG, ma il nome \"x.png\" finisce con .png: per il PNG si usa --png.");
        QTest::newRow("graph with a PNG and a PDF")
            << QStringList{"--grafico", "regime", "--png", "a.png", "--pdf", "a.pdf"} << 2 << none
            << BadArgument("--grafico vuole uno solo fra --png FILE, --svg FILE e --pdf FILE.");
        QTest::newRow("--pdf with an empty name") << QStringList{"--grafico", "regime", "--pdf", ""} << 2 << none
                                                  << BadArgument("il nome del file di --pdf è vuoto.");
        QTest::newRow("--pdf without --grafico") << QStringList{"--pdf", "a.pdf"} << 2 << none
                                                 << BadArgument("--png, --svg e --pdf vanno usati con --grafico, con --risonanza o "
                                                                "con --spettro.");
        QTest::newRow("--pdf into a name that says PNG")
            << QStringList{"--grafico", "regime", "--pdf", "x.png"} << 2 << none
            << BadArgument("--pdf scrive una pagina PDF, ma il nome \"x.png\" finisce con .png: per l'immagine si usa --png.");
        QTest::newRow("--svg into a name that says PDF")
            << QStringList{"--grafico", "regime", "--svg", "x.Pdf"} << 2 << none
            << BadArgument("--svg scrive un'immagine, ma il nome \"x.Pdf\" finisce con .pdf: per il PDF si usa --pdf.");
        QTest::newRow("--tracce: an unknown name")
            << QStringList{"--grafico", "regime", "--svg", "a.svg", "--tracce", "iserie,vR"} << 2 << none
            << BadArgument("--tracce vuole dei nomi fra iserie, vC, vL ed e, separati da virgole, non \"vR\".");
        QTest::newRow("--tracce: a name in the wrong case")
            << QStringList{"--grafico", "regime", "--svg", "a.svg", "--tracce", "vc"} << 2 << none
            << BadArgument("--tracce vuole dei nomi fra iserie, vC, vL ed e, separati da virgole, non \"vc\".");
        // An empty piece between two commas is an unknown name like any other, quoted as "", and
        // is not skipped.
        QTest::newRow("--tracce: an empty name between commas")
            << QStringList{"--grafico", "regime", "--svg", "a.svg", "--tracce", "vC,,e"} << 2 << none
            << BadArgument("--tracce vuole dei nomi fra iserie, vC, vL ed e, separati da virgole, non \"\".");
        QTest::newRow("--tracce: a name given twice")
            << QStringList{"--grafico", "regime", "--svg", "a.svg", "--tracce", "vL,e,vL"} << 2 << none
            << BadArgument("la traccia vL è data due volte in --tracce.");
        QTest::newRow("--tracce without --grafico") << QStringList{"--calcola", "--tracce", "iserie"} << 2 << none
                                                    << BadArgument("--tracce va usato con --grafico.");
        QTest::newRow("--scala-comune with a steady state")
            << QStringList{"--grafico", "regime", "--svg", "a.svg", "--scala-comune"} << 2 << none
            << BadArgument("--scala-comune va usato con --grafico transitorio.");
        QTest::newRow("--larghezza with an SVG")
            << QStringList{"--grafico", "regime", "--svg", "a.svg", "--larghezza", "800"} << 2 << none
            << BadArgument("--larghezza va usato con --png e con --grafico, con --risonanza o con --spettro.");
        QTest::newRow("--larghezza with the resonance curve's SVG")
            << QStringList{"--risonanza", "--svg", "a.svg", "--larghezza", "800"} << 2 << none
            << BadArgument("--larghezza va usato con --png e con --grafico, con --risonanza o con --spettro.");
        QTest::newRow("--larghezza with the spectrum's PDF")
            << QStringList{"--spettro", "--pdf", "a.pdf", "--larghezza", "800"} << 2 << none
            << BadArgument("--larghezza va usato con --png e con --grafico, con --risonanza o con --spettro.");
        QTest::newRow("--larghezza with a PNG and no figure")
            << QStringList{"--calcola", "--png", "a.png", "--larghezza", "800"} << 2 << none
            << BadArgument("--larghezza va usato con --png e con --grafico, con --risonanza o con --spettro.");
        // 199 and 10001 are the first values outside the accepted range; figureAtAnotherWidth()
        // draws at 200 and 10000, the two ends inside it.
        QTest::newRow("--larghezza too narrow for the spectrum")
            << QStringList{"--spettro", "--png", "a.png", "--larghezza", "199"} << 2 << none
            << BadArgument("--larghezza vuole un numero intero di pixel da 200 a 10000, non \"199\".");
        QTest::newRow("--larghezza too narrow")
            << QStringList{"--grafico", "regime", "--png", "a.png", "--larghezza", "199"} << 2 << none
            << BadArgument("--larghezza vuole un numero intero di pixel da 200 a 10000, non \"199\".");
        QTest::newRow("--larghezza too wide")
            << QStringList{"--grafico", "regime", "--png", "a.png", "--larghezza", "10001"} << 2 << none
            << BadArgument("--larghezza vuole un numero intero di pixel da 200 a 10000, non \"10001\".");
        // A circuit field may use an exponent, as N=3e9 shows by being read as a number, but a
        // width in pixels must be written as a plain whole number.
        QTest::newRow("--larghezza not a whole number")
            << QStringList{"--grafico", "regime", "--png", "a.png", "--larghezza", "8e2"} << 2 << none
            << BadArgument("--larghezza vuole un numero intero di pixel da 200 a 10000, non \"8e2\".");
        QTest::newRow("--scala-comune alone") << QStringList{"--scala-comune"} << 2 << none
                                              << BadArgument("--scala-comune va usato con --grafico transitorio.");
        // A window without a display to open it on.
        QTest::newRow("window without a display")
            << QStringList{"R=5"} << 1 << none
            << QByteArray("rlc_circuit: non c'è uno schermo su cui aprire la finestra (DISPLAY e WAYLAND_DISPLAY non "
                          "sono impostate); --calcola e --grafico funzionano anche senza schermo.\n");
    }

    void invocations()
    {
        // Standard error is compared first because QCOMPARE leaves the test at the first mismatch,
        // and the message of a run gone wrong tells more than its exit code.
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        const Run run = RunProgram(arguments);
        // The memory free changes from one moment to the next; nothing else in a message may.
        static const QRegularExpression mebibytes(QStringLiteral("[0-9]+ MiB"));
        // Only the program's output is rewritten; the expected text already holds "# MiB". Both
        // are decoded from UTF-8 so that a mismatch is printed as readable text, accents included.
        QCOMPARE(QString::fromUtf8(run.err).replace(mebibytes, QStringLiteral("# MiB")), QString::fromUtf8(err));
        QCOMPARE(run.out, out);
        QCOMPARE(run.exitCode, exitCode);
    }

    // Results that could not be delivered must not end in exit code 0, or a script would take an
    // empty file for a success. The rows try the text results, the help, the version, the CSV and
    // a figure.
    void lostStandardOutput_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        const QByteArray full = "rlc_circuit: impossibile scrivere sullo standard output: lo spazio sul disco è esaurito.\n";
        const QByteArray closed =
            "rlc_circuit: impossibile scrivere sullo standard output: il descrittore di file non è aperto.\n";
        // /dev/full accepts being opened and then refuses each write for lack of space, so the
        // error shows only when the output is written or flushed. With exec the program replaces
        // the shell, and the exit code is its own.
        const QString toFull = QStringLiteral("exec \"$0\" \"$@\" >/dev/full");
        // >&- starts the program with descriptor 1 closed, so a write fails because the descriptor
        // is not open, which calls for another message than a full disk.
        const QString toClosed = QStringLiteral("exec \"$0\" \"$@\" >&-");
        QTest::newRow("results onto a full disk") << toFull << QStringList{"--calcola"} << 1 << QByteArray() << full;
        QTest::newRow("results onto a closed descriptor")
            << toClosed << QStringList{"--calcola"} << 1 << QByteArray() << closed;
        QTest::newRow("help onto a full disk") << toFull << QStringList{"--help"} << 1 << QByteArray() << full;
        QTest::newRow("help onto a closed descriptor") << toClosed << QStringList{"--help"} << 1 << QByteArray()
                                                       << closed;
        QTest::newRow("version onto a full disk") << toFull << QStringList{"--version"} << 1 << QByteArray() << full;
        QTest::newRow("version onto a closed descriptor")
            << toClosed << QStringList{"--version"} << 1 << QByteArray() << closed;
        // When the CSV takes standard output, the three results go to standard error. They must
        // still be there when the CSV is lost, followed by the one line that tells of the loss.
        QTest::newRow("CSV onto a full disk, results on standard error")
            << toFull << QStringList{"--calcola", "--csv", "-", "N=200"} << 1 << QByteArray()
            << kN200Results + "Impossibile salvare il file \"-\": lo spazio sul disco è esaurito.\n";
        // Once, by the name the user wrote: the four lines went to standard error, nothing else was lost.
        QTest::newRow("resonance CSV onto a full disk, told once")
            << toFull << QStringList{"--risonanza", "--csv", "-"} << 1 << QByteArray()
            << QByteArray("fris = 1.5915E+02 Hz\nf1 = 1.3898E+02 Hz\nf2 = 1.7893E+02 Hz\nQ misurato = 3.98E+00\n"
                          "Impossibile salvare il file \"-\": lo spazio sul disco è esaurito.\n");
        QTest::newRow("a graph's PNG onto a full disk, results on standard error")
            << toFull << QStringList{"--calcola", "--grafico", "regime", "--png", "-", "N=200"} << 1 << QByteArray()
            << kN200Results + "Impossibile salvare il file \"-\": lo spazio sul disco è esaurito.\n";
        QTest::newRow("PNG onto a closed descriptor")
            << toClosed << QStringList{"--grafico", "regime", "--png", "-"} << 1 << QByteArray()
            << QByteArray("Impossibile salvare il file \"-\": il descrittore di file non è aperto.\n");
        // A reader that stops early ends the program as it ends any filter: silently.
        QTest::newRow("CSV into a pipe closed early")
            << QStringLiteral("\"$0\" \"$@\" | head -c 1") << QStringList{"--calcola", "--csv", "-", "N=2e6"} << 0
            << QByteArray("t") << QByteArray("iserie di picco = 2.55E-01 A\nfris = 1.5915E+02 Hz\nQris = 4.00E+00\n");
    }

    void lostStandardOutput()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        // The exit code is the one the script ends with. In the row with a pipe that is the code
        // of head, which is 0 once it has read its one byte, the "t" that opens the CSV header;
        // what the program did shows there only in its standard error.
        const Run run = RunShell(script, arguments);
        QCOMPARE(QString::fromUtf8(run.err), QString::fromUtf8(err));
        QCOMPARE(run.out, out);
        QCOMPARE(run.exitCode, exitCode);
    }

    void csvOfTheSteadyStatePeriod_data()
    {
        QTest::addColumn<bool>("toStandardOutput");
        QTest::newRow("into a file") << false;
        QTest::newRow("onto standard output, the results on standard error") << true;
    }

    void csvOfTheSteadyStatePeriod()
    {
        QFETCH(bool, toStandardOutput);
        QTemporaryDir dir;
        // "-" stands for standard output, and then no file is made in the temporary folder.
        const QString fileName = toStandardOutput ? QStringLiteral("-") : dir.filePath(QStringLiteral("regime.csv"));
        const Run run = RunProgram({"--calcola", "--csv", fileName, "N=200"});
        QCOMPARE(run.exitCode, 0);
        // The results go wherever the CSV does not: to standard error when the CSV is on standard
        // output, otherwise to standard output with standard error left empty.
        QCOMPARE(run.err, toStandardOutput ? kN200Results : QByteArray());
        QByteArray csv = run.out;
        if (!toStandardOutput) {
            QCOMPARE(run.out, kN200Results);
            QFile file(fileName);
            QVERIFY(file.open(QIODevice::ReadOnly));
            csv = file.readAll();
        }
        CheckSteadyStateCsv(csv);
    }

    void csvWithTheExactColumn_data()
    {
        // `fields` feeds both the command line and the reference run in the test, so the two
        // cannot come to describe different circuits.
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("column");
        QTest::newRow("N = 200: the exact current last") << QStringList{"N=200"} << 0 << true;
        QTest::newRow("odd N at 1 kHz") << QStringList{"N=333", "f=1k"} << 0 << true;
        // The exact peak's fault is the one note: the CSV is written without the column.
        QTest::newRow("no steady state: no column") << QStringList{"R=-25", "N=2"} << 1 << false;
    }

    void csvWithTheExactColumn()
    {
        QFETCH(QStringList, fields);
        QFETCH(int, exitCode);
        QFETCH(bool, column);
        const Run run = RunProgram(QStringList{"--calcola", "--esatto", "--csv", "-"} + fields);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.err.count("\n"), 4); // three results and the exact peak, or its fault
        rlc::ParameterTexts texts = rlc::DefaultTexts();
        // Each field is one letter and an equals sign, so mid(2) is its value. Anything that
        // starts with neither "N=" nor "f=" is put into R; a row with another field needs a branch
        // of its own here.
        for (const QString& field : fields)
            (field.startsWith(QLatin1String("N=")) ? texts.N : field.startsWith(QLatin1String("f=")) ? texts.f : texts.R) =
                field.mid(2).toStdString();
        rlc::SimulationState state;
        QVERIFY(rlc::ComputeValues(state, texts, nullptr));
        const QList<QByteArray> lines = run.out.split('\n');
        QCOMPARE(lines.size(), qsizetype(state.parameters.N) + 2); // the header, the rows, nothing after the last end
        QCOMPARE(lines.front(), QByteArray("t [s],e [V],iserie [A],vC [V],vL [V]") +
                                    (column ? QByteArray(",iserie esatta [A]") : QByteArray()));
        // The row without the column has R = -25, a circuit with no steady state, so there is no
        // exact current to compare and the solution is not asked for.
        if (!column)
            return;
        const rlc::ExactSolution exact(state.parameters);
        for (qsizetype j = 1; j <= state.parameters.N; ++j) {
            const QList<QByteArray> row = lines[j].split(',');
            QCOMPARE(row.size(), qsizetype(6));
            // The time is formed by a single multiplication. Adding dt from row to row would
            // gather rounding errors, and the comparison below allows no difference at all.
            const double t = static_cast<double>(j - 1) * state.dt;
            const double expected = exact.SteadyStateAt(t).iserie;
            const std::optional<double> written = rlc::testing_support::Number(row.back().toStdString());
            QVERIFY(written.has_value());
            // Comparing the bits demands that the CSV carries enough digits to read back as the
            // very same double. It also tells -0 from 0, which == would not.
            QVERIFY2(std::bit_cast<std::uint64_t>(*written) == std::bit_cast<std::uint64_t>(expected),
                     qPrintable(QStringLiteral("row %1: %2").arg(j).arg(QString::fromLatin1(lines[j]))));
        }
    }

    void fileNameKeepsItsBytes()
    {
        QTemporaryDir dir;
        // The shell's printf turns \377\376 into the bytes FF and FE, which occur in no valid
        // UTF-8 text. The name is built there because a QProcess argument is a QString and could
        // not carry those bytes. It is a relative name, so the folder is passed as the working
        // directory.
        const Run run = RunShell(QStringLiteral("exec \"$0\" --calcola --csv \"$(printf 'x\\377\\376.csv')\" N=200"), {},
                                 dir.path());
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(Names(dir.path()), QList<QByteArray>{"x\xff\xfe.csv"});
        QFile raw;
        const QByteArray path = QFile::encodeName(dir.path()) + "/x\xff\xfe.csv";
        // The file is opened with fopen because its path is given in raw bytes; a QFile made from
        // a name would have to go through a QString.
        FILE* stream = std::fopen(path.constData(), "rb");
        QVERIFY(stream);
        QVERIFY(raw.open(stream, QIODevice::ReadOnly));
        const QByteArray csv = raw.readAll();
        // A QFile opened on an existing stream does not close that stream, so both calls are
        // needed, with the QFile first while the stream is still valid.
        raw.close();
        std::fclose(stream);
        unlink(path.constData()); // a name Qt cannot decode, which QTemporaryDir could not remove
        CheckSteadyStateCsv(csv);
    }

    void csvThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("reason");
        // The name in a temporary folder, where it holds %1.
        QTest::newRow("a folder that does not exist") << "%1/manca/regime.csv" << "la cartella non esiste";
        // The folder is there, but takes no new file: the reason is not a missing folder.
        QTest::newRow("a folder that takes no new file")
            << "/proc/self/mem" << "nella sua cartella non si può creare il file nuovo che lo sostituisce";
    }

    void csvThatCannotBeWritten()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // Only a name with the %1 marker is placed in the temporary folder; the other is an
        // absolute path and has nothing for arg() to replace.
        if (fileName.contains(QLatin1String("%1")))
            fileName = fileName.arg(dir.path());
        const Run run = RunProgram({"--calcola", "--csv", fileName});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, kDefaultResults); // the results stand; only the file failed
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("Impossibile salvare il file \"%1\": %2.\n").arg(fileName, reason));
        // The path under /proc exists whatever the program does, so the check that no file
        // appeared applies only to the name in the temporary folder.
        if (fileName.startsWith(dir.path()))
            QVERIFY(!QFile::exists(fileName));
    }

    void graphFaultPrintsTheMessage()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("g.png"));
        // Graphs do not compute fris, so C = 0 reaches the stepper and divides zero by zero there.
        const Run run = RunProgram({"--grafico", "regime", "--png", png, "C=0"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith("Operazione non valida nel periodo 1"), run.err.constData());
        // One line alone: the fault must not be followed by the synopsis, which belongs to bad
        // arguments, or by a second message about the file.
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY(!QFile::exists(png));
    }

    void unstableTransientSaysSoOnStandardError_data()
    {
        // `err` is the whole of standard error. The row with R = 0 has no least N to suggest: the
        // bound on the step is R × C, as the --calcola message puts it, and that is then 0, while
        // dt stays positive for every N.
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("defaults with N = 3")
            << QStringList{"N=3"}
            << QByteArray("La simulazione è instabile con N = 3: ogni passo amplifica la corrente, che cresce da un periodo "
               "all'altro invece di assestarsi; il più piccolo N stabile è 26.\n");
        QTest::newRow("R = 0: no N is stable")
            << QStringList{"R=0"}
            << QByteArray("La simulazione è instabile con N = 1000 e nessun N la rende stabile: ogni passo amplifica la "
               "corrente, che cresce da un periodo all'altro invece di assestarsi.\n");
        // Here dt = 1/(159 × 1000) = 6.3e-6 s, well under R × C = 2.5e-4 s, so nothing may be
        // printed.
        QTest::newRow("defaults: stable") << QStringList{} << QByteArray();
    }

    void unstableTransientSaysSoOnStandardError()
    {
        QFETCH(QStringList, fields);
        QFETCH(QByteArray, err);
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("t.png"));
        // An unstable transient is a note and not a fault: the figure is still written and the
        // exit code is 0. The same N = 3 under --calcola, which needs a steady state, is refused
        // with exit code 1.
        const Run run = RunProgram(QStringList{"--grafico", "transitorio", "--png", png} + fields);
        QCOMPARE(run.err, err);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(QFile::exists(png));
    }

    void exactOverlayInTheFigure_data()
    {
        QTest::addColumn<QString>("graph");
        QTest::addColumn<bool>("svg");
        QTest::newRow("steady state as PNG") << "regime" << false;
        QTest::newRow("transient as PNG") << "transitorio" << false;
        QTest::newRow("transient as SVG") << "transitorio" << true;
    }

    void exactOverlayInTheFigure()
    {
        QFETCH(QString, graph);
        QFETCH(bool, svg);
        QTemporaryDir dir;
        const QString format = svg ? QStringLiteral("--svg") : QStringLiteral("--png");
        // Draws the graph with the extra options and returns the run and the bytes of its file.
        // The number of extra options ends the name, g0 or g1, so that the two figures do not
        // overwrite each other, and with no extension the option alone decides the format.
        const auto draw = [&](const QStringList& extra) {
            const QString fileName = dir.filePath(QStringLiteral("g%1").arg(extra.size()));
            const Run run = RunProgram(QStringList{"--grafico", graph, format, fileName} + extra);
            QFile file(fileName);
            file.open(QIODevice::ReadOnly);
            return std::pair{run, file.readAll()};
        };
        const auto [plainRun, plain] = draw({});
        const auto [exactRun, exact] = draw({QStringLiteral("--esatto")});
        QCOMPARE(exactRun.exitCode, 0);
        QCOMPARE(exactRun.err, QByteArray());
        const QByteArray legend = "Tratteggio blu: la soluzione esatta del circuito";
        if (svg) {
            // The figure without --esatto is checked as well, to show that the colour and the
            // legend come from the overlay and are not part of each figure.
            QVERIFY(!plain.contains("#0070ff") && !plain.contains(legend));
            QVERIFY(exact.contains("#0070ff") && exact.contains(legend));
            return;
        }
        // The same blue as #0070ff in the SVG, with an alpha of 255 in front. Smoothed edges of
        // the dashes have other shades and are not counted, so the count below asks for more than
        // 100 pixels of the pure colour and not for an exact number.
        constexpr QRgb kExactBlue = 0xFF0070FF;
        QCOMPARE(CountPixels(QImage::fromData(plain, "PNG").convertToFormat(QImage::Format_RGB32), kExactBlue), 0);
        QVERIFY(CountPixels(QImage::fromData(exact, "PNG").convertToFormat(QImage::Format_RGB32), kExactBlue) > 100);
    }

    void figureAtAnotherWidth_data()
    {
        QTest::addColumn<QString>("graph");
        QTest::addColumn<int>("width");
        QTest::newRow("the narrowest") << "regime" << 200;
        QTest::newRow("narrower than the window") << "transitorio" << 640;
        QTest::newRow("wider") << "regime" << 2400;
        QTest::newRow("the widest") << "regime" << 10000;
    }

    // Drawn again at the width, not scaled: the image is that wide, its zero axis one red row across the plot.
    void figureAtAnotherWidth()
    {
        QFETCH(QString, graph);
        QFETCH(int, width);
        // NP=4 keeps the simulation short; the width of the image is what is tested, and it does
        // not depend on the number of periods.
        const Run run = RunProgram({QStringLiteral("--grafico"), graph, QStringLiteral("--png"), QStringLiteral("-"),
                                    QStringLiteral("--larghezza"), QString::number(width), QStringLiteral("NP=4")});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        const QImage image = QImage::fromData(run.out, "PNG");
        QCOMPARE(image.width(), width);
        // A scaled image would blur or thicken its one-pixel lines: the red rows stay crisp, pure red.
        const QRgb red = qRgb(255, 0, 0);
        int pure = 0, pinkish = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                pure += c == red;
                // Counts the shades that scaling or smoothing would leave between red and a white
                // ground. A half blend, (255, 128, 128), is counted; pure red with green 0 and
                // white with green 255 are not.
                pinkish += qRed(c) > 200 && qGreen(c) > 60 && qGreen(c) < 200 && qBlue(c) < 200;
            }
        // The zero axis alone crosses the plot, which takes up more than half of the image, so
        // even at a width of 200 there must be over 100 pure red pixels.
        QVERIFY(pure > width / 2);
        QCOMPARE(pinkish, 0);
    }

    void graphIntoAFigure_data()
    {
        // `svg` tells how to read the bytes back, and `results` whether the three lines of
        // --calcola must come on standard output beside the figure.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("svg");
        QTest::addColumn<bool>("results");
        QTest::newRow("steady state as PNG") << QStringList{"--grafico", "regime", "--png"} << "figura.png" << false
                                             << false;
        QTest::newRow("transient as SVG") << QStringList{"--grafico", "transitorio", "--svg"} << "figura.svg" << true
                                          << false;
        // An extension that contradicts the option is refused, as invocations() checks, but an
        // unknown one such as .img is accepted and the bytes must still be a PNG.
        QTest::newRow("the option decides where the name says neither")
            << QStringList{"--grafico", "transitorio", "--png"} << "figura.img" << false << false;
        QTest::newRow("with --calcola, the results too")
            << QStringList{"--calcola", "--grafico", "regime", "--svg"} << "figura.svg" << true << true;
        QTest::newRow("PNG onto standard output") << QStringList{"--grafico", "regime", "--png"} << "-" << false
                                                  << false;
        QTest::newRow("SVG onto standard output") << QStringList{"--grafico", "transitorio", "--svg"} << "-" << true
                                                  << false;
    }

    void graphIntoAFigure()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, fileName);
        QFETCH(bool, svg);
        QFETCH(bool, results);
        QTemporaryDir dir;
        const bool toStandardOutput = fileName == QLatin1String("-");
        const QString path = toStandardOutput ? fileName : dir.filePath(fileName);
        // The path goes right after the row's arguments, so each row has to end with the option
        // whose value it is, --png or --svg.
        const Run run = RunProgram(arguments + QStringList{path, QStringLiteral("NP=4")});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        QByteArray bytes = run.out;
        if (!toStandardOutput) {
            QCOMPARE(run.out, results ? QByteArray("iserie di picco = 2.61E-01 A\nfris = 1.5915E+02 Hz\nQris = 4.00E+00\n")
                                      : QByteArray());
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            bytes = file.readAll();
            // The figure must be the only name in the folder: a temporary file used while writing
            // may not stay behind.
            QCOMPARE(Names(dir.path()), QList<QByteArray>{QFile::encodeName(fileName)});
        }
        if (!svg) {
            // A PNG starts with the byte 89 hex and the letters PNG. The check is on the content
            // because the name can be "-" or figura.img.
            QVERIFY(bytes.startsWith("\x89PNG"));
            const QImage image = QImage::fromData(bytes, "PNG");
            QVERIFY(image.width() > 979 && image.height() > 587);
            return;
        }
        bool parsed = false;
        int slotLines = 0;
        for (int points : RedPolylines(bytes, &parsed))
            slotLines += points > 2; // the zero axis is red too, but a line of two points
        QVERIFY(parsed);
        // Four transient periods one by one; a steady state of 4 × 1001 samples as one polyline across the slots.
        QCOMPARE(slotLines, arguments.contains(QStringLiteral("transitorio")) ? 4 : 1);
    }

    void tracesIntoTheFigure_data()
    {
        // `colours` lists the strokes that the chosen traces add to the red one, and `legend` the
        // lines of text that must come with them. A colour missing from the list is checked to be
        // absent.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("colours");
        QTest::addColumn<QStringList>("legend");
        QTest::newRow("steady state, vC")
            << QStringList{"--grafico", "regime", "--tracce", "vC"} << QStringList{"#008200"}
            << QStringList{"iserie: 40 unità = 261 mA (linea rossa).", "vC: 40 unità = 31.17 V (linea verde)."};
        // Naming iserie alone must give the plain figure: no other colour and no legend of scales.
        QTest::newRow("iserie alone, as without the option")
            << QStringList{"--grafico", "regime", "--tracce", "iserie"} << QStringList{} << QStringList{};
        QTest::newRow("vL without iserie named: the red trace is still drawn")
            << QStringList{"--grafico", "regime", "--tracce", "vL"} << QStringList{"#9600d2"}
            << QStringList{"vL: 40 unità = 31.55 V (linea viola)."};
        QTest::newRow("transient, every trace, each period on its own peak")
            << QStringList{"--grafico", "transitorio", "--tracce", "iserie,vC,vL,e"}
            << QStringList{"#008200", "#9600d2", "#5a5a5a"}
            << QStringList{"e(t): 40 unità = 10 V nell'ultimo periodo (linea grigia).",
                           "ogni periodo è scalato sul proprio picco"};
        QTest::newRow("transient on one scale, e")
            << QStringList{"--grafico", "transitorio", "--scala-comune", "--tracce", "e"} << QStringList{"#5a5a5a"}
            << QStringList{"iserie: 40 unità = 260.9 mA (linea rossa).", "e(t): 40 unità = 10 V (linea grigia).",
                           "scala comune, tutti i periodi sono sulla stessa scala"};
    }

    void tracesIntoTheFigure()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, colours);
        QFETCH(QStringList, legend);
        const Run run = RunProgram(arguments + QStringList{"--svg", "-"});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        bool parsed = false;
        QList<int> red = RedPolylines(run.out, &parsed);
        QVERIFY(parsed);
        red.removeIf([](int points) { return points <= 2; }); // the zero axis and the legend's sample
        QVERIFY(!red.isEmpty());
        // More than two points are asked for because the sample in the legend is a stroke of the
        // same colour with only two; the legend without its trace would otherwise pass.
        for (const QString& colour : colours) {
            const QList<int> lines = StrokePolylines(run.out, colour, &parsed);
            QVERIFY2(std::any_of(lines.begin(), lines.end(), [](int points) { return points > 2; }), qPrintable(colour));
        }
        // A trace that was not asked for may leave no stroke at all, not even the short sample of
        // the legend.
        for (const char* colour : {"#008200", "#9600d2", "#5a5a5a"})
            if (!colours.contains(QLatin1String(colour)))
                QVERIFY2(StrokePolylines(run.out, QLatin1String(colour), &parsed).isEmpty(), colour);
        const QString text = QString::fromUtf8(run.out);
        for (const QString& line : legend)
            QVERIFY2(text.contains(line), qPrintable(line));
        // The scale of the traces is written exactly when some trace besides iserie is drawn; a
        // figure of iserie alone has no such line.
        QCOMPARE(text.contains(QStringLiteral("unità = ")), !colours.isEmpty());
    }

    void graphIntoAPdf_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("texts");
        // The five marks divide the time shown into quarters: ten periods at 159 Hz last 10/159 =
        // 62.9 ms, so the steps are 15.7, 31.4 and 47.2 ms. They hold for these rows because none
        // of them changes f or NP.
        const QStringList axes{"0", "15.7 ms", "31.4 ms", "47.2 ms", "62.9 ms"};
        QTest::newRow("steady state into a file")
            << QStringList{"--grafico", "regime", "--pdf"} << "figura.pdf"
            << axes + QStringList{"Forme d'onda a regime", "NP = 10 periodi visualizzati", "261 mA", "-261 mA"};
        QTest::newRow("transient onto standard output, every period on its own peak")
            << QStringList{"--grafico", "transitorio", "--pdf"} << "-"
            << axes + QStringList{"Forme d'onda con transitorio iniziale", "+picco", "-picco",
                                  "ogni periodo è scalato sul proprio picco"};
        QTest::newRow("transient on one scale, the exact solution with it")
            << QStringList{"--grafico", "transitorio", "--scala-comune", "--esatto", "--tracce", "iserie", "--pdf"}
            << "figura.pdf"
            << axes + QStringList{"260.9 mA", "-260.9 mA", "scala comune", "Tratteggio blu"};
        QTest::newRow("transient with vC: its line in the legend")
            << QStringList{"--grafico", "transitorio", "--tracce", "vC", "--pdf"} << "figura.pdf"
            << axes + QStringList{"+picco", "vC: 40 unità = 31.16 V nell'ultimo periodo (linea verde)."};
    }

    void graphIntoAPdf()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, fileName);
        QFETCH(QStringList, texts);
        QTemporaryDir dir;
        const bool toStandardOutput = fileName == QLatin1String("-");
        const QString path = toStandardOutput ? fileName : dir.filePath(fileName);
        const Run run = RunProgram(arguments + QStringList{path});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        QByteArray bytes = run.out;
        if (!toStandardOutput) {
            QCOMPARE(run.out, QByteArray());
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            bytes = file.readAll();
        }
        QVERIFY(bytes.startsWith("%PDF-"));
        const auto contents = ReadPdf(bytes);
        // ReadPdf() relies on external tools, so their absence is reported by name here and does
        // not look like a PDF with no text.
        QVERIFY2(contents.read, "pdftotext and pdfimages (poppler-utils) must be installed");
        // The legend's lines and the axes' numbers are text, and nothing in the page is a raster image.
        const QString text = contents.text.simplified();
        // Runs of spaces and line breaks were reduced to single spaces above, so a text is found
        // even where the extraction breaks it over two lines.
        for (const QString& part : texts)
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" not in: ") + text));
        QCOMPARE(contents.images, QStringList());
        // A second look for a raster image, in the bytes themselves, beside the list that the
        // external tool gives. The graph must be drawn as vectors to stay sharp at any scale.
        QVERIFY(!PdfHoldsImage(bytes));
    }

    void signalStopsTheRunAndLeavesNothing_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("whileWriting");
        // Settling for longer than its NP periods, so that every period is stepped and the run lasts seconds.
        const QStringList graph{"--grafico", "transitorio", "--png", "out.png", "N=1e5", "NP=1e4", "R=0.7"};
        // N = 4e6 makes a CSV large enough that the program is still writing it when the signal
        // arrives.
        const QStringList csv{"--calcola", "--csv", "out.csv", "N=4e6"};
        // The first element spells out std::pair so that the type of the list can be deduced; the
        // plain braces after it are converted to that type.
        for (const auto& [signal, name] : {std::pair{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}}) {
            QTest::addRow("%s during a transient graph", name) << signal << graph << false;
            QTest::addRow("%s during the CSV", name) << signal << csv << true;
        }
    }

    void signalStopsTheRunAndLeavesNothing()
    {
        QFETCH(int, signal);
        QFETCH(QStringList, arguments);
        QFETCH(bool, whileWriting);
        QTemporaryDir dir;
        const QString target = dir.filePath(arguments.contains(QStringLiteral("out.csv")) ? QStringLiteral("out.csv")
                                                                                          : QStringLiteral("out.png"));
        {
            // A file of the same name is put there first, so the test can tell a target left alone
            // from one that was emptied, half written or replaced.
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("vecchio\n");
        }
        QProcess process;
        QProcessEnvironment environment = Headless();
        // Named temporaries, as on a filesystem without anonymous ones: the case where one could stay behind.
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(NO_TMPFILE_SHIM));
        // AddressSanitizer stops a program that has another library preloaded before its own, as
        // the shim is. The option turns that check off and is added after a colon, so options
        // already set stay in force; a build without the sanitizer ignores the variable.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral(RLC_CIRCUIT), arguments);
        // The process id is 0 until the process has started, and kill() with 0 would send the
        // signal to the whole process group, the test included.
        QVERIFY(process.waitForStarted());
        // The CSV has a visible sign that writing has begun: a second name in the folder beside
        // the old target. The graph shows nothing while it is computing, so that case waits a
        // fixed 300 ms, and its row must describe a run that lasts much longer.
        if (whileWriting)
            QTRY_VERIFY_WITH_TIMEOUT(Names(dir.path()).size() == 2, 60000); // the temporary beside the target
        else
            QThread::msleep(300);
        kill(static_cast<pid_t>(process.processId()), signal);
        const Run run = Finish(process);
        // The process must end by the signal it was sent and not with an exit code of its own, so
        // that a calling shell or script sees an interrupted run.
        QCOMPARE(run.signal, signal);
        // Just the target may be left: the temporary has to be removed before the process ends.
        // The content checked below shows that it never took the place of the old file.
        QCOMPARE(Names(dir.path()), QList<QByteArray>{QFile::encodeName(QFileInfo(target).fileName())});
        QFile old(target);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("vecchio\n"));
    }
};

// The guiless main creates a QCoreApplication, so the test itself needs no display; QImage works
// without a graphical application. The include under it is required because a class with Q_OBJECT
// is defined in this source and not in a header, and it must come after the class.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
