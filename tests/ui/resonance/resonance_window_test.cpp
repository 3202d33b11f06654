// The resonance window through the main window: how it opens, what it reads, draws, reads out and writes.

#include "core/circuit_parameters.h"
#include "commands/commands.h"
#include "csv_checks.h"
#include "memory_probe_guard.h"
#include "windows/main_window.h"
#include "core/number_text.h"
#include "adjust/auto_update.h"
#include "analysis/resonance_sweep.h"
#include "simulation/exact_solution.h"
#include "export/plot_export.h"
#include "resonance/curve_preparation.h"
#include "resonance/resonance_figure.h"
#include "resonance/resonance_plot.h"
#include "resonance/resonance_window.h"
#include "simulation/simulation_state.h"
#include "widgets/field_write.h"
#include "window_test_support.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using rlc::testing_support::Control;
using rlc::testing_support::FaultRecorder;
using rlc::testing_support::Number;

namespace {

// How a test row opens the window. The two Ctrl+R values send the key to a focused widget and read
// no menu, and the others go through MenuOf(), which hands back the entry to trigger.
enum class Opening { CtrlROnField, CtrlROnButton, BackgroundMenu, LabelMenu, PictureMenu, MenuKeyOnButton, FieldMenu };

// One CSV line split at the commas outside double quotes, with the quotes undone.
QStringList CsvFields(const QString& line)
{
    // Starting with one empty field keeps fields.back() valid from the first character on, and
    // makes an empty line one empty field rather than none.
    QStringList fields{QString()};
    bool quoted = false;
    for (qsizetype k = 0; k < line.size(); ++k) {
        const QChar c = line[k];
        if (c == QLatin1Char('"')) {
            // Inside quotes a doubled quote stands for one quote and the second is skipped: "a
            // ""1"" b" reads as a "1" b. A lone quote only switches the quoted state and is not
            // kept.
            if (quoted && k + 1 < line.size() && line[k + 1] == QLatin1Char('"'))
                fields.back() += c, ++k;
            else
                quoted = !quoted;
        } else if (c == QLatin1Char(',') && !quoted) {
            // Opening the next field at the comma itself means that a line ending in a comma gives
            // a last, empty field. The row checks rely on this, since the fault column is empty
            // for points that ran well.
            fields << QString();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// The sweep the window computes at `texts` by default.
rlc::ResonanceSweep DefaultSweep(const rlc::ParameterTexts& texts, double from = 0.0)
{
    // `from` replaces the lower bound only when it is above zero, and the upper bound stays ten
    // times fris. At the defaults fris is about 159.155 Hz, so the range runs from 15.9155 to
    // 1591.55 Hz. The rounding matters because the CSV test compares frequencies for equality with
    // those of the window, which reads its bounds from text.
    const rlc::CircuitParameters p = rlc::ReadCircuitParameters(texts);
    const double fris = rlc::ComputeResonance(p).fris;
    // The range as its fields show it, to six digits.
    return rlc::RunResonanceSweep(p, rlc::LogSpacedFrequencies(from > 0.0 ? from : rlc::WrittenFieldValue(fris / 10.0),
                                                               rlc::WrittenFieldValue(fris * 10.0),
                                                               rlc::kDefaultResonancePoints));
}

} // namespace

// Lets the enum travel through QTest::addColumn and QFETCH. It stands outside the unnamed
// namespace because the macro specialises a Qt template and has to be used at global scope.
Q_DECLARE_METATYPE(Opening)

class ResonanceWindowTest : public QObject {
    Q_OBJECT

private:
    static QLineEdit* Field(rlc::MainWindow& form, const char* name) { return Control<QLineEdit>(form, name); }

    // Opens the resonance window at the main window's fields, as Ctrl+R does.
    static rlc::ResonanceWindow* Open(rlc::MainWindow& form)
    {
        // Triggering the action runs its slot before trigger() returns, so the instance can be
        // read at once. The result is null when the fields were refused and no window was made,
        // which the fault test relies on.
        form.findChild<QAction*>(QStringLiteral("ResonanceCurve"))->trigger();
        return rlc::ResonanceWindow::Instance();
    }

    // Sends a context menu event and returns the popup's action texts; the entry for the curve, if any, in `entry`.
    static QStringList MenuOf(QWidget& target, QContextMenuEvent::Reason reason, QAction** entry)
    {
        // The timer is armed before the event is sent because the popup is expected to run its own
        // event loop inside sendEvent(): the lambda fires there, reads the menu and closes it. It
        // holds locals by reference, so it has to run before this function returns.
        QStringList texts;
        QString name;
        QTimer::singleShot(0, [&] {
            // With no popup open the list stays empty, so a missing menu shows up in the caller as
            // a failed comparison.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            name = menu->objectName();
            for (QAction* action : menu->actions())
                if (!action->isSeparator()) {
                    texts << QString(action->text()).remove(QLatin1Char('&')); // the mnemonics aside
                    // The caller triggers this action after the menu has closed, so the action has
                    // to outlive the popup it was listed in.
                    if (action->objectName() == QLatin1String("ResonanceCurve"))
                        *entry = action;
                }
            // Closing the popup ends its loop and lets sendEvent() return. Without it the test
            // would wait for a user's choice.
            menu->close();
        });
        // The event carries the centre both in the widget's own coordinates and in screen
        // coordinates, for the keyboard reason as well as for the mouse.
        const QPoint at(target.width() / 2, target.height() / 2);
        QContextMenuEvent event(reason, at, target.mapToGlobal(at));
        QApplication::sendEvent(&target, &event);
        // The menu's object name goes in front of the entries, so one comparison checks both which
        // menu came up and what it holds.
        return texts.isEmpty() ? texts : QStringList{name} + texts;
    }

private slots:
    // Qt Test calls this before each test function and data row. The expected texts are Italian,
    // among them "Copia", which comes from Qt's own edit menu and needs Qt's translation loaded.
    void init() { QVERIFY(rlc::InstallItalianQtTranslations()); }

    // Runs after each test row, also when a check failed and the test function returned early. The
    // resonance window is reached through a single static instance, so one left open would be
    // found by the next row.
    void cleanup()
    {
        if (rlc::ResonanceWindow* window = rlc::ResonanceWindow::Instance())
            window->close();
        // Closing the window only schedules its deletion. The pending deletes are carried out here
        // so that Instance() is null again when the next row starts.
        rlc::testing_support::ProcessDeferredDeletes();
        // The choosers that tests install capture their local paths by reference. Dropping them
        // here keeps a later export from calling one whose locals are gone.
        rlc::SetSaveNameChooser({});
        rlc::SetFigureWidthChooser({});
    }

    void opensFromTheMainWindow_data()
    {
        // Each row reaches the same action by another route. Whatever the route, the checks at the
        // end of the test expect the same window with the same default curve.
        QTest::addColumn<Opening>("opening");
        QTest::newRow("Ctrl+R while a field has the focus") << Opening::CtrlROnField;
        QTest::newRow("Ctrl+R while a button has the focus") << Opening::CtrlROnButton;
        QTest::newRow("right click on the background") << Opening::BackgroundMenu;
        QTest::newRow("right click on a label") << Opening::LabelMenu;
        QTest::newRow("right click on a picture") << Opening::PictureMenu;
        QTest::newRow("Menu key on a button") << Opening::MenuKeyOnButton;
        QTest::newRow("a field's own edit menu, with the entry last") << Opening::FieldMenu;
    }

    void opensFromTheMainWindow()
    {
        QFETCH(Opening, opening);
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        form.show();
        // Qt matches shortcuts against the active window, so the test waits until the form is
        // active. Without that, Ctrl+R could go unanswered although the action is sound.
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QAction* entry = nullptr;
        QStringList menu;
        switch (opening) {
        case Opening::CtrlROnField:
        case Opening::CtrlROnButton: {
            QWidget* focus = opening == Opening::CtrlROnField ? static_cast<QWidget*>(Field(form, "Text2"))
                                                               : Control(form, "Command1");
            focus->setFocus();
            // The key goes to the focused widget, not to the form, so the row fails if that widget
            // keeps Ctrl+R for itself instead of letting the shortcut have it.
            QTest::keyClick(focus, Qt::Key_R, Qt::ControlModifier);
            break;
        }
        case Opening::BackgroundMenu: menu = MenuOf(form, QContextMenuEvent::Mouse, &entry); break;
        case Opening::LabelMenu: menu = MenuOf(*Control(form, "Label23"), QContextMenuEvent::Mouse, &entry); break;
        case Opening::PictureMenu: menu = MenuOf(*Control(form, "Picture1"), QContextMenuEvent::Mouse, &entry); break;
        case Opening::MenuKeyOnButton:
            menu = MenuOf(*Control(form, "Command2"), QContextMenuEvent::Keyboard, &entry);
            break;
        case Opening::FieldMenu: menu = MenuOf(*Field(form, "Text7"), QContextMenuEvent::Mouse, &entry); break;
        }
        if (opening == Opening::FieldMenu) {
            // A field keeps its own edit menu and gains the program's entries at its end, so this
            // menu is checked in parts: its name, one of the standard entries, then its tail.
            QVERIFY2(menu.size() > 3 && menu.front() == QLatin1String("FieldMenu"), qPrintable(menu.join('|')));
            // In the joined text a bar comes before every entry, and Qt puts a tab between a label
            // and its shortcut. The pattern therefore matches an entry whose whole label is
            // "Copia", not a longer text containing it.
            QVERIFY2(menu.join('|').contains(QStringLiteral("|Copia\t")), qPrintable(menu.join('|')));
            QCOMPARE(menu.mid(menu.size() - 5),
                     (QStringList{"Curva di risonanza...", "Spettro...", "Regolazioni...", "Aggiornamento automatico", "Misure..."}));
        } else if (opening != Opening::CtrlROnField && opening != Opening::CtrlROnButton) {
            // Away from the fields the menu is the same wherever it is opened, so the whole list
            // is compared: a missing, added or reordered entry fails.
            QCOMPARE(menu, (QStringList{"FormMenu", "Curva di risonanza...", "Spettro...", "Regolazioni...", "Aggiornamento automatico", "Misure..."}));
        }
        // The entry stays null for the two Ctrl+R rows, where the key has already opened the
        // window. In the menu rows the window opens only here, so a missing entry leaves
        // Instance() null and fails below.
        if (entry)
            entry->trigger();
        rlc::ResonanceWindow* window = rlc::ResonanceWindow::Instance();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        // The window has to be a top-level one, not a child drawn inside the main form.
        QVERIFY(window->isWindow());
        QCOMPARE(window->windowTitle(), QStringLiteral("Curva di risonanza"));
        QCOMPARE(window->texts(), rlc::DefaultTexts());
        QCOMPARE(window->plot()->chart()->curve().sweep.points.size(), std::size_t{200});
    }

    void theExactLineHasTwoPointsAPixelColumnAndItsMaxima()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        rlc::ResonanceWindow* window = rlc::ResonanceWindow::Open(form);
        QVERIFY(window);
        // A reference into the chart held by the plot. It is good as long as the curve is not
        // recomputed, which this test does not do.
        const rlc::ResonanceSweep& sweep = window->plot()->chart()->curve().sweep;
        // 1520 points across the range, the chart's 760 columns twice over, and each refined maximum among them.
        QVERIFY(!sweep.exactMaxima.empty());
        // The sum holds only if each maximum is inserted as a point of its own. One that replaced
        // an evenly placed point, or was dropped as a duplicate, would make the count smaller.
        QCOMPARE(sweep.exactCurve.size(), std::size_t{1520} + sweep.exactMaxima.size());
        // The line starts and ends exactly on the first and last simulated frequencies, so neither
        // end of the drawn curve falls short of the points.
        QCOMPARE(sweep.exactCurve.front().f, sweep.points.front().f);
        QCOMPARE(sweep.exactCurve.back().f, sweep.points.back().f);
        for (const rlc::CurvePoint& maximum : sweep.exactMaxima)
            QVERIFY(std::find(sweep.exactCurve.begin(), sweep.exactCurve.end(), maximum) != sweep.exactCurve.end());
    }

    void fieldFaultIsReportedAsByTheComputeCommand_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        // The row names tell which quantity each control holds: Text1 is E, Text2 is R, Text4 is
        // N, Text6 is L and Text7 is f. Each row spoils one field and leaves the others at their
        // defaults.
        QTest::newRow("E not a number") << "Text1" << "abc";
        QTest::newRow("R zero: Qris divides by zero") << "Text2" << "0";
        QTest::newRow("f zero: dt divides by zero") << "Text7" << "0";
        QTest::newRow("N a bare M") << "Text4" << "1M";
        QTest::newRow("L times C negative") << "Text6" << "-0.1";
    }

    // The expected message is not written out here: it is whatever ComputeValues() reports for the
    // same texts. The wording may change freely as long as both commands give the same one.
    void fieldFaultIsReportedAsByTheComputeCommand()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        form.show();
        Field(form, qPrintable(field))->setText(text);
        FaultRecorder faults;
        // The reference run works on a state of its own, so the state behind the form is still
        // untouched when the window is asked for.
        rlc::SimulationState other;
        QVERIFY(!rlc::ComputeValues(other, form.Texts(), nullptr));
        // The messages are copied before the recorder is cleared, because the same recorder then
        // collects those of the window.
        const QStringList expected = faults.messages();
        QCOMPARE(expected.size(), 1);
        faults.clear();
        // A fault has to leave no window at all, rather than an empty one.
        QCOMPARE(Open(form), nullptr);
        QCOMPARE(faults.messages(), expected);
    }

    void csvHoldsTheSweepAndRoundTrips_data()
    {
        QTest::addColumn<double>("from");
        // Zero stands for the range the window opens with. A value above zero is typed into the
        // lower field and also passed to DefaultSweep(), so both sides cover the same range.
        QTest::newRow("the default range") << 0.0;
        QTest::newRow("down to 1 Hz, unstable below 4 Hz") << 1.0;
    }

    void csvHoldsTheSweepAndRoundTrips()
    {
        QFETCH(double, from);
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        rlc::ResonanceWindow* window = Open(form);
        QVERIFY(window);
        if (from > 0.0) {
            // The bound is typed as text, as a user would do it, and Recompute() has to succeed
            // before the export, which otherwise would write the curve of the old range.
            Control<QLineEdit>(*window, "FromField")->setText(rlc::FieldNumberText(from));
            QVERIFY(window->Recompute());
        }
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("risonanza.csv"));
        // Stands in for the save dialog, which would block the test. It returns the path at once,
        // and the export action has finished by the time trigger() returns, so the file can be
        // read straight after.
        rlc::SetSaveNameChooser([&](QWidget*, const QString&, const QString&, const QString&, QString*) { return name; });
        window->findChild<QAction*>(QStringLiteral("ExportSamples"))->trigger();
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // The file ends with a line break, so splitting leaves one empty piece at the end. It is
        // taken off before the header so that `lines` holds only data rows.
        QCOMPARE(lines.takeLast(), QString());
        QCOMPARE(lines.takeFirst(),
                 QStringLiteral("f [Hz],iserie di picco [A],esatta [A],prima armonica [A],aggiunto,errore"));

        // The log-spaced points, each as a sweep of them alone gives it, with those at the exact curve's maxima among
        // them in order of f, marked 1.
        const rlc::ResonanceSweep sweep = DefaultSweep(rlc::DefaultTexts(), from);
        // The log-spaced rows are checked against a sweep computed here, independently of the
        // window. The added rows are checked against the window's own list, as their places depend
        // on where the maxima were found.
        const rlc::ResonanceSweep& shown = window->plot()->chart()->curve().sweep;
        QCOMPARE(lines.size(), qsizetype(sweep.points.size() + shown.addedPoints.size()));
        QVERIFY(!shown.addedPoints.empty());
        int faulted = 0;
        // Two indices walk the two lists while the loop goes through the file, so each list must
        // appear complete and in its own order. The checks after the loop make sure that both were
        // used up.
        std::size_t next = 0, added = 0;
        double previous = 0.0;
        for (qsizetype k = 0; k < lines.size(); ++k) {
            const QStringList row = CsvFields(lines[k]);
            QCOMPARE(row.size(), 6);
            // Strictly greater, so two rows may not share a frequency, not even an added point and
            // a log-spaced one. Starting from zero also requires the first frequency to be
            // positive.
            QVERIFY(*Number(row[0].toStdString()) > previous);
            previous = *Number(row[0].toStdString());
            if (row[4] == QLatin1String("1")) {
                const rlc::SweepPoint& point = shown.addedPoints[added++];
                // The comparison is exact, not within a tolerance: the text in the file must carry
                // enough digits to read back as the same double.
                QCOMPARE(Number(row[0].toStdString()), std::optional(point.f));
                QCOMPARE(Number(row[1].toStdString()), point.simulated);
                continue;
            }
            QCOMPARE(row[4], QStringLiteral("0"));
            const rlc::SweepPoint& point = sweep.points[next++];
            QCOMPARE(Number(row[0].toStdString()), std::optional(point.f));
            // Both sides are optional. A point whose simulation failed has no value, and its empty
            // cell has to read back as no value too, not as zero.
            QCOMPARE(Number(row[1].toStdString()), point.simulated);
            QCOMPARE(Number(row[2].toStdString()), point.exact);
            QCOMPARE(Number(row[3].toStdString()), std::optional(point.firstHarmonic));
            // Fault messages may hold commas and quotes, which is why the rows are split by
            // CsvFields(). A point that ran well must leave the column empty.
            QCOMPARE(row[5].toStdString(), point.simulatedFault ? point.simulatedFault->message : std::string());
            faulted += point.simulatedFault ? 1 : 0;
        }
        QCOMPARE(next, sweep.points.size());
        QCOMPARE(added, shown.addedPoints.size());
        // From 1 to 1591.55 Hz in 199 equal logarithmic steps, 4 Hz lies at ln 4 / (ln 1591.55 /
        // 199), about 37.4 steps. Points 0 to 37 are therefore below it, which makes 38 faults.
        QCOMPARE(faulted, from > 0.0 ? 38 : 0);

        // A point's simulated peak, and its fault, are what "calcola valori " gives with its f in the field.
        for (const qsizetype k : {qsizetype{0}, lines.size() / 2, lines.size() - 1}) {
            // The first, middle and last rows are enough to cover both outcomes: in the widened
            // range the first row is an unstable point and the last one a good one.
            const QStringList row = CsvFields(lines[k]);
            rlc::ParameterTexts texts = rlc::DefaultTexts();
            // The cell goes back as field text without being reformatted, so the command computes
            // at exactly the frequency that the file states.
            texts.f = row[0].toStdString();
            FaultRecorder faults;
            rlc::SimulationState compute;
            const bool computed = rlc::ComputeValues(compute, texts, nullptr);
            // The command succeeds just where the file has a value. Where it fails, its message
            // must be the one in the error column, character for character.
            QCOMPARE(computed, !row[1].isEmpty());
            if (computed)
                QCOMPARE(std::optional(compute.iseriePicco), Number(row[1].toStdString()));
            else
                QCOMPARE(faults.messages(), QStringList{row[5]});
        }
    }

    void readoutAtAPosition_data()
    {
        // Positions are shares of the data area, so the rows hold whatever its size in pixels. The
        // first and last points sit exactly on the edges, at 0 and 1.
        QTest::addColumn<double>("across"); // share of the data area's width, from its left edge
        QTest::addColumn<double>("down");   // share of its height, from its top
        QTest::addColumn<bool>("spoken");
        QTest::addColumn<QString>("readout");
        QTest::newRow("left edge: the first point")
            << 0.0 << 0.5 << false
            << "f = 15.92 Hz; simulata = 83 mA; esatta = 81.84 mA; prima armonica = 6.428 mA";
        // 200 points over two decades are 2/199 of a decade apart, so the middle falls half a step
        // above point 99: 159.155 × 10^(−1/199) is about 157.3 Hz. The tie goes to the lower
        // frequency. The height of 0.9 shows that only the horizontal position picks the point.
        QTest::newRow("middle: fris, between two points, the lower one")
            << 0.5 << 0.9 << false
            << "f = 157.3 Hz; simulata = 261.6 mA; esatta = 254.9 mA; prima armonica = 253.6 mA";
        QTest::newRow("right edge: the last point")
            << 1.0 << 0.1 << false << "f = 1.592 kHz; simulata = 7.9 mA; esatta = 7.915 mA; prima armonica = 6.428 mA";
        QTest::newRow("spoken, in words")
            << 1.0 << 0.1 << true
            << "f = 1.592 kilohertz; simulata = 7.9 milliampere; esatta = 7.915 milliampere; prima armonica = 6.428 "
               "milliampere";
        // Outside the data area the readout is empty instead of sticking to the nearest edge
        // point, both sideways and vertically.
        QTest::newRow("left of the area: nothing") << -0.01 << 0.5 << false << "";
        QTest::newRow("below the area: nothing") << 0.5 << 1.01 << false << "";
    }

    void readoutAtAPosition()
    {
        QFETCH(double, across);
        QFETCH(double, down);
        QFETCH(bool, spoken);
        QFETCH(QString, readout);
        // The chart is built straight from a sweep, with no window or plot widget, so this tests
        // the readout alone.
        const rlc::ResonanceChart chart(rlc::AnalyseCurve(DefaultSweep(rlc::DefaultTexts())));
        const QRectF area = chart.mapping().area();
        const QPointF pixel(area.left() + across * area.width(), area.top() + down * area.height());
        QCOMPARE(chart.ReadoutAt(pixel, spoken), readout);
    }

    void keyboardReadoutIsThePlotsAccessibleValue()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        rlc::ResonanceWindow* window = Open(form);
        QVERIFY(window);
        rlc::ResonancePlot* plot = window->plot();
        QCOMPARE(plot->accessibleName(), QStringLiteral("Curva di risonanza: iserie di picco in funzione di f"));
        QVERIFY(plot->accessibleDescription().contains(QStringLiteral("in rosso i punti simulati")));
        // Key events are sent to the plot directly and need no focus. End goes to the last of 200
        // points, index 199.
        QTest::keyClick(plot, Qt::Key_End);
        QCOMPARE(plot->cursorPoint(), std::optional(std::size_t{199}));
        QCOMPARE(plot->readout(),
                 QStringLiteral("f = 1.592 kHz; simulata = 7.9 mA; esatta = 7.915 mA; prima armonica = 6.428 mA"));
        // The label and the plot show the short form with unit symbols, while the accessible value
        // is the spoken form with the units in words. The two must describe the same point.
        QCOMPARE(Control<QLabel>(*window, "ReadoutLabel")->text(), plot->readout());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(plot);
        QCOMPARE(accessible->role(), QAccessible::Chart);
        QCOMPARE(accessible->text(QAccessible::Value), plot->spokenReadout());
        QTest::keyClick(plot, Qt::Key_Left);
        QCOMPARE(plot->cursorPoint(), std::optional(std::size_t{198}));
        // With Shift the step is 20 points instead of one: from 198 to 178.
        QTest::keyClick(plot, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(plot->cursorPoint(), std::optional(std::size_t{178}));
        QTest::keyClick(plot, Qt::Key_Home);
        QCOMPARE(plot->cursorPoint(), std::optional(std::size_t{0}));
    }

    void useThisFrequencyWritesSixDigitsUndoably()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        rlc::ResonanceWindow* window = Open(form);
        QVERIFY(window);
        auto* use = Control<QPushButton>(*window, "UseFrequencyButton");
        QVERIFY(!use->isEnabled()); // no cursor yet
        // Point 150 lies 150 × 2/199 decades above the start: 15.9155 × 10^1.50754 is about
        // 512.104 Hz, the text expected below.
        window->plot()->MoveCursor(150);
        QVERIFY(use->isEnabled());
        QTest::mouseClick(use, Qt::LeftButton);
        const double f = window->plot()->chart()->curve().sweep.points[150].f;
        QCOMPARE(Field(form, "Text7")->text(), QStringLiteral("512.104"));
        // Six digits at this size leave three decimals, so rounding may move the value by at most
        // half of 0.001, which is the tolerance here.
        QVERIFY(std::abs(rlc::ParseNumber(Field(form, "Text7")->text().toStdString()) - f) < 5e-4);
        // The field's own undo brings back what was there.
        Field(form, "Text7")->undo();
        QCOMPARE(Field(form, "Text7")->text(), QStringLiteral("159"));
        // Undoing in the field does not touch the plot's cursor, so the button can write the same
        // frequency again.
        QTest::mouseClick(use, Qt::LeftButton);
        QCOMPARE(Field(form, "Text7")->text(), QStringLiteral("512.104"));
        // The curve was computed at f = 159: the window now says so.
        QVERIFY(Control<QLabel>(*window, "StaleLabel")->isVisibleTo(window));
    }

    void staleNoteWhileTheFieldsDiffer()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        rlc::ResonanceWindow* window = Open(form);
        QVERIFY(window);
        auto* stale = Control<QLabel>(*window, "StaleLabel");
        auto* parameters = Control<QLabel>(*window, "ParametersLabel");
        // isVisibleTo() asks whether the label would show if its window did, so the answer does
        // not depend on the window being on screen.
        QVERIFY(!stale->isVisibleTo(window));
        QCOMPARE(parameters->text(),
                 QStringLiteral("La curva è calcolata per: E = 10 V;  R = 25 ohm;  C = 1e-05 F;  L = 0.1 H;  f = 159 Hz;  "
                                "N = 1000 campioni per periodo;  NP = 10 periodi visualizzati."));
        Field(form, "Text2")->setText(QStringLiteral("50"));
        QVERIFY(stale->isVisibleTo(window));
        QCOMPARE(stale->text(), QStringLiteral("I campi della finestra principale sono cambiati: la curva resta quella "
                                               "dei parametri elencati qui sopra finché non si preme \"Calcola\"."));
        // Going back to the old value removes the note: what counts is whether the fields differ
        // from the curve's parameters, not whether they were edited.
        Field(form, "Text2")->setText(QStringLiteral("25"));
        QVERIFY(!stale->isVisibleTo(window));
        Field(form, "Text2")->setText(QStringLiteral("50"));
        // Recomputing takes up the main window's fields, so the parameters listed and the fields
        // agree again and the note goes.
        QTest::mouseClick(Control<QPushButton>(*window, "ComputeButton"), Qt::LeftButton);
        QVERIFY(!stale->isVisibleTo(window));
        QVERIFY(parameters->text().contains(QStringLiteral("R = 50 ohm")));
    }

    void followsTheAutomaticUpdateWhileShown()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        form.show();
        rlc::ResonanceWindow* window = Open(form);
        QVERIFY(window);
        auto* parameters = Control<QLabel>(*window, "ParametersLabel");
        Field(form, "Text2")->setText(QStringLiteral("50"));
        form.autoUpdate().SetEnabled(true);
        form.autoUpdate().UpdateNow();
        // The update finishes later, through the event loop, so the label is polled with
        // QTRY_VERIFY instead of being read at once.
        QTRY_VERIFY(parameters->text().contains(QStringLiteral("R = 50 ohm")));
        QVERIFY(!Control<QLabel>(*window, "StaleLabel")->isVisibleTo(window));
        // Hidden, it is left as it was.
        window->hide();
        Field(form, "Text2")->setText(QStringLiteral("70"));
        form.autoUpdate().UpdateNow();
        // The wait for the run to end comes first. Looking at the label earlier would pass even if
        // the update were still about to change it.
        QTRY_VERIFY(!form.autoUpdate().running());
        QVERIFY(parameters->text().contains(QStringLiteral("R = 50 ohm")));
    }

    // A curve analysed, laid out and drawn aside has the bits of the one made in the window's thread, on every look.
    void preparedCurveIsTheOneDrawnInPlace_data()
    {
        // The rows vary the settings that reach the drawing: number of points, current scale,
        // measured peaks and device pixel ratio. The last row joins a dense curve with a ratio
        // other than one.
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("decibel");
        QTest::addColumn<bool>("withPeaks");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("defaults") << 200 << false << false << qreal(1);
        QTest::newRow("dB, measured peaks") << 200 << true << true << qreal(1);
        QTest::newRow("20000 points, two device pixels") << 20000 << false << false << qreal(2);
    }

    void preparedCurveIsTheOneDrawnInPlace()
    {
        QFETCH(int, points);
        QFETCH(bool, decibel);
        QFETCH(bool, withPeaks);
        QFETCH(qreal, ratio);
        const rlc::ParameterTexts texts = rlc::DefaultTexts();
        // The range is a function because its bounds depend on fris, which is known only once the
        // parameter texts have been read. It captures the count by value.
        const rlc::ResonanceRange range = [points](const rlc::ResonanceFigures& r) {
            return rlc::CheckLogSpacedRange(r.fris / 10.0, r.fris * 10.0, points);
        };
        // Both curves are made through this same runner. It drops faults, so a failed run shows
        // only as the empty result that the two QVERIFY calls catch.
        const rlc::WorkRunner direct = [](const rlc::CommandWork& work) {
            return rlc::RunReporting(work, {}, [](const rlc::Fault&) {});
        };
        const std::vector<rlc::MeasuredPeak> peaks =
            withPeaks ? std::vector<rlc::MeasuredPeak>{{150.0, 0.2, 0.01, true}, {170.0, 0.15, 0.0, false}}
                      : std::vector<rlc::MeasuredPeak>{};
        const rlc::ResonanceAxes axes{.logFrequency = true, .decibel = decibel};
        std::optional<rlc::ResonanceCurve> curve = rlc::ComputeResonanceCurve(direct, texts, range);
        QVERIFY(curve);
        // The measured peaks are attached after the computation here, whereas
        // PrepareResonanceCurve() receives them beforehand. They must be in place before the
        // rendering below, or the images would differ.
        curve->measured = peaks;
        const QImage inPlace = rlc::ResonanceChart(*curve, rlc::kResonanceChartSize, axes).Render(ratio);
        const std::optional<rlc::PreparedCurve> prepared =
            rlc::PrepareResonanceCurve(direct, texts, range, {.measured = peaks, .axes = axes, .ratio = ratio});
        QVERIFY(prepared);
        // Refers into `prepared`, which stays alive to the end of the test.
        const rlc::ResonanceCurve& made = prepared->chart.curve();
        QVERIFY(made.sweep.points == curve->sweep.points);
        QVERIFY(made.sweep.addedPoints == curve->sweep.addedPoints);
        QVERIFY(rlc::SameMeasuredPeaks(made.measured, peaks));
        // The texts shown beside the plot come from the analysis of the curve, so comparing them
        // checks that part as well, not just the points and the pixels.
        QCOMPARE(rlc::BandLine(made), rlc::BandLine(*curve));
        QCOMPARE(rlc::SimulationPeakNote(made), rlc::SimulationPeakNote(*curve));
        QCOMPARE(prepared->image.devicePixelRatio(), ratio);
        QCOMPARE(prepared->image, inPlace);
    }

    // The window shows the image prepared aside, the one its chart draws at the plot's ratio.
    void windowShowsTheChartsOwnImage()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        // The peaks are set before the window opens and are shared by the program rather than
        // owned by the form, so they outlast this test unless they are taken back.
        rlc::ShowMeasuredPeaks({{160.0, 0.25, 0.02, true}});
        rlc::ResonanceWindow* window = Open(form);
        QVERIFY(window);
        const rlc::ResonancePlot& plot = *window->plot();
        // Both results are put in locals first, so that the peaks are cleared before the checks. A
        // failing check returns from the function, and cleanup() does not clear them.
        const std::size_t measured = plot.chart()->curve().measured.size();
        const bool same = plot.image() == plot.chart()->Render(plot.devicePixelRatioF());
        rlc::ShowMeasuredPeaks({});
        QCOMPARE(measured, std::size_t(1));
        QVERIFY(same);
    }

    // Annulla heard once every point is simulated, while the curve is analysed and drawn, leaves the curve shown.
    void cancelWhileTheCurveIsPrepared()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        rlc::ResonanceWindow* window = Open(form);
        QVERIFY(window);
        const QImage before = window->plot()->image();
        // 300 differs from the default count, so the number of points checked at the end tells
        // whether the old curve is still there.
        Control<QLineEdit>(*window, "PointsField")->setText(QStringLiteral("300"));
        bool askedAside = false;
        // A progress callback that returns false asks the work to stop. `askedAside` stays true
        // once set, so every later call gets the same refusal.
        const rlc::RunReporter reporter{.progress =
                                            [&](double done, std::int64_t total) {
                                                // The sweep counts its points; the work after it, all done of one.
                                                askedAside = askedAside || (done == 1.0 && total == 1);
                                                return !askedAside;
                                            },
                                        .fault = [](const rlc::Fault&) {}};
        const rlc::ScopedRunReporter scoped(reporter);
        // A cancelled run returns false, like a failed one. The flag checked next proves that the
        // refusal came in the stage after the sweep, as otherwise the test would pass without
        // having reached it.
        QVERIFY(!window->Recompute());
        QVERIFY(askedAside);
        QCOMPARE(window->plot()->chart()->curve().sweep.points.size(), std::size_t(rlc::kDefaultResonancePoints));
        QCOMPARE(window->plot()->image(), before);
    }

    void rangeFieldsRecompute_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("points");
        // Rows that expect a fault give 0 here and the count is not used: the test then expects
        // the number of points that the window had before.
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("note");
        QTest::newRow("down to 1 Hz: the unstable points told")
            << "1" << "1k" << "50" << 50 << "" << "Punti simulati mancanti: instabile con N = 1000 sotto 4 Hz.";
        QTest::newRow("bounds the wrong way")
            << "100" << "10" << "50" << 0
            << "Argomento non valido nei limiti della curva di risonanza: servono 0 < da < a, finiti (da = 100 Hz, a = 10 "
               "Hz)."
            << "";
        QTest::newRow("one point") << "10" << "100" << "1" << 0
                                   << "Argomento non valido nel campo punti: \"1\" dà 1, ne servono almeno 2." << "";
        QTest::newRow("points in the fields' syntax") << "10" << "100" << "1e1" << 10 << "" << "";
        QTest::newRow("points with a prefix") << "10" << "100" << "0.02k" << 20 << "" << "";
        // 2.5 points give 2, not 3, which is still just enough for a curve.
        QTest::newRow("points rounded as N is") << "10" << "100" << "2.5" << 2 << "" << "";
        // 4294967298 is 2^32 + 2. Cut down to 32 bits it would become 2, a valid count, so the
        // range has to be checked before the number is narrowed.
        QTest::newRow("points past 32 bits")
            << "10" << "100" << "4294967298" << 0
            << "Overflow nel campo punti: \"4294967298\" non è un intero a 32 bit (da -2147483648 a 2147483647)." << "";
        // Three quarters of 16384 MiB are 12288 MiB. The 409600 MiB asked for come to 200 bytes
        // for each of 2147483647 points, so this text changes if the memory reckoned per point
        // does.
        QTest::newRow("points beyond memory, refused before any is made")
            << "10" << "100" << "2147483647" << 0
            << "Memoria insufficiente per i punti della curva di risonanza: servono 409600 MiB, se ne possono usare al "
               "più 12288 MiB, i tre quarti dei 16384 MiB disponibili (2147483647 punti). Ridurre i punti."
            << "";
        QTest::newRow("a bound not a number")
            << "x" << "100" << "50" << 0
            << "Numero non valido nel campo da: \"x\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m o 4k7."
            << "";
    }

    void rangeFieldsRecompute()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, points);
        QFETCH(int, count);
        QFETCH(QString, fault);
        QFETCH(QString, note);
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        rlc::ResonanceWindow* window = Open(form);
        QVERIFY(window);
        // Taken before the fields are changed: after a refused recompute the plot must still hold
        // the curve it had.
        const std::size_t before = window->plot()->chart()->curve().sweep.points.size();
        Control<QLineEdit>(*window, "FromField")->setText(from);
        Control<QLineEdit>(*window, "ToField")->setText(to);
        Control<QLineEdit>(*window, "PointsField")->setText(points);
        FaultRecorder faults;
        // 16 GiB free, whatever the machine has; a curve made before the check would have taken far more.
        const rlc::testing_support::MemoryProbeGuard memory(std::optional<std::uint64_t>(std::uint64_t{16} << 30));
        // Recompute() returns true exactly in the rows without a fault, and a refused one must
        // report a single message, not one for each field.
        QCOMPARE(window->Recompute(), fault.isEmpty());
        QCOMPARE(faults.messages(), fault.isEmpty() ? QStringList() : QStringList{fault});
        const rlc::ResonanceCurve& curve = window->plot()->chart()->curve();
        QCOMPARE(curve.sweep.points.size(), fault.isEmpty() ? std::size_t(count) : before);
        // In the fault rows the expected note is empty, as the curve that stays on show has no
        // missing points.
        QCOMPARE(Control<QLabel>(*window, "NoteLabel")->text(), note);
    }

    void bandOfTheCurvesMaximumWhateverTheRange_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("band");
        // The exact curve peaks near 157.9 Hz, outside this range. f1 is still 138.98 Hz, as in
        // the row that contains the peak, so the half-power level comes from the true maximum and
        // not from the highest point in range.
        QTest::newRow("ending below the maximum")
            << "10" << "150" << "200"
            << "Banda a metà potenza della curva esatta: f1 = 1.3898E+02 Hz, f2 sopra l'intervallo; Q misurato non "
               "determinato, Qris = 4.00E+00.";
        // With points at 100 and 200 Hz alone, both crossings are still found, so they are not
        // read off the sampled points. The measured Q is 159.155 / (178.93 − 138.98), about 3.98.
        QTest::newRow("two points either side of it")
            << "100" << "200" << "2"
            << "Banda a metà potenza della curva esatta: f1 = 1.3898E+02 Hz, f2 = 1.7893E+02 Hz; Q misurato = fris/(f2 − "
               "f1) = 3.98E+00, Qris = 4.00E+00.";
        // Both crossings lie below 300 Hz, so each is reported as under the range, and Q, which
        // needs both, is left undetermined.
        QTest::newRow("wholly above the band")
            << "300" << "1k" << "20"
            << "Banda a metà potenza della curva esatta: f1 sotto l'intervallo, f2 sotto l'intervallo; Q misurato non "
               "determinato, Qris = 4.00E+00.";
    }

    void bandOfTheCurvesMaximumWhateverTheRange()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, points);
        QFETCH(QString, band);
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        rlc::ResonanceWindow* window = Open(form);
        QVERIFY(window);
        Control<QLineEdit>(*window, "FromField")->setText(from);
        Control<QLineEdit>(*window, "ToField")->setText(to);
        Control<QLineEdit>(*window, "PointsField")->setText(points);
        QVERIFY(window->Recompute());
        QCOMPARE(Control<QLabel>(*window, "BandLabel")->text(), band);
    }

    void axesScaleLinearFrequencyAndDecibels()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        rlc::ResonanceWindow* window = Open(form);
        QVERIFY(window);
        // At the defaults the simulation tops out 2.6 % above the exact curve's maximum: the window says so.
        QCOMPARE(Control<QLabel>(*window, "PeakNoteLabel")->text(),
                 QStringLiteral("Al massimo della curva esatta (f = 157.9 Hz) la simulazione con N = 1000 dà 261.6 mA "
                                "contro 255 mA: N = 2588 la porterebbe entro l'1 % (stima dalla legge 1/N)."));
        // Asks the plot for its chart anew at each call and returns a copy of the mapping, so the
        // checks after a change of scale see the new one.
        const auto mapping = [&] { return window->plot()->chart()->mapping(); };
        // Taken once and used for all three scale settings, so the test also expects the data area
        // to stay where it is when a scale changes.
        const QRectF area = mapping().area();
        const double from = window->plot()->chart()->curve().sweep.points.front().f,
                     to = window->plot()->chart()->curve().sweep.points.back().f;
        // Logarithmic by default: the middle column is the geometric mean.
        QCOMPARE(mapping().FrequencyAt(area.center().x()), std::sqrt(from * to));
        // On a linear axis the middle becomes the arithmetic mean, about 804 Hz, where the
        // logarithmic one gave about 159 Hz.
        window->findChild<QAction*>(QStringLiteral("LinearFrequency"))->setChecked(true);
        QVERIFY(std::abs(mapping().FrequencyAt(area.center().x()) - (from + to) / 2.0) < 1e-9 * to);
        QVERIFY(std::abs(mapping().ToPixel(from, 0.0).x() - area.left()) < 1e-9);
        // In dB the peak reaches the top, 20 dB below it a third of the way down, 60 dB below it the floor.
        window->findChild<QAction*>(QStringLiteral("DecibelCurrent"))->setChecked(true);
        // A tenth of the top current is 20 dB down, one third of the 60 dB shown. A millionth is
        // 120 dB down, beyond the floor, and has to be held at the bottom edge.
        const double top = mapping().iTop();
        QVERIFY(std::abs(mapping().ToPixel(from, top).y() - area.top()) < 1e-9);
        QVERIFY(std::abs(mapping().ToPixel(from, top / 10.0).y() - (area.top() + area.height() / 3.0)) < 1e-9);
        QVERIFY(std::abs(mapping().ToPixel(from, top / 1e6).y() - area.bottom()) < 1e-9);
        // Switching to decibels leaves the linear frequency axis as it was: the two settings are
        // independent.
        QVERIFY(mapping().axes() == (rlc::ResonanceAxes{.logFrequency = false, .decibel = true}));
        // The dB top is the highest of the curves: the point simulated at the exact curve's maximum.
        QVERIFY(std::abs(top - 0.2616) < 0.001);
        // The cursor still picks the nearest point, now in a linear f.
        window->plot()->MoveCursor(10);
        // Around point 10 the frequencies are about 0.47 Hz apart, while a column of the linear
        // axis spans some 2 Hz. The search therefore has to work with fractions of a pixel to tell
        // point 10 from its neighbours.
        QCOMPARE(window->plot()->cursorPoint(), std::optional<std::size_t>(10));
        QCOMPARE(window->plot()->chart()->NearestPoint(
                     mapping().ToPixel(window->plot()->chart()->curve().sweep.points[10].f, 0.0).x()),
                 std::optional<std::size_t>(10));
    }

    void figureLegend_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<QStringList>("lines");
        const QStringList common = {
            "Curva di risonanza: il picco di iserie a regime in funzione della frequenza f dell'onda quadra",
            "E = 10 V;  R = 25 ohm;  C = 1e-05 F;  L = 0.1 H;  f = 159 Hz;  N = 1000 campioni per periodo;  NP = 10 "
            "periodi visualizzati"};
        // The band is the same in both rows because it belongs to the exact curve, and both ranges
        // contain its two crossings.
        const QString band = "Banda a metà potenza della curva esatta: f1 = 1.3898E+02 Hz, f2 = 1.7893E+02 Hz; Q "
                             "misurato = fris/(f2 − f1) = 3.98E+00, Qris = 4.00E+00.";
        const QString kinds = "Simulata: il picco che \"calcola valori\" dà a quella f con N e NP dati; esatta: il "
                              "picco della soluzione esatta; prima armonica: 2E/(πR) / √(1 + Qris² (f/fris − fris/f)²).";
        QTest::newRow("the default range")
            << 0.0
            << common + QStringList{"fris = 1.5915E+02 Hz;  Qris = 4.00E+00;  f da 15.92 Hz a 1.592 kHz, 200 punti in "
                                    "scala logaritmica.",
                                    band, kinds};
        // Widening the range changes the range line and adds the note on missing points at the
        // end. A curve with no missing points has no such line, not an empty one.
        QTest::newRow("widened below 4 Hz")
            << 1.0
            << common + QStringList{"fris = 1.5915E+02 Hz;  Qris = 4.00E+00;  f da 1 Hz a 1.592 kHz, 200 punti in scala "
                                    "logaritmica.",
                                    band, kinds, "Punti simulati mancanti: instabile con N = 1000 sotto 4 Hz."};
    }

    void figureLegend()
    {
        QFETCH(double, from);
        QFETCH(QStringList, lines);
        QCOMPARE(rlc::ResonanceLegend(rlc::AnalyseCurve(DefaultSweep(rlc::DefaultTexts(), from))), lines);
    }

    void manyPointsFigureReducedPerPixelColumn_data()
    {
        QTest::addColumn<int>("points");
        // A ceiling, not an exact size. At 200000 points it leaves one byte per point, which no
        // file that wrote out every point could meet.
        QTest::addColumn<qint64>("svgBytes"); // at most
        // The default curve draws every point as it is; far more than the pixels reduce to what the columns show.
        QTest::newRow("the default 200") << 200 << qint64(60'000);
        QTest::newRow("200000") << 200'000 << qint64(200'000);
    }

    void manyPointsFigureReducedPerPixelColumn()
    {
        QFETCH(int, points);
        QFETCH(qint64, svgBytes);
        // The curves of the defaults, with the simulated points 2 % above the exact ones: no run needed.
        const rlc::CircuitParameters p = rlc::ReadCircuitParameters(rlc::DefaultTexts());
        rlc::ResonanceSweep sweep{.parameters = p, .resonance = rlc::ComputeResonance(p), .points = {}};
        const double fris = sweep.resonance.fris;
        for (const double f : rlc::LogSpacedFrequencies(fris / 10, fris * 10, points)) {
            // A fresh copy for each frequency, so that f is the only parameter that varies along
            // the curve.
            rlc::CircuitParameters at = p;
            at.f = f;
            rlc::SweepPoint point;
            point.f = f;
            point.exact = rlc::ExactSteadyStatePeak(at);
            point.simulated = *point.exact * 1.02;
            // The first harmonic is given the exact values, so that this line does not stray from
            // the curve being checked.
            point.firstHarmonic = *point.exact;
            sweep.points.push_back(point);
        }
        // The sweep is moved into the chart and must not be read afterwards. From here on the
        // points are reached through chart.curve().
        const rlc::ResonanceChart chart(rlc::AnalyseCurve(std::move(sweep)));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("curva.svg"));
        QVERIFY(rlc::SaveResonanceFigure(chart, nullptr, QFile::encodeName(path), rlc::FigureFormat::Svg));
        QVERIFY2(QFileInfo(path).size() <= svgBytes, QByteArray::number(QFileInfo(path).size()).constData());
        // What the reduction keeps stays within a pixel of the whole curve: every point of the exact curve, dark blue,
        // has a dark blue pixel within a pixel of it (the red dots, drawn over it, count too).
        const QImage image = chart.Render(1.0);
        // White, grey and black have equal channels and fail both tests, so paper, grid and text
        // do not count as ink. Positions off the image are refused first, since they have no pixel
        // to read.
        const auto inked = [&](int x, int y) {
            if (!image.rect().contains(x, y))
                return false;
            const QColor c = image.pixelColor(x, y);
            return c.blue() > c.green() + 40 || c.red() > c.green() + 60;
        };
        const std::vector<rlc::SweepPoint>& drawn = chart.curve().sweep.points;
        // Checks about a thousand points at most sizes: 200000 / 997 gives a step of 200. For 200
        // points the division gives 0, and the lower limit of 1 keeps the loop moving.
        const std::size_t step = std::max<std::size_t>(1, drawn.size() / 997);
        for (std::size_t k = 0; k < drawn.size(); k += step) {
            const QPointF at = chart.mapping().ToPixel(drawn[k].f, *drawn[k].exact);
            if (!chart.mapping().area().contains(at))
                continue;
            // Looks through the 3 by 3 block around the point's pixel and stops at the first inked
            // one, which allows for rounding and for the smoothing of the line.
            bool near = false;
            for (int dx = -1; dx <= 1 && !near; ++dx)
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    near = inked(static_cast<int>(std::floor(at.x())) + dx, static_cast<int>(std::floor(at.y())) + dy);
            QVERIFY2(near, qPrintable(QStringLiteral("point %1 at (%2, %3)").arg(k).arg(at.x()).arg(at.y())));
        }
    }

    void figureFilesAndEscape()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        rlc::ResonanceWindow* window = Open(form);
        QVERIFY(window);
        QTemporaryDir dir;
        // A PNG keeps the figure's own width, which the dialog offers.
        rlc::SetFigureWidthChooser([](QWidget*, int current) { return std::optional<int>(current); });
        // The format follows from the file name's ending. The chooser is set again in each pass
        // because it refers to a path that lives for that pass only.
        for (const char* name : {"curva.png", "curva.svg"}) {
            const QString path = dir.filePath(QString::fromLatin1(name));
            rlc::SetSaveNameChooser(
                [&](QWidget*, const QString&, const QString&, const QString&, QString*) { return path; });
            window->findChild<QAction*>(QStringLiteral("SaveFigure"))->trigger();
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), name);
            const QByteArray bytes = file.readAll();
            if (path.endsWith(QLatin1String(".png"))) {
                const QImage image = QImage::fromData(bytes, "PNG");
                // The picture is the chart plus 24 pixels in width. The height is checked as a
                // lower bound only, with more than 60 pixels beyond the chart's own.
                QCOMPARE(image.width(), rlc::kResonanceChartSize.width() + 24);
                QVERIFY(image.height() > rlc::kResonanceChartSize.height() + 60);
            } else {
                // The SVG keeps its words as text, so the title and the band line can be found in
                // the raw bytes as UTF-8.
                QVERIFY(bytes.contains("<title>Curva di risonanza</title>"));
                QVERIFY(bytes.contains("Q misurato = fris/(f2 − f1) = 3.98E+00"));
            }
        }
        // The shortcuts are compared with the platform's standard keys instead of fixed letters,
        // so the test holds on systems that bind them differently.
        QCOMPARE(window->findChild<QAction*>(QStringLiteral("CopyFigure"))->shortcut(),
                 QKeySequence(QKeySequence::Copy));
        QCOMPARE(window->findChild<QAction*>(QStringLiteral("PrintFigure"))->shortcut(),
                 QKeySequence(QKeySequence::Print));
        window->show();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Escape is sent to the plot, not to the window, so the test also shows that the plot does
        // not keep the key from closing the window.
        QTest::keyClick(window->plot(), Qt::Key_Escape);
        // The instance goes away with the deferred delete, not at the key press, so the deletes
        // must be processed before the check.
        rlc::testing_support::ProcessDeferredDeletes();
        QCOMPARE(rlc::ResonanceWindow::Instance(), nullptr);
    }
};

// Provides main() with a QApplication, which the widgets need. The class is declared in this
// source file, so moc's output for it has to be included below.
QTEST_MAIN(ResonanceWindowTest)
#include "resonance_window_test.moc"
