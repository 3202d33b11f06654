// Every command with a file on "-": standard output carries that file's bytes alone, the result lines go to standard
// error, and a second file on "-" is a bad argument.

#include "program_run.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

using rlc::testing_support::ProgramRun;
using rlc::testing_support::RunProgram;

namespace {

// RLC_CIRCUIT must expand to a string literal, since QStringLiteral builds its string at compile
// time.
const QString kProgram = QStringLiteral(RLC_CIRCUIT);

// Where a row's arguments hold this, the file goes: "-" in one run, a real file in the other.
const QString kFile = QStringLiteral("@FILE");
// Where they hold these, the names of a small resonance table and of a small waveform the test writes.
const QString kPeaks = QStringLiteral("@PEAKS");
const QString kWaveform = QStringLiteral("@WAVEFORM");

// These texts are compared byte for byte, so a change of wording, rounding or unit in the program
// has to be matched here.
const QByteArray kResults = "iserie di picco = 2.90E-01 A\nfris = 1.5915E+02 Hz\nQris = 4.00E+00\n";
// Expected after kResults in the rows that pass --esatto.
const QByteArray kExactPeak = "iserie di picco esatta = 2.5462E-01 A\n";
// The last line follows from the three above it: 159.15 / (178.93 - 138.98) = 3.98.
const QByteArray kBand = "fris = 1.5915E+02 Hz\nf1 = 1.3898E+02 Hz\nf2 = 1.7893E+02 Hz\nQ misurato = 3.98E+00\n";
// In each pair the second figure follows from the first, as 1 / sqrt(1 + THD²): a THD of 3.35 %
// gives 99.94 %, and 3.10 % gives 99.95 %.
const QByteArray kDistortion = "THD iserie = 3.35 %\nfondamentale = 99.94 % del valore efficace\n"
                               "THD iserie simulata = 3.10 %\nfondamentale simulata = 99.95 % del valore efficace\n";

// Turns a row's placeholders into names the program can open. The list is taken by value because a
// row goes through here twice, once for each destination, and must keep its placeholders for the
// second run. Both runs share dir, so they read a table of the same name and bytes.
QStringList WithFile(QStringList arguments, const QString& file, const QTemporaryDir& dir)
{
    arguments.replaceInStrings(kFile, file);
    for (const auto& [name, bytes] :
         {std::pair{kPeaks, QByteArray("f [Hz],I [A]\n140,0.2\n159,0.25\n180,0.2\n")},
          {kWaveform, QByteArray("t [s],I [A]\n0,0.1\n0.001,0.2\n0.002,-0.1\n0.003,-0.2\n0.004,0.05\n")}}) {
        // Compares whole arguments, so a table is written only for the rows that name it.
        if (!arguments.contains(name))
            continue;
        // mid(1) drops the "@": "@PEAKS" becomes PEAKS.csv in the temporary folder.
        const QString path = dir.filePath(name.mid(1) + QStringLiteral(".csv"));
        // Goes out of scope at the end of this pass, which flushes and closes the table before the
        // program is started on it.
        QFile measurements(path);
        if (measurements.open(QIODevice::WriteOnly))
            measurements.write(bytes);
        arguments.replaceInStrings(name, path);
    }
    return arguments;
}

// The bytes with a PDF's creation time, to the second, made one: the two runs may fall in different seconds.
QByteArray Timeless(QByteArray bytes)
{
    // Fourteen digits are a date and time to the second; the Z is optional.
    static const QRegularExpression date(QStringLiteral("/CreationDate \\(D:[0-9]{14}Z?\\)"));
    // Latin-1 gives one character for each byte, so the match's offsets are also offsets into
    // bytes. Decoding as UTF-8 would shift them after the first binary stretch of the PDF.
    const QRegularExpressionMatch match = date.match(QString::fromLatin1(bytes));
    // The filler is as long as what it replaces, so the other bytes keep their places and still
    // have to agree. Bytes without such a date, as in the CSV and PNG rows, come back unchanged.
    if (match.hasMatch())
        bytes.replace(match.capturedStart(), match.capturedLength(), QByteArray(match.capturedLength(), 'x'));
    return bytes;
}

} // namespace

// Qt Test runs each slot once for every row its _data twin adds. The first pair runs a command
// twice, to a real file and to "-", and takes the first run as the reference for the second; the
// other pair runs once and checks the refusal.
class StandardOutputCommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void aFileOnStandardOutputIsAllItCarries_data()
    {
        // Each row must stream its values in the order of these columns and with exactly these
        // types, since QFETCH looks them up by name and type.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("suffix");   // of the real file, which the figure options check
        QTest::addColumn<QByteArray>("lines"); // the results, on standard error beside a file on "-"

        const QStringList fast{"N=200"};
        QTest::newRow("--calcola --csv") << QStringList{"--calcola", "--csv", kFile} + fast << ".csv" << kResults;
        QTest::newRow("--calcola --csv-it") << QStringList{"--calcola", "--csv-it", kFile} + fast << ".csv" << kResults;
        QTest::newRow("--calcola --esatto --csv")
            << QStringList{"--calcola", "--esatto", "--csv", kFile} + fast << ".csv" << kResults + kExactPeak;
        // A graph without --calcola has no result lines, so here standard error must stay empty
        // even with the figure on "-".
        QTest::newRow("--grafico regime --png") << QStringList{"--grafico", "regime", "--png", kFile} + fast << ".png"
                                                << QByteArray();
        QTest::newRow("--grafico transitorio --svg")
            << QStringList{"--grafico", "transitorio", "--svg", kFile} + fast << ".svg" << QByteArray();
        QTest::newRow("--calcola --grafico regime --pdf")
            << QStringList{"--calcola", "--grafico", "regime", "--pdf", kFile} + fast << ".pdf" << kResults;
        QTest::newRow("--calcola --esatto --grafico regime --svg")
            << QStringList{"--calcola", "--esatto", "--grafico", "regime", "--svg", kFile} + fast << ".svg"
            << kResults + kExactPeak;
        // The rows built on this list expect kBand whatever the file's format, and with or without
        // a table of measurements.
        const QStringList band{"--risonanza", "--punti", "5"};
        QTest::newRow("--risonanza --csv") << band + QStringList{"--csv", kFile} << ".csv" << kBand;
        QTest::newRow("--risonanza --csv-it") << band + QStringList{"--csv-it", kFile} << ".csv" << kBand;
        QTest::newRow("--risonanza --png") << band + QStringList{"--png", kFile} << ".png" << kBand;
        QTest::newRow("--risonanza --svg") << band + QStringList{"--svg", kFile} << ".svg" << kBand;
        QTest::newRow("--risonanza --pdf") << band + QStringList{"--pdf", kFile} << ".pdf" << kBand;
        const QStringList peaks{"--misure", kPeaks};
        QTest::newRow("--risonanza --misure --csv") << band + peaks + QStringList{"--csv", kFile} << ".csv" << kBand;
        QTest::newRow("--risonanza --misure --svg") << band + peaks + QStringList{"--svg", kFile} << ".svg" << kBand;
        QTest::newRow("--grafico regime --misure --png")
            << QStringList{"--grafico", "regime", "--misure", kWaveform, "--png", kFile} + fast << ".png"
            << QByteArray();
        // Only R is fitted, so fris has no error and Qris takes R's relative one: 1.6 / 24.340 and
        // 0.27 / 4.1085 are both 6.6 %. With no uncertainties in the table, the scatter of the
        // residuals stands in for them, which makes chi2/gdl 1.00.
        const QByteArray fitted("R = 2.4340E+01 \u00b1 1.6E+00 ohm\nchi2/gdl = 1.00\n"
                                "dispersione dei residui = 1.9E-02 A (le misure non hanno incertezze: \u00e8 la loro)\n"
                                "fris = 1.5915E+02 \u00b1 0.0E+00 Hz\nQris = 4.1085E+00 \u00b1 2.7E-01\n");
        for (const char* option : {"--csv", "--csv-it"})
            QTest::addRow("--misure --adatta %s", option)
                << QStringList{"--misure", kPeaks, "--adatta", "R", QString::fromLatin1(option), kFile} << ".csv" << fitted;
        QTest::newRow("--spettro --csv") << QStringList{"--spettro", "--csv", kFile} + fast << ".csv" << kDistortion;
        QTest::newRow("--spettro --csv-it") << QStringList{"--spettro", "--csv-it", kFile} + fast << ".csv"
                                            << kDistortion;
        QTest::newRow("--spettro --png") << QStringList{"--spettro", "--png", kFile} + fast << ".png" << kDistortion;
        QTest::newRow("--spettro --svg") << QStringList{"--spettro", "--svg", kFile} + fast << ".svg" << kDistortion;
        QTest::newRow("--spettro --pdf") << QStringList{"--spettro", "--pdf", kFile} + fast << ".pdf" << kDistortion;
        QTest::newRow("--salva-studio") << QStringList{"--salva-studio", kFile} + fast << ".rlcstudio"
                                        << QByteArray();
    }

    void aFileOnStandardOutputIsAllItCarries()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, suffix);
        QFETCH(QByteArray, lines);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("out") + suffix);

        // The reference run: its file and its lines are what the second run must give, each on its
        // own stream.
        const ProgramRun toFile = RunProgram(kProgram, WithFile(arguments, path, dir));
        QCOMPARE(toFile.exitCode, 0);
        QCOMPARE(toFile.err, QByteArray());
        QCOMPARE(toFile.out, lines); // with the file elsewhere, the lines are standard output's
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        // Without this, two empty outputs would compare equal below and the row would prove
        // nothing.
        QVERIFY(!bytes.isEmpty());

        const ProgramRun toStandardOutput = RunProgram(kProgram, WithFile(arguments, QStringLiteral("-"), dir));
        QCOMPARE(toStandardOutput.exitCode, 0);
        QCOMPARE(toStandardOutput.err, lines);
        // Only the first 200 bytes go into the failure message, as the output can be a whole image
        // or PDF.
        QVERIFY2(Timeless(toStandardOutput.out) == Timeless(bytes), toStandardOutput.out.left(200).constData());
    }

    // Refused before anything runs: standard output stays empty, the reason and the synopsis go to standard error.
    void aSecondFileOnStandardOutputIsRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("reason");

        const QByteArray two = "rlc_circuit: lo standard output (\"-\") può ricevere un solo file fra --csv, --csv-it, "
                               "--png, --svg e --pdf.\n";
        // "-" is written out here instead of kFile: these rows have one run and no real file to
        // compare with.
        QTest::newRow("--calcola --csv - --csv-it -") << QStringList{"--calcola", "--csv", "-", "--csv-it", "-"} << two;
        QTest::newRow("--grafico --csv - --svg -")
            << QStringList{"--calcola", "--grafico", "regime", "--csv", "-", "--svg", "-"} << two;
        QTest::newRow("--risonanza --png - --pdf -") << QStringList{"--risonanza", "--png", "-", "--pdf", "-"} << two;
        QTest::newRow("--spettro --csv - --svg -") << QStringList{"--spettro", "--csv", "-", "--svg", "-"} << two;
        // Two files are on "-" here too, but the expected reason is the other rule: saving a study
        // excludes the files that a calculation writes.
        QTest::newRow("--salva-studio - --csv -")
            << QStringList{"--salva-studio", "-", "--csv", "-"}
            << QByteArray("rlc_circuit: --salva-studio scrive lo studio senza calcolare: esclude --calcola, --grafico, "
                          "--risonanza, --spettro e i file che scrivono.\n");
        // --adatta writes its values and, with --csv, the residuals: no other file of it can take standard output.
        const QByteArray fit = "rlc_circuit: --adatta scrive i valori adattati e, con --csv o --csv-it, le misure e i "
                               "residui: esclude --png, --svg, --pdf ed --esatto.\n";
        // One "-" is enough for this refusal. The test never creates misure.csv, and the expected
        // reason is about the options, not about a file that cannot be opened.
        for (const char* option : {"--png", "--svg", "--pdf"})
            QTest::addRow("--misure --adatta %s -", option)
                << QStringList{"--misure", "misure.csv", "--adatta", "R", QString::fromLatin1(option), "-"} << fit;
    }

    void aSecondFileOnStandardOutputIsRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, reason);
        const ProgramRun run = RunProgram(kProgram, arguments);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QByteArray());
        // Compares the first line with its newline and leaves out the synopsis after it. If there
        // is no newline, indexOf gives -1, left(0) is empty and the comparison fails, as it
        // should.
        QCOMPARE(run.err.left(run.err.indexOf('\n') + 1), reason);
    }
};

// Runs the slots under a QCoreApplication, so this test itself needs no display. The .moc file is
// included below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(StandardOutputCommandLineTest)
#include "standard_output_command_line_test.moc"
