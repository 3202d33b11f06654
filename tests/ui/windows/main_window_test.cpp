/*
 * Qt Test cases that drive the main window the way a user would: they set texts in its fields,
 * click a command button, then read the result labels, tooltips, accessible descriptions and the
 * simulation state behind the window. A test that needs the window declares a SimulationState
 * first and the window on it second, so the window is destroyed before the state it refers to.
 * Where faults matter, a FaultRecorder is declared before the click and collects the messages to
 * compare. In the geometry and text tables the row's name is also the object name of the control
 * looked up. The plot window is reached through a static accessor, so cleanup closes it between
 * tests.
 */
#include "commands/parameter_form.h"
#include "core/circuit_parameters.h"
#include "core/fault.h"
#include "view/field_table.h"
#include "widgets/controls.h"
#include "windows/main_window.h"
#include "commands/stale_results.h"
#include "widgets/window_menus.h"
#include "windows/plot_window.h"
#include "simulation/simulation_state.h"
#include "window_test_support.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QKeySequence>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <clocale>
#include <QTest>

using rlc::testing_support::Control;
using rlc::testing_support::FaultRecorder;

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // The text comes back by value, so a string read before a command can still be compared after
    // the command has rewritten the label.
    QString LabelText(rlc::MainWindow& form, const char* name) { return Control<QLabel>(form, name)->text(); }

private slots:
    // Qt Test calls this after each test function and after each data row, also when the test
    // failed, so a window left open by one row can't change the focus or the active window of the
    // next.
    void cleanup()
    {
        if (rlc::PlotWindow* plot = rlc::PlotWindow::Instance())
            plot->close();
        // Deletions posted with deleteLater wait for an event loop, and none runs between tests.
        // Flushing them here keeps a closed window from lingering into the next test.
        rlc::testing_support::ProcessDeferredDeletes();
    }

    void runsInTheLocaleAsked()
    {
        // QApplication takes the locale from the environment; a run asked for Italian must really get it.
        const QByteArray asked = qgetenv("LC_ALL");
        // qgetenv gives an empty array both for an unset and for an empty variable, so both cases
        // skip the test.
        if (asked.isEmpty())
            QSKIP("no locale asked for");
        // A null second argument only asks for the current locale and changes nothing. If the
        // asked locale is not installed, the start-up call fails, "C" stays in force and the
        // comparison shows it. The numeric category decides the decimal separator, while the
        // results expected in the other tests are written with a point.
        QCOMPARE(QByteArray(std::setlocale(LC_NUMERIC, nullptr)), asked);
    }

    void qtsOwnTextsAreItalian()
    {
        QVERIFY(rlc::InstallItalianQtTranslations());
        // translate returns the source text when it finds no translation, so a missing catalogue
        // would show here as "&Paste".
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Paste"), QStringLiteral("&Incolla"));
        // The keys as a menu shows them beside an action: every name Italian, the modifier as an Italian keyboard's.
        QCOMPARE(QKeySequence(Qt::SHIFT | Qt::Key_Return).toString(QKeySequence::NativeText),
                 QStringLiteral("Maiusc+Invio"));
        // With two modifiers the order counts as well: Ctrl keeps its name and comes first, and
        // only Shift is renamed.
        QCOMPARE(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S).toString(QKeySequence::NativeText),
                 QStringLiteral("Ctrl+Maiusc+S"));
        QCOMPARE(QKeySequence(Qt::Key_Delete).toString(QKeySequence::NativeText), QStringLiteral("Canc"));
    }

    // The window is never shown here, so what is checked, the size included, must already be set
    // when the constructor returns.
    void window()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        QCOMPARE(form.windowTitle(), QStringLiteral("Circuito RLC serie"));
        // The client area keeps its design size under the menu bar.
        QCOMPARE(form.size(), QSize(937, 571 + rlc::WindowMenus::Of(form)->height()));
        QVERIFY(!form.windowIcon().isNull());
        // Two roles of the same palette are compared, not a fixed colour, so the check holds under
        // whatever colour scheme the test runs with.
        QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::Midlight));
        for (const char* result : {"Label5", "Label9", "Label12"})
            QVERIFY(LabelText(form, result).isEmpty());
        // A default or auto-default button could take the Enter key meant for a field, and an
        // ampersand in a caption would become an Alt shortcut and disappear from the text shown.
        for (QPushButton* button : form.findChildren<QPushButton*>()) {
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
            QVERIFY(!button->text().contains(QLatin1Char('&')));
        }
    }

    void controls_data()
    {
        // A handful of rows that pin the geometry in twips; the invariants below cover every control.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("twips");
        // The row's name doubles as the object name that controls() looks up. The text is decoded
        // as UTF-8 because the caption of Label23 has an accented letter; class names are plain
        // ASCII.
        const auto row = [](const char* name, const char* kind, QRect twips, const char* text) {
            QTest::newRow(name) << QString::fromLatin1(kind) << QString::fromUtf8(text) << twips;
        };
        row("Label23", "QLabel", {315, 105, 13350, 645},
            "Circuito risonante serie con Q non molto elevato, sottoposto ad un'onda quadra con DC = 50 % di ampiezza E. "
            "Se la frequenza dell'onda quadra è prossima a quella di risonanza la corrente nel circuito risulta con "
            "buona approssimazione sinusoidale e di ampiezza di picco circa uguale alla fondamentale di e(t)  diviso R ");
        row("Text1", "QLineEdit", {1470, 945, 1800, 435}, "10");
        row("Text4", "QLineEdit", {1470, 3255, 1800, 330}, "1000");
        row("Label4", "QLabel", {1155, 3360, 225, 225}, "N");
        // The class name carries its namespace, as the meta-object reports it. The space at the
        // end of the caption is part of the expected text.
        row("Command1", "rlc::WrappingButton", {5145, 1155, 1905, 855}, "calcola valori ");
        row("Label12", "QLabel", {8610, 1155, 2115, 330}, "");
        row("Label24", "QLabel", {4305, 2520, 9465, 225},
            "fris = frequenza di risonanza del circuito RLC ;  Qris = fattore di merito del circuito alla frequenza di "
            "risonanza");
        row("Picture1", "rlc::PictureBox", {6405, 3675, 7050, 4635}, "");
        row("Command3", "rlc::WrappingButton", {1470, 5355, 1905, 750}, "grafico \"iserie \" con transitorio iniziale");
        row("Command2", "rlc::WrappingButton", {1470, 6510, 1905, 750}, "grafico di \"iserie\" a regime");
    }

    void controls()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QRect, twips);
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        QWidget* widget = Control(form, QTest::currentDataTag());
        // className gives the widget's own class, so a subclass would not pass for a "QLabel". The
        // casts below are looser: a WrappingButton is also found as a QPushButton.
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
        // 15 twips make one pixel. Text1, at {1470, 945, 1800, 435} twips, must stand at x 98, y
        // 63 and measure 120 by 29 pixels. The row values are multiples of 15, so the integer
        // divisions drop nothing.
        QCOMPARE(widget->geometry(), QRect(twips.left() / 15, twips.top() / 15, twips.width() / 15, twips.height() / 15));
        // Only labels and buttons have their text compared here; the fields' starting texts are
        // compared in everyControlsText.
        if (auto* label = qobject_cast<QLabel*>(widget))
            QCOMPARE(label->text(), text);
        if (auto* button = qobject_cast<QPushButton*>(widget))
            QCOMPARE(button->text(), text);
    }

    // One row for each control that has a text: 24 labels, 7 fields and 3 buttons. With the 4
    // pictures, which have none, they make up the 38 controls counted in everyControlInvariant, so
    // a new control needs a row here and a new count there.
    void everyControlsText_data()
    {
        QTest::addColumn<QString>("text");
        // The two spaces after "e(t)" and the one at the end belong to the caption. The literal is
        // broken at other places than in controls_data but joins to the same string.
        QTest::newRow("Label23") << QStringLiteral(
            "Circuito risonante serie con Q non molto elevato, sottoposto ad un'onda quadra con DC = 50 "
            "% di ampiezza E. Se la frequenza dell'onda quadra è prossima a quella di risonanza la "
            "corrente nel circuito risulta con buona approssimazione sinusoidale e di ampiezza di picco "
            "circa uguale alla fondamentale di e(t)  diviso R ");
        QTest::newRow("Label1") << QStringLiteral("E");
        QTest::newRow("Text1") << QStringLiteral("10");
        QTest::newRow("Label14") << QStringLiteral("[V]");
        QTest::newRow("Label2") << QStringLiteral("R");
        QTest::newRow("Text2") << QStringLiteral("25");
        QTest::newRow("Label15") << QStringLiteral("[ohm]");
        QTest::newRow("Label3") << QStringLiteral("C");
        QTest::newRow("Text3") << QStringLiteral("1e-5");
        QTest::newRow("Label16") << QStringLiteral("[F]");
        QTest::newRow("Label6") << QStringLiteral("L");
        QTest::newRow("Text6") << QStringLiteral("0.1");
        QTest::newRow("Label17") << QStringLiteral("[H]");
        QTest::newRow("Label7") << QStringLiteral("f");
        QTest::newRow("Text7") << QStringLiteral("159");
        QTest::newRow("Label18") << QStringLiteral("[Hz]");
        QTest::newRow("Label4") << QStringLiteral("N");
        QTest::newRow("Text4") << QStringLiteral("1000");
        QTest::newRow("Label19") << QStringLiteral("Numero campioni");
        QTest::newRow("Label11") << QStringLiteral("NP");
        QTest::newRow("Text8") << QStringLiteral("10");
        QTest::newRow("Label20") << QStringLiteral("Numero periodi visualizzati");
        QTest::newRow("Command1") << QStringLiteral("calcola valori ");
        QTest::newRow("Label13") << QStringLiteral("iserie di picco");
        // The result labels are listed with an empty text, since nothing has been computed when
        // the window opens.
        QTest::newRow("Label12") << QStringLiteral("");
        QTest::newRow("Label22") << QStringLiteral("[A]");
        QTest::newRow("Label10") << QStringLiteral("fris");
        QTest::newRow("Label9") << QStringLiteral("");
        QTest::newRow("Label21") << QStringLiteral("[Hz]");
        QTest::newRow("Label8") << QStringLiteral("Qris");
        QTest::newRow("Label5") << QStringLiteral("");
        QTest::newRow("Label24") << QStringLiteral(
            "fris = frequenza di risonanza del circuito RLC ;  Qris = fattore di merito del circuito "
            "alla frequenza di risonanza");
        QTest::newRow("Command3") << QStringLiteral("grafico \"iserie \" con transitorio iniziale");
        QTest::newRow("Command2") << QStringLiteral("grafico di \"iserie\" a regime");
    }

    void everyControlsText()
    {
        QFETCH(QString, text);
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        QWidget* widget = Control(form, QTest::currentDataTag());
        // The three casts exclude one another, so their order doesn't matter. A row that names a
        // picture, or another widget without text, ends in QFAIL instead of passing without a
        // comparison.
        if (auto* label = qobject_cast<QLabel*>(widget))
            QCOMPARE(label->text(), text);
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            QCOMPARE(edit->text(), text);
        else if (auto* button = qobject_cast<QPushButton*>(widget))
            QCOMPARE(button->text(), text);
        else
            QFAIL("a control with no text");
    }

    // Checks that hold for the whole set of controls: placement inside the client area, no
    // overlaps, one font, and a count for each kind. The counts tie the object names to the
    // classes.
    void everyControlInvariant()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        // The controls stand side by side on one parent, the size of the window's client area under its menu bar.
        QWidget* client = Control(form, "Text4")->parentWidget();
        QCOMPARE(client->size(), form.size() - QSize(0, rlc::WindowMenus::Of(form)->height()));
        // Only direct children are taken, so a widget that a control creates inside itself neither
        // enters the count nor is reported as overlapping its own parent.
        const QList<QWidget*> controls = client->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(controls.size(), 38);
        int labels = 0, fields = 0, buttons = 0, pictures = 0;
        for (QWidget* widget : controls) {
            const QByteArray name = widget->objectName().toLatin1();
            QVERIFY2(client->rect().contains(widget->geometry()), name);
            // 8.25 has an exact binary form, so comparing it with == is exact.
            QVERIFY2(widget->font().bold() && widget->font().pointSizeF() == 8.25, name);
            // Each pair is compared, in both directions; a control is spared only against itself.
            // Rectangles that merely touch don't intersect, so neighbours may share an edge.
            for (QWidget* other : controls)
                QVERIFY2(other == widget || !other->geometry().intersects(widget->geometry()),
                         name + " overlaps " + other->objectName().toLatin1());
            // Each line adds 1 only if the name's prefix and the class agree. The prefixes exclude
            // one another, so no control is counted twice, and 24 + 7 + 3 + 4 = 38 shows that none
            // falls outside the four kinds.
            labels += name.startsWith("Label") && qobject_cast<QLabel*>(widget);
            fields += name.startsWith("Text") && qobject_cast<QLineEdit*>(widget);
            buttons += name.startsWith("Command") && qobject_cast<QPushButton*>(widget);
            pictures += name.startsWith("Picture") && qobject_cast<rlc::PictureBox*>(widget);
            // The mask leaves the vertical alignment out of the comparison.
            if (auto* edit = qobject_cast<QLineEdit*>(widget))
                QCOMPARE(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        }
        QCOMPARE(labels, 24);
        QCOMPARE(fields, 7);
        // The line edits found anywhere in the window must be exactly those the field table names,
        // no more and no fewer. Both lists are sorted because the order of the children and the
        // order of the table need not agree.
        QStringList edits, expectedEdits;
        for (const QLineEdit* edit : form.findChildren<QLineEdit*>())
            edits.append(edit->objectName());
        for (const rlc::ParameterField& field : rlc::kParameterFields)
            expectedEdits.append(QString::fromLatin1(ObjectNameOf(field)));
        edits.sort();
        expectedEdits.sort();
        QCOMPARE(edits, expectedEdits);
        QCOMPARE(buttons, 3);
        QCOMPARE(pictures, 4);
        // The starting texts must equal the defaults of the core, so the window keeps no second
        // set of its own.
        QCOMPARE(form.Texts(), rlc::DefaultTexts());
    }

    // Measures each caption with the widget's own font, so a change of font, text or geometry that
    // would cut off a caption shows up here.
    void captionsFit()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        for (QLabel* label : form.findChildren<QLabel*>()) {
            const QRect box = label->contentsRect();
            // The text is wrapped at the width of the box. Too many lines then show as excess
            // height, and a single word wider than the box as excess width, so both are checked.
            const QRect needed =
                QFontMetrics(label->font()).boundingRect(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, label->text());
            QVERIFY2(needed.width() <= box.width() && needed.height() <= box.height(),
                     qPrintable(label->objectName() + QStringLiteral(" needs ") + QString::number(needed.width()) +
                                QLatin1Char('x') + QString::number(needed.height())));
        }
        for (QPushButton* button : form.findChildren<QPushButton*>()) {
            // Four pixels on each side are kept for the button's frame: Command1, 127 by 57
            // pixels, leaves 119 by 49 for its caption. The text is centred, so one that is too
            // tall sticks out above and below, and contains() catches both.
            const QRect box = button->rect().adjusted(4, 4, -4, -4);
            const QRect needed = QFontMetrics(button->font()).boundingRect(box, Qt::AlignCenter | Qt::TextWordWrap, button->text());
            QVERIFY2(box.contains(needed), qPrintable(button->objectName()));
        }
    }

    void tabOrderAndFirstFocus()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        form.show();
        form.activateWindow();
        // The application has a focus widget only while one of its windows is active, so the wait
        // must come before anything reads the focus or sends keys.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The focus starts on Text4, the last name in the expected round, so the first Tab leads
        // to Text2.
        QCOMPARE(QApplication::focusWidget(), Control(form, "Text4"));
        const QStringList expected = {"Text2",  "Text1",    "Command2", "Command1", "Text3",    "Text6",   "Text7",
                                      "Text8",  "Picture1", "Command3", "Picture2", "Picture3", "Picture4", "Text4"};
        QStringList visited;
        // Fourteen Tabs for the 7 fields, 3 buttons and 4 pictures. The last one must come back to
        // Text4, which shows that the round is closed and has no other stop. Each key goes to
        // whatever holds the focus at that moment.
        for (int k = 0; k < expected.size(); ++k) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.append(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(visited, expected);
    }

    // Follows one window through the whole life of the stale mark: no result yet, fresh, changed,
    // typed back, computed again and faulted. The steps build on one another, so their order
    // matters.
    void resultsSayWhenTheFieldsHaveChanged()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        auto* peak = Control<QLabel>(form, "Label12");
        // The ordinary text colour is noted first, since it depends on the palette; later steps
        // compare with it to see that the mark is gone.
        const QColor current = peak->palette().color(QPalette::WindowText);
        // Before any result, a change marks nothing.
        Control<QLineEdit>(form, "Text2")->setText(QStringLiteral("30"));
        QCOMPARE(peak->palette().color(QPalette::WindowText), current);
        Control<QLineEdit>(form, "Text2")->setText(QStringLiteral("25"));
        QTest::mouseClick(Control(form, "Command1"), Qt::LeftButton);
        // The tooltip of the fresh result is kept, because the stale one must hold it unchanged at
        // its end and typing the old value back must restore it exactly.
        const QString notes = peak->toolTip();
        QVERIFY(!notes.isEmpty());
        QVERIFY(!form.staleResults().stale());

        // Only R changes, from 25 to 50, yet all three results must be marked. setText is enough
        // to trigger it, with no key press.
        Control<QLineEdit>(form, "Text2")->setText(QStringLiteral("50"));
        QVERIFY(form.staleResults().stale());
        for (const char* result : {"Label5", "Label9", "Label12"}) {
            auto* label = Control<QLabel>(form, result);
            QCOMPARE(label->palette().color(QPalette::WindowText), rlc::StaleResults::kStaleText);
            // The prefix tells the values the result was computed from, so it must say R = 25 ohm
            // although the field now holds 50.
            QVERIFY2(label->toolTip().startsWith(QStringLiteral(
                         "Calcolato per E = 10 V; R = 25 ohm; C = 1e-5 F; L = 0.1 H; f = 159 Hz; N = 1000; NP = 10; "
                         "i campi sono cambiati dopo")),
                     qPrintable(label->toolTip()));
        }
        QVERIFY(peak->toolTip().endsWith(notes));
        QCOMPARE(LabelText(form, "Label12"), QStringLiteral("2.61E-01")); // the result itself stays

        // Typed back, the results match again.
        Control<QLineEdit>(form, "Text2")->setText(QStringLiteral("25"));
        QCOMPARE(peak->palette().color(QPalette::WindowText), current);
        QCOMPARE(peak->toolTip(), notes);

        // The next command takes the mark away, with the tooltip of its own results.
        Control<QLineEdit>(form, "Text2")->setText(QStringLiteral("50"));
        // The result now belongs to R = 50, which the tooltip checked at the end of the test must
        // name.
        QTest::mouseClick(Control(form, "Command1"), Qt::LeftButton);
        QVERIFY(!form.staleResults().stale());
        QCOMPARE(peak->palette().color(QPalette::WindowText), current);
        QVERIFY(!peak->toolTip().startsWith(QStringLiteral("Calcolato per")));
        QVERIFY(!peak->toolTip().isEmpty());
        // A command that faults leaves the results, and their mark, as they were.
        FaultRecorder faults;
        Control<QLineEdit>(form, "Text2")->setText(QStringLiteral("x"));
        QTest::mouseClick(Control(form, "Command1"), Qt::LeftButton);
        // The command is refused because "x" is no number. The results of R = 50 stay, and as the
        // field no longer matches them they are marked stale.
        QCOMPARE(faults.messages().size(), 1);
        QVERIFY(form.staleResults().stale());
        QVERIFY(peak->toolTip().contains(QStringLiteral("R = 50 ohm")));
    }

    // With the defaults √(L·C) = √(0.1 · 1e-5) = 1e-3, so fris = 1/(2π · 1e-3) = 159.15 Hz and
    // Qris = 2π · fris · L/R = 1000 · 0.1/25 = 4. The peak of 0.261 A is the simulation's own
    // result, not that of a closed formula.
    void defaultCompute()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        FaultRecorder faults;
        QTest::mouseClick(Control(form, "Command1"), Qt::LeftButton);
        QCOMPARE(LabelText(form, "Label5"), QStringLiteral("4.00E+00"));
        QCOMPARE(LabelText(form, "Label9"), QStringLiteral("1.5915E+02"));
        QCOMPARE(LabelText(form, "Label12"), QStringLiteral("2.61E-01"));
        // The names and the texts stay the boxes' own; the descriptions say the values in words.
        QVERIFY(Control(form, "Label12")->accessibleDescription().startsWith(QStringLiteral("261 milliampere. ")));
        QVERIFY(Control(form, "Label9")->accessibleDescription().startsWith(QStringLiteral("159.15 hertz. ")));
        QVERIFY(faults.messages().isEmpty());
        QCOMPARE(state.parameters.N, 1000);
        // The buffers hold two elements more than the N samples: 1002 for N = 1000.
        QCOMPARE(state.buffers.size(), std::size_t{1002});
        // The peak kept in the state must be the one found again in the buffers, so the two can't
        // come from different runs.
        QCOMPARE(state.iseriePicco, rlc::FindPeakCurrent(state.buffers, 1000));
    }

    void resultNotesCompareWithTheExactSolution_data()
    {
        QTest::addColumn<QStringList>("fields"); // object name, text
        QTest::addColumn<QString>("peakNote");
        // The part common to all the notes; each row adds its exact peak and how the simulation
        // compares with it.
        const QString exact = QStringLiteral("soluzione esatta del circuito: ");
        // An empty list leaves the default texts. The simulated 0.261 A over the exact 0.25462 A
        // gives 1.025, hence the 2.5 %.
        QTest::newRow("defaults: the simulation over the exact peak")
            << QStringList{}
            << exact + "2.5462E-01 A; la simulazione con N = 1000 campioni la supera del 2.5 %";
        QTest::newRow("N = 100: ten times as far")
            << QStringList{"Text4", "100"}
            << exact + "2.5462E-01 A; la simulazione con N = 100 campioni la supera del 30.7 %";
        QTest::newRow("f = 1 kHz: the simulation under the exact peak")
            << QStringList{"Text7", "1000"}
            << exact + "1.2750E-02 A; la simulazione con N = 1000 campioni è inferiore dello 0.2 %";
        QTest::newRow("f = 10 Hz: the article before an eight")
            << QStringList{"Text7", "10"}
            << exact + "8.3236E-02 A; la simulazione con N = 1000 campioni la supera del 5.6 %";
        // With a negative R the free oscillation grows instead of dying out, so there is no steady
        // peak and the note gives a reason in place of a percentage.
        QTest::newRow("R negative, N = 2: no steady state to compare with")
            << QStringList{"Text2", "-25", "Text4", "2"}
            << exact + "nessuno stato di regime, perché con R negativa l'oscillazione libera cresce";
        // Both peaks are zero. A percentage of the exact peak would divide by zero, so the note
        // says that the two coincide.
        QTest::newRow("E = 0: both at rest")
            << QStringList{"Text1", "0"}
            << exact + "0.0000E+00 A; la simulazione con N = 1000 campioni coincide con essa";
    }

    void resultNotesCompareWithTheExactSolution()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, peakNote);
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        FaultRecorder faults;
        for (const char* name : {"Label12", "Label9", "Label5"}) {
            QCOMPARE(Control(form, name)->toolTip(), QString()); // nothing to tell before a result
            QCOMPARE(Control(form, name)->accessibleDescription(), QString());
        }
        // The list holds names and texts in turn. Testing k + 1 keeps the loop out of an empty
        // list, as in the defaults row, and would pass over a name without a text.
        for (qsizetype k = 0; k + 1 < fields.size(); k += 2)
            Control<QLineEdit>(form, qPrintable(fields[k]))->setText(fields[k + 1]);
        QTest::mouseClick(Control(form, "Command1"), Qt::LeftButton);
        // Joining the messages into the failure text tells which fault stopped a row that should
        // have computed.
        QVERIFY2(faults.messages().isEmpty(), qPrintable(faults.messages().join('\n')));
        // Only the peak's note depends on the row. The other two quote their formula, so they stay
        // the same whatever the fields hold.
        const std::pair<const char*, QString> notes[] = {
            {"Label12", peakNote},
            {"Label9", QStringLiteral("formula esatta: fris = 1/(2π·√(L·C))")},
            {"Label5", QStringLiteral("formula esatta: Qris = 2π·fris·L/R")},
        };
        // The tooltip is the note alone; the accessible description may put the value in words
        // before it, so only its end is compared.
        for (const auto& [name, note] : notes) {
            QCOMPARE(Control(form, name)->toolTip(), note);
            QVERIFY(Control(form, name)->accessibleDescription().endsWith(note));
        }
        // The description first says the value in words.
        QVERIFY(Control(form, "Label12")->accessibleDescription().endsWith(QStringLiteral("ampere. ") + peakNote));
        QVERIFY(Control(form, "Label9")->accessibleDescription().contains(QStringLiteral(" hertz. formula esatta")));
        // Qris is a ratio without a unit, so its description has no value in words and is just the
        // note.
        QCOMPARE(Control(form, "Label5")->accessibleDescription(), notes[2].second);
        // A compute that faults leaves the results, and what they tell, as they were, marked as computed before.
        Control<QLineEdit>(form, "Text4")->setText(QStringLiteral("3"));
        // N = 3 makes the command fault, so the old note must survive below the line that marks it
        // as computed before.
        QTest::mouseClick(Control(form, "Command1"), Qt::LeftButton);
        QVERIFY(Control(form, "Label12")->toolTip().startsWith(QStringLiteral("Calcolato per")));
        QVERIFY(Control(form, "Label12")->toolTip().endsWith(QLatin1Char('\n') + peakNote));
        QVERIFY(Control(form, "Label12")->accessibleDescription().endsWith(peakNote));
    }

    // Inputs at the edge of what is accepted: they must compute without a fault, unlike those of
    // faultChangesNothing_data.
    void edgeResults_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("peak");
        QTest::newRow("no period simulated when NP is 0") << "Text8" << "0" << "0.00E+00";
        // N = 2 is accepted and gives a zero peak, while N = 3 is refused as unstable in the fault
        // tests.
        QTest::newRow("circuit stays at rest when N is 2") << "Text4" << "2" << "0.00E+00";
        // "10u" reads as 10 · 1e-6 = 1e-5 F, the default C, so the peak must be the default one.
        QTest::newRow("SI prefixes read as numbers") << "Text3" << "10u" << "2.61E-01";
    }

    void edgeResults()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, peak);
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        FaultRecorder faults;
        Control<QLineEdit>(form, qPrintable(field))->setText(text);
        QTest::mouseClick(Control(form, "Command1"), Qt::LeftButton);
        QVERIFY2(faults.messages().isEmpty(), qPrintable(faults.messages().join('\n')));
        QCOMPARE(LabelText(form, "Label12"), peak);
    }

    // The expected messages are only the beginnings of the full ones, since the test compares with
    // startsWith.
    void faultChangesNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("f zero divides dt by zero")
            << "Text7" << "0" << "Divisione per zero nel calcolo di dt = (1/f)/N.";
        // The comma is refused even when the run asks for an Italian locale, where it is the
        // decimal separator.
        QTest::newRow("decimal comma in L is refused")
            << "Text6" << "0,1" << "Numero non valido nel campo L: \"0,1\"";
        QTest::newRow("zero R divides Qris by zero") << "Text2" << "0" << "Divisione per zero nel calcolo di Qris";
        // With f = 159 the step is dt = 1/159/3 = 2.0964E-03 s, while R × C = 25 · 1e-5 = 2.5E-04
        // s. The step is longer than that, so the run is refused before it starts.
        QTest::newRow("N three is refused as unstable")
            << "Text4" << "3"
            << "Simulazione instabile con N = 3: il passo dt = 2.0964E-03 s supera R × C = 2.5000E-04 s:";
    }

    // A successful compute comes first, then a faulting one on the same window. Labels,
    // parameters, peak and samples must all still be those of the first, so a command may not
    // write to the state before its input has been accepted.
    void faultChangesNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        form.show();
        FaultRecorder faults;
        // NP = 5 instead of the default 10 makes the first result differ from a fresh state, so
        // falling back to the defaults would not pass for leaving things unchanged.
        Control<QLineEdit>(form, "Text8")->setText(QStringLiteral("5"));
        QTest::mouseClick(Control(form, "Command1"), Qt::LeftButton);
        QVERIFY(faults.messages().isEmpty());
        const QStringList labels = {LabelText(form, "Label5"), LabelText(form, "Label9"), LabelText(form, "Label12")};
        const rlc::CircuitParameters before = state.parameters;
        const double peakBefore = state.iseriePicco;
        // The samples are copied, because iserie() refers to the state's own buffer and a later
        // run would change both sides of the comparison.
        const std::vector<double> currentBefore(state.buffers.iserie().begin(), state.buffers.iserie().end());

        Control<QLineEdit>(form, qPrintable(field))->setText(text);
        QTest::mouseClick(Control(form, "Command1"), Qt::LeftButton);

        QCOMPARE(faults.messages().size(), 1);
        QVERIFY2(faults.messages().front().startsWith(message), qPrintable(faults.messages().front()));
        QCOMPARE((QStringList{LabelText(form, "Label5"), LabelText(form, "Label9"), LabelText(form, "Label12")}), labels);
        QCOMPARE(state.parameters.NP, before.NP);
        QCOMPARE(state.parameters.f, before.f);
        QCOMPARE(state.parameters.L, before.L);
        QCOMPARE(state.parameters.N, before.N);
        QCOMPARE(state.iseriePicco, peakBefore);
        // With both ends given for both ranges, std::equal also fails when the lengths differ.
        QVERIFY(std::equal(currentBefore.begin(), currentBefore.end(), state.buffers.iserie().begin(),
                           state.buffers.iserie().end()));
        QVERIFY(form.isVisible());
        // The refused text stays in the field, so it can be corrected instead of typed again.
        QCOMPARE(Control<QLineEdit>(form, qPrintable(field))->text(), text);
    }

    void faultPutsTheFocusOnItsField_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus"); // the control with the focus after the message
        QTest::newRow("a decimal comma in L") << "Command1" << "Text6" << "0,1" << "Text6";
        QTest::newRow("an empty E") << "Command1" << "Text1" << "" << "Text1";
        // 3e9 is a valid number but lies above 2147483647, the largest signed 32-bit integer, so
        // it is refused for its range and not its form.
        QTest::newRow("NP past 32 bits") << "Command1" << "Text8" << "3e9" << "Text8";
        QTest::newRow("f zero divides dt by zero") << "Command1" << "Text7" << "0" << "Text7";
        QTest::newRow("R zero divides Qris by zero") << "Command1" << "Text2" << "0" << "Text2";
        QTest::newRow("a graph command's field, over the plot window") << "Command2" << "Text3" << "1x" << "Text3";
        // The message concerns the step, which depends on several fields, so the focus stays on
        // the button that was pressed.
        QTest::newRow("an unstable step is about no one field") << "Command1" << "Text4" << "3" << "Command1";
    }

    // After the message the focus must go to the field at fault with its whole text selected, so
    // that typing replaces it.
    void faultPutsTheFocusOnItsField()
    {
        QFETCH(QString, command);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        FaultRecorder faults;
        Control<QLineEdit>(form, qPrintable(field))->setText(text);
        auto* button = Control<QPushButton>(form, qPrintable(command));
        // click() doesn't move the focus, so it is set by hand as a real press would. The row that
        // expects Command1 depends on this.
        button->setFocus();
        button->click();
        QCOMPARE(faults.messages().size(), 1);
        // Activation comes back from the window system in its own time, above all when another
        // window was in front, so the comparison is retried.
        QTRY_COMPARE(QApplication::activeWindow(), &form);
        // The form's own focus widget is read, not the application's, so the check depends only on
        // this window.
        QCOMPARE(form.focusWidget()->objectName(), focus);
        if (auto* edit = qobject_cast<QLineEdit*>(form.focusWidget())) {
            // For the row with an empty E both sides are empty strings, and the check passes with
            // nothing selected.
            QCOMPARE(edit->selectedText(), text);
            QCOMPARE(edit->text(), text);
        }
    }

    // What the windows that follow the fields reach of the main window, through its form.
    void parameterFormGivesItsFieldsAndResults_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("box");
        // Matched by position with kParameterFields, in the order E, R, C, L, f, N, NP. The loop
        // runs over the size of that table, so a field added or moved there needs the same change
        // here.
        const char* boxes[] = {"Text1", "Text2", "Text3", "Text6", "Text7", "Text4", "Text8"};
        for (int k = 0; k < static_cast<int>(rlc::kParameterFields.size()); ++k)
            QTest::newRow(std::string(rlc::kParameterFields[static_cast<std::size_t>(k)].name).c_str())
                << k << QString::fromLatin1(boxes[k]);
    }

    void parameterFormGivesItsFieldsAndResults()
    {
        QFETCH(int, field);
        QFETCH(QString, box);
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        // From here on the window is used through its base, the only view that the following
        // windows have of it.
        rlc::ParameterForm& parameters = form;
        const rlc::ParameterField& asked = rlc::kParameterFields[static_cast<std::size_t>(field)];
        QLineEdit* edit = Control<QLineEdit>(form, qPrintable(box));
        // asked.text is a pointer to a member of the texts, so the same table entry picks both the
        // line edit here and the string in Texts() below.
        QCOMPARE(&parameters.Field(asked.text), edit);
        QCOMPARE(&parameters.formWindow(), &form);
        // The form is found from a widget inside the window, not just from the window itself.
        QCOMPARE(rlc::ParameterForm::OfWindow(edit), &parameters);
        const rlc::Fault fault = rlc::Fault(rlc::FaultKind::InvalidNumber, "x").AboutField(asked.name);
        QCOMPARE(parameters.FaultField(fault), edit);
        int changes = 0;
        connect(&parameters.fieldChanges(), &rlc::FieldChanges::textsChanged, this, [&] { ++changes; });
        // setText signals only a real change. "12" differs from every default text, so each row
        // must count exactly one.
        edit->setText(QStringLiteral("12"));
        QCOMPARE(changes, 1);
        QCOMPARE(parameters.Texts().*asked.text, std::string("12"));
        // The order matters too: peak, fris, Qris. The extra parentheses keep the commas inside
        // the braces from splitting the macro's arguments.
        QCOMPARE(parameters.ResultBoxes(), (QList<QWidget*>{Control(form, "Label12"), Control(form, "Label9"),
                                                             Control(form, "Label5")}));
    }

    // FaultField gives the field a fault names, while FieldToMend may also give one that the fault
    // doesn't name but that would cure it. Both return null when there is none.
    void parameterFormNamesNoFieldForOtherFaults()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        const rlc::Fault whole(rlc::FaultKind::DivisionByZero, "nel calcolo di fris");
        QCOMPARE(form.FaultField(whole), nullptr);
        QCOMPARE(form.FieldToMend(whole), nullptr);
        // A step too long names no field; N is the one that mends it.
        const rlc::Fault unstable(rlc::FaultKind::Unstable, "con N = 3: usare N ≥ 26.");
        QCOMPARE(form.FaultField(unstable), nullptr);
        QCOMPARE(form.FieldToMend(unstable), Control<QLineEdit>(form, "Text4"));
        // Once the same fault names R, the field it names is also the one to mend.
        QCOMPARE(form.FieldToMend(whole.AboutField("R")), Control<QLineEdit>(form, "Text2"));
        // The resonance window's own fields are no field of the form.
        QCOMPARE(form.FaultField(whole.AboutField("da")), nullptr);
        // A null widget and a window outside any form both give null, so a caller can ask without
        // checking first.
        QCOMPARE(rlc::ParameterForm::OfWindow(nullptr), nullptr);
        QWidget other;
        QCOMPARE(rlc::ParameterForm::OfWindow(&other), nullptr);
    }

    // The click on Command1 returns only when the run has ended, so the cancelling has to come
    // from a timer that fires while the run handles events. Afterwards the label, the parameters
    // and the buffers must be those of the earlier run.
    void cancelStopsALongRunAndChangesNothing()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        form.show();
        FaultRecorder faults;
        QTest::mouseClick(Control(form, "Command1"), Qt::LeftButton);
        const QString peak = LabelText(form, "Label12");

        Control<QLineEdit>(form, "Text2")->setText(QStringLiteral("0.63")); // settles so slowly that no period repeats for seconds
        Control<QLineEdit>(form, "Text8")->setText(QStringLiteral("100000")); // 1e10 steps: minutes of work
        // A QPointer turns null when its dialog is deleted, which lets the end of the test check
        // that the dialog is really gone.
        QPointer<QProgressDialog> seen;
        QString label, button;
        int width = 0;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            // The dialog is not handed out by the window, so it is looked for among the top-level
            // widgets at each tick, and its texts and width are copied before the click ends it.
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QProgressDialog*>(widget); dialog && dialog->isVisible()) {
                    seen = dialog;
                    label = dialog->findChild<QLabel*>()->text();
                    button = dialog->findChild<QPushButton*>()->text();
                    width = dialog->width();
                    // Within a lambda a failed QVERIFY leaves only the lambda; the test is
                    // recorded as failed but goes on.
                    QVERIFY(QApplication::activeModalWidget() == dialog || dialog->isModal());
                    QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
                }
        });
        // The timer must be running before the click, since no line of this function runs again
        // until the command returns.
        poll.start(20);
        QTest::mouseClick(Control(form, "Command1"), Qt::LeftButton);
        poll.stop();

        // The dialog was found, and it still exists at this point: its deletion waits for
        // ProcessDeferredDeletes below.
        QVERIFY(seen);
        QCOMPARE(label, QStringLiteral("Simulazione in corso..."));
        QCOMPARE(button, QStringLiteral("Annulla"));
        // The title bar has room for the whole title beside the frame's icon and buttons.
        const QFontMetrics titleFont(QApplication::font("QMdiSubWindowTitleBar"));
        QVERIFY2(width >= titleFont.horizontalAdvance(QStringLiteral("Circuito RLC serie")) + 150,
                 qPrintable(QString::number(width)));
        // Cancelling is no fault, so no message may appear.
        QVERIFY(faults.messages().isEmpty());
        QCOMPARE(LabelText(form, "Label12"), peak);
        // The refused NP was 100000; the state must still hold the 10 of the run that completed.
        QCOMPARE(state.parameters.NP, 10);
        QCOMPARE(state.buffers.size(), std::size_t{1002});
        rlc::testing_support::ProcessDeferredDeletes();
        QVERIFY(!seen);
    }

    void buffersThatDoNotFitAreAFault()
    {
        // Makes the memory probe report 64 MiB (64 · 2^20 bytes), so the test doesn't depend on
        // the machine. It is declared first and so outlives the window.
        const rlc::testing_support::MemoryProbeGuard probe(std::uint64_t{64} << 20);
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        FaultRecorder faults;
        Control<QLineEdit>(form, "Text4")->setText(QStringLiteral("4meg"));
        QTest::mouseClick(Control(form, "Command1"), Qt::LeftButton);
        QCOMPARE(faults.messages().size(), 1);
        // "4meg" is 4 million samples; 123 MiB for them is about 32 bytes a sample, well over the
        // 64 MiB on offer. The request must be refused before anything is computed, so the label
        // below stays empty.
        QVERIFY2(faults.messages().front().startsWith(
                     QStringLiteral("Memoria insufficiente per i vettori dei campioni: servono 123 MiB")),
                 qPrintable(faults.messages().front()));
        QVERIFY(LabelText(form, "Label12").isEmpty());
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
