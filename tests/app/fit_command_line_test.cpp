// rlc_circuit --misure FILE --adatta run as a user runs it, with no display, on files written from a known circuit.

#include "core/circuit_parameters.h"
#include "program_run.h"
#include "simulation/exact_solution.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using rlc::testing_support::ProgramRun;
using rlc::testing_support::RunProgram;

namespace {

// RLC_CIRCUIT has to be a string literal supplied by the build, since QStringLiteral accepts
// nothing else; it names the executable that the tests below start.
const QString kProgram = QStringLiteral(RLC_CIRCUIT);

// The measured circuit: the defaults with R = 33 ohm and C = 11 µF.
rlc::CircuitParameters MeasuredCircuit()
{
    // Starting from the default texts keeps E, L and the rest at the program's own defaults. The
    // fits below free or set just R and C on the command line, so a different value elsewhere
    // would pull the fitted numbers away from 33 ohm and 11 µF.
    rlc::CircuitParameters c = rlc::ReadCircuitParameters(rlc::DefaultTexts());
    c.R = 33.0;
    c.C = 1.1e-5;
    return c;
}

// Puts the bytes in a file inside dir and returns its path. The QFile is closed when the function
// returns, so the data are on disk before the program starts; the path is good as long as the
// caller's QTemporaryDir lives, because its destructor removes the folder.
QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // A short write counts as a failure too: write returns the number of bytes taken, or -1.
    // qFatal ends the whole test run, since a truncated table would make the later comparisons
    // meaningless.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the measurements");
    return path;
}

// A resonance table as a spreadsheet in Italian saves it: semicolons and decimal commas, VR and dVR in mV across
// 4.7 ohm, each dVR 1 % of the value.
QByteArray ResonanceFile()
{
    QByteArray text = "f [Hz];VR [mV];dVR [mV]\n";
    for (int i = 0; i < 25; ++i) {
        rlc::CircuitParameters c = MeasuredCircuit();
        // Geometric spacing from 40 Hz (i = 0) to 600 Hz (i = 24), a factor of about 1.12 a step.
        // The middle point, i = 12, falls at about 154.9 Hz, close to the resonance at 151.75 Hz,
        // so both sides of the peak are covered.
        c.f = 40.0 * std::pow(15.0, i / 24.0);
        // Peak current in amperes times 4.7 ohm gives volts, times 1000 millivolts. The program
        // has to undo both factors, which is why the runs pass 4.7 as the measuring resistor.
        const double vr = 4.7 * rlc::ExactSteadyStatePeak(c) * 1000.0;
        // Seventeen significant digits let a double be read back unchanged, so the residuals of a
        // good fit stay at rounding level and the tight tolerances below can hold.
        QByteArray row = QByteArray::number(c.f, 'g', 17) + ';' + QByteArray::number(vr, 'g', 17) + ';' +
                         QByteArray::number(0.01 * vr, 'g', 17);
        // The decimal points become commas after the row is joined; this is unambiguous because
        // the cells are separated by semicolons.
        text += row.replace('.', ',') + '\n';
    }
    return text;
}

// Two periods of the current at the default f without a header, 0.4 ms after a period's start.
QByteArray WaveformFile()
{
    // The lambda is called on the spot so that c can stay const. The frequency must be the one the
    // fit assumes, as the command line of that test gives no f.
    const rlc::CircuitParameters c = [] {
        rlc::CircuitParameters m = MeasuredCircuit();
        m.f = 159.0;
        return m;
    }();
    const rlc::ExactSolution solution(c);
    QByteArray text;
    for (int i = 0; i < 200; ++i) {
        // The step is a hundredth of a period, 1/15900 s or about 63 µs at 159 Hz; the last
        // sample, i = 199, stops one step short of two full periods.
        const double t = 2.0 * i / (200.0 * c.f);
        // The time written is t but the current is taken at t + 0.4 ms. The file's clock therefore
        // starts 0.4 ms into the period, and the fit must find that shift, printed as sfasamento =
        // 4.0000E-04.
        text += QByteArray::number(t, 'g', 17) + '\t' +
                QByteArray::number(solution.SteadyStateAt(t + 4e-4).iserie, 'g', 17) + '\n';
    }
    return text;
}

// Matches the uncertainty after a value, such as " ± 1.2E-03", without fixing its digits: the
// tests pin the fitted values, while the uncertainties are checked for format.
const QString kValue = QStringLiteral(" ± \\d\\.\\dE[-+]\\d\\d");

} // namespace

// Each test starts the program as a separate process and judges it by exit code, standard output,
// standard error and the files it leaves. Qt Test runs the private slots; one ending in _data
// fills a table, and the slot of the same name without the ending runs once per row, fetching the
// columns by name. The tests share no state: those needing files make their own temporary folder,
// which must outlive the run.
class FitCommandLineTest : public QObject {
    Q_OBJECT

private slots:
    // The expected fris and Qris follow from the circuit: with L = 0.1 H and C = 11 µF, 1/sqrt(LC)
    // is 953.46 rad/s, or 151.75 Hz, and 953.46 * 0.1 / 33 gives 2.8893. The tables carry exact
    // values, so their chi2/gdl rounds to 0.00.
    void printsTheFittedValues_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("lines"); // regular expressions, one a line
        QTest::newRow("resonance table, R and C across a measuring resistor")
            << ResonanceFile() << QStringList{"--adatta", "R,C", "--r-misura", "4.7"}
            << QStringList{"R = 3\\.3000E\\+01" + kValue + " ohm", "C = 1\\.1000E-05" + kValue + " F",
                           "chi2/gdl = 0\\.00", "fris = 1\\.5175E\\+02" + kValue + " Hz",
                           "Qris = 2\\.8893E\\+00" + kValue};
        // R=4.7 serves both as the starting value of the fit and as the resistor that turns VR
        // into a current. With C given and L at its default, fris depends on nothing fitted and
        // its uncertainty is exactly zero, while Qris still inherits that of R.
        QTest::newRow("no list: R alone, the field R=4.7 the measuring resistor by default")
            << ResonanceFile() << QStringList{"--adatta", "R=4.7", "C=11u"}
            << QStringList{"R = 3\\.3000E\\+01" + kValue + " ohm", "chi2/gdl = 0\\.00",
                           "fris = 1\\.5175E\\+02 ± 0\\.0E\\+00 Hz", "Qris = 2\\.8893E\\+00" + kValue};
        // Without a header, --colonne has to say what the columns hold. The samples have no
        // uncertainties, so the scatter of the residuals stands in for them, and chi2/gdl comes
        // out as 1.00 instead of 0.00.
        QTest::newRow("waveform without a header, the shift free")
            << WaveformFile() << QStringList{"--colonne", "t,I", "--adatta", "R,C"}
            << QStringList{"R = 3\\.3000E\\+01" + kValue + " ohm", "C = 1\\.1000E-05" + kValue + " F",
                           "sfasamento = 4\\.0000E-04" + kValue + " s", "chi2/gdl = 1\\.00",
                           "dispersione dei residui = \\d\\.\\dE-\\d\\d A \\(le misure non hanno incertezze: è la "
                           "loro\\)",
                           "fris = 1\\.5175E\\+02" + kValue + " Hz", "Qris = 2\\.8893E\\+00" + kValue};
    }

    void printsTheFittedValues()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, lines);
        const QTemporaryDir dir;
        const ProgramRun run =
            RunProgram(kProgram, QStringList{"--misure", Write(dir, QStringLiteral("misure.csv"), file)} + arguments);
        // Standard error is compared before the exit code, so that when a run goes wrong the test
        // log shows the program's message and not just a number.
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        const QStringList out = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The counts must agree before the loop: QCOMPARE leaves the function on a mismatch, which
        // keeps out[k] in range and also catches an extra line of output.
        QCOMPARE(out.size(), lines.size());
        // The anchors make the expression cover the whole line, so a wrong unit or trailing text
        // fails as well as a wrong value.
        for (qsizetype k = 0; k < lines.size(); ++k)
            QVERIFY2(QRegularExpression(QLatin1Char('^') + lines[k] + QLatin1Char('$')).match(out[k]).hasMatch(),
                     qPrintable(out[k] + QStringLiteral(" !~ ") + lines[k]));
    }

    // Status 2 is expected when the file cannot be read as measurements, status 1 when it is read
    // but the fit cannot be done. The texts in why leave out the temporary folder, which is known
    // only at run time; failures() adds it.
    void failures_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("why");
        // Rows are counted from 1 with the header included, so "200,x" is row 3 and its bad cell
        // is column 2.
        QTest::newRow("a broken row: where and why")
            << QByteArray("f [Hz],I [A]\n100,0.1\n200,x\n") << QStringList{"--adatta"} << 2
            << "misure.csv: riga 3, colonna 2: «x» non è un numero";
        QTest::newRow("an empty file") << QByteArray() << QStringList{"--adatta"} << 2 << "misure.csv: il file è vuoto";
        // The byte 0x89 can only continue a character in UTF-8, not start one, so the text is
        // invalid from its first byte.
        QTest::newRow("a binary file") << QByteArray("\x89PNG\r\n\x1a\n", 8) << QStringList{"--adatta"} << 2
                                       << "misure.csv: riga 1: il file non è un testo in UTF-8";
        QTest::newRow("no header and no --colonne")
            << QByteArray("100,0.1\n") << QStringList{"--adatta"} << 2
            << "misure.csv: mancano i nomi delle colonne (un'intestazione come «f [Hz],VR [V]»): scegliere che cosa "
               "contengono";
        // Three points for two free values satisfy the minimum count, so what stops the fit is the
        // single frequency and not the number of rows.
        QTest::newRow("all at one frequency: exit 1 with the reason")
            << QByteArray("f,I\n100,0.1\n100,0.11\n100,0.1\n") << QStringList{"--adatta", "R,C"} << 1
            << "l'adattamento non riesce: i dati non bastano a fissare R: cambiandoli in un certo modo il modello non "
               "cambia (servono punti a frequenze diverse, o meno valori liberi)";
        // Here --adatta has no list and frees R alone, but a waveform adds its shift as a second
        // unknown. The message must name both and ask for different times.
        QTest::newRow("a waveform all at one time lacks times, not frequencies")
            << QByteArray("t,I\n0,0.1\n0,0.2\n0,0.1\n") << QStringList{"--adatta"} << 1
            << "l'adattamento non riesce: i dati non bastano a fissare insieme R e lo sfasamento: cambiandoli in un "
               "certo modo il modello non cambia (servono punti a tempi diversi, o meno valori liberi)";
        // The minimum is one point more than the free values: with E and R free, 2 points leave no
        // degree of freedom, and 3 are needed.
        QTest::newRow("too few points")
            << QByteArray("f,I\n100,0.1\n200,0.2\n") << QStringList{"--adatta", "E,R"} << 1
            << "l'adattamento non riesce: troppo pochi punti: 2 nel fit per 2 valori liberi, ne servono almeno 3";
    }

    void failures()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, why);
        const QTemporaryDir dir;
        const QString path = Write(dir, QStringLiteral("misure.csv"), file);
        const ProgramRun run = RunProgram(kProgram, QStringList{"--misure", path} + arguments);
        QCOMPARE(run.exitCode, status);
        QCOMPARE(run.out, QByteArray());
        // Errors about the file start with its full path, while those of the fit name no file. The
        // prefix is therefore the folder for status 2 and empty for status 1.
        const QString prefix = status == 2 ? dir.path() + QLatin1Char('/') : QString();
        QCOMPARE(QString::fromUtf8(run.err), QStringLiteral("rlc_circuit: ") + prefix + why + QLatin1Char('\n'));
    }

    // --csv writes what the window's "Esporta misure e residui..." writes; on "-" the values go to standard error.
    void writesTheMeasurementsAndResidualsAsCsv_data()
    {
        QTest::addColumn<bool>("toStandardOutput");
        QTest::newRow("into a file") << false;
        QTest::newRow("on standard output") << true;
    }

    void writesTheMeasurementsAndResidualsAsCsv()
    {
        QFETCH(bool, toStandardOutput);
        const QTemporaryDir dir;
        const QString path = Write(dir, QStringLiteral("misure.csv"), ResonanceFile());
        // The name "-" asks for the CSV on standard output; the fitted values then move to
        // standard error, so that the two don't mix in a pipe.
        const QString csvPath = toStandardOutput ? QStringLiteral("-") : dir.filePath(QStringLiteral("residui.csv"));
        const ProgramRun run =
            RunProgram(kProgram, {"--misure", path, "--adatta", "R,C", "--r-misura", "4.7", "--csv", csvPath});
        QCOMPARE(run.exitCode, 0);
        // From here on csv holds the table wherever it was sent, so one set of checks serves both
        // rows.
        QByteArray csv = run.out;
        if (!toStandardOutput) {
            QVERIFY(run.err.isEmpty());
            QVERIFY(run.out.startsWith("R = 3.3000E+01 ± "));
            QFile file(csvPath);
            QVERIFY(file.open(QIODevice::ReadOnly));
            csv = file.readAll();
        } else {
            QVERIFY(run.err.startsWith("R = 3.3000E+01 ± "));
        }
        const QList<QByteArray> rows = csv.split('\n');
        QCOMPARE(rows.size(), 27); // the header, 25 points and the empty piece after the last CRLF
        // Splitting at the line feed leaves the carriage return of each CRLF at the end of the
        // row. The units are volts although the input was in mV: the program writes the values
        // back in SI units.
        QCOMPARE(rows.front(), QByteArray("f [Hz],VR [V],dVR [V],modello [V],residuo [V],usato\r"));
        QVERIFY2(rows[1].startsWith("40,"), rows[1].constData());
        for (qsizetype k = 1; k <= 25; ++k) {
            // Chopping one byte removes the carriage return, which would otherwise stay in the
            // last cell and spoil the comparison with "1".
            const QList<QByteArray> cells = rows[k].chopped(1).split(',');
            QCOMPARE(cells.size(), 6);
            QCOMPARE(cells[5], QByteArray("1"));
            const double y = cells[1].toDouble(), model = cells[3].toDouble(), residual = cells[4].toDouble();
            // The residual is tiny beside y and model, so recomputing it from the parsed cells
            // agrees only if the cells keep enough digits to give back the original doubles.
            QCOMPARE(residual, y - model);
            // The data come from the model itself, so a converged fit leaves less than one part in
            // 10^9 of each value.
            QVERIFY2(std::abs(residual) < 1e-9 * y, rows[k].constData());
        }
    }


    // --csv-it writes the same residuals for a spreadsheet set to Italian: semicolons, decimal commas, the same digits.
    void writesTheResidualsForItalianSpreadsheets()
    {
        const QTemporaryDir dir;
        const QString path = Write(dir, QStringLiteral("misure.csv"), ResonanceFile());
        const QString plain = dir.filePath(QStringLiteral("residui.csv")), italian = dir.filePath(QStringLiteral("it.csv"));
        // A single run writes both files, so they come from the same fit and can be compared digit
        // by digit.
        const ProgramRun run = RunProgram(kProgram, {"--misure", path, "--adatta", "R,C", "--r-misura", "4.7", "--csv",
                                                     plain, "--csv-it", italian});
        QCOMPARE(run.exitCode, 0);
        QFile plainFile(plain), italianFile(italian);
        QVERIFY(plainFile.open(QIODevice::ReadOnly) && italianFile.open(QIODevice::ReadOnly));
        const QList<QByteArray> plainRows = plainFile.readAll().split('\n'), italianRows = italianFile.readAll().split('\n');
        QCOMPARE(italianRows.size(), plainRows.size());
        QCOMPARE(italianRows.front(), QByteArray("f [Hz];VR [V];dVR [V];modello [V];residuo [V];usato\r"));
        // Skips the header, compared above, and the empty piece after the last line end.
        for (qsizetype k = 1; k + 1 < plainRows.size(); ++k) {
            // Both last cells keep their carriage return, so they still compare equal. The cells
            // are compared as text, after turning the decimal comma back into a point: equal
            // numbers written with different digits would fail.
            const QList<QByteArray> cells = plainRows[k].split(','), italianCells = italianRows[k].split(';');
            QCOMPARE(italianCells.size(), cells.size());
            for (qsizetype c = 0; c < cells.size(); ++c)
                QCOMPARE(QByteArray(italianCells[c]).replace(',', '.'), cells[c]);
        }
    }
    // A name that is no table says why; a device is read no further than a table can be, and not to the end.
    void aNameThatIsNoTableSaysSo_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("why");
        QTest::newRow("no such file") << "/nonexistent/misure.csv"
                                      << "/nonexistent/misure.csv: il file delle misure non si apre: il file non esiste";
        QTest::newRow("a folder") << "/" << "/: il file delle misure non si apre: è una cartella, non un file";
        // The device never reports an end, so a program that read to the end before checking the
        // size would not finish. The error must come from the limit on what is read.
        QTest::newRow("an endless device") << "/dev/zero" << "/dev/zero: il file delle misure supera i 64 MB";
    }

    void aNameThatIsNoTableSaysSo()
    {
        QFETCH(QString, name);
        QFETCH(QString, why);
        const ProgramRun run = RunProgram(kProgram, {"--misure", name, "--adatta"});
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(QString::fromUtf8(run.err), QStringLiteral("rlc_circuit: ") + why + QLatin1Char('\n'));
    }

    void theResonanceFigureShowsTheMeasuredPeaks_data()
    {
        QTest::addColumn<bool>("withMeasurements");
        QTest::newRow("without") << false;
        QTest::newRow("with") << true;
    }

    void theResonanceFigureShowsTheMeasuredPeaks()
    {
        QFETCH(bool, withMeasurements);
        const QTemporaryDir dir;
        const QString figure = dir.filePath(QStringLiteral("curva.png"));
        // No --adatta here: the measurements are simply drawn over the computed curve, and the
        // measuring resistor is needed just to turn VR into a current.
        QStringList arguments{"--risonanza", "--punti", "50", "--png", figure};
        if (withMeasurements)
            arguments << "--misure" << Write(dir, QStringLiteral("misure.csv"), ResonanceFile()) << "--r-misura"
                      << "4.7";
        const ProgramRun run = RunProgram(kProgram, arguments);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        // RGB32 pixels have full alpha, as qRgb values do, so the equality below compares plain
        // colours. A missing or unreadable file gives a null image, caught on the next line.
        const QImage image = QImage(figure).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!image.isNull());
        // Counts the pixels of the exact colour expected for the measured points; blended edge
        // pixels are left out.
        int green = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                green += image.pixel(x, y) == qRgb(0, 130, 60);
        // One comparison serves both rows: with measurements there must be more than 100 such
        // pixels, without them at most 100, which shows that the rest of the figure doesn't supply
        // the colour.
        QCOMPARE(green > 100, withMeasurements);
    }

    void theResonanceCsvHoldsTheMeasuredPeaks()
    {
        const QTemporaryDir dir;
        const ProgramRun run =
            RunProgram(kProgram, {"--risonanza", "--punti", "10", "--csv", "-", "--misure",
                                  Write(dir, QStringLiteral("misure.csv"), ResonanceFile()), "--r-misura", "4.7"});
        QCOMPARE(run.exitCode, 0);
        // Drops whatever is printed before the table's header. Rows end here with a bare line
        // feed, unlike the CRLF of the fit's CSV, so no carriage return has to be removed.
        QList<QByteArray> rows = run.out.mid(run.out.indexOf("f [Hz],")).split('\n');
        QCOMPARE(rows.takeLast(), QByteArray());
        QCOMPARE(rows.takeFirst(),
                 QByteArray("f [Hz],iserie di picco [A],esatta [A],prima armonica [A],aggiunto,errore,"
                            "f misura [Hz],iserie misurata [A],incertezza [A],adattata"));
        // Ten points asked for and those at the exact curve's maxima beside the 25 measured, back in amperes.
        QCOMPARE(rows.size(), 25);
        // Curve and measurements stand side by side in a row: cells 0 to 5 belong to the curve, 6
        // to 9 to the measured point. The first row has both.
        const QList<QByteArray> first = rows.front().split(',');
        QCOMPARE(first.size(), 10);
        QCOMPARE(first[6].toDouble(), 40.0);
        rlc::CircuitParameters c = MeasuredCircuit();
        c.f = 40.0;
        // The current went out as millivolts across 4.7 ohm and comes back in amperes; 1e-12
        // leaves room for the rounding of those conversions but not for a wrong factor.
        QVERIFY(std::abs(first[7].toDouble() / rlc::ExactSteadyStatePeak(c) - 1.0) < 1e-12);
        QVERIFY(std::abs(first[8].toDouble() / (0.01 * rlc::ExactSteadyStatePeak(c)) - 1.0) < 1e-12);
        QCOMPARE(first[9], QByteArray("1"));
        // The curve has fewer points than the table, so by the last row its six cells are empty
        // and leave six commas before the measured frequency.
        QVERIFY(rows.back().startsWith(",,,,,,"));
    }

    void theSteadyStateFigureShowsTheWaveformAligned()
    {
        const QTemporaryDir dir;
        const QString figure = dir.filePath(QStringLiteral("regime.png"));
        // The waveform of the circuit with R = 33 ohm and C = 11 µF, drawn over the graph of the same circuit.
        const ProgramRun run = RunProgram(
            kProgram, {"--grafico", "regime", "--png", figure, "--misure",
                       Write(dir, QStringLiteral("onda.tsv"), "t [s]\tI [A]\n" + WaveformFile()), "R=33", "C=11u",
                       "f=159"});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        const QImage image = QImage(figure).convertToFormat(QImage::Format_RGB32);
        int green = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                green += image.pixel(x, y) == qRgb(0, 130, 60);
        // This also covers a figure that was not written: a null image has no rows, the count
        // stays 0 and the check fails.
        QVERIFY2(green > 200, qPrintable(QString::number(green)));
    }

    void theSteadyStateFigureRefusesAResonanceTable()
    {
        const QTemporaryDir dir;
        // A well-formed table, so the refusal can come only from its kind: peaks against frequency
        // can't be laid over a graph in time.
        const QString path = Write(dir, QStringLiteral("ris.csv"), "f [Hz],I [A]\n100,0.1\n200,0.2\n");
        const ProgramRun run =
            RunProgram(kProgram, {"--grafico", "regime", "--png", dir.filePath(QStringLiteral("g.png")), "--misure", path});
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("rlc_circuit: ") + path +
                     QStringLiteral(": --grafico regime disegna una forma d'onda (t e valore), non una tabella di "
                                    "risonanza\n"));
    }

    void theResonanceCurveRefusesAWaveform()
    {
        const QTemporaryDir dir;
        // The mirror case: values against time are readable, but have no place on a curve drawn
        // against frequency.
        const QString path = Write(dir, QStringLiteral("onda.csv"), "t [s],I [A]\n0,0.1\n0.001,0.2\n");
        const ProgramRun run = RunProgram(kProgram, {"--risonanza", "--misure", path});
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("rlc_circuit: ") + path +
                     QStringLiteral(": --risonanza disegna una tabella di risonanza (f e picco), non una forma d'onda\n"));
    }

    // The file m.csv is never created, so these rows also require the arguments to be checked
    // before the file is opened: otherwise the message would be about the file.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("why");
        QTest::newRow("--adatta without --misure") << QStringList{"--adatta", "R"} << "--adatta va usato con --misure.";
        QTest::newRow("--misure alone") << QStringList{"--misure", "m.csv"}
                                        << "--misure va usato con --adatta, con --risonanza o con --grafico regime.";
        QTest::newRow("--misure with --calcola") << QStringList{"--misure", "m.csv", "--calcola"}
                                                 << "--misure va usato con --adatta, con --risonanza o con --grafico regime.";
        QTest::newRow("--adatta with --calcola") << QStringList{"--misure", "m.csv", "--adatta", "--calcola"}
                                                 << "--adatta esclude --calcola, --grafico, --risonanza e --spettro.";
        // The --png is there to make the --grafico request complete, so that the clash with
        // --adatta is the error reported.
        QTest::newRow("--adatta with --grafico transitorio")
            << QStringList{"--misure", "m.csv", "--adatta", "R", "--grafico", "transitorio", "--png", "a.png"}
            << "--adatta esclude --calcola, --grafico, --risonanza e --spettro.";
        QTest::newRow("--adatta with --spettro") << QStringList{"--misure", "m.csv", "--adatta", "--spettro"}
                                                 << "--adatta esclude --calcola, --grafico, --risonanza e --spettro.";
        // The fit writes its CSV by --csv or --csv-it (writesTheMeasurementsAndResidualsAsCsv): a figure asked of it
        // would be silently lost.
        QTest::newRow("an unknown value to fit") << QStringList{"--misure", "m.csv", "--adatta", "R,Z"}
                                                 << "--adatta vuole dei nomi fra E, R, L e C, separati da virgole, non \"R,Z\".";
        QTest::newRow("bad columns") << QStringList{"--misure", "m.csv", "--adatta", "--colonne", "f,X"}
                                     << "--colonne vuole f,I, f,VR, t,I o t,VR, non \"f,X\".";
        // Zero has to be refused because the current is the measured voltage divided by this
        // resistance.
        QTest::newRow("a measuring resistor of zero") << QStringList{"--misure", "m.csv", "--adatta", "--r-misura", "0"}
                                                      << "--r-misura vuole una resistenza sopra zero, non \"0\".";
        QTest::newRow("--adatta with --png") << QStringList{"--misure", "m.csv", "--adatta", "--png", "a.png"}
                                             << "--adatta scrive i valori adattati e, con --csv o --csv-it, le misure e i "
                                                "residui: esclude --png, --svg, --pdf ed --esatto.";
        QTest::newRow("--r-misura without --misure") << QStringList{"--calcola", "--r-misura", "4.7"}
                                                     << "--r-misura e --colonne vanno usati con --misure.";
    }

    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, why);
        const ProgramRun run = RunProgram(kProgram, arguments);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QByteArray());
        // Only the start is compared, so the program may print more after the message, but the
        // message itself must be a complete first line.
        QVERIFY2(run.err.startsWith((QStringLiteral("rlc_circuit: ") + why + QLatin1Char('\n')).toUtf8()),
                 run.err.constData());
    }
};

// Builds a main with a QCoreApplication, which needs no display; QImage can load and read pixels
// without a GUI application. The moc file is included after it because the Q_OBJECT class is
// declared in this source and not in a header.
QTEST_GUILESS_MAIN(FitCommandLineTest)
#include "fit_command_line_test.moc"
