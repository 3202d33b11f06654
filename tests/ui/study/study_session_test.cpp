// The study in the main window: saved whole from its fields, title and notes, opened back computing nothing, its name
// in the window's title, a file it cannot read changing nothing.

#include "export/plot_export.h"
#include "core/number_text.h"
#include "io/study_file.h"
#include "measurements/measurements_window.h"
#include "resonance/resonance_window.h"
#include "simulation/simulation_state.h"
#include "study/study_session.h"
#include "window_test_support.h"
#include "windows/main_window.h"
#include "windows/plot_window.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using rlc::testing_support::Control;
using rlc::testing_support::FaultRecorder;

namespace {

// A file that cannot be opened gives an empty array, so a study that was never written shows up as
// a failed comparison with the expected bytes.
QByteArray Read(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test, and each data row of a test, gets a fresh state and window from init(), while the
// folder is shared by the whole run. The tests therefore use file names of their own, and a study
// put on disk by hand goes through WriteStudy, so that opening is tested without leaning on the
// window's save.
class StudySessionTest : public QObject {
    Q_OBJECT

private:
    // Made once with the test object and removed with it; files from earlier tests are still there
    // when a later one runs.
    QTemporaryDir m_dir;
    std::unique_ptr<rlc::SimulationState> m_state;
    // Declared after the state it is built on, so that it is destroyed before it.
    std::unique_ptr<rlc::MainWindow> m_window;

    // Answers the save dialog with a name in the test's folder. The chooser outlives this call, so
    // it holds the name by value. The name comes back exactly as given: a caller that passes none
    // of the extension has to add it before looking for the file.
    QString Saved(const QString& name)
    {
        const QString fileName = m_dir.filePath(name);
        rlc::SetSaveNameChooser([fileName](QWidget*, const QString&, const QString&, const QString&, QString*) {
            return fileName;
        });
        return fileName;
    }

private slots:
    void init()
    {
        // The window is given a reference to the state, so the state has to exist first. Replacing
        // the old state here is sound because cleanup() has already destroyed the window that used
        // it.
        m_state = std::make_unique<rlc::SimulationState>();
        m_window = std::make_unique<rlc::MainWindow>(*m_state);
        m_window->show();
    }

    void cleanup()
    {
        // The choosers are set through free functions, not on the window, so they would outlast
        // it. Empty functions take the place of the test's own, and the next test cannot be handed
        // this one's file name.
        rlc::SetSaveNameChooser({});
        rlc::SetOpenNameChooser({});
        // The window goes now, while its state still lives; the next init() replaces that state.
        m_window.reset();
    }

    void savesWhatTheWindowHolds()
    {
        // The text is saved as typed: the file must hold "4k7", not 4700.
        Control<QLineEdit>(*m_window, "Text2")->setText(QStringLiteral("4k7"));
        m_window->study().SetTitleAndNotes("Esperienza 1", "Misurare VR.\nConfrontare.");
        QVERIFY(m_window->study().IsChanged());
        // Ctrl+Shift+S: no name yet, so the dialog is asked; the name gets the extension.
        const QString fileName = Saved(QStringLiteral("lezione"));
        Control<QAction>(*m_window, "SaveStudyAs")->trigger();
        // Only R, the title and the notes are set. The comparison below thus also requires that
        // every other text of an untouched window equals that of a default Study.
        rlc::Study expected;
        expected.fields.R = "4k7";
        expected.title = "Esperienza 1";
        expected.notes = "Misurare VR.\nConfrontare.";
        QCOMPARE(Read(fileName + QStringLiteral(".rlcstudio")), QByteArray::fromStdString(rlc::WriteStudy(expected)));
        QVERIFY(!m_window->study().IsChanged());
        // The title takes the file's name without folder or extension, and no star directly after
        // a save.
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Circuito RLC serie — lezione"));
        // A change since the save shows in the title, and typing the text back undoes it.
        Control<QLineEdit>(*m_window, "Text2")->setText(QStringLiteral("50"));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Circuito RLC serie — lezione *"));
        // The star depends on comparing the content with what was saved, not on whether an edit
        // took place, so restoring the text is enough to clear it without another save.
        Control<QLineEdit>(*m_window, "Text2")->setText(QStringLiteral("4k7"));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Circuito RLC serie — lezione"));
    }

    // Notes pasted past what a study may be: the save says why and writes nothing, the study stays unsaved.
    void refusesToSaveAStudyItCouldNotOpenAgain()
    {
        // The notes alone are 11 * 1024 * 1024 = 11534336 bytes and the rest of the study comes on
        // top, which the message states as 12 MB against a limit of 10.
        m_window->study().SetTitleAndNotes("Grande", std::string(11 * 1024 * 1024, 'n'));
        const QString fileName = Saved(QStringLiteral("grande.rlcstudio"));
        // Has to exist before the command runs, as it collects the messages shown from then on.
        const FaultRecorder faults;
        Control<QAction>(*m_window, "SaveStudyAs")->trigger();
        QCOMPARE(faults.messages().size(), 1);
        // Only the part with the sizes is looked for. On failure the message is cut to 300
        // characters to keep the log readable.
        QVERIFY2(faults.messages().constFirst().contains(
                     QStringLiteral("lo studio occuperebbe 12 MB, oltre i 10 MB che si possono riaprire")),
                 qPrintable(faults.messages().constFirst().left(300)));
        // The size is checked before the target is touched, so not even an empty or partial file
        // may remain.
        QVERIFY(!QFile::exists(fileName));
        QVERIFY(m_window->study().IsChanged());
        // The refused name is not taken over. The title has no star although the study is changed,
        // because the star accompanies a file name and this study has none.
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Circuito RLC serie"));
    }

    // Opening fills the fields and stops there: the result boxes stay empty until the user gives a
    // command.
    void opensAStudyComputingNothing()
    {
        rlc::Study study;
        study.fields.C = "2u2";
        study.fields.N = "2000";
        study.title = "T";
        const QString fileName = m_dir.filePath(QStringLiteral("aperto.rlcstudio"));
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(rlc::WriteStudy(study)));
        // Closing flushes the bytes to disk; the window reads the file through a handle of its
        // own.
        file.close();
        rlc::SetOpenNameChooser([fileName](QWidget*, const QString&, const QString&) { return fileName; });
        Control<QAction>(*m_window, "OpenStudy")->trigger();
        QCOMPARE(Control<QLineEdit>(*m_window, "Text3")->text(), QStringLiteral("2u2"));
        QCOMPARE(Control<QLineEdit>(*m_window, "Text4")->text(), QStringLiteral("2000"));
        QCOMPARE(m_window->study().Title(), std::string("T"));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Circuito RLC serie — aperto"));
        QVERIFY(!m_window->study().IsChanged());
        // The boxes come as plain widgets; the cast relies on each result box being a QLabel.
        for (QWidget* box : m_window->ResultBoxes())
            QCOMPARE(static_cast<QLabel*>(box)->text(), QString());
    }

    // The file's name goes into the title as the messages show a name: a line break escaped, a character that
    // would turn the title around named, so that the title says which file it is.
    void theTitleShowsTheNameVisibly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "lezione 1.rlcstudio" << "Circuito RLC serie — lezione 1";
        // The name holds a real line break, while the doubled backslash in the expected title
        // stands for a literal one: the single character 0a must appear as the four characters
        // \x0a.
        QTest::newRow("a line break") << "prima\nseconda.rlcstudio" << "Circuito RLC serie — prima\\x0aseconda";
        // Shown raw, the override would make the reversed letters "oiduts" read as "studio"; named
        // as <U+202E>, it leaves them in their stored order.
        QTest::newRow("a right-to-left override")
            << QString::fromUtf8("\u202Eoiduts.rlcstudio") << "Circuito RLC serie — <U+202E>oiduts";
    }

    void theTitleShowsTheNameVisibly()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        const QString fileName = m_dir.filePath(name);
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(rlc::WriteStudy(rlc::Study{})));
        file.close();
        // Called directly, without the menu action, so no chooser is needed for the name.
        QVERIFY(m_window->study().Open(fileName));
        QCOMPARE(m_window->windowTitle(), title);
    }

    void opensAStudyReadAlreadyWithoutReadingItAgain()
    {
        // The command line read this study; its file has gone since, and the window still shows what was read.
        rlc::Study study;
        study.fields.R = "33";
        study.title = "Letto";
        const QString fileName = m_dir.filePath(QStringLiteral("letto.rlcstudio"));
        FaultRecorder messages;
        // This form of Open takes the study along with its name. The file was never created here,
        // so any attempt to read it would leave a message in the recorder.
        m_window->study().Open(fileName, study);
        QCOMPARE(messages.messages(), QStringList());
        QCOMPARE(Control<QLineEdit>(*m_window, "Text2")->text(), QStringLiteral("33"));
        QCOMPARE(m_window->study().Title(), std::string("Letto"));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Circuito RLC serie — letto"));
        QVERIFY(!m_window->study().IsChanged());
        // Opening must not write the file either.
        QVERIFY(!QFile::exists(fileName));
    }

    void measurementsTravelWithTheStudy()
    {
        rlc::Study study;
        // The second row is both excluded and one cell short, with no dVR. The comparison of the
        // captured measurements below requires that the short row comes back short, not padded
        // with an empty cell.
        study.measurements = {.kind = "risonanza",
                              .columns = {"f [Hz]", "VR [V]", "dVR [V]"},
                              .rows = {{"100", "0,125", "0,01"}, {"159", "0,25"}, {"200", "0,1", "0,01"}},
                              .excluded = {false, true, false},
                              .measuringResistor = "10",
                              .reading = "picco-picco",
                              .probeFactor = 10};
        study.fit.freeValues = {"R", "C"};
        study.fit.result = {"R = 2.5000E+01 ± 1.0E-01 ohm", "C = 1.0000E-05 ± 2.0E-08 F"};
        const QString fileName = m_dir.filePath(QStringLiteral("misure.rlcstudio"));
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(rlc::WriteStudy(study)));
        file.close();
        QVERIFY(m_window->study().Open(fileName));
        // The study's table opens the Misure window, which shows it as typed.
        auto* measurements = qobject_cast<rlc::MeasurementsWindow*>(
            rlc::MeasurementsWindow::Open(*m_window));
        QVERIFY(measurements);
        auto* table = Control<QTableWidget>(*measurements, "MeasurementsTable");
        // Column 0 of the table carries the tick for using a row, so the study's columns sit one
        // further right: VR, index 1 in the study, is table column 2. The excluded row 159 is the
        // one left unticked.
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("0,125"));
        QCOMPARE(table->item(1, 0)->checkState(), Qt::Unchecked);
        // Peak-to-peak reading and the factor 10 are both the second entry of their boxes.
        QCOMPARE(Control<QComboBox>(*measurements, "ReadingBox")->currentIndex(), 1);
        QCOMPARE(Control<QComboBox>(*measurements, "ProbeBox")->currentIndex(), 1);
        // Filling the window from the study fires its edit signals as typing would; none of that
        // may count as a change by the user.
        QVERIFY(!m_window->study().IsChanged());
        // Taken with the window open, so the table and the fit come back through its widgets and
        // must equal what the file gave.
        rlc::Study captured = m_window->study().Capture();
        QCOMPARE(captured.measurements, study.measurements);
        QCOMPARE(captured.fit.freeValues, study.fit.freeValues);
        // The fit's result the study holds is shown, and kept by a save while it is shown.
        QCOMPARE(Control<QLabel>(*measurements, "FitResults")->text(),
                 QStringLiteral("R = 2.5000E+01 ± 1.0E-01 ohm\nC = 1.0000E-05 ± 2.0E-08 F"));
        QCOMPARE(captured.fit.result, study.fit.result);
        // Closed, the window leaves its table in the study for the next save.
        table->setItem(2, 2, new QTableWidgetItem(QStringLiteral("0,11")));
        // Closing only schedules the window's deletion. The deferred deletes have to be run here,
        // or Capture() would still find the window and the test would not show that its table was
        // handed over.
        measurements->close();
        rlc::testing_support::ProcessDeferredDeletes();
        captured = m_window->study().Capture();
        // Table column 2 is cell 1 of the study's row, so the edit at (2, 2) turns "0,1" into
        // "0,11" in rows[2][1].
        QCOMPARE(captured.measurements.rows[2][1], std::string("0,11"));
        QVERIFY(m_window->study().IsChanged());
    }

    void theResonanceCurveTakesTheStudysRange()
    {
        rlc::Study study;
        // From, to and number of points, as texts; the suffix in "1k" has to survive the file and
        // be read as 1000.
        study.resonance = {"100", "1k", "50"};
        const QString fileName = m_dir.filePath(QStringLiteral("curva.rlcstudio"));
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(rlc::WriteStudy(study)));
        file.close();
        QVERIFY(m_window->study().Open(fileName));
        rlc::ResonanceWindow* curve = rlc::ResonanceWindow::Open(*m_window);
        QVERIFY(curve);
        // The fields show the curve's bounds in the window's own notation.
        QCOMPARE(rlc::ParseNumber(Control<QLineEdit>(*curve, "FromField")->text().toStdString(), "da"), 100.0);
        QCOMPARE(rlc::ParseNumber(Control<QLineEdit>(*curve, "ToField")->text().toStdString(), "a"), 1000.0);
        QCOMPARE(Control<QLineEdit>(*curve, "PointsField")->text(), QStringLiteral("50"));
        Control<QLineEdit>(*curve, "FromField")->setText(QStringLiteral("120"));
        Control<QLineEdit>(*curve, "PointsField")->setText(QStringLiteral("70"));
        // A copy taken while the window is open, kept to compare with what the study holds once
        // the window is gone.
        const rlc::StudyResonance shown = m_window->study().Capture().resonance;
        QCOMPARE(shown.from, std::string("120"));
        QCOMPARE(shown.points, std::string("70"));
        curve->close();
        rlc::testing_support::ProcessDeferredDeletes();
        QCOMPARE(m_window->study().Capture().resonance, shown);
    }

    // An empty text in a study and the default its box shows for it are different things. The box
    // may show 200, but the study keeps the empty text until the user really changes the box.
    void aStudyOpenedUnderTheResonanceWindowKeepsItsEmptyTexts()
    {
        rlc::ResonanceWindow* curve = rlc::ResonanceWindow::Open(*m_window);
        QVERIFY(curve);
        QLineEdit* points = Control<QLineEdit>(*curve, "PointsField");
        // A value other than the default, so that the 200 expected later can only come from
        // opening the study and not from a box left alone.
        points->setText(QStringLiteral("70"));
        rlc::Study study;
        study.fields.R = "50";
        study.resonance = {"100", "1k", ""};
        const QString fileName = m_dir.filePath(QStringLiteral("senza_punti.rlcstudio"));
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(rlc::WriteStudy(study)));
        file.close();
        QVERIFY(m_window->study().Open(fileName));
        // The box shows its default where the study has no count, and the study opened is unchanged.
        QCOMPARE(points->text(), QStringLiteral("200"));
        QVERIFY(!m_window->study().IsChanged());
        // The study already has a file name, so this saves to it without asking; no save chooser
        // is set in this test.
        Control<QAction>(*m_window, "SaveStudy")->trigger();
        // Byte for byte the file as opened: the count is still empty, not the 200 on display.
        QCOMPARE(Read(fileName), QByteArray::fromStdString(rlc::WriteStudy(study)));
        // A box the user changes is written, and one typed back to what it showed gives the file's text again.
        points->setText(QStringLiteral("300"));
        QCOMPARE(m_window->study().Capture().resonance.points, std::string("300"));
        // 300 was captured as "300", but 200 is what the box showed for the empty text, so it
        // gives the empty text back and the study counts as unchanged again.
        points->setText(QStringLiteral("200"));
        QCOMPARE(m_window->study().Capture().resonance.points, std::string());
        QVERIFY(!m_window->study().IsChanged());
    }

    void thePlotWindowShowsTheStudysView()
    {
        rlc::Study study;
        // The flags not named keep their default of false; the loop below checks two of those,
        // TraceVL and CommonScale, along with the four set here.
        study.view = {.traceVC = true, .traceE = true, .exactSolution = true, .numberedAxes = true};
        const QString fileName = m_dir.filePath(QStringLiteral("vista.rlcstudio"));
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(rlc::WriteStudy(study)));
        file.close();
        QVERIFY(m_window->study().Open(fileName));
        // Opening the study drew nothing, so a graph is asked for to bring up the plot window,
        // which then takes its view from the study.
        rlc::PlotSteadyState(*m_state, m_window->Texts(), m_window.get());
        rlc::PlotWindow* plot = rlc::PlotWindow::Instance();
        QVERIFY(plot);
        // The first pair fixes the element type, which lets the others be bare braces. The
        // action's name doubles as the failure message.
        for (const auto& [name, on] : {std::pair{"TraceVC", true}, {"TraceVL", false}, {"TraceE", true},
                                       {"ExactSolution", true}, {"CommonScale", false}, {"NumberedAxes", true}})
            QVERIFY2(Control<QAction>(*plot, name)->isChecked() == on, name);
        QVERIFY(!m_window->study().IsChanged());
        // One flag is turned off and the rest left alone, so that after closing the test can tell
        // the last view shown (E off, VC on) from both the file's view and the defaults.
        Control<QAction>(*plot, "TraceE")->setChecked(false);
        QVERIFY(m_window->study().IsChanged());
        plot->close();
        rlc::testing_support::ProcessDeferredDeletes();
        QVERIFY(!m_window->study().Capture().view.traceE);
        QVERIFY(m_window->study().Capture().view.traceVC);
    }

    void aFileItCannotReadChangesNothing_data()
    {
        QTest::addColumn<QString>("kind"); // "file" with the bytes, or a FIFO, a folder, a device given by name
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // The text breaks off after its 54th character, the opening brace of "campi", so the error
        // is placed at column 55, where the next character should be.
        QTest::newRow("damaged") << "file" << QByteArray("{\"formato\": \"rlcstudio\", \"versione\": \"1.0\", \"campi\": {")
                                 << "riga 1, colonna 55: il file non è JSON valido o è danneggiato";
        // Well-formed JSON with a valid field: the version alone must refuse it, since 2.1 is
        // above the 1.0 this program reads.
        QTest::newRow("newer") << "file" << QByteArray(R"({"formato": "rlcstudio", "versione": "2.1", "campi": {"R": "1"}})")
                               << "lo studio è della versione 2.1, più recente di quella che questo programma legge "
                                  "(1.0): aggiornare il programma";
        // Neither may hold the window: a FIFO without a writer, a device without an end.
        QTest::newRow("a FIFO") << "fifo" << QByteArray()
                                << "non è un file ma un canale (FIFO) fra programmi, che non si apre da qui";
        // The kind is itself the path here; the test uses it in place of a name in its folder.
        QTest::newRow("a device") << "/dev/zero" << QByteArray()
                                  << "non è un file ma un dispositivo, che non si apre da qui";
        QTest::newRow("a folder") << "folder" << QByteArray() << "è una cartella, non un file";
        QTest::newRow("no such file") << "none" << QByteArray() << "il file non esiste";
    }

    void aFileItCannotReadChangesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        // Both rows of kind "file" share one name. Opening for writing truncates, so the second
        // row's bytes replace the first's.
        QString fileName = m_dir.filePath(QStringLiteral("rotto-%1.rlcstudio").arg(kind));
        if (kind == QLatin1String("file")) {
            QFile file(fileName);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
        } else if (kind == QLatin1String("fifo")) {
            // Nobody opens the other end. A plain blocking open for reading would wait for a
            // writer forever, so the kind of file has to be found out before it is opened.
            QCOMPARE(::mkfifo(QFile::encodeName(fileName).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(fileName));
        } else if (kind != QLatin1String("none")) {
            fileName = kind;
        }
        // Typed before the failed opening, to show that the user's text survives it.
        Control<QLineEdit>(*m_window, "Text2")->setText(QStringLiteral("33"));
        const FaultRecorder faults;
        QVERIFY(!m_window->study().Open(fileName));
        // Exactly one message, compared whole. Giving both texts to a single arg() call fills the
        // places in one pass, so a percent sign in the path could not be taken for a place to
        // fill.
        QCOMPARE(faults.messages(), QStringList{QStringLiteral("Non si può aprire lo studio %1: %2.").arg(fileName, reason)});
        QCOMPARE(Control<QLineEdit>(*m_window, "Text2")->text(), QStringLiteral("33"));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Circuito RLC serie"));
    }

    void theStudyActionsAndTheirKeys_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("open") << "OpenStudy" << "Apri studio..." << QKeySequence(Qt::CTRL | Qt::Key_O);
        QTest::newRow("save") << "SaveStudy" << "Salva studio" << QKeySequence(Qt::CTRL | Qt::Key_S);
        QTest::newRow("save as") << "SaveStudyAs" << "Salva studio con nome..."
                                 << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
        // An empty key sequence requires that the action has no shortcut at all.
        QTest::newRow("title and notes") << "TitleAndNotes" << "Titolo e note..." << QKeySequence();
    }

    void theStudyActionsAndTheirKeys()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QKeySequence, keys);
        // The Latin-1 bytes are a temporary that lives until the end of this statement, long
        // enough for the lookup by name.
        const QAction* action = Control<QAction>(*m_window, name.toLatin1().constData());
        QCOMPARE(QString(action->text()).remove(QLatin1Char('&')), text); // the menu bar's mnemonic aside
        QCOMPARE(action->shortcut(), keys);
    }
};

// Supplies main() with a QApplication, which the windows need. The class is defined in this source
// file, so the moc output has to be included after it.
QTEST_MAIN(StudySessionTest)
#include "study_session_test.moc"
