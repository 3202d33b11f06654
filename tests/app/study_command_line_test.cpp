// Studies on the command line, run as a user runs the program: written by --salva-studio, read (once in each program)
// by --studio and by a name ending in .rlcstudio, and the CSV for spreadsheets in Italian.

#include "program_run.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

using rlc::testing_support::ProgramRun;
using rlc::testing_support::RunProgram;

namespace {

const QString kProgram = QStringLiteral(RLC_CIRCUIT);

// A file that cannot be opened reads as empty, so callers compare with content that is not empty,
// or check the size, to notice a missing one.
QByteArray Read(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file is closed on return, so a program started afterwards finds all the bytes. A failed
// check is recorded but leaves only this function: QVERIFY and QCOMPARE return from where they
// stand.
void Write(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A study of R = 50 with a title, notes on two lines and a resonance range from 10 Hz.
const QByteArray kStudy = R"({
  "campi": {
    "C": "1e-5",
    "E": "10",
    "L": "0.1",
    "N": "1000",
    "NP": "10",
    "R": "50",
    "f": "159"
  },
  "formato": "rlcstudio",
  "note": "riga 1\nriga 2",
  "risonanza": {
    "a": "",
    "da": "10",
    "punti": "300"
  },
  "titolo": "Esperienza «1»",
  "versione": "1.0",
  "vista": {
    "assi_numerati": false,
    "scala_comune": false,
    "soluzione_esatta": false,
    "tracce": [],
    "vista_oscilloscopio": false
  }
}
)";

// Counts the openings of one file, whoever opens it: a file read twice is opened twice.
class OpeningCounter {
public:
    // Non-blocking, so that Openings() can read until the queue is empty instead of waiting for
    // another event; close-on-exec, so that the program under test does not inherit the
    // descriptor. The file must exist already, because a watch cannot be put on a missing name.
    explicit OpeningCounter(const QString& fileName) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // The closings too: the kernel folds an event into an unread one just like it, so openings alone would count
        // as one.
        m_watching = m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(fileName).constData(),
                                                      IN_OPEN | IN_CLOSE_NOWRITE | IN_CLOSE_WRITE) >= 0;
    }

    // Closing the descriptor also removes its watch.
    ~OpeningCounter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // The object owns the descriptor: a copy would close it a second time and share one queue of
    // events between two counters.
    OpeningCounter(const OpeningCounter&) = delete;
    OpeningCounter& operator=(const OpeningCounter&) = delete;

    // False if either the queue or the watch could not be made. Check it before trusting a count,
    // since a counter that watches nothing reports 0.
    bool watching() const { return m_watching; }

    /// Returns the openings since the last call; the kernel queued each as it happened.
    int Openings()
    {
        int openings = 0;
        // Aligned because the events are read in place, through a pointer to inotify_event.
        alignas(inotify_event) char buffer[4096];
        // Each read returns whole events only. The loop ends when the queue is empty and the
        // non-blocking read gives -1.
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // The closing events were asked for only to keep openings apart, so they are
                // passed over here.
                openings += (event->mask & IN_OPEN) != 0 ? 1 : 0;
                // Events vary in length: a name of len bytes may follow the fixed part, and the
                // next event starts after it.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        return openings;
    }

private:
    // Negative if inotify_init1 failed; the destructor then has nothing to close.
    int m_fd;
    bool m_watching = false;
};

} // namespace

// Most slots work in a temporary folder of their own: they write a study there if they need one,
// run the program on it, then check its exit code, its two streams and the files it left. In the
// rows, "@" stands for the study's path, known only once the folder exists.
class StudyCommandLineTest : public QObject {
    Q_OBJECT

private slots:
    // Only the title, the notes, R and two entries of the range are passed; the rest of kStudy is
    // what the program fills in by itself. The whole file is compared, so the order of the keys,
    // the indent and the final newline count as well.
    void savesTheStudyOfItsArguments()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("lezione.rlcstudio"));
        const ProgramRun run = RunProgram(kProgram, {"--salva-studio", file, "--titolo", "Esperienza «1»", "--note",
                                                     "riga 1\nriga 2", "R=50", "--da", "10", "--punti", "300"});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(Read(file), kStudy);
    }

    void readsAStudyBeforeTheFields_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Either the whole standard output or, for a CSV, a summary such as "300 points from 10
        // Hz" that the test rebuilds from the rows.
        QTest::addColumn<QByteArray>("out");
        // With the study's L = 0.1 and C = 1e-5, sqrt(L / C) is 100, so R = 50 gives Qris = 100 /
        // 50 = 2.00.
        QTest::newRow("--studio: R = 50 from the study")
            << QStringList{"--studio", "@", "--calcola"}
            << QByteArray("iserie di picco = 1.29E-01 A\nfris = 1.5915E+02 Hz\nQris = 2.00E+00\n");
        // Now Qris = 100 / 25 = 4.00, while fris, which depends on L and C alone, stays as it was.
        QTest::newRow("a field given overrides the study's")
            << QStringList{"--studio", "@", "--calcola", "R=25"}
            << QByteArray("iserie di picco = 2.61E-01 A\nfris = 1.5915E+02 Hz\nQris = 4.00E+00\n");
        QTest::newRow("the name alone, as a double click gives it")
            << QStringList{"@", "--calcola"}
            << QByteArray("iserie di picco = 1.29E-01 A\nfris = 1.5915E+02 Hz\nQris = 2.00E+00\n");
        QTest::newRow("the study's range and points, from 10 Hz")
            << QStringList{"--studio", "@", "--risonanza", "--csv", "-"} << QByteArray("300 points from 10 Hz");
        // Only the number of points changes: the start at 10 Hz still comes from the study.
        QTest::newRow("--punti over the study's")
            << QStringList{"--studio", "@", "--risonanza", "--punti", "50", "--csv", "-"}
            << QByteArray("50 points from 10 Hz");
    }

    void readsAStudyBeforeTheFields()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, out);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("lezione.rlcstudio"));
        Write(file, kStudy);
        arguments.replaceInStrings(QStringLiteral("@"), file);
        const ProgramRun run = RunProgram(kProgram, arguments);
        QCOMPARE(run.exitCode, 0);
        // The ending tells the two kinds of expectation apart. For a CSV on "-" the result lines
        // go to standard error, so only the other rows require it to be empty.
        if (!out.endsWith("from 10 Hz")) {
            QCOMPARE(run.err, QByteArray());
            QCOMPARE(run.out, out);
            return;
        }
        // Starts at the header, leaving out whatever comes before it.
        const QByteArray csv = run.out.mid(run.out.indexOf("f [Hz],"));
        // The points asked for, marked 0 in "aggiunto", beside those simulated at the exact curve's maxima.
        QList<QByteArray> rows;
        // trimmed() removes the last newline, which would otherwise give an empty row, and mid(1)
        // skips the header. value(4) is the fifth cell, or an empty one if the row is shorter,
        // where an index would be out of range.
        for (const QByteArray& row : csv.trimmed().split('\n').mid(1))
            if (row.split(',').value(4) == "0")
                rows << row;
        // For the study's own range, 300 rows whose first cell is 10 give "300 points from 10 Hz".
        QCOMPARE(QByteArray::number(rows.size()) + " points from " + rows[0].split(',')[0] + " Hz", out);
    }

    // A compact study under 10 MB grows past them once written with its indent: the save is refused, and nothing is
    // written that the program would then refuse to open.
    void refusesToSaveAStudyItCouldNotOpenAgain()
    {
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("compatto.rlcstudio"));
        const QString out = dir.filePath(QStringLiteral("grande.rlcstudio"));
        QByteArray rows;
        // A row takes 9 bytes and a comma, so 400000 of them make about 4 MB in compact form; the
        // expected message puts the same study at 17 MB once indented.
        for (int k = 0; k < 400000; ++k)
            rows += (k == 0 ? "" : ",") + QByteArray("[\"1\",\"2\"]");
        Write(in, R"({"formato":"rlcstudio","versione":"1.0","misure":{"tipo":"risonanza","colonne":["f [Hz]","I [A]"],)"
                  R"("righe":[)" + rows + "]}}");
        // Guards the premise: a file over the limit would be refused on reading, and the save
        // would never be reached.
        QVERIFY(QFileInfo(in).size() < 10 * 1024 * 1024);
        const ProgramRun run = RunProgram(kProgram, {"--studio", in, "--salva-studio", out});
        // 1, not the 2 of a bad argument: the arguments are accepted and it is the save that
        // fails.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("lo studio occuperebbe 17 MB, oltre i 10 MB che si possono riaprire: togliere righe "
                                  "dalla tabella delle misure o accorciare le note"),
                 run.err.constData());
        // Not even an empty or partial file may be left behind.
        QVERIFY(!QFileInfo::exists(out));
    }

    void readsTheStudyOnceInEachProgram_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        // How many times the study is opened in the whole run, by the program and by any other it
        // starts.
        QTest::addColumn<int>("openings");
        QTest::newRow("--calcola, computed here") << QStringList{"--studio", "@", "--calcola"} << 0 << 1;
        QTest::newRow("--salva-studio, written here")
            << QStringList{"--studio", "@", "--salva-studio", "copia.rlcstudio"} << 0 << 1;
        // The study comes before the bad field, so it is still opened once although the run ends
        // with 2.
        QTest::newRow("a field refused after the study") << QStringList{"--studio", "@", "Z=1"} << 2 << 1;
        // The figure is drawn by the program of windows and figures, which reads the arguments once more.
        QTest::newRow("a figure, drawn by the program of figures")
            << QStringList{"--studio", "@", "--grafico", "regime", "--png", "g.png"} << 0 << 2;
    }

    void readsTheStudyOnceInEachProgram()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(int, openings);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("lezione.rlcstudio"));
        Write(file, kStudy);
        arguments.replaceInStrings(QStringLiteral("@"), file);
        // Puts the files to be written in the temporary folder, so that the run leaves nothing in
        // the current one.
        for (QString& argument : arguments)
            if (argument.endsWith(QLatin1String(".png")) || argument == QLatin1String("copia.rlcstudio"))
                argument = dir.filePath(argument);
        // Made after Write, whose own opening of the file would otherwise be counted, and before
        // the run, since only events from now on are queued.
        OpeningCounter counter(file);
        QVERIFY(counter.watching());
        const ProgramRun run = RunProgram(kProgram, arguments);
        QCOMPARE(run.exitCode, exitCode);
        // Read once the run is over; the events have waited in the queue until now.
        QCOMPARE(counter.Openings(), openings);
    }

    void refusesAStudyItCannotRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not JSON") << QByteArray("R=25") << "riga 1, colonna 1: il file non è JSON valido o è danneggiato";
        // The major version alone is enough for the refusal: this study has no fields at all.
        QTest::newRow("a newer major version") << QByteArray(R"({"formato": "rlcstudio", "versione": "2.0"})")
                                               << "lo studio è della versione 2.0, più recente di quella che questo "
                                                  "programma legge (1.0): aggiornare il programma";
        // Fields are kept as text, as kStudy shows with "N": "1000"; the bare number 1000 is
        // refused, and the reason gives its path inside the file.
        QTest::newRow("a field that is not text")
            << QByteArray(R"({"formato": "rlcstudio", "versione": "1.0", "campi": {"N": 1000}})")
            << "la voce «campi.N» non è un testo";
    }

    // A name that is no study file is refused with the reason; a device is read no further than a study can be.
    void refusesANameThatIsNoStudy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << QDir::tempPath() << "è una cartella, non un file";
        QTest::newRow("no such file") << "/nonexistent/s.rlcstudio" << "il file non esiste";
        // /dev/zero never ends, so a reader that took in the whole file before checking its size
        // would not come back.
        QTest::newRow("an endless device")
            << "/dev/zero" << "il file supera i 10 MB: uno studio contiene testi e una tabella di misure, non campioni";
    }

    void refusesANameThatIsNoStudy()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const ProgramRun run = RunProgram(kProgram, {"--studio", name, "--calcola"});
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QByteArray());
        // Only the first line is compared; what follows the reason on standard error is left out.
        const QString firstLine = QString::fromUtf8(run.err).section(QLatin1Char('\n'), 0, 0);
        // Both values go into one call of arg, which fills the markers in a single pass: a "%" in
        // the name could not be taken for the next marker.
        QCOMPARE(firstLine, QStringLiteral("rlc_circuit: lo studio \"%1\" non si può leggere: %2.").arg(name, reason));
    }

    // The counterpart of refusesANameThatIsNoStudy for a file that does open: here the content is
    // at fault, and the message has the same form.
    void refusesAStudyItCannotRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("s.rlcstudio"));
        Write(file, bytes);
        const ProgramRun run = RunProgram(kProgram, {"--studio", file, "--calcola"});
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QByteArray());
        const QString firstLine = QString::fromUtf8(run.err).section(QLatin1Char('\n'), 0, 0);
        QCOMPARE(firstLine, QStringLiteral("rlc_circuit: lo studio \"%1\" non si può leggere: %2.").arg(file, reason));
    }

    void refusesWhatDoesNotGoWithASave_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        QTest::newRow("--salva-studio with --calcola")
            << QStringList{"--salva-studio", "s.rlcstudio", "--calcola"}
            << "--salva-studio scrive lo studio senza calcolare: esclude --calcola, --grafico, --risonanza, --spettro "
               "e i file che scrivono.";
        // The spectrum would run and the study go unwritten.
        QTest::newRow("--salva-studio with --spettro")
            << QStringList{"--salva-studio", "s.rlcstudio", "--spettro"}
            << "--salva-studio scrive lo studio senza calcolare: esclude --calcola, --grafico, --risonanza, --spettro "
               "e i file che scrivono.";
        // A title needs something to carry it, either a study or a figure, and --calcola alone
        // writes neither.
        QTest::newRow("--titolo alone") << QStringList{"--titolo", "x", "--calcola"}
                                        << "--titolo e --note vanno usati con --salva-studio, --grafico, --risonanza o "
                                           "--spettro.";
        QTest::newRow("--csv-it without a command") << QStringList{"--csv-it", "x.csv"}
                                                    << "--csv-it va usato con --calcola, con --risonanza o con --spettro.";
    }

    void refusesWhatDoesNotGoWithASave()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // The rows use relative names. From this folder, a study written in spite of the refusal
        // would land where the last check looks for it.
        QDir::setCurrent(dir.path());
        const ProgramRun run = RunProgram(kProgram, arguments);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(QString::fromUtf8(run.err).section(QLatin1Char('\n'), 0, 0), QStringLiteral("rlc_circuit: ") + reason);
        // The refusal must come before the save: an error reported after writing the file would
        // still fail here.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("s.rlcstudio"))));
    }

    void everyFigureCarriesTheTitleAndNotes_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("format");
        // Three formats for each of three commands make nine rows, since each format carries the
        // heading in its own way.
        for (const char* format : {"png", "svg", "pdf"}) {
            QTest::addRow("graph, %s", format) << QStringList{"--grafico", "regime"} << format;
            QTest::addRow("resonance curve, %s", format) << QStringList{"--risonanza", "--punti", "20"} << format;
            QTest::addRow("spectrum, %s", format) << QStringList{"--spettro"} << format;
        }
    }

    void everyFigureCarriesTheTitleAndNotes()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, format);
        QTemporaryDir dir;
        const QString plain = dir.filePath(QStringLiteral("a.") + format), headed = dir.filePath(QStringLiteral("b.") + format);
        const QString title = QStringLiteral("Esperienza «3»"), notes = QStringLiteral("Misurare VR ai capi di 10 ohm.");
        // The same figure without a heading; the PNG branch needs it as the reference.
        QCOMPARE(RunProgram(kProgram, command + QStringList{"--" + format, plain}).exitCode, 0);
        QCOMPARE(RunProgram(kProgram, command + QStringList{"--" + format, headed, "--titolo", title, "--note", notes})
                     .exitCode,
                 0);
        if (format == QLatin1String("png")) {
            // The heading is a band above the figure, which keeps its own pixels under it.
            const QImage a(plain), b(headed);
            QCOMPARE(b.width(), a.width());
            // Requires a band of more than 20 pixels, so that a difference of a few rows is not
            // taken for a heading.
            QVERIFY(b.height() > a.height() + 20);
            // Cuts the lowest a.height() rows out of b: with heights of 600 and 660, the copy
            // starts at row 60 and must equal a pixel for pixel.
            QCOMPARE(b.copy(0, b.height() - a.height(), a.width(), a.height()), a);
        } else if (format == QLatin1String("svg")) {
            const QByteArray svg = Read(headed);
            // The title must be in the SVG's own title element, while the notes may stand anywhere
            // in the file.
            QVERIFY(svg.contains("<title>" + title.toUtf8() + "</title>"));
            QVERIFY(svg.contains(notes.toUtf8()));
        } else {
            QProcess info;
            info.start(QStringLiteral("pdfinfo"), {headed});
            // waitForFinished also returns false if pdfinfo could not be started, so a machine
            // without it fails with this message and not with a puzzling comparison.
            QVERIFY2(info.waitForFinished(60000) && info.exitCode() == 0, "pdfinfo (poppler-utils) must be installed");
            const QString text = QString::fromUtf8(info.readAllStandardOutput());
            // pdfinfo pads its labels to one width, so the spaces are part of the text looked for.
            // The title is expected as the document's Title and the notes as its Subject.
            QVERIFY2(text.contains(QStringLiteral("Title:           ") + title), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("Subject:         ") + notes), qPrintable(text));
        }
    }

    void writesTheItalianCsvWithTheSameNumbers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("steady-state samples") << QStringList{"--calcola", "N=200"};
        QTest::newRow("resonance curve") << QStringList{"--risonanza", "--punti", "20", "N=200"};
        QTest::newRow("spectrum") << QStringList{"--spettro", "--armoniche", "20", "N=200"};
    }

    void writesTheItalianCsvWithTheSameNumbers()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        const QString plain = dir.filePath(QStringLiteral("a.csv")), italian = dir.filePath(QStringLiteral("b.csv"));
        // Both files come from one run, so any difference between them is due to the writing and
        // not to a second calculation.
        const ProgramRun run = RunProgram(kProgram, arguments + QStringList{"--csv", plain, "--csv-it", italian});
        QCOMPARE(run.exitCode, 0);
        const QList<QByteArray> plainLines = Read(plain).split('\n'), italianLines = Read(italian).split('\n');
        QCOMPARE(italianLines.size(), plainLines.size());
        // Two files that were empty, or nearly so, would agree without showing anything.
        QVERIFY(plainLines.size() > 10);
        for (qsizetype row = 0; row < plainLines.size(); ++row) {
            // A fault's message, quoted in the last cell, holds commas of its own.
            const QList<QByteArray> plainCells = plainLines[row].split('"').front().split(','),
                                    cells = italianLines[row].split('"').front().split(';');
            // A quoted message leaves an empty last cell on both sides: 1,2,"a, b" is cut to 1,2,
            // and splits into three cells.
            QCOMPARE(cells.size(), plainCells.size());
            for (qsizetype k = 0; k < cells.size(); ++k) {
                bool ok = false;
                const double value = plainCells[k].toDouble(&ok);
                // Headings, words and empty cells are not numbers and must be the same in both
                // files. The empty piece after the last newline ends up here too.
                if (!ok) {
                    QCOMPARE(cells[k], plainCells[k]);
                    continue;
                }
                // A decimal point left in a number is an error even if the value is right, because
                // this file's decimal sign is the comma.
                QVERIFY2(!cells[k].contains('.'), cells[k].constData());
                // 0,25 is read back as 0.25 and compared as a number. The cell is copied first
                // because replace changes the array it is called on, and the list is const.
                QCOMPARE(QByteArray(cells[k]).replace(',', '.').toDouble(), value);
            }
        }
    }
};

// A QCoreApplication is enough even for the PNG checks, since QImage loads and compares images
// without a window system.
QTEST_GUILESS_MAIN(StudyCommandLineTest)
#include "study_command_line_test.moc"
