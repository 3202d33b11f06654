// rlc_circuit --spettro run as a user runs it, with no display.

#include "analysis/spectrum.h"
#include "core/circuit_parameters.h"
#include "csv_checks.h"
#include "program_run.h"

#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <numbers>
#include <optional>

using rlc::testing_support::Number;
using rlc::testing_support::ParseCsv;
using rlc::testing_support::ProgramRun;
using rlc::testing_support::RunProgram;

namespace {

const QString kProgram = QStringLiteral(RLC_CIRCUIT);

// The two lines of each pair are tied together: the share of the fundamental is 1 / √(1 + THD²).
// With THD = 0.0335 that is 0.9994, and with 0.0328 it is 0.9995 after rounding.
const QString kDefaultLines = QStringLiteral("THD iserie = 3.35 %\nfondamentale = 99.94 % del valore efficace\n"
                                             "THD iserie simulata = 3.28 %\n"
                                             "fondamentale simulata = 99.95 % del valore efficace\n");

} // namespace

// The tests run the program with --spettro and check exit code, standard output and standard
// error. The distortion is printed twice, from the exact solution and from the simulation, and the
// two differ slightly, so both are fixed in the expected text. The CSV is checked against formulas
// written out in the test itself, and the figures by reopening the files. Exit codes are 0 for
// success, 1 for a simulation that fails and 2 for a refused command line.
class SpectrumCommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void printsTheDistortion_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("out");
        QTest::newRow("defaults") << QStringList{"--spettro"} << kDefaultLines;
        QTest::newRow("fifteen harmonics said") << QStringList{"--spettro", "--armoniche", "15"} << kDefaultLines;
        QTest::newRow("a count in the fields' syntax") << QStringList{"--spettro", "--armoniche", "1.5e1"}
                                                       << kDefaultLines;
        // With one harmonic there is nothing above the fundamental, so THD is 0 and the share is
        // 100 %. The effective value is therefore that of the harmonics asked for, not of the
        // whole wave.
        QTest::newRow("the fundamental alone has no distortion")
            << QStringList{"--spettro", "--armoniche", "1"}
            << "THD iserie = 0.00 %\nfondamentale = 100.00 % del valore efficace\nTHD iserie simulata = 0.00 %\n"
               "fondamentale simulata = 100.00 % del valore efficace\n";
        // The third harmonic falls at 3 × 53.05 = 159.15 Hz, right on the resonance, and outgrows
        // the fundamental. THD then passes 100 %, and 1 / √(1 + 3.6131²) = 0.2667 gives the share
        // printed.
        QTest::newRow("at fris/3 the third harmonic leads")
            << QStringList{"--spettro", "f=53.05"}
            << "THD iserie = 361.31 %\nfondamentale = 26.67 % del valore efficace\nTHD iserie simulata = 390.08 %\n"
               "fondamentale simulata = 24.83 % del valore efficace\n";
    }

    void printsTheDistortion()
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
        QTest::newRow("K zero")
            << QStringList{"--spettro", "--armoniche", "0"}
            << "--armoniche: Argomento non valido nel campo armoniche: \"0\" dà 0, ne servono almeno 1.";
        QTest::newRow("K not a number") << QStringList{"--spettro", "--armoniche", "tante"}
                                        << "--armoniche: Numero non valido nel campo armoniche: \"tante\" non è un "
                                           "numero. Scrivere per esempio 10, 0.1, 1e-5, 10m o 4k7.";
        // 4294967298 is 2³² + 2, which would become an acceptable 2 if it were cut to 32 bits. The
        // row makes sure it is reported as an overflow instead.
        QTest::newRow("K beyond 32 bits, not wrapped")
            << QStringList{"--spettro", "--armoniche", "4294967298"}
            << "--armoniche: Overflow nel campo armoniche: \"4294967298\" non è un intero a 32 bit (da -2147483648 a "
               "2147483647).";
        // N/2 is 0 here, so no count could be right. The message blames N and does not mention
        // --armoniche, which the user did not give.
        QTest::newRow("N = 1 has no harmonic, whatever K")
            << QStringList{"--spettro", "N=1"}
            << "con N = 1 lo spettro non ha armoniche: le armoniche vanno da 1 a N/2, e servono N ≥ 2.";
        // The highest harmonic allowed is half the steps in a period: 20 / 2 = 10, so 11 is the
        // first count refused.
        QTest::newRow("K above N/2") << QStringList{"--spettro", "--armoniche", "11", "N=20"}
                                     << "--armoniche 11 è troppo: con N = 20 le armoniche vanno da 1 a N/2 = 10.";
        QTest::newRow("with --calcola") << QStringList{"--spettro", "--calcola"}
                                        << "--spettro esclude --calcola, --grafico e --risonanza.";
        QTest::newRow("with --grafico") << QStringList{"--spettro", "--grafico", "regime", "--png", "a.png"}
                                        << "--spettro esclude --calcola, --grafico e --risonanza.";
        QTest::newRow("with --risonanza") << QStringList{"--spettro", "--risonanza"}
                                          << "--spettro esclude --calcola, --grafico e --risonanza.";
        QTest::newRow("an SVG named .pdf") << QStringList{"--spettro", "--svg", "spettro.pdf"}
                                           << "--svg scrive un'immagine, ma il nome \"spettro.pdf\" finisce con .pdf: "
                                              "per il PDF si usa --pdf.";
        QTest::newRow("a wide PNG named .svg") << QStringList{"--spettro", "--png", "s.svg", "--larghezza", "900"}
                                               << "--png scrive un'immagine PNG, ma il nome \"s.svg\" finisce con .svg: "
                                                  "per l'SVG si usa --svg.";
        QTest::newRow("--armoniche alone") << QStringList{"--calcola", "--armoniche", "3"}
                                           << "--armoniche va usato con --spettro.";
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
        // The synopsis must follow every refusal, including the row that uses --calcola.
        QVERIFY2(run.err.contains("rlc_circuit --spettro [--armoniche K]"), run.err.constData());
    }

    void anUnstableSimulationKeepsTheExactLines()
    {
        // Ten harmonics is the most that N = 20 allows, so the command line is accepted and the
        // run gets as far as the simulation before it fails.
        const ProgramRun run = RunProgram(kProgram, {"--spettro", "N=20", "--armoniche", "10"});
        QCOMPARE(run.exitCode, 1);
        // The exact lines do not need the simulation and are still printed, while the two
        // simulated ones are left out. THD is 3.34 % rather than 3.35 % because ten harmonics are
        // summed instead of fifteen.
        QCOMPARE(run.out, QByteArray("THD iserie = 3.34 %\nfondamentale = 99.94 % del valore efficace\n"));
        QVERIFY2(run.err.startsWith("Simulazione instabile con N = 20"), run.err.constData());
    }

    void csvHoldsEveryHarmonic()
    {
        const ProgramRun run = RunProgram(kProgram, {"--spettro", "--armoniche", "7", "--csv", "-"});
        QCOMPARE(run.exitCode, 0);
        // Standard output carries the file alone; the four lines of the distortion go to standard error.
        QVERIFY2(run.err.startsWith("THD iserie = 3.33 %\n"), run.err.constData());
        // Four newlines mean the four lines and nothing else, no warning and no note.
        QCOMPARE(run.err.count('\n'), 4);
        const auto table = ParseCsv(run.out.toStdString());
        QCOMPARE(table.header, std::string("k,f [Hz],e [V],iserie esatta [A],iserie simulata [A],vC esatta [V],vL esatta [V]"));
        // Seven harmonics give eight rows, because the mean value is written too, as k = 0.
        QCOMPARE(table.rows.size(), std::size_t{8});
        const rlc::CircuitParameters p = rlc::ReadCircuitParameters(rlc::DefaultTexts());
        for (std::size_t k = 0; k < table.rows.size(); ++k) {
            const auto& row = table.rows[k];
            QCOMPARE(row.size(), std::size_t{7});
            QCOMPARE(Number(row[0]), std::optional(double(k)));
            QCOMPARE(Number(row[1]), std::optional(double(k) * 159.0));
            // These are the amplitudes of a square wave between 0 and 10 V: a mean of 5, nothing
            // at the even harmonics, and 20/(kπ) at the odd ones, so 6.366 V at k = 1 and 2.122 V
            // at k = 3. QCOMPARE allows doubles a tiny relative difference, but where 0 is
            // expected only 0 passes.
            const double e = k == 0 ? 5.0 : k % 2 == 0 ? 0.0 : 20.0 / (double(k) * std::numbers::pi);
            QCOMPARE(*Number(row[2]), e);
            // The exact current from the impedance at k·f, to the double's last digits.
            const double w = 2.0 * std::numbers::pi * 159.0 * double(k);
            const double current = k == 0 ? 0.0 : e / std::hypot(p.R, w * p.L - 1.0 / (w * p.C));
            QVERIFY2(std::abs(*Number(row[3]) - current) <= 1e-15, row[3].c_str());
            // The simulated current within the 1/N error of the simulation.
            QVERIFY2(std::abs(*Number(row[4]) - current) <= 0.03 * 0.2546, row[4].c_str());
            // At k = 0 both the current and w are zero, and the formula would give 0/0. The case
            // is set apart: the capacitor holds the whole mean of 5 V and the inductor, in the
            // next line, holds none.
            QVERIFY2(std::abs(*Number(row[5]) - (k == 0 ? 5.0 : current / (w * p.C))) <= 1e-13, row[5].c_str());
            QVERIFY2(std::abs(*Number(row[6]) - (k == 0 ? 0.0 : current * w * p.L)) <= 1e-13, row[6].c_str());
        }
    }

    void figuresOffscreen()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("spettro.png")), svg = dir.filePath(QStringLiteral("spettro.svg")),
                      pdf = dir.filePath(QStringLiteral("spettro.pdf"));
        const ProgramRun run = RunProgram(kProgram, {"--spettro", "--png", png, "--svg", svg, "--pdf", pdf});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, kDefaultLines.toUtf8());
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!QImage(png).isNull());
        QFile file(svg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("<title>Spettro</title>"));
        QFile page(pdf);
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QByteArray bytes = page.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        // The page must be drawn with lines and text; an embedded picture would show up as an
        // image object.
        QVERIFY(!bytes.contains("/Subtype /Image"));
    }

    void figureAtAnotherWidth_data()
    {
        QTest::addColumn<int>("width");
        // At 200 the height check in the test is at its strictest: an image shrunk in proportion
        // from 784 would keep only 200 / 784 = 26 % of its height and fail the limit of one half.
        QTest::newRow("narrowest") << 200;
        QTest::newRow("narrow") << 400;
        QTest::newRow("wide") << 1600;
    }

    // The bars are drawn again across the width asked, at the window's height, rather than the image scaled.
    void figureAtAnotherWidth()
    {
        QFETCH(int, width);
        QTemporaryDir dir;
        const QString own = dir.filePath(QStringLiteral("spettro.png")), sized = dir.filePath(QStringLiteral("largo.png"));
        QCOMPARE(RunProgram(kProgram, {"--spettro", "--png", own}).exitCode, 0);
        const ProgramRun run = RunProgram(kProgram, {"--spettro", "--png", sized, "--larghezza", QString::number(width)});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, kDefaultLines.toUtf8());
        QCOMPARE(run.exitCode, 0);
        const QImage ownImage(own), image(sized);
        // This fixes the width used when --larghezza is not given, so the widths in the rows are
        // known to be narrower or wider than it.
        QCOMPARE(ownImage.width(), 784);
        QCOMPARE(image.width(), width);
        // The legend under the chart wraps at the width, so only the chart keeps its height.
        QVERIFY(image.height() > ownImage.height() / 2);
        // The colours of the window's figure and no blend of them: a scaled image would have many more.
        const auto colours = [](const QImage& picture) {
            QSet<QRgb> found;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    found.insert(picture.pixel(x, y));
            return found.size();
        };
        // A narrow image shrunk from 784 to 400 would still keep 51 % of its height, so for that
        // row it is the count of colours that tells drawing from scaling.
        QVERIFY2(colours(image) <= colours(ownImage) * 2,
                 qPrintable(QStringLiteral("%1 colours, %2 at the window's width").arg(colours(image)).arg(colours(ownImage))));
    }

    // The width is the PNG's alone: the SVG and the PDF written beside it keep the window's.
    void widthLeavesTheVectorFiguresAlone()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("s.png")), svg = dir.filePath(QStringLiteral("s.svg")),
                      plainSvg = dir.filePath(QStringLiteral("p.svg"));
        // The reference SVG comes from a run of its own, with neither a PNG nor a width.
        QCOMPARE(RunProgram(kProgram, {"--spettro", "--svg", plainSvg}).exitCode, 0);
        const ProgramRun run = RunProgram(kProgram, {"--spettro", "--png", png, "--svg", svg, "--larghezza", "500"});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        // The PNG proves that the width was applied in this run; otherwise equal SVG files would
        // say nothing.
        QCOMPARE(QImage(png).width(), 500);
        QFile a(svg), b(plainSvg);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // The comparison is byte for byte, so it also needs an SVG that holds nothing that changes
        // from one run to the next, such as a time or its own file name.
        QCOMPARE(a.readAll(), b.readAll());
    }

    void helpNamesTheOptions()
    {
        const ProgramRun run = RunProgram(kProgram, {QStringLiteral("--help")});
        // The last piece contains a line break and the indentation after it, so it also fixes
        // where the description wraps and the column in which it continues.
        for (const char* part : {"--spettro", "--armoniche <K>", "Con --png e --grafico, --risonanza o\n"
                                 "                                  --spettro, la larghezza"})
            QVERIFY2(run.out.contains(part), part);
    }
};

QTEST_GUILESS_MAIN(SpectrumCommandLineTest)
#include "spectrum_command_line_test.moc"
