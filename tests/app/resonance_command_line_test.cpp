// rlc_circuit --risonanza run as a user runs it, with no display.

#include "core/circuit_parameters.h"
#include "csv_checks.h"
#include "program_run.h"
#include "analysis/resonance_sweep.h"

#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QDir>
#include <QTest>

#include <optional>

using rlc::testing_support::Number;
using rlc::testing_support::ProgramRun;
using rlc::testing_support::RunProgram;

namespace {

// RLC_CIRCUIT has to be defined by the build as a string literal with the program's path, since
// QStringLiteral accepts nothing but a literal. Without the definition this file does not compile.
const QString kProgram = QStringLiteral(RLC_CIRCUIT);

// Q is fris over the width of the band: 159.15 / (178.93 - 138.98) = 159.15 / 39.95 = 3.98. The
// same text is expected on standard output in a plain run and on standard error when a file takes
// standard output. Rows with other figures spell theirs out in full.
const QString kDefaultFigures = QStringLiteral("fris = 1.5915E+02 Hz\nf1 = 1.3898E+02 Hz\nf2 = 1.7893E+02 Hz\n"
                                               "Q misurato = 3.98E+00\n");

} // namespace

// Each test starts the program with a list of arguments and judges it by what a shell would see:
// the exit code, standard output and standard error. A slot named with _data fills a table, and Qt
// Test runs the slot of the same name once for each row. The exit codes form one contract: 0 when
// the curve was computed, even with some points missing, 1 when the values given make the
// calculation fail, and 2 when the command line itself is refused. Only the CSV test also calls
// the analysis library directly, to have values to compare with.
class ResonanceCommandLineTest : public QObject {
    Q_OBJECT

private slots:
    // The column names and types here must match the QFETCH lines of the test, which looks them up
    // by name at run time.
    void printsTheFigures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("out");
        QTest::newRow("defaults") << QStringList{"--risonanza"} << kDefaultFigures;
        // The number of workers may change the time taken but no digit of the result, so these
        // rows expect the very text of the default run.
        QTest::newRow("one worker, the same") << QStringList{"--risonanza", "--thread", "1"} << kDefaultFigures;
        QTest::newRow("three workers, the same") << QStringList{"--risonanza", "--thread", "3"} << kDefaultFigures;
        // With the default circuit the band runs from 138.98 to 178.93 Hz. A range from 150 to 170
        // Hz lies inside it, so f1 is reported as below the range, f2 as above it, and Q, which
        // needs both edges, as not determined.
        QTest::newRow("a range inside the band: both edges outside it")
            << QStringList{"--risonanza", "--da", "150", "--a", "170", "--punti", "20"}
            << "fris = 1.5915E+02 Hz\nf1 = sotto l'intervallo\nf2 = sopra l'intervallo\nQ misurato = non determinato\n";
        // Here 1k reads as 1000 Hz, so f2 = 178.93 is inside the range while f1 = 138.98 is under
        // 150. One missing edge is enough to leave Q undetermined, yet the edge that was found is
        // still printed.
        QTest::newRow("a prefix in a bound, f1 below the range")
            << QStringList{"--risonanza", "--da", "150", "--a", "1k", "--punti", "50"}
            << "fris = 1.5915E+02 Hz\nf1 = sotto l'intervallo\nf2 = 1.7893E+02 Hz\nQ misurato = non determinato\n";
        // The band widens from 39.95 to 198.50 - 117.38 = 81.12 Hz, and 159.15 / 81.12 gives 1.96
        // against the default 3.98. fris stays the same because R does not enter it.
        QTest::newRow("a field given: R = 50 halves Q")
            << QStringList{"--risonanza", "--da", "100", "--a", "1k", "R=50"}
            << "fris = 1.5915E+02 Hz\nf1 = 1.1738E+02 Hz\nf2 = 1.9850E+02 Hz\nQ misurato = 1.96E+00\n";
    }

    void printsTheFigures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, out);
        // Standard error is compared first because QCOMPARE leaves the test at the first mismatch:
        // if the program fails, the report shows its own message rather than an empty output.
        const ProgramRun run = RunProgram(kProgram, arguments);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, out.toUtf8());
        QCOMPARE(run.exitCode, 0);
    }

    // These ranges miss the maximum near 159 Hz or sample it poorly. The band must still be
    // measured from the maximum of the curve, not from the highest point that happens to fall in
    // the range, so the edges that can be seen keep their default values.
    void bandFromTheCurvesMaximum_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("out");
        // The curve is still rising at 150 Hz. If the value there were taken as the maximum, the
        // threshold would drop and f1 would move below 138.98.
        QTest::newRow("a range ending below the maximum")
            << QStringList{"--risonanza", "--da", "10", "--a", "150"}
            << "fris = 1.5915E+02 Hz\nf1 = 1.3898E+02 Hz\nf2 = sopra l'intervallo\nQ misurato = non determinato\n";
        // With two points the sweep asks for the ends alone, 100 and 200 Hz, and neither is near
        // the maximum or an edge. All the default figures are still expected, so they cannot
        // depend on how dense the points are.
        QTest::newRow("two points either side of the maximum")
            << QStringList{"--risonanza", "--da", "100", "--a", "200", "--punti", "2"} << kDefaultFigures;
        QTest::newRow("a range starting above the maximum")
            << QStringList{"--risonanza", "--da", "165", "--a", "1k"}
            << "fris = 1.5915E+02 Hz\nf1 = sotto l'intervallo\nf2 = 1.7893E+02 Hz\nQ misurato = non determinato\n";
        // Both edges can lie on the same side of the range: 138.98 and 178.93 are both under 300,
        // so each is reported as below it. The next row is the mirror case, with both edges above
        // 100.
        QTest::newRow("a range wholly above the band")
            << QStringList{"--risonanza", "--da", "300", "--a", "1k"}
            << "fris = 1.5915E+02 Hz\nf1 = sotto l'intervallo\nf2 = sotto l'intervallo\nQ misurato = non determinato\n";
        QTest::newRow("a range wholly below the band")
            << QStringList{"--risonanza", "--da", "20", "--a", "100"}
            << "fris = 1.5915E+02 Hz\nf1 = sopra l'intervallo\nf2 = sopra l'intervallo\nQ misurato = non determinato\n";
    }

    void bandFromTheCurvesMaximum()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, out);
        const ProgramRun run = RunProgram(kProgram, arguments);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, out.toUtf8());
        QCOMPARE(run.exitCode, 0);
    }

    // The note on missing points goes to standard error and the figures stay on standard output.
    // The exit code tells the two cases apart: 0 if some points could be simulated, 1 if none
    // could.
    void missingPointsTold_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("err");
        QTest::addColumn<int>("exitCode");
        // The limit depends on N: 4 Hz with N = 1000 here, 8 Hz with N = 500 in csvHoldsTheSweep.
        // Halving the steps in a period doubles the lowest frequency that can be simulated.
        QTest::newRow("some points unstable")
            << QStringList{"--risonanza", "--da", "1"} << "Punti simulati mancanti: instabile con N = 1000 sotto 4 Hz.\n"
            << 0;
        QTest::newRow("N = -1: no point simulated")
            << QStringList{"--risonanza", "N=-1"}
            << "Punti simulati mancanti: in tutto l'intervallo: Indice fuori dall'intervallo nel periodo 1: iserie[-1] "
               "non esiste, gli indici vanno da 0 a 0 (N = -1).\n"
            << 1;
        // 100 × 2147483647 is 214748364700, far past the 32-bit maximum of 2147483647, so the
        // number of periods cannot be formed at any frequency and the whole range is missing.
        QTest::newRow("NP too large for 100 × NP: no point simulated")
            << QStringList{"--risonanza", "NP=2147483647"}
            << "Punti simulati mancanti: in tutto l'intervallo: Overflow nel calcolo del numero di periodi 100 × NP: "
               "supera l'intervallo degli interi a 32 bit (NP = 2147483647).\n"
            << 1;
    }

    void missingPointsTold()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, err);
        QFETCH(int, exitCode);
        const ProgramRun run = RunProgram(kProgram, arguments);
        QCOMPARE(QString::fromUtf8(run.err), err);
        // Even with no point simulated the output still opens with fris, which comes from the
        // circuit's values and not from the simulation. The lines after it are left unchecked
        // here.
        QVERIFY(run.out.startsWith("fris = 1.5915E+02 Hz\n"));
        QCOMPARE(run.exitCode, exitCode);
    }

    // The count goes through the same number syntax as the fields, so exponents, prefixes and
    // surrounding blanks are accepted. A half goes to the even neighbour: 2.5 gives 2, not 3.
    void pointsReadAsTheWindowReadsThem_data()
    {
        QTest::addColumn<QString>("points");
        QTest::addColumn<int>("rows");
        QTest::newRow("an exponent") << "1e1" << 10;
        QTest::newRow("a prefix") << "0.02k" << 20;
        QTest::newRow("rounded as N is, halves to even") << "2.5" << 2;
        QTest::newRow("blanks around") << " 3 " << 3;
    }

    void pointsReadAsTheWindowReadsThem()
    {
        QFETCH(QString, points);
        QFETCH(int, rows);
        const ProgramRun run = RunProgram(kProgram, {"--risonanza", "--punti", points, "--csv", "-"});
        QCOMPARE(run.exitCode, 0);
        // The points asked for, marked 0 in "aggiunto"; those simulated at the exact curve's maxima come beside them.
        int asked = 0;
        // mid(1) drops the header. The empty piece after the last newline has no fifth field, so
        // value(4) returns an empty array instead of reading out of bounds, and it is not counted.
        // A comma inside an error message does no harm, as the error column comes after the mark.
        for (const QByteArray& line : run.out.split('\n').mid(1))
            asked += line.split(',').value(4) == "0" ? 1 : 0;
        QCOMPARE(asked, rows);
    }

    void pointsBeyondMemoryRefusedAtOnce()
    {
        // 200 bytes a point, counted before anything is made: 400 GiB for the largest count.
        const ProgramRun run = RunProgram(kProgram, {"--risonanza", "--punti", "2147483647"});
        // 2147483647 × 200 bytes is just 200 bytes short of 400 GiB, which shows as 409600 MiB.
        // The text is compared only up to the amount that may be used, because that figure varies
        // with the machine.
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.startsWith("rlc_circuit: --punti: Memoria insufficiente per i punti della curva di risonanza: "
                                    "servono 409600 MiB, se ne possono usare al più "),
                 run.err.constData());
    }

    // Each row gives the first bytes its format must begin with. If a line of figures slipped in
    // ahead of the file, those bytes would no longer be at the start and a reader of the pipe
    // would get a broken file.
    void filesOnStandardOutputCarryNothingElse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("CSV") << QStringList{"--risonanza", "--csv", "-"} << QByteArray("f [Hz],");
        QTest::newRow("PNG") << QStringList{"--risonanza", "--png", "-"} << QByteArray("\x89PNG\r\n");
        QTest::newRow("SVG") << QStringList{"--risonanza", "--svg", "-"} << QByteArray("<?xml");
        QTest::newRow("PDF") << QStringList{"--risonanza", "--pdf", "-"} << QByteArray("%PDF-");
        // An output in a named file does not compete for standard output, so it can go with the
        // CSV. The path is in the system's temporary directory because a QTemporaryDir made in
        // this function would be deleted before the row is run.
        QTest::newRow("CSV beside a figure in a file")
            << QStringList{"--risonanza", "--csv", "-", "--svg", QDir::temp().filePath(QStringLiteral("rlc_band.svg"))}
            << QByteArray("f [Hz],");
    }

    void filesOnStandardOutputCarryNothingElse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, start);
        const ProgramRun run = RunProgram(kProgram, arguments);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.startsWith(start));
        // The figures are not lost when a file takes standard output. They move to standard error,
        // complete and with nothing added.
        QCOMPARE(QString::fromUtf8(run.err), kDefaultFigures);
    }

    // Each row holds the message without the program's name in front and without the usage after
    // it; the test adds the first and looks for the second separately.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("why");
        QTest::newRow("F1 above F2") << QStringList{"--risonanza", "--da", "100", "--a", "10"}
                                     << "--da deve essere minore di --a (da = 100 Hz, a = 10 Hz).";
        QTest::newRow("F1 equal to F2") << QStringList{"--risonanza", "--da", "10", "--a", "10"}
                                        << "--da deve essere minore di --a (da = 10 Hz, a = 10 Hz).";
        // Only --da is given, so the bound it breaks is the default one, ten times fris. 2k is
        // 2000 Hz and 10 × 159.15 is about 1591.5 Hz; the message shows how the second was
        // obtained, since the user never typed it.
        QTest::newRow("F1 above the default F2")
            << QStringList{"--risonanza", "--da", "2k"}
            << "--da deve essere minore di --a (da = 2000 Hz, a = 10·fris = 1591.5494309189548 Hz).";
        QTest::newRow("a bound zero") << QStringList{"--risonanza", "--a", "0"}
                                      << "--a vuole una frequenza sopra zero, non \"0\".";
        QTest::newRow("a bound negative") << QStringList{"--risonanza", "--da", "-5"}
                                          << "--da vuole una frequenza sopra zero, non \"-5\".";
        QTest::newRow("a bound not a number")
            << QStringList{"--risonanza", "--da", "basso"}
            << "--da vuole una frequenza in Hz: Numero non valido nel campo --da: \"basso\" non è un numero. Scrivere per "
               "esempio 10, 0.1, 1e-5, 10m o 4k7.";
        // The window's "punti" refuses the same texts with the same messages.
        QTest::newRow("a bidirectional control in a bound, named")
            << QStringList{"--risonanza", "--da", QStringLiteral("\u202E5")}
            << "--da vuole una frequenza in Hz: Numero non valido nel campo --da: \"<U+202E>5\" contiene un carattere "
               "invisibile (U+202E). Cancellare il campo e riscriverlo.";
        QTest::newRow("a zero-width joiner in an argument, named")
            << QStringList{"--risonanza", QStringLiteral("R\u200D=5")}
            << "argomento non valido \"R<U+200D>=5\": i campi si scrivono CAMPO=VALORE, con CAMPO fra E, R, C, L, f, N e NP.";
        QTest::newRow("one point") << QStringList{"--risonanza", "--punti", "1"}
                                   << "--punti: Argomento non valido nel campo punti: \"1\" dà 1, ne servono almeno 2.";
        QTest::newRow("points not a number")
            << QStringList{"--risonanza", "--punti", "dieci"}
            << "--punti: Numero non valido nel campo punti: \"dieci\" non è un numero. Scrivere per esempio 10, 0.1, "
               "1e-5, 10m o 4k7.";
        QTest::newRow("points past 32 bits")
            << QStringList{"--risonanza", "--punti", "99999999999"}
            << "--punti: Overflow nel campo punti: \"99999999999\" non è un intero a 32 bit (da -2147483648 a "
               "2147483647).";
        QTest::newRow("two outputs on standard output")
            << QStringList{"--risonanza", "--csv", "-", "--png", "-"}
            << "lo standard output (\"-\") può ricevere un solo file fra --csv, --csv-it, --png, --svg e --pdf.";
        QTest::newRow("both CSVs on standard output")
            << QStringList{"--risonanza", "--csv", "-", "--csv-it", "-"}
            << "lo standard output (\"-\") può ricevere un solo file fra --csv, --csv-it, --png, --svg e --pdf.";
        QTest::newRow("two outputs on standard output, the PDF one")
            << QStringList{"--risonanza", "--svg", "-", "--pdf", "-"}
            << "lo standard output (\"-\") può ricevere un solo file fra --csv, --csv-it, --png, --svg e --pdf.";
        // The curve's figures take the format of their option as the graph's do.
        QTest::newRow("a PNG named .svg") << QStringList{"--risonanza", "--png", "curva.svg"}
                                          << "--png scrive un'immagine PNG, ma il nome \"curva.svg\" finisce con .svg: "
                                             "per l'SVG si usa --svg.";
        // The ending is recognised whatever its case: the name keeps .PNG as typed, while the
        // message calls the ending .png.
        QTest::newRow("a PDF named .PNG") << QStringList{"--risonanza", "--pdf", "curva.PNG"}
                                          << "--pdf scrive una pagina PDF, ma il nome \"curva.PNG\" finisce con .png: "
                                             "per l'immagine si usa --png.";
        QTest::newRow("no workers") << QStringList{"--risonanza", "--thread", "0"}
                                    << "--thread vuole un numero intero di thread da 1 a 1024, non \"0\".";
        QTest::newRow("with --calcola") << QStringList{"--risonanza", "--calcola"}
                                        << "--risonanza esclude --calcola e --grafico.";
        QTest::newRow("with --grafico") << QStringList{"--risonanza", "--grafico", "regime", "--png", "a.png"}
                                        << "--risonanza esclude --calcola e --grafico.";
        // These options have a meaning only for the resonance curve, so they are refused with
        // another mode rather than silently ignored.
        QTest::newRow("--da without --risonanza") << QStringList{"--calcola", "--da", "10"}
                                                  << "--da, --a, --punti e --thread vanno usati con --risonanza.";
        QTest::newRow("--punti twice") << QStringList{"--risonanza", "--punti", "3", "--punti", "4"}
                                       << "l'opzione --punti è data più volte.";
    }

    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, why);
        const ProgramRun run = RunProgram(kProgram, arguments);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QByteArray());
        // The newline is part of the expected start, so the reason must end exactly there. The
        // usage that follows is only searched for its synopsis line and can change elsewhere
        // without breaking the rows.
        QVERIFY2(run.err.startsWith((QStringLiteral("rlc_circuit: ") + why + QLatin1Char('\n')).toUtf8()),
                 run.err.constData());
        QVERIFY2(run.err.contains("rlc_circuit --risonanza [--da F1] [--a F2] [--punti K] [--thread T]"),
                 run.err.constData());
    }

    // Here the command line is well formed but a value makes a formula fail. Unlike a usage error,
    // the message comes without the program's name and without the usage, and it is the whole of
    // standard error.
    void faultsExitOne_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("err");
        QTest::newRow("R zero") << QStringList{"--risonanza", "R=0"}
                                << "Divisione per zero nel calcolo di Qris = 2π·fris·L/R. Il campo R vale 0. (fris = "
                                   "159.1549430918955, L = 0.1, R = 0)\n";
        // The sweep picks its own frequencies, yet f = 0 is refused all the same, with the message
        // about dt = (1/f)/N.
        QTest::newRow("f zero, as --calcola") << QStringList{"--risonanza", "f=0"}
                                              << "Divisione per zero nel calcolo di dt = (1/f)/N. Il campo f vale 0. "
                                                 "(f = 0, N = 1000)\n";
    }

    void faultsExitOne()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, err);
        const ProgramRun run = RunProgram(kProgram, arguments);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.err, err.toUtf8());
    }

    // The program's CSV is checked against the same sweep made in this process. Range, count and N
    // must be the same on both sides, or the rows would not line up.
    void csvHoldsTheSweep()
    {
        const ProgramRun run = RunProgram(kProgram, {"--risonanza", "--da", "1", "--punti", "30", "--csv", "-", "N=500"});
        // The figures and the note on standard error: standard output carries the CSV alone.
        QCOMPARE(QString::fromUtf8(run.err), kDefaultFigures + "Punti simulati mancanti: instabile con N = 500 sotto 8 Hz.\n");
        QCOMPARE(run.exitCode, 0);
        QStringList lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'));
        // The file ends with a newline, so the split leaves one empty piece at the end. Taking it
        // off also checks that the newline is there.
        QCOMPARE(lines.takeLast(), QString());
        QCOMPARE(lines.takeFirst(),
                 QStringLiteral("f [Hz],iserie di picco [A],esatta [A],prima armonica [A],aggiunto,errore"));
        rlc::ParameterTexts texts = rlc::DefaultTexts();
        texts.N = "500";
        const rlc::CircuitParameters p = rlc::ReadCircuitParameters(texts);
        // No --a was given, so the upper end repeats the program's default of ten times fris. If
        // that default changes, this line has to follow it.
        const rlc::ResonanceSweep sweep =
            rlc::RunResonanceSweep(p, rlc::LogSpacedFrequencies(1.0, rlc::ComputeResonance(p).fris * 10.0, 30));
        // The 30 points asked for, in order, and among them those simulated at the exact curve's maxima, marked 1.
        std::size_t next = 0;
        int added = 0;
        for (const QString& line : lines) {
            // Only the first four columns are split at commas. The error column is read further
            // down as everything from field 5 on, so a message that contains commas stays in one
            // piece.
            const QStringList numbers = line.section(QLatin1Char(','), 0, 3).split(QLatin1Char(','));
            const QString mark = line.section(QLatin1Char(','), 4, 4);
            if (mark == QLatin1String("1")) {
                ++added;
                continue;
            }
            QCOMPARE(mark, QStringLiteral("0"));
            // The index is checked before it is used, so a CSV with too many rows fails the test
            // instead of reading past the end of the sweep.
            QVERIFY(next < sweep.points.size());
            const rlc::SweepPoint& point = sweep.points[next++];
            QCOMPARE(Number(numbers[0].toStdString()), std::optional(point.f));
            // A point that could not be simulated has no value, and its cell must then read as no
            // number. Optionals are compared with plain equality, so the decimal text must give
            // back exactly the same double.
            QCOMPARE(Number(numbers[1].toStdString()), point.simulated);
            QCOMPARE(Number(numbers[2].toStdString()), point.exact);
            QCOMPARE(Number(numbers[3].toStdString()), std::optional(point.firstHarmonic));
            const QString fault = line.section(QLatin1Char(','), 5);
            if (point.simulatedFault)
                QCOMPARE(fault, QLatin1Char('"') + QString::fromStdString(point.simulatedFault->message) +
                                    QLatin1Char('"'));
            else
                QCOMPARE(fault, QString());
        }
        // The loop alone would pass if rows were missing at the end; this count makes sure that
        // all 30 points were met.
        QCOMPARE(next, std::size_t{30});
        QVERIFY(added >= 1); // fris at least
        // The first point, at 1 Hz, is under the 8 Hz limit and the last, near 1591 Hz, is well
        // over it. So both branches of the fault check in the loop have really been taken.
        QVERIFY(sweep.points.front().simulatedFault);
        QVERIFY(!sweep.points.back().simulatedFault);
    }

    void figuresOffscreen()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("curva.png")), svg = dir.filePath(QStringLiteral("curva.svg"));
        const ProgramRun run = RunProgram(kProgram, {"--risonanza", "--png", png, "--svg", svg});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, kDefaultFigures.toUtf8());
        QCOMPARE(run.exitCode, 0);
        // QImage is null when the file is missing or cannot be decoded, so this checks the PNG's
        // content and not merely that a file was made.
        QVERIFY(!QImage(png).isNull());
        QFile file(svg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("<title>Curva di risonanza</title>"));
    }

    void figureAtAnotherWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 400;
        QTest::newRow("wide") << 1600;
    }

    // The curve is drawn again at the width asked for, at the same height, its lines crisp rather than scaled.
    void figureAtAnotherWidth()
    {
        QFETCH(int, width);
        QTemporaryDir dir;
        const QString own = dir.filePath(QStringLiteral("curva.png")), wide = dir.filePath(QStringLiteral("larga.png"));
        // The first run, without --larghezza, gives the reference for the height and for the
        // colours.
        QCOMPARE(RunProgram(kProgram, {"--risonanza", "--png", own}).exitCode, 0);
        const ProgramRun run =
            RunProgram(kProgram, {"--risonanza", "--png", wide, "--larghezza", QString::number(width)});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        const QImage ownImage(own), image(wide);
        QCOMPARE(image.width(), width);
        // The legend under the chart wraps at the width, so only the chart keeps its height.
        QVERIFY(image.height() > ownImage.height() / 2);
        // The colours of the window's figure and no blend of them: a scaled image would have many more.
        QSet<QRgb> ownColours, colours;
        for (int y = 0; y < ownImage.height(); ++y)
            for (int x = 0; x < ownImage.width(); ++x)
                ownColours.insert(ownImage.pixel(x, y));
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        // Scaling blends neighbouring pixels into many shades that are in neither of them. The
        // factor of two leaves room for small differences in the new drawing.
        QVERIFY2(colours.size() <= ownColours.size() * 2,
                 qPrintable(QStringLiteral("%1 colours, %2 in the window's width").arg(colours.size()).arg(ownColours.size())));
    }

    void pdfOffscreen()
    {
        // Alone, with no PNG or SVG beside it: the page needs the same offscreen painting.
        const ProgramRun run = RunProgram(kProgram, {"--risonanza", "--pdf", "-"});
        QCOMPARE(run.exitCode, 0);
        // The figures on standard error, the page alone on standard output.
        QCOMPARE(QString::fromUtf8(run.err), kDefaultFigures);
        QVERIFY(run.out.startsWith("%PDF-"));
        // The page's objects name their kind in plain words: a raster image would be one of them.
        QVERIFY(!run.out.contains("/Subtype /Image"));
        QVERIFY(run.out.contains("/Title"));
    }

    void helpNamesTheOptions()
    {
        const ProgramRun run = RunProgram(kProgram, {QStringLiteral("--help")});
        for (const char* part : {"--risonanza", "\n  --da <F1>  ", "\n  --a <F2>  ", "--punti <K>", "--thread <T>"})
            QVERIFY2(run.out.contains(part), part);
        // The two bounds' descriptions start in the same column, as the synopsis names both with two dashes.
        const QString help = QString::fromUtf8(run.out);
        // Both offsets start from the newline before the option, so they can be compared directly.
        // The loop above has already shown that both options are in the text, so the search does
        // not start from -1. It works on a QString because columns are counted in characters, and
        // an accented letter takes more than one byte in UTF-8.
        const auto column = [&](const QString& option) {
            const qsizetype at = help.indexOf(QStringLiteral("\n  ") + option);
            const qsizetype text = help.indexOf(QStringLiteral("Con --risonanza"), at);
            return text - at;
        };
        QCOMPARE(column(QStringLiteral("--a <F2>")), column(QStringLiteral("--da <F1>")));
    }
};

// The tests need no window, so a core application is enough. The moc file is included after the
// class because Q_OBJECT is used in a source file and the generated code needs the full
// definition.
QTEST_GUILESS_MAIN(ResonanceCommandLineTest)
#include "resonance_command_line_test.moc"
