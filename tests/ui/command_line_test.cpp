/*
 * Runs the built command-line program as a child process and checks its exit code, standard
 * output, standard error and written files. RunProgram gives back a Run, which the tests compare
 * with fixed Italian texts or with values worked out in this process: TextsOf turns the same
 * KEY=VALUE arguments into parameter texts, ComputeValues fills a state from them, and ResultLines
 * renders the lines the program should print. The tests expect exit code 0 for success, 1 for a
 * fault while computing or writing, and 2 for a bad command line. Files meant to be written go to
 * temporary directories.
 */
#include "commands.h"
#include "simulation_state.h"
#include "number_text.h"
#include "csv_checks.h"
#include "export_test_support.h"
#include "window_test_support.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using rlc::testing_support::FaultRecorder;
using rlc::testing_support::Fields;
using rlc::testing_support::SampleRowDifference;
using rlc::testing_support::RedPolylines;

namespace {

// What one run of the program gave back.
struct Run {
    // Stays -1 when the program did not start, crashed or ran out of time. The tests expect 0, 1
    // or 2, so such a run cannot pass for a real exit.
    int exitCode = -1;
    QString out, err;
};

// Runs the program with no display to reach and no platform asked for.
Run RunProgram(const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // All three have to go. A QT_QPA_PLATFORM=offscreen left over from the caller, for example,
    // would let a program that needs a display pass on a machine without one.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(RLC_CIRCUIT), arguments);
    // Waits up to two minutes. A crash also counts as finished, so the exit status is checked
    // before the exit code is used.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The texts with the fields given as KEY=VALUE put in their place.
rlc::ParameterTexts TextsOf(const QStringList& fields)
{
    // Starts from the defaults, so a test lists just the fields it changes. A key that matches no
    // name is ignored here, and when a key is repeated the last value wins; the program itself is
    // expected to refuse both.
    rlc::ParameterTexts texts = rlc::DefaultTexts();
    for (const QString& field : fields) {
        const QString key = field.section(QLatin1Char('='), 0, 0);
        // Takes everything after the first equals sign, so "E=" gives an empty text, which
        // replaces the default instead of leaving it in place.
        const std::string value = field.section(QLatin1Char('='), 1).toStdString();
        // Pairs each field name with a pointer to its member. The first entry spells out std::pair
        // because the element type of the braced list is deduced from it. The comparison is
        // case-sensitive.
        for (const auto& [name, member] :
             {std::pair{"E", &rlc::ParameterTexts::E}, {"R", &rlc::ParameterTexts::R}, {"C", &rlc::ParameterTexts::C},
              {"L", &rlc::ParameterTexts::L}, {"f", &rlc::ParameterTexts::f}, {"N", &rlc::ParameterTexts::N},
              {"NP", &rlc::ParameterTexts::NP}})
            if (key == QLatin1String(name))
                texts.*member = value;
    }
    return texts;
}

// Builds the three lines expected from --calcola, each ended by a newline, so that a further line
// or a CSV can follow directly. Labels, units and order are written out here on purpose; just the
// numbers come from FormatResults.
QString ResultLines(const rlc::SimulationState& state)
{
    const rlc::ResultTexts results = rlc::FormatResults(state);
    return QStringLiteral("iserie di picco = %1 A\nfris = %2 Hz\nQris = %3\n")
        .arg(QString::fromStdString(results.iseriePicco), QString::fromStdString(results.fris),
             QString::fromStdString(results.Qris));
}

// The usage line, spelled out a second time so that a change in the program's wording shows up as
// a failure. Help must begin with it and a bad command line must print it after the reason.
const QString kUsage = QStringLiteral(
    "Uso: rlc_circuit [--calcola] [--csv FILE] [--grafico regime|transitorio (--png FILE | --svg FILE)] [--esatto] "
    "[CAMPO=VALORE ...]");

// Counts exact matches of all four channels, so the colour needs its alpha byte and blended edge
// pixels do not count. An image that failed to load has no size and gives 0.
int CountPixels(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour;
    return count;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data fills the table for
// the slot of the same name. The QFETCH names and types must match the columns added there; a
// string literal in a row is stored as a QString.
class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void helpAndVersionNeedNoDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("start");
        QTest::newRow("--help") << QStringList{"--help"} << kUsage + QLatin1Char('\n');
        QTest::newRow("-h") << QStringList{"-h"} << kUsage + QLatin1Char('\n');
        // f=0 is a fault when computed, so exit code 0 here also shows that help is handled before
        // any computing.
        QTest::newRow("--help wins over the rest") << QStringList{"--calcola", "--help", "f=0"} << kUsage;
        QTest::newRow("--version") << QStringList{"--version"} << "rlc_circuit 1.0.0\n";
        QTest::newRow("-v") << QStringList{"-v"} << "rlc_circuit 1.0.0\n";
    }

    void helpAndVersionNeedNoDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, start);
        const Run run = RunProgram(arguments);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith(start), qPrintable(run.out));
        QCOMPARE(run.err, QString());
        // Only the version rows start this way, as the usage begins with "Uso:". Version output is
        // compared whole, while for help the start is enough because the option list follows.
        if (start.startsWith(QLatin1String("rlc_circuit")))
            QCOMPARE(run.out, start);
    }

    void helpNamesEveryOptionInItalian()
    {
        const Run run = RunProgram({QStringLiteral("--help")});
        // Looks for the parts one by one, so the layout and order of the help may change without
        // breaking the test.
        for (const char* part : {"-h, --help", "-v, --version", "--calcola", "--csv <FILE>",
                                 "--grafico <regime|transitorio>", "--png <FILE>", "--svg <FILE>", "--esatto", "CAMPO=VALORE",
                                 "Opzioni:", "Mostra questo aiuto ed esce.", "Stato d'uscita:"})
            QVERIFY2(run.out.contains(QString::fromUtf8(part)), part);
    }

    void computePrintsTheWindowsResults_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("defaults") << QStringList{};
        QTest::newRow("every field given")
            << QStringList{"E=10", "R=25", "C=1e-5", "L=0.1", "f=159", "N=1000", "NP=10"};
        QTest::newRow("some fields, with prefixes") << QStringList{"R=50", "C=4u7", "NP=3"};
        QTest::newRow("NP zero") << QStringList{"NP=0"};
    }

    void computePrintsTheWindowsResults()
    {
        QFETCH(QStringList, fields);
        rlc::SimulationState state;
        // The expected state is computed in this process from the same fields the program
        // receives, so the rows need no numbers of their own.
        QVERIFY(rlc::ComputeValues(state, TextsOf(fields), nullptr));
        const Run run = RunProgram(QStringList{QStringLiteral("--calcola")} + fields);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, ResultLines(state));
        QCOMPARE(run.exitCode, 0);
        // Fixed numbers for the defaults, since the comparison above would still hold if a change
        // altered both sides alike. They can be checked by hand: with L = 0.1, C = 1e-5 and R =
        // 25, fris = 1 / (2π × 0.001) = 159.15 Hz and Qris = 100 / 25 = 4.
        if (fields.isEmpty())
            QCOMPARE(run.out, QStringLiteral("iserie di picco = 2.61E-01 A\nfris = 1.5915E+02 Hz\nQris = 4.00E+00\n"));
    }

    void computeWithTheExactPeak_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("exactLine");
        QTest::newRow("defaults") << QStringList{} << "iserie di picco esatta = 2.5462E-01 A\n";
        // The exact peak depends on the circuit and not on the step count, so N = 100 must print
        // the same value as the default N = 1000. The stepped peak of the defaults, 2.61E-01, lies
        // about 2.5 % above it.
        QTest::newRow("N = 100: the same circuit, the same exact peak")
            << QStringList{"N=100"} << "iserie di picco esatta = 2.5462E-01 A\n";
        QTest::newRow("f = 1 kHz") << QStringList{"f=1k"} << "iserie di picco esatta = 1.2750E-02 A\n";
    }

    void computeWithTheExactPeak()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, exactLine);
        rlc::SimulationState state;
        QVERIFY(rlc::ComputeValues(state, TextsOf(fields), nullptr));
        const Run run = RunProgram(QStringList{QStringLiteral("--calcola"), QStringLiteral("--esatto")} + fields);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        // The exact line comes after the three usual ones, which --esatto must leave unchanged.
        QCOMPARE(run.out, ResultLines(state) + exactLine);
        if (fields.isEmpty())
            QCOMPARE(run.out, QStringLiteral("iserie di picco = 2.61E-01 A\nfris = 1.5915E+02 Hz\nQris = 4.00E+00\n"
                                             "iserie di picco esatta = 2.5462E-01 A\n"));
    }

    void exactPeakWithoutASteadyStateIsAFault()
    {
        // N = 2 makes no steps, so R < 0 reaches the end of the compute; the circuit has no steady state.
        const Run run = RunProgram({"--calcola", "--esatto", "R=-25", "N=2"});
        // The results are printed and the exit code is still 1: a fault in the exact solution
        // comes after the three lines and takes the place of the fourth.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out.count(QLatin1Char('\n')), 3); // the results stand
        QCOMPARE(run.err, QStringLiteral("Argomento non valido nella soluzione esatta: il circuito non ha uno stato di "
                                         "regime, con R negativa l'oscillazione libera cresce invece di smorzarsi: la "
                                         "corrente non si assesta mai. (R = -25, L = 0.1, C = 1e-05, f = 159)\n"));
    }

    void unstableTransientSaysSoOnStandardError_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("err");
        // The step is dt = 1 / (f × N) and has to stay below R × C = 25 × 1e-5 = 2.5E-04 s. With f
        // = 159 that needs N above 25.16, hence 26 as the smallest stable N. With R = 0 the limit
        // itself is zero, so no N can meet it.
        QTest::newRow("defaults with N = 3")
            << QStringList{"N=3"}
            << "La simulazione è instabile con N = 3: ogni passo amplifica la corrente, che cresce da un periodo "
               "all'altro invece di assestarsi; il più piccolo N stabile è 26.\n";
        QTest::newRow("R = 0: no N is stable")
            << QStringList{"R=0"}
            << "La simulazione è instabile con N = 1000 e nessun N la rende stabile: ogni passo amplifica la "
               "corrente, che cresce da un periodo all'altro invece di assestarsi.\n";
        QTest::newRow("defaults: stable") << QStringList{} << "";
    }

    // For the transient graph instability is a warning: the message goes to standard error, but
    // the figure is written and the exit code is 0. The same N=3 with --calcola is a fault with
    // exit code 1, as the table of faultPrintsTheWindowsMessage shows.
    void unstableTransientSaysSoOnStandardError()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, err);
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("t.png"));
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
        // Draws one figure and returns the run with the file's bytes. The name comes from the
        // number of extra arguments, g0 without --esatto and g1 with it, so the second figure does
        // not overwrite the first.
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
        QCOMPARE(exactRun.err, QString());
        const QByteArray legend = "Tratteggio blu: la soluzione esatta del circuito";
        // An SVG is text, so the colour and the legend can be searched for in its bytes. In a PNG
        // only the pixels can be counted.
        if (svg) {
            QVERIFY(!plain.contains("#0070ff") && !plain.contains(legend));
            QVERIFY(exact.contains("#0070ff") && exact.contains(legend));
            return;
        }
        // The same blue as #0070ff, with a full alpha byte in front. The images are converted to
        // RGB32 so that their pixels also read back with alpha 0xFF and can match exactly.
        constexpr QRgb kExactBlue = 0xFF0070FF;
        QCOMPARE(CountPixels(QImage::fromData(plain, "PNG").convertToFormat(QImage::Format_RGB32), kExactBlue), 0);
        QVERIFY(CountPixels(QImage::fromData(exact, "PNG").convertToFormat(QImage::Format_RGB32), kExactBlue) > 100);
    }

    void faultPrintsTheWindowsMessage_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("kind");
        QTest::newRow("invalid number") << QStringList{"L=0,1"} << "Numero non valido nel campo L";
        QTest::newRow("empty field") << QStringList{"E="} << "Numero non valido nel campo E";
        QTest::newRow("division by zero") << QStringList{"f=0"} << "Divisione per zero";
        // With N = 3, dt = 1 / (159 × 3) = 2.0964E-03 s, far above R × C = 2.5E-04 s.
        QTest::newRow("unstable run") << QStringList{"N=3"}
                                      << "Simulazione instabile con N = 3: il passo dt = 2.0964E-03 s supera R × C";
        // 3e9 is above 2147483647, the largest 32-bit signed integer, and fails as a field. The
        // out-of-memory row uses one less than that limit, so the field is accepted and the fault
        // comes from the memory needed.
        QTest::newRow("overflow of a field") << QStringList{"N=3e9"} << "Overflow nel campo N";
        QTest::newRow("invalid argument") << QStringList{"L=-0.1"} << "Argomento non valido";
        QTest::newRow("out of memory") << QStringList{"N=2147483646"} << "Memoria insufficiente";
    }

    void faultPrintsTheWindowsMessage()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, kind);
        QStringList messages;
        {
            // The recorder has to exist before ComputeValues reports its fault. The messages are
            // copied out because it ends with this block, before the program is run.
            FaultRecorder faults;
            rlc::SimulationState state;
            QVERIFY(!rlc::ComputeValues(state, TextsOf(fields), nullptr));
            messages = faults.messages();
        }
        // Exactly one message per fault; this check also guards the front() calls below against an
        // empty list.
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.front().startsWith(kind), qPrintable(messages.front()));
        const Run run = RunProgram(QStringList{QStringLiteral("--calcola")} + fields);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        // The memory free changes from one moment to the next; nothing else in a message may.
        const QRegularExpression mebibytes(QStringLiteral("[0-9]+ MiB"));
        // Replaces figures such as "512 MiB" by "# MiB" on both sides. The copies are needed
        // because replace changes the string it is called on.
        QCOMPARE(QString(run.err).replace(mebibytes, QStringLiteral("# MiB")),
                 QString(messages.front() + QLatin1Char('\n')).replace(mebibytes, QStringLiteral("# MiB")));
    }

    void graphFaultPrintsTheMessage()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("g.png"));
        // Graphs do not compute fris, so C = 0 reaches the stepper and divides zero by zero there.
        const Run run = RunProgram({"--grafico", "regime", "--png", png, "C=0"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith(QStringLiteral("Operazione non valida nel periodo 1")), qPrintable(run.err));
        QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
        // A graph that fails must leave no file behind, not even an empty one.
        QVERIFY(!QFile::exists(png));
    }

    void badArgumentPrintsUsage_data()
    {
        // Each row is a command line that must be refused before anything is computed, with a
        // piece of text that has to appear in the reason.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("why");
        QTest::newRow("unknown option") << QStringList{"--calcolo"} << "calcolo";
        QTest::newRow("unknown field") << QStringList{"--calcola", "X=1"} << "\"X=1\"";
        QTest::newRow("field in the wrong case") << QStringList{"--calcola", "np=3"} << "\"np=3\"";
        QTest::newRow("field without a value sign") << QStringList{"--calcola", "E"} << "\"E\"";
        QTest::newRow("field given twice") << QStringList{"--calcola", "E=1", "E=2"} << "il campo E è dato due volte";
        QTest::newRow("--csv without --calcola") << QStringList{"--csv", "a.csv"} << "--csv va usato con --calcola";
        QTest::newRow("--csv without its file") << QStringList{"--calcola", "--csv"} << "csv";
        QTest::newRow("--csv twice") << QStringList{"--calcola", "--csv", "a", "--csv", "b"} << "--csv è data più volte";
        QTest::newRow("unknown graph") << QStringList{"--grafico", "sinusoide", "--png", "a.png"} << "\"sinusoide\"";
        QTest::newRow("graph without a file") << QStringList{"--grafico", "regime"} << "--png FILE e --svg FILE";
        QTest::newRow("graph with both files")
            << QStringList{"--grafico", "regime", "--png", "a.png", "--svg", "a.svg"} << "--png FILE e --svg FILE";
        QTest::newRow("--png without --grafico") << QStringList{"--calcola", "--png", "a.png"} << "--grafico";
        QTest::newRow("--esatto alone") << QStringList{"--esatto"} << "--esatto va usato con --calcola o con --grafico";
    }

    void badArgumentPrintsUsage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, why);
        const Run run = RunProgram(arguments);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith(QStringLiteral("rlc_circuit: ")), qPrintable(run.err));
        // Searches the first line alone. The usage that follows names --csv, --grafico and the
        // other options itself, so a search of the whole output would find some of these texts
        // whatever the reason said.
        QVERIFY2(run.err.section(QLatin1Char('\n'), 0, 0).contains(why), qPrintable(run.err));
        QVERIFY2(run.err.contains(kUsage + QLatin1Char('\n')), qPrintable(run.err));
    }

    void csvOfTheSteadyStatePeriod_data()
    {
        QTest::addColumn<bool>("toStandardOutput");
        QTest::newRow("into a file") << false;
        QTest::newRow("onto standard output") << true;
    }

    void csvOfTheSteadyStatePeriod()
    {
        QFETCH(bool, toStandardOutput);
        QTemporaryDir dir;
        // A file name of "-" stands for standard output, where the CSV follows the result lines
        // without a separator.
        const QString fileName = toStandardOutput ? QStringLiteral("-") : dir.filePath(QStringLiteral("regime.csv"));
        const Run run = RunProgram({"--calcola", "--csv", fileName, "N=200"});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        rlc::SimulationState state;
        QVERIFY(rlc::ComputeValues(state, TextsOf({QStringLiteral("N=200")}), nullptr));
        QVERIFY(run.out.startsWith(ResultLines(state)));
        // Cuts off the result lines. What remains is the whole CSV for "-", and must be nothing
        // when the CSV went into a file.
        QString csv = run.out.mid(ResultLines(state).size());
        if (!toStandardOutput) {
            QCOMPARE(csv, QString());
            QFile file(fileName);
            QVERIFY(file.open(QIODevice::ReadOnly));
            csv = QString::fromLatin1(file.readAll());
        }
        QStringList lines = csv.split(QLatin1Char('\n'));
        // The split leaves an empty last piece only if the text ends with a newline. Taking it and
        // the header away leaves just the sample rows, so the count below is exactly N.
        QCOMPARE(lines.takeLast(), QString());
        QCOMPARE(lines.takeFirst(), QStringLiteral("t [s],e [V],iserie [A],vC [V],vL [V]"));
        QCOMPARE(lines.size(), 200);
        // Samples are numbered from 1 to N while the list starts at 0, so row 0 holds sample 1 and
        // row 199 holds sample 200. An empty difference means that the row agrees with the
        // buffers.
        for (int j = 1; j <= 200; ++j) {
            const QStringList row = lines[j - 1].split(QLatin1Char(','));
            QCOMPARE(row.size(), 5);
            const std::string difference = SampleRowDifference(Fields(row), 0, state.buffers, std::size_t(j), state.dt);
            QVERIFY2(difference.empty(), difference.c_str());
        }
    }

    void csvThatCannotBeWritten()
    {
        QTemporaryDir dir;
        // The directory "manca" is not created, so the file cannot be opened. The test checks only
        // the start of the message, because the reason after the colon comes from the system.
        const QString fileName = dir.filePath(QStringLiteral("manca/regime.csv"));
        const Run run = RunProgram({"--calcola", "--csv", fileName});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out.count(QLatin1Char('\n')), 3); // the results stand; only the file failed
        QVERIFY2(run.err.startsWith(QStringLiteral("Impossibile salvare il file \"%1\": ").arg(fileName)),
                 qPrintable(run.err));
        QVERIFY(!QFile::exists(fileName));
    }

    void graphIntoAFigure_data()
    {
        // The arguments end with --png or --svg because the test appends the file name straight
        // after them.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("svg");
        QTest::addColumn<bool>("results");
        QTest::newRow("steady state as PNG") << QStringList{"--grafico", "regime", "--png"} << false << false;
        QTest::newRow("transient as SVG") << QStringList{"--grafico", "transitorio", "--svg"} << true << false;
        QTest::newRow("with --calcola, the results too") << QStringList{"--calcola", "--grafico", "regime", "--svg"}
                                                         << true << true;
    }

    void graphIntoAFigure()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, svg);
        QFETCH(bool, results);
        QTemporaryDir dir;
        // The option decides the format, whatever the name ends with.
        const QString fileName = dir.filePath(QStringLiteral("figura.img"));
        const Run run = RunProgram(arguments + QStringList{fileName, QStringLiteral("NP=4")});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        // Without --calcola a graph prints nothing, so the result lines are expected only in the
        // row that asks for both.
        if (results) {
            rlc::SimulationState state;
            QVERIFY(rlc::ComputeValues(state, TextsOf({QStringLiteral("NP=4")}), nullptr));
            QCOMPARE(run.out, ResultLines(state));
        } else {
            QCOMPARE(run.out, QString());
        }
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (!svg) {
            QVERIFY(bytes.startsWith("\x89PNG"));
            const QImage image = QImage::fromData(bytes, "PNG");
            QVERIFY(image.width() > 979 && image.height() > 587);
            return;
        }
        // Set by RedPolylines and checked after the loop, so that a figure that cannot be read is
        // reported as such and not just as a wrong number of lines.
        bool parsed = false;
        int slotLines = 0;
        for (int points : RedPolylines(bytes, &parsed))
            slotLines += points > 2; // the zero axis is red too, but a line of two points
        QVERIFY(parsed);
        // Four transient periods one by one; a steady state of 4 × 1001 samples as one polyline across the slots.
        QCOMPARE(slotLines, arguments.contains(QStringLiteral("transitorio")) ? 4 : 1);
    }
};

// Starts the tests without a GUI application, so they need no display either; QImage works without
// one. The moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
