// rlc_circuit --risonanza run as a user runs it, with no display.

#include "core/circuit_parameters.h"
#include "csv_checks.h"
#include "program_run.h"
#include "analysis/resonance_sweep.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using rlc::testing_support::Number;
using rlc::testing_support::ProgramRun;
using rlc::testing_support::RunProgram;

namespace {

const QString kProgram = QStringLiteral(RLC_CIRCUIT);

const QString kDefaultFigures = QStringLiteral("fris = 1.5915E+02 Hz\nf1 = 1.3898E+02 Hz\nf2 = 1.7893E+02 Hz\n"
                                               "Q misurato = 3.98E+00\n");

} // namespace

class ResonanceCommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void printsTheFigures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("out");
        QTest::newRow("defaults") << QStringList{"--risonanza"} << kDefaultFigures;
        QTest::newRow("one worker, the same") << QStringList{"--risonanza", "--thread", "1"} << kDefaultFigures;
        QTest::newRow("three workers, the same") << QStringList{"--risonanza", "--thread", "3"} << kDefaultFigures;
        QTest::newRow("a range inside the band: both edges outside it")
            << QStringList{"--risonanza", "--da", "150", "--a", "170", "--punti", "20"}
            << "fris = 1.5915E+02 Hz\nf1 = sotto l'intervallo\nf2 = sopra l'intervallo\nQ misurato = non determinato\n";
        QTest::newRow("a prefix in a bound, f1 below the range")
            << QStringList{"--risonanza", "--da", "150", "--a", "1k", "--punti", "50"}
            << "fris = 1.5915E+02 Hz\nf1 = sotto l'intervallo\nf2 = 1.7893E+02 Hz\nQ misurato = non determinato\n";
        QTest::newRow("a field given: R = 50 halves Q")
            << QStringList{"--risonanza", "--da", "100", "--a", "1k", "R=50"}
            << "fris = 1.5915E+02 Hz\nf1 = 1.1738E+02 Hz\nf2 = 1.9850E+02 Hz\nQ misurato = 1.96E+00\n";
    }

    void printsTheFigures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, out);
        const ProgramRun run = RunProgram(kProgram, arguments);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, out.toUtf8());
        QCOMPARE(run.exitCode, 0);
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("why");
        QTest::newRow("F1 above F2") << QStringList{"--risonanza", "--da", "100", "--a", "10"}
                                     << "--da deve essere minore di --a (da = 100 Hz, a = 10 Hz).";
        QTest::newRow("F1 equal to F2") << QStringList{"--risonanza", "--da", "10", "--a", "10"}
                                        << "--da deve essere minore di --a (da = 10 Hz, a = 10 Hz).";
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
        QTest::newRow("one point") << QStringList{"--risonanza", "--punti", "1"}
                                   << "--punti vuole un numero intero di punti, almeno 2, non \"1\".";
        QTest::newRow("points not an integer") << QStringList{"--risonanza", "--punti", "2.5"}
                                               << "--punti vuole un numero intero di punti, almeno 2, non \"2.5\".";
        QTest::newRow("points too many for memory")
            << QStringList{"--risonanza", "--punti", "99999999999"}
            << "--punti 99999999999 è troppo: Memoria insufficiente per 99999999999 punti.";
        QTest::newRow("no workers") << QStringList{"--risonanza", "--thread", "0"}
                                    << "--thread vuole un numero intero di thread da 1 a 1024, non \"0\".";
        QTest::newRow("with --calcola") << QStringList{"--risonanza", "--calcola"}
                                        << "--risonanza esclude --calcola e --grafico.";
        QTest::newRow("with --grafico") << QStringList{"--risonanza", "--grafico", "regime", "--png", "a.png"}
                                        << "--risonanza esclude --calcola e --grafico.";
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
        QVERIFY2(run.err.startsWith((QStringLiteral("rlc_circuit: ") + why + QLatin1Char('\n')).toUtf8()),
                 run.err.constData());
        QVERIFY2(run.err.contains("rlc_circuit --risonanza [--da F1] [--a F2] [--punti K] [--thread T]"),
                 run.err.constData());
    }

    void faultsExitOne_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("err");
        QTest::newRow("R zero") << QStringList{"--risonanza", "R=0"}
                                << "Divisione per zero nel calcolo di Qris = 2π·fris·L/R. Il campo R vale 0. (fris = "
                                   "159.1549430918955, L = 0.1, R = 0)\n";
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

    void csvHoldsTheSweep()
    {
        const ProgramRun run = RunProgram(kProgram, {"--risonanza", "--da", "1", "--punti", "30", "--csv", "-", "N=500"});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        QStringList lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'));
        QCOMPARE(lines.takeLast(), QString());
        for (int k = 0; k < 4; ++k)
            lines.removeFirst(); // the four figures
        QCOMPARE(lines.takeFirst(),
                 QStringLiteral("f [Hz],iserie di picco [A],esatta [A],prima armonica [A],aggiunto,errore"));
        rlc::ParameterTexts texts = rlc::DefaultTexts();
        texts.N = "500";
        const rlc::CircuitParameters p = rlc::ReadCircuitParameters(texts);
        const rlc::ResonanceSweep sweep =
            rlc::RunResonanceSweep(p, rlc::LogSpacedFrequencies(1.0, rlc::ComputeResonance(p).fris * 10.0, 30));
        // The 30 points asked for, in order, and among them those simulated at the exact curve's maxima, marked 1.
        std::size_t next = 0;
        int added = 0;
        for (const QString& line : lines) {
            const QStringList numbers = line.section(QLatin1Char(','), 0, 3).split(QLatin1Char(','));
            const QString mark = line.section(QLatin1Char(','), 4, 4);
            if (mark == QLatin1String("1")) {
                ++added;
                continue;
            }
            QCOMPARE(mark, QStringLiteral("0"));
            QVERIFY(next < sweep.points.size());
            const rlc::SweepPoint& point = sweep.points[next++];
            QCOMPARE(Number(numbers[0].toStdString()), std::optional(point.f));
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
        QCOMPARE(next, std::size_t{30});
        QVERIFY(added >= 1); // fris at least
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
        QVERIFY(!QImage(png).isNull());
        QFile file(svg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("<title>Curva di risonanza</title>"));
    }

    void pdfOffscreen()
    {
        // Alone, with no PNG or SVG beside it: the page needs the same offscreen painting.
        const ProgramRun run = RunProgram(kProgram, {"--risonanza", "--pdf", "-"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QByteArray());
        QVERIFY(run.out.startsWith(kDefaultFigures.toUtf8()));
        const qsizetype start = run.out.indexOf("%PDF-");
        QVERIFY(start == kDefaultFigures.size());
        // The page's objects name their kind in plain words: a raster image would be one of them.
        QVERIFY(!run.out.contains("/Subtype /Image"));
        QVERIFY(run.out.contains("/Title"));
    }

    void helpNamesTheOptions()
    {
        const ProgramRun run = RunProgram(kProgram, {QStringLiteral("--help")});
        for (const char* part : {"--risonanza", "--da <F1>", "-a <F2>", "--punti <K>", "--thread <T>"})
            QVERIFY2(run.out.contains(part), part);
    }
};

QTEST_GUILESS_MAIN(ResonanceCommandLineTest)
#include "resonance_command_line_test.moc"
