/*
 * Drives the main window, the Regolazioni window with its sliders, and the automatic update
 * through their real widgets, found by object name. A typical test builds a fresh state and
 * window, switches updating on, changes a field's text and waits until a RunLog shows how many
 * runs started and how each ended. Timers set from the update's own signals act while a run is
 * under way, which is how the tests of cancelling reach the middle of one. The plot and resonance
 * windows are reached through Instance(), so cleanup() closes them between tests.
 */
#include "adjust/adjustments_window.h"
#include "view/field_table.h"
#include "adjust/auto_update.h"
#include "commands/commands.h"
#include "widgets/field_slider.h"
#include "windows/main_window.h"
#include "core/number_text.h"
#include "plot/plot_area.h"
#include "export/plot_export.h"
#include "windows/plot_window.h"
#include "resonance/resonance_plot.h"
#include "resonance/resonance_window.h"
#include "simulation/simulation_state.h"
#include "view/slider_scale.h"
#include "window_test_support.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QSlider>
#include <QTimer>

#include <cmath>
#include <utility>
#include <vector>

using rlc::testing_support::Control;
using rlc::testing_support::FaultRecorder;

namespace {

// What an automatic update told, in order: +k when run k started, -k when it ended, and how each ended.
struct RunLog {
    // The sign keeps starts and ends in one sequence: {1, -1, 2, -2} means run 2 started only
    // after run 1 had ended, while {1, 2, -1, -2} would mean that they overlapped. Run numbers
    // must be above 0 for this to work.
    std::vector<int> events;
    std::vector<rlc::CommandResult> results;

    // Both lambdas hold this log's address, so only the object built here is filled, not a copy of
    // it. It records from its construction on, so a test makes it before the change whose runs it
    // counts.
    explicit RunLog(rlc::AutoUpdate& update)
    {
        QObject::connect(&update, &rlc::AutoUpdate::runStarted, &update, [this](int run) { events.push_back(run); });
        QObject::connect(&update, &rlc::AutoUpdate::runEnded, &update, [this](int run, rlc::CommandResult result) {
            events.push_back(-run);
            results.push_back(result);
        });
    }

    int started() const { return static_cast<int>(std::count_if(events.begin(), events.end(), [](int e) { return e > 0; })); }
};

// A circuit that settles so slowly that no period repeats for seconds, over periods enough for minutes of work.
constexpr const char* kSlowR = "0.63";
// Used together with kSlowR wherever a test must catch a run in the middle. Such a run cannot
// finish within the 20 s those tests wait, so when it ends in time it was cancelled.
constexpr const char* kManyPeriods = "100000";

} // namespace

// Lets a CommandResult travel in a QVariant, which addColumn and QFETCH need for the test tables
// below that list an expected result.
Q_DECLARE_METATYPE(rlc::CommandResult)

class AdjustmentsTest : public QObject {
    Q_OBJECT

private:
    // Tries a line edit first and falls back to a label, so that one call reads both the fields
    // and the results. A name that is neither ends the test run in Control.
    static QString Text(QWidget& parent, const char* name)
    {
        if (auto* edit = parent.findChild<QLineEdit*>(QString::fromLatin1(name)))
            return edit->text();
        return Control<QLabel>(parent, name)->text();
    }

    // Goes through the action, as a user would, and then takes the one instance. The window is a
    // child of `form`, so the reference must not be used after `form` is gone or the window has
    // been deleted.
    static rlc::AdjustmentsWindow& OpenAdjustments(rlc::MainWindow& form)
    {
        Control<QAction>(form, "OpenAdjustments")->trigger();
        rlc::AdjustmentsWindow* window = rlc::AdjustmentsWindow::Instance();
        if (!window)
            qFatal("no Regolazioni window");
        return *window;
    }

    // The tests call this before they switch automatic updating on, so the curve at the default R
    // = 25 is already there when a RunLog begins to count.
    static rlc::ResonanceWindow& OpenResonance(rlc::MainWindow& form)
    {
        Control<QAction>(form, "ResonanceCurve")->trigger();
        rlc::ResonanceWindow* window = rlc::ResonanceWindow::Instance();
        if (!window)
            qFatal("no resonance window");
        return *window;
    }

    // Polls while commands run in nested event loops, noting any progress dialog or modal box that shows.
    struct ModalWatch {
        QTimer poll;
        // Stays true once set, so a test can read it at its end even if the box has gone by then.
        bool seen = false;
        ModalWatch()
        {
            // A timer is served by whichever event loop is running, so this one keeps ticking
            // while a command handles events of its own. A progress dialog is looked for
            // separately because it can be visible without being modal.
            QObject::connect(&poll, &QTimer::timeout, &poll, [this] {
                if (QApplication::activeModalWidget())
                    seen = true;
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (qobject_cast<QProgressDialog*>(widget) && widget->isVisible())
                        seen = true;
            });
            poll.start(10);
        }
    };

private slots:
    // Qt Test calls this after each test function and each data row, failed ones included. The
    // save-name chooser outlives the test that set it, and that test's lambda refers to its local
    // variables, so it must be reset before another export can call it. Deferred deletes run last,
    // so that windows deleted on closing are gone before the next test asks for an Instance().
    void cleanup()
    {
        if (rlc::PlotWindow* plot = rlc::PlotWindow::Instance())
            plot->close();
        if (rlc::ResonanceWindow* resonance = rlc::ResonanceWindow::Instance())
            resonance->close();
        rlc::SetSaveNameChooser({});
        rlc::testing_support::ProcessDeferredDeletes();
    }

    // A row pairs a position with the value expected there. The logarithmic scale has its centre
    // at position 400 and 200 steps to a decade: about 159, position 600 is one decade up, 1590.
    // The linear scale puts zero at 0 and twice the centre at 200: about 10, position 101 is 101 ×
    // 0.1 = 10.1.
    void scales_data()
    {
        QTest::addColumn<bool>("logarithmic");
        QTest::addColumn<double>("centre");
        QTest::addColumn<int>("position");
        QTest::addColumn<double>("value");
        QTest::newRow("logarithmic centre is the value") << true << 25.0 << 400 << 25.0;
        QTest::newRow("logarithmic low end two decades below") << true << 25.0 << 0 << 0.25;
        QTest::newRow("logarithmic high end two decades above") << true << 1e-5 << 800 << 1e-3;
        QTest::newRow("logarithmic one decade is 200 steps") << true << 159.0 << 600 << 1590.0;
        QTest::newRow("linear runs from zero") << false << 10.0 << 0 << 0.0;
        QTest::newRow("linear to twice the centre") << false << 10.0 << 200 << 20.0;
        QTest::newRow("linear step is a hundredth") << false << 10.0 << 101 << 10.1;
        QTest::newRow("linear about zero spans -1 to 1") << false << 0.0 << 0 << -1.0;
        // With a negative centre zero sits at position 200, the end that holds twice the centre
        // when that is positive.
        QTest::newRow("linear negative centre") << false << -5.0 << 200 << -0.0;
    }

    void scales()
    {
        QFETCH(bool, logarithmic);
        QFETCH(double, centre);
        QFETCH(int, position);
        QFETCH(double, value);
        const rlc::SliderScale scale =
            logarithmic ? rlc::SliderScale::Logarithmic(centre) : rlc::SliderScale::Linear(centre);
        // The tolerance is relative above 1 and absolute below it: 1590 may be off by 1.59e-9,
        // 0.25 by 1e-12. A value of 0 can thus be checked without dividing by it.
        QVERIFY2(std::abs(scale.ValueAt(position) - value) <= 1e-12 * std::max(1.0, std::abs(value)),
                 qPrintable(QString::number(scale.ValueAt(position), 'g', 17)));
        QCOMPARE(scale.PositionOf(value), position);
        // Positions and values off the scale are held to its ends: position -5 has the value of
        // position 0.
        QCOMPARE(scale.PositionOf(scale.ValueAt(-5)), 0);
        // The added 1e9 keeps the value far above the scale even in the rows whose own value is 0.
        QCOMPARE(scale.PositionOf(std::abs(value) * 1e9 + 1e9), scale.maximum());
    }

    // Checks the state a new window starts in, then that an edit alone starts nothing. The wait is
    // a multiple of kQuietMs, so it stays long enough if that constant is changed.
    void offByDefaultAndListedInTheContextMenu()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        QCOMPARE(form.contextMenuPolicy(), Qt::CustomContextMenu);
        auto* open = Control<QAction>(form, "OpenAdjustments");
        auto* automatic = Control<QAction>(form, "AutoUpdate");
        // The ampersand that marks a menu text's access key is taken out first, so moving it to
        // another letter does not fail the test.
        QCOMPARE(open->text().remove(QLatin1Char('&')), QStringLiteral("Regolazioni..."));
        QCOMPARE(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
        QCOMPARE(automatic->text().remove(QLatin1Char('&')), QStringLiteral("Aggiornamento automatico"));
        QVERIFY(automatic->isCheckable());
        QVERIFY(!automatic->isChecked());
        QVERIFY(!form.autoUpdate().enabled());
        QVERIFY(form.actions().contains(open) && form.actions().contains(automatic));

        // Off, a change runs nothing: the results stay empty past the quiet time.
        RunLog log(form.autoUpdate());
        Control<QLineEdit>(form, "Text2")->setText(QStringLiteral("50"));
        QTest::qWait(3 * rlc::AutoUpdate::kQuietMs);
        QVERIFY(log.events.empty());
        QVERIFY(Text(form, "Label5").isEmpty());
    }

    void theShortcutOpensRegolazioni()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        form.show();
        form.activateWindow();
        // A window shortcut is matched only while its window is active, so the key must not be
        // sent before this.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_G, Qt::ControlModifier);
        rlc::AdjustmentsWindow* window = rlc::AdjustmentsWindow::Instance();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Regolazioni"));
        QCOMPARE(window->parent(), &form);
        QCOMPARE(window->focusWidget(), Control(*window, "SliderE"));
        QStringList visited;
        // Six Tabs from SliderE go once round the six controls and end where they began. A control
        // added to the tab order, or moved in it, changes this list.
        for (int k = 0; k < 6; ++k) {
            QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
            visited.append(window->focusWidget()->objectName());
        }
        QCOMPARE(visited, (QStringList{"SliderR", "SliderC", "SliderL", "Sliderf", "AutoUpdateCheck", "SliderE"}));
        QTest::keyClick(window, Qt::Key_Escape); // nothing runs, so Esc closes
        QVERIFY(!window->isVisible());
    }

    void theDefaultLookIsUnchanged()
    {
        rlc::SimulationState state;
        rlc::MainWindow fresh(state);
        // `used` goes through opening, switching and closing Regolazioni while `fresh` is left
        // alone; the pictures of the two must then be equal.
        rlc::MainWindow used(state);
        fresh.show();
        used.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh) && QTest::qWaitForWindowExposed(&used));
        rlc::AdjustmentsWindow& window = OpenAdjustments(used);
        // The check box and the menu action show one setting, tried here in both directions: the
        // box checks the action, then the action unchecks the box. Updating is off again before
        // the pictures are taken.
        Control<QCheckBox>(window, "AutoUpdateCheck")->setChecked(true);
        QVERIFY(Control<QAction>(used, "AutoUpdate")->isChecked());
        Control<QAction>(used, "AutoUpdate")->setChecked(false);
        QVERIFY(!Control<QCheckBox>(window, "AutoUpdateCheck")->isChecked());
        window.close();
        rlc::testing_support::ProcessDeferredDeletes();
        // Counts the widgets directly beside Text1, because a hidden one added to the form would
        // not show in the pictures below. A widget added on purpose changes the 38.
        QCOMPARE(Control(used, "Text1")->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(),
                 38);
        QCOMPARE(used.grab().toImage(), fresh.grab().toImage());

        // The same pixels as the window with none of it: the feature shows only when asked for.
        for (QAction* action : fresh.actions())
            fresh.removeAction(action);
        // Without its actions and with the default menu policy, `fresh` has lost the ways into the
        // feature, so equal pictures show that they take no space on the form.
        fresh.setContextMenuPolicy(Qt::DefaultContextMenu);
        QCOMPARE(used.grab().toImage(), fresh.grab().toImage());
    }

    // The expected texts follow from the scales. One logarithmic step multiplies by 10^(1/200) =
    // 1.0116, so 25 becomes 25.29, written 25.3. A page is ten steps: 10 µF × 10^(10/200) = 11.22,
    // written 11.2u. The ends lie two decades off: 100 mH goes up to 10 H and 159 Hz down to 1.59.
    // On the linear slider of E a step is 0.1 and a page is 1.
    void aSliderWritesItsField_data()
    {
        QTest::addColumn<QString>("slider");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("R one step up, three digits") << "SliderR" << int(Qt::Key_Right) << "Text2" << "25.3" << "25.3 Ω";
        QTest::newRow("C a page up, with its prefix") << "SliderC" << int(Qt::Key_PageUp) << "Text3" << "11.2u" << "11.2 µF";
        QTest::newRow("L to the top end") << "SliderL" << int(Qt::Key_End) << "Text6" << "10" << "10 H";
        QTest::newRow("f to the bottom end") << "Sliderf" << int(Qt::Key_Home) << "Text7" << "1.59" << "1.59 Hz";
        QTest::newRow("E one step down, linear") << "SliderE" << int(Qt::Key_Left) << "Text1" << "9.9" << "9.9 V";
        QTest::newRow("E a page down, linear") << "SliderE" << int(Qt::Key_PageDown) << "Text1" << "9" << "9 V";
    }

    void aSliderWritesItsField()
    {
        QFETCH(QString, slider);
        QFETCH(int, key);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        rlc::AdjustmentsWindow& window = OpenAdjustments(form);
        auto* control = Control<rlc::FieldSlider>(window, qPrintable(slider));
        // Read before the key is sent, as the last check needs the position the slider started
        // from.
        const int centre = control->value();
        QTest::keyClick(control, static_cast<Qt::Key>(key));
        QCOMPARE(Text(form, qPrintable(field)), text);
        (void)rlc::ParseNumber(text.toStdString()); // what a slider writes, the fields read
        // replace() changes `slider` itself, from SliderR to ValueR, so the variable no longer
        // names the slider after this line.
        QCOMPARE(Text(window, qPrintable(slider.replace("Slider", "Value"))), shown);
        // Written by the slider, the field does not recentre it: the slider stays where the key put it.
        QVERIFY(control->value() != centre);
    }

    // The test first moves the slider one step up, which is why the rows with unreadable texts
    // expect 25.3 Ω and 161 Hz rather than 25 and 159: such a text leaves the last value standing.
    // Zero and negative values have no place on a logarithmic scale, so they switch the sliders of
    // C and L off, while -5 is fine on the linear slider of E.
    void aFieldMovesItsSlider_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("typed"); // one text after the other
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("recentred");
        QTest::newRow("R typed in resistor code recentres") << "Text2" << QStringList{"1k5"} << "1.5 kΩ" << true << true;
        QTest::newRow("C zero disables the slider") << "Text3" << QStringList{"0"} << "0 F" << false << true;
        QTest::newRow("L negative disables the slider") << "Text6" << QStringList{"-1m"} << "-1 mH" << false << true;
        QTest::newRow("C positive again enables it")
            << "Text3" << QStringList{"0", "4.7u"} << "4.7 µF" << true << true;
        QTest::newRow("E negative stays on its linear slider") << "Text1" << QStringList{"-5"} << "-5 V" << true << true;
        QTest::newRow("R unparsable leaves the slider") << "Text2" << QStringList{"12x"} << "25.3 Ω" << true << false;
        QTest::newRow("f cleared leaves the slider") << "Text7" << QStringList{""} << "161 Hz" << true << false;
    }

    void aFieldMovesItsSlider()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, typed);
        QFETCH(QString, shown);
        QFETCH(bool, enabled);
        QFETCH(bool, recentred);
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        rlc::AdjustmentsWindow& window = OpenAdjustments(form);
        // Finds the parameter that belongs to the field, R for Text2, because the widgets in
        // Regolazioni are named after the parameter: SliderR, ValueR, NoteR. The field of each
        // data row must be in kParameterFields.
        const QString name = QString::fromLatin1(rlc::kParameterFields[static_cast<std::size_t>(
                                  std::find_if(rlc::kParameterFields.begin(), rlc::kParameterFields.end(),
                                               [&](const auto& f) { return QLatin1String(ObjectNameOf(f)) == field; }) -
                                  rlc::kParameterFields.begin())].name);
        auto* slider = Control<rlc::FieldSlider>(window, qPrintable(QStringLiteral("Slider") + name));
        QTest::keyClick(slider, Qt::Key_Right); // off the centre, so that a recentring shows
        const int moved = slider->value();
        for (const QString& text : typed)
            Control<QLineEdit>(form, qPrintable(field))->setText(text);
        QCOMPARE(Text(window, qPrintable(QStringLiteral("Value") + name)), shown);
        QCOMPARE(slider->isEnabled(), enabled);
        // isVisibleTo tells whether the note would show if its window did, so the check does not
        // depend on the window being on screen.
        QCOMPARE(Control(window, qPrintable(QStringLiteral("Note") + name))->isVisibleTo(&window), !enabled);
        // The position matters only on an enabled slider: a new value brings it back to the
        // centre, an unreadable text leaves it where the key put it.
        if (enabled)
            QCOMPARE(slider->value(), recentred ? slider->scale().centre() : moved);
    }

    // Here the text is already unreadable when the window opens, so there is no earlier value to
    // keep, unlike in the test above: the slider is off and its value empty. One more character
    // turns "2e" into 20 and switches it on, with no need to reopen the window.
    void aFieldThatDoesNotReadLeavesItsSliderOffUntilItDoes()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        Control<QLineEdit>(form, "Text2")->setText(QStringLiteral("2e"));
        rlc::AdjustmentsWindow& window = OpenAdjustments(form);
        QVERIFY(!Control(window, "SliderR")->isEnabled());
        QVERIFY(Text(window, "ValueR").isEmpty());
        Control<QLineEdit>(form, "Text2")->setText(QStringLiteral("2e1"));
        QVERIFY(Control(window, "SliderR")->isEnabled());
        QCOMPARE(Text(window, "ValueR"), QStringLiteral("20 Ω"));
    }

    // The last column is the slider's accessible description, with the unit and its prefix in
    // words: 10 µF is told as "10 microfarad".
    void atTheDefaultsEachSliderShowsItsValue_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("E") << "E" << "10 V" << "10 volt";
        QTest::newRow("R") << "R" << "25 Ω" << "25 ohm";
        QTest::newRow("C") << "C" << "10 µF" << "10 microfarad";
        QTest::newRow("L") << "L" << "100 mH" << "100 millihenry";
    }

    void atTheDefaultsEachSliderShowsItsValue()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(QString, spoken);
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        rlc::AdjustmentsWindow& window = OpenAdjustments(form);
        QCOMPARE(Text(window, qPrintable(QStringLiteral("Value") + name)), shown);
        QCOMPARE(Control<rlc::FieldSlider>(window, qPrintable(QStringLiteral("Slider") + name))->accessibleDescription(),
                 spoken);
    }

    // Asks through Qt's accessibility interface, as a screen reader does. The numbers must be in
    // the field's own unit and not slider positions: about 25 the ends two decades off read 0.25
    // and 2500.
    void sliderIsReadAsASlider()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        rlc::AdjustmentsWindow& window = OpenAdjustments(form);
        auto* slider = Control<rlc::FieldSlider>(window, "SliderR");
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(slider);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Slider);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("R [ohm]"));
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("25 ohm"));
        QAccessibleValueInterface* value = iface->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->currentValue().toDouble(), 25.0);
        QCOMPARE(value->minimumValue().toDouble(), 0.25);
        QCOMPARE(value->maximumValue().toDouble(), 2500.0);
        QVERIFY(value->minimumStepSize().toDouble() > 0.0);
        // Setting the value from outside must reach the field as a key press does; otherwise the
        // slider would show 50 while a compute still read 25.
        value->setCurrentValue(50.0);
        QCOMPARE(Text(form, "Text2"), QStringLiteral("50"));
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("50 ohm"));
        QCOMPARE(iface->textInterface()->text(0, iface->textInterface()->characterCount()), QStringLiteral("50 ohm"));
        value->setCurrentValue(1e9); // held to the scale's end
        QCOMPARE(Text(form, "Text2"), QStringLiteral("2.5k"));
    }

    void theQuietTimeRunsOnceAfterTheLastChange()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        FaultRecorder faults;
        form.autoUpdate().SetEnabled(true);
        RunLog log(form.autoUpdate());
        QElapsedTimer sinceLast;
        // The three waits add up to about one quiet time, so a timer that ran on from the first
        // change would be due by the end of the loop.
        for (const char* text : {"30", "40", "50"}) {
            Control<QLineEdit>(form, "Text2")->setText(QString::fromLatin1(text));
            sinceLast.start();
            QTest::qWait(rlc::AutoUpdate::kQuietMs / 3);
            QVERIFY(log.events.empty()); // each change restarts the quiet time
        }
        // Still -1 if the slot below was never called, which then fails the comparison with
        // kQuietMs.
        qint64 quiet = -1;
        connect(&form.autoUpdate(), &rlc::AutoUpdate::runStarted, this, [&] { quiet = sinceLast.elapsed(); });
        QTRY_COMPARE(log.events, (std::vector<int>{1, -1}));
        QVERIFY2(quiet >= rlc::AutoUpdate::kQuietMs, qPrintable(QString::number(quiet)));
        // Half of the 4.00E+00 that the default R = 25 gives, since Qris goes as 1/R.
        QCOMPARE(Text(form, "Label5"), QStringLiteral("2.00E+00")); // Qris for R = 50
        QCOMPARE(Text(form, "Label12"), QStringLiteral("1.29E-01"));
        QVERIFY(faults.messages().isEmpty());
        QVERIFY(!rlc::PlotWindow::Instance()); // no plot window open: no graph
    }

    // The slow run is cancelled rather than waited for. Its results must read Cancelled and then
    // Finished, and the order of events must show that run 1 had ended before run 2 began.
    void theLatestChangeWinsWithoutAModalBox()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        form.show();
        FaultRecorder faults;
        rlc::AdjustmentsWindow& window = OpenAdjustments(form);
        Control<QCheckBox>(window, "AutoUpdateCheck")->setChecked(true);
        RunLog log(form.autoUpdate());
        int progress = 0; // reports of progress, which a long run sends to the window instead of a dialog
        connect(&form.autoUpdate(), &rlc::AutoUpdate::progressChanged, this, [&] { ++progress; });
        // Once the slow run is under way, a newer change: the slow one must unwind before the newer one starts.
        connect(&form.autoUpdate(), &rlc::AutoUpdate::runStarted, this, [&](int run) {
            // Only run 1 plants a newer change; run 2 must be left alone to finish.
            if (run == 1)
                QTimer::singleShot(400, &form, [&] { Control<QLineEdit>(form, "Text8")->setText(QStringLiteral("5")); });
        });
        ModalWatch modal;
        // This edit and the next are made with no event loop between them, so they fall into one
        // quiet time and start one run, not two.
        Control<QLineEdit>(form, "Text2")->setText(QString::fromLatin1(kSlowR));
        Control<QLineEdit>(form, "Text8")->setText(QString::fromLatin1(kManyPeriods));
        QTRY_VERIFY_WITH_TIMEOUT(log.events.size() == 4, 20000);
        // Two more quiet times, so that a third run started by mistake would be in the log when it
        // is compared.
        QTest::qWait(2 * rlc::AutoUpdate::kQuietMs);
        QCOMPARE(log.events, (std::vector<int>{1, -1, 2, -2}));
        QCOMPARE(log.results, (std::vector<rlc::CommandResult>{rlc::CommandResult::Cancelled, rlc::CommandResult::Finished}));
        QVERIFY(!modal.seen);
        QVERIFY(faults.messages().isEmpty());
        QVERIFY(progress > 0);
        // Run 2 takes the fields as they stand when it starts: the 5 typed during run 1 and the R
        // typed before it.
        QCOMPARE(state.parameters.NP, 5);
        QCOMPARE(state.parameters.R, 0.63);
        QVERIFY(!Text(form, "Label12").isEmpty());
    }

    void aDragIsFollowedWithoutCancelling()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        form.show();
        FaultRecorder faults;
        Control<QLineEdit>(form, "Text2")->setText(QString::fromLatin1(kSlowR)); // runs long enough to report progress
        // 200 periods last long enough for progress to be reported, yet let the run finish by
        // itself, which it must do here because changes during a drag do not cancel.
        Control<QLineEdit>(form, "Text8")->setText(QStringLiteral("200"));
        rlc::AdjustmentsWindow& window = OpenAdjustments(form);
        rlc::AutoUpdate& update = form.autoUpdate();
        update.SetEnabled(true);
        RunLog log(update);
        // The hand moves on while the first update runs: that update finishes, and the next reads the latest value.
        bool moved = false;
        connect(&update, &rlc::AutoUpdate::progressChanged, this, [&](int percent) {
            // The exchange lets only the first report above 0 % change E; later reports, those of
            // run 2 included, find `moved` already true.
            if (percent > 0 && !std::exchange(moved, true))
                Control<QLineEdit>(form, "Text1")->setText(QStringLiteral("9"));
        });
        auto* slider = Control<QSlider>(window, "SliderL");
        // Holds the slider down from code, without a mouse. setSliderDown() emits sliderPressed
        // and sliderReleased as a real drag does.
        slider->setSliderDown(true);
        QVERIFY(update.dragging());
        // L is typed into its field while the slider is held, so the value to expect is exactly
        // 0.101 and does not depend on the rounding of a slider position.
        Control<QLineEdit>(form, "Text6")->setText(QStringLiteral("0.101"));
        QVERIFY(!update.waitingForQuiet()); // no quiet time to wait for during a drag
        QTRY_VERIFY_WITH_TIMEOUT(log.events.size() == 4, 20000);
        QVERIFY(moved);
        QCOMPARE(log.events, (std::vector<int>{1, -1, 2, -2}));
        QCOMPARE(log.results, (std::vector<rlc::CommandResult>{rlc::CommandResult::Finished, rlc::CommandResult::Finished}));
        // Run 2 must hold both changes: L from before run 1 and E from the middle of it.
        QCOMPARE(state.parameters.E, 9.0);
        QCOMPARE(state.parameters.L, 0.101);
        // Let go with every position computed: nothing more runs.
        slider->setSliderDown(false);
        QVERIFY(!update.dragging());
        // A release that asked for one more update would have started it within this wait.
        QTest::qWait(2 * rlc::AutoUpdate::kQuietMs);
        QCOMPARE(log.events.size(), std::size_t{4});
        // Not dragged, a change waits for the quiet time again.
        Control<QLineEdit>(form, "Text1")->setText(QStringLiteral("10"));
        QVERIFY(update.waitingForQuiet());
        // Events 5 and 6 are the one run that the change of E back to 10 starts.
        QTRY_VERIFY_WITH_TIMEOUT(log.events.size() == 6, 20000);
        QVERIFY(faults.messages().isEmpty());
    }

    void letGoRunsTheLastPosition()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        form.show();
        rlc::AdjustmentsWindow& window = OpenAdjustments(form);
        rlc::AutoUpdate& update = form.autoUpdate();
        update.SetEnabled(true);
        RunLog log(update);
        auto* slider = Control<QSlider>(window, "SliderR");
        slider->setSliderDown(true);
        // A change as the hand lets go, before the update it started has run: the last update follows the release.
        Control<QLineEdit>(form, "Text2")->setText(QStringLiteral("30"));
        // No event loop runs between the edit and this release, so the update has had no chance to
        // start. The release must neither drop it nor add a second one for the same value.
        slider->setSliderDown(false);
        QTRY_VERIFY(log.events.size() == 2);
        QCOMPARE(state.parameters.R, 30.0);
        QTest::qWait(2 * rlc::AutoUpdate::kQuietMs);
        QCOMPARE(log.events.size(), std::size_t{2}); // once, not twice
    }

    void aButtonDuringAnAutomaticUpdateRunsOnceItHasUnwound()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        form.show();
        FaultRecorder faults;
        form.autoUpdate().SetEnabled(true);
        RunLog log(form.autoUpdate());
        // Filled once at each start and each end, so it lines up with the events: [0] and [1] are
        // the start and end of run 1, [2] and [3] those of run 2.
        QStringList peakAt; // the peak shown as each run starts and ends
        connect(&form.autoUpdate(), &rlc::AutoUpdate::runStarted, this, [&](int run) {
            peakAt.append(Text(form, "Label12"));
            // Run 2 gets no click of its own, or it would be cancelled in turn and the test would
            // not come to rest.
            if (run == 1)
                QTimer::singleShot(300, &form, [&] {
                    // The edit and the click come in one timer call, while run 1 is under way. The
                    // edit shortens the work to 5 periods, so the button's compute and run 2 are
                    // both short.
                    Control<QLineEdit>(form, "Text8")->setText(QStringLiteral("5"));
                    QTest::mouseClick(Control(form, "Command1"), Qt::LeftButton);
                });
        });
        connect(&form.autoUpdate(), &rlc::AutoUpdate::runEnded, this, [&] { peakAt.append(Text(form, "Label12")); });
        ModalWatch modal;
        Control<QLineEdit>(form, "Text2")->setText(QString::fromLatin1(kSlowR));
        Control<QLineEdit>(form, "Text8")->setText(QString::fromLatin1(kManyPeriods));
        QTRY_VERIFY_WITH_TIMEOUT(log.events.size() == 4, 20000);
        QCOMPARE(log.events, (std::vector<int>{1, -1, 2, -2}));
        QCOMPARE(log.results.front(), rlc::CommandResult::Cancelled);
        // The button's compute ran after the cancelled update had unwound and before the next one started.
        QCOMPARE(peakAt.size(), 4);
        // Still empty as run 1 ends: the cancelled run wrote no peak, and the button's compute had
        // not begun.
        QVERIFY(peakAt[0].isEmpty() && peakAt[1].isEmpty());
        QVERIFY(!peakAt[2].isEmpty());
        QVERIFY(!modal.seen);
        QVERIFY(faults.messages().isEmpty());
        // The 100000 periods of the cancelled run are not what the state holds at the end.
        QCOMPARE(state.parameters.NP, 5);
    }

    // Sends Esc to Regolazioni 300 ms into a run too long to end by itself, so the two events and
    // the Cancelled result can only come from the key.
    void escInRegolazioniCancels()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        form.show();
        FaultRecorder faults;
        rlc::AdjustmentsWindow& window = OpenAdjustments(form);
        form.autoUpdate().SetEnabled(true);
        RunLog log(form.autoUpdate());
        connect(&form.autoUpdate(), &rlc::AutoUpdate::runStarted, this, [&] {
            QTimer::singleShot(300, &window, [&] { QTest::keyClick(&window, Qt::Key_Escape); });
        });
        ModalWatch modal;
        Control<QLineEdit>(form, "Text2")->setText(QString::fromLatin1(kSlowR));
        Control<QLineEdit>(form, "Text8")->setText(QString::fromLatin1(kManyPeriods));
        // Two events are one run. No field changes after Esc, so no other run is due.
        QTRY_VERIFY_WITH_TIMEOUT(log.events.size() == 2, 20000);
        QCOMPARE(log.results, (std::vector<rlc::CommandResult>{rlc::CommandResult::Cancelled}));
        QVERIFY(window.isVisible()); // Esc stopped the run; it closes the window only when nothing runs
        QVERIFY(!modal.seen);
        QVERIFY(Text(form, "Label12").isEmpty());
        // NP is still 0, as in a state that has computed nothing: a cancelled run does not leave
        // its 100000 periods in the state.
        QCOMPARE(state.parameters.NP, 0);
        // The bar must go back to 0 on cancelling, or it would show the progress of a run that no
        // longer exists.
        QCOMPARE(Control<QProgressBar>(window, "UpdateProgress")->value(), 0);
    }

    // Each row spoils one field; the message is only the beginning of the expected text, so that a
    // remedy may follow it. Text4 holds N, and both 3 and 20 are too few steps for the default
    // circuit: the remedy for 20 asks for at least 26.
    void aFaultIsOneLineAndTheLastGoodResultsStay_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("a field half typed") << "Text2" << "2e" << "Numero non valido nel campo R: \"2e\"";
        QTest::newRow("an unstable step") << "Text4" << "3" << "Simulazione instabile con N = 3";
        QTest::newRow("an unstable step, its remedy shown") << "Text4" << "20" << "Simulazione instabile con N = 20";
        QTest::newRow("f zero") << "Text7" << "0" << "Divisione per zero nel calcolo di dt = (1/f)/N.";
    }

    void aFaultIsOneLineAndTheLastGoodResultsStay()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        form.show();
        FaultRecorder faults;
        QTest::mouseClick(Control(form, "Command2"), Qt::LeftButton); // the graph the update will follow
        QTest::mouseClick(Control(form, "Command1"), Qt::LeftButton);
        // Holds the picture from before the fault. QImage copies on write, so later painting in
        // the plot area does not change this one.
        const QImage drawing = rlc::PlotWindow::Instance()->plotArea()->image();
        rlc::AdjustmentsWindow& window = OpenAdjustments(form);
        form.autoUpdate().SetEnabled(true);
        RunLog log(form.autoUpdate());
        ModalWatch modal;

        Control<QLineEdit>(form, qPrintable(field))->setText(text);
        // Waits for the end of the run as well as its start; results.back() on the next line needs
        // a run that has ended.
        QTRY_COMPARE(log.events.size(), std::size_t{2});
        QCOMPARE(log.results.back(), rlc::CommandResult::Faulted);
        QVERIFY(faults.messages().isEmpty());
        QVERIFY(!modal.seen);
        auto* status = Control<QLabel>(window, "UpdateStatus");
        QVERIFY2(status->toolTip().startsWith(message), qPrintable(status->toolTip()));
        QVERIFY(!status->text().contains(QLatin1Char('\n')));
        // The whole message, wrapped in the window, its remedy included.
        QVERIFY(status->wordWrap());
        QCOMPARE(status->text(), status->toolTip());
        // Only the row with N = 20 pins down the remedy and its number; the other rows leave the
        // end of the message open.
        if (text == QLatin1String("20"))
            QVERIFY2(status->text().contains(QStringLiteral("usare N ≥ 26")), qPrintable(status->text()));
        // The label gets its new height when the layout next handles events, so this is retried
        // rather than checked once.
        QTRY_VERIFY(status->height() >= status->heightForWidth(status->width())); // every line shown
        QVERIFY(Control(form, qPrintable(field))->toolTip().isEmpty()); // the window shows it: no tooltips
        // The peak and Qris are those the click on Command1 computed from the default fields,
        // before the fault.
        QCOMPARE(Text(form, "Label12"), QStringLiteral("2.61E-01"));
        QCOMPARE(Text(form, "Label5"), QStringLiteral("4.00E+00"));
        QCOMPARE(rlc::PlotWindow::Instance()->plotArea()->image(), drawing);

        // Mended, the next update clears the line.
        Control<QLineEdit>(form, qPrintable(field))->setText(QString::fromStdString(rlc::DefaultTexts().*
            std::find_if(rlc::kParameterFields.begin(), rlc::kParameterFields.end(),
                         [&](const auto& f) { return QLatin1String(ObjectNameOf(f)) == field; })->text));
        // Events 3 and 4 belong to the run that the mended field starts, so the log is not reset
        // between the two halves.
        QTRY_COMPARE(log.events.size(), std::size_t{4});
        QCOMPARE(log.results.back(), rlc::CommandResult::Finished);
        QVERIFY(status->text().isEmpty());
    }

    void withRegolazioniClosedAFaultIsInTheTooltips()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        FaultRecorder faults;
        Control(form, "Label12")->setToolTip(QStringLiteral("kept")); // a tooltip of its own stays as it was
        form.autoUpdate().SetEnabled(true);
        RunLog log(form.autoUpdate());
        Control<QLineEdit>(form, "Text3")->setText(QStringLiteral("1e-5x"));
        QTRY_COMPARE(log.events.size(), std::size_t{2});
        const QString message = QStringLiteral("Numero non valido nel campo C: \"1e-5x\"");
        // With no Regolazioni window to show the line, the message goes to the tooltips of the
        // field at fault and of the results, which are now out of date. Text2 reads well and gets
        // none.
        QVERIFY2(Control(form, "Text3")->toolTip().startsWith(message), qPrintable(Control(form, "Text3")->toolTip()));
        QVERIFY(Control(form, "Label5")->toolTip().startsWith(message));
        // The label's own tooltip comes first and the message follows on a new line, so the
        // message can be taken away again without losing "kept".
        QVERIFY(Control(form, "Label12")->toolTip().startsWith(QStringLiteral("kept\n") + message));
        QVERIFY(Control(form, "Text2")->toolTip().isEmpty());
        QVERIFY(faults.messages().isEmpty());

        Control<QLineEdit>(form, "Text3")->setText(QStringLiteral("10u"));
        QTRY_COMPARE(log.events.size(), std::size_t{4});
        QVERIFY(Control(form, "Text3")->toolTip().isEmpty());
        // The compute that ran once the field reads again gives the results their notes on the exact solution.
        QCOMPARE(Control(form, "Label5")->toolTip(), QStringLiteral("formula esatta: Qris = 2π·fris·L/R"));
        QVERIFY(Control(form, "Label12")->toolTip().startsWith(QStringLiteral("soluzione esatta del circuito: ")));
    }

    // The field typed in and the field that gets the message can differ. With f = 1 and N = 1000
    // the step is (1/1)/1000 = 1e-3 s, too long for this circuit; a larger N shortens it without
    // changing the frequency asked for, so Text4 gets the tooltip.
    void withRegolazioniClosedTheFieldToMendHasTheFault_data()
    {
        QTest::addColumn<QString>("field");  // where the text is typed
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("faulty"); // the field whose tooltip tells of the fault
        QTest::addColumn<QString>("message");
        QTest::newRow("the field it names") << "Text1" << "1x" << "Text1" << "Numero non valido nel campo E: \"1x\"";
        QTest::newRow("a step too long after f: N mends it")
            << "Text7" << "1" << "Text4" << "Simulazione instabile con N = 1000: il passo dt = 1.0000E-03 s";
    }

    void withRegolazioniClosedTheFieldToMendHasTheFault()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, faulty);
        QFETCH(QString, message);
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        FaultRecorder faults;
        form.autoUpdate().SetEnabled(true);
        RunLog log(form.autoUpdate());
        Control<QLineEdit>(form, qPrintable(field))->setText(text);
        QTRY_COMPARE(log.events.size(), std::size_t{2});
        QCOMPARE(log.results.back(), rlc::CommandResult::Faulted);
        // Goes through the whole table of fields, not only the faulty one, so a message shown on a
        // second field fails too.
        for (const rlc::FieldView& view : rlc::kFieldViews) {
            // data() is handed on as a C string, so the names in kFieldViews must end in a null
            // character, as string literals do.
            const QString tip = Control(form, view.objectName.data())->toolTip();
            // Comparing the two answers checks both directions at once: the faulty field must have
            // the message and the others must not.
            QVERIFY2(tip.startsWith(message) == (QLatin1String(view.objectName) == faulty),
                     qPrintable(QLatin1String(view.objectName) + QStringLiteral(": ") + tip));
        }
        QVERIFY(faults.messages().isEmpty());
    }

    void eachUpdateRedrawsOnAFreshFrame_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::newRow("steady state") << "Command2" << "Forme d'onda a regime";
        QTest::newRow("transient") << "Command3" << "Forme d'onda con transitorio iniziale";
    }

    void eachUpdateRedrawsOnAFreshFrame()
    {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        form.show();
        FaultRecorder faults;
        QTest::mouseClick(Control(form, qPrintable(button)), Qt::LeftButton);
        form.autoUpdate().SetEnabled(true);
        RunLog log(form.autoUpdate());
        for (const char* text : {"50", "100"}) {
            Control<QLineEdit>(form, "Text2")->setText(QString::fromLatin1(text));
            // The first character tells the two texts apart: one result is awaited after 50, two
            // after 100. Without waiting here both changes could fall into one quiet time and give
            // a single redraw, and the test would not see whether graphs pile up.
            QTRY_COMPARE(log.results.size(), std::size_t{text[0] == '5' ? 1u : 2u});
        }
        QCOMPARE(log.results.back(), rlc::CommandResult::Finished);
        const QImage automatic = rlc::PlotWindow::Instance()->plotArea()->image();
        QCOMPARE(Text(*rlc::PlotWindow::Instance(), "Label1"), caption);

        // The same graph drawn once by its button on a new plot window: nothing of the earlier graphs piled up.
        form.autoUpdate().SetEnabled(false);
        // Updating is already off, so the button alone draws on the new window. The deferred
        // delete has to run before the click, or the button could find the old window with its
        // graphs.
        rlc::PlotWindow::Instance()->close();
        rlc::testing_support::ProcessDeferredDeletes();
        QTest::mouseClick(Control(form, qPrintable(button)), Qt::LeftButton);
        QCOMPARE(automatic, rlc::PlotWindow::Instance()->plotArea()->image());

        // The buttons still pile graphs up.
        Control<QLineEdit>(form, "Text2")->setText(QStringLiteral("50"));
        // The frame already holds the graph for R = 100, and the button draws R = 50 over it, so
        // the picture must change.
        QTest::mouseClick(Control(form, qPrintable(button)), Qt::LeftButton);
        QVERIFY(automatic != rlc::PlotWindow::Instance()->plotArea()->image());
        QVERIFY(faults.messages().isEmpty());
    }

    // An empty status also marks the row that succeeds: the test derives from it whether the stale
    // mark shows and how many points the curve has.
    void theResonanceCurveFollowsTheFields_data()
    {
        QTest::addColumn<QString>("from");     // the window's "da [Hz]", or empty to leave it
        QTest::addColumn<QString>("listed");   // the parameters the window lists afterwards
        QTest::addColumn<QString>("status");   // the line in Regolazioni afterwards
        QTest::addColumn<rlc::CommandResult>("result");
        QTest::newRow("R changed: the curve computed again")
            << "" << "R = 50 ohm" << "" << rlc::CommandResult::Finished;
        QTest::newRow("a bound that does not read: one line in Regolazioni, the curve kept")
            << "x" << "R = 25 ohm"
            << "Numero non valido nel campo da: \"x\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m o 4k7."
            << rlc::CommandResult::Faulted;
    }

    void theResonanceCurveFollowsTheFields()
    {
        QFETCH(QString, from);
        QFETCH(QString, listed);
        QFETCH(QString, status);
        QFETCH(rlc::CommandResult, result);
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        form.show();
        FaultRecorder faults;
        rlc::ResonanceWindow& resonance = OpenResonance(form);
        rlc::AdjustmentsWindow& window = OpenAdjustments(form);
        Control<QCheckBox>(window, "AutoUpdateCheck")->setChecked(true);
        // Points enough that the sweep outlasts the progress dialog's delay, were it to open one.
        Control<QLineEdit>(resonance, "PointsField")->setText(QStringLiteral("5000"));
        if (!from.isEmpty())
            Control<QLineEdit>(resonance, "FromField")->setText(from);
        RunLog log(form.autoUpdate());
        ModalWatch modal;
        // No event loop runs between this edit and those of the resonance window above, so one run
        // takes them together and two events are enough.
        Control<QLineEdit>(form, "Text2")->setText(QStringLiteral("50"));
        // The curve counts as stale from the change itself, before the quiet time is over and a
        // run starts.
        QVERIFY(Control(resonance, "StaleLabel")->isVisibleTo(&resonance));
        QTRY_VERIFY_WITH_TIMEOUT(log.events.size() == 2, 20000);
        QCOMPARE(log.results, std::vector{result});
        QVERIFY(!modal.seen);
        QVERIFY(faults.messages().isEmpty());
        QCOMPARE(Text(form, "Label5"), QStringLiteral("2.00E+00")); // the results followed the fields first
        QVERIFY2(Text(resonance, "ParametersLabel").contains(listed), qPrintable(Text(resonance, "ParametersLabel")));
        // After a good run the mark is gone and the curve has the 5000 points asked for. After the
        // fault the old curve stays, with its 200 points and R = 25, and stays marked as stale.
        QCOMPARE(Control(resonance, "StaleLabel")->isVisibleTo(&resonance), !status.isEmpty());
        QCOMPARE(resonance.plot()->chart()->curve().sweep.points.size(), std::size_t{status.isEmpty() ? 5000u : 200u});
        QCOMPARE(Control<QLabel>(window, "UpdateStatus")->toolTip(), status);
    }

    void aNewerChangeCancelsAnOlderResonanceCurve()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        form.show();
        FaultRecorder faults;
        rlc::ResonanceWindow& resonance = OpenResonance(form);
        form.autoUpdate().SetEnabled(true);
        // A sweep of minutes at first; the newer change asks for a short one.
        Control<QLineEdit>(resonance, "PointsField")->setText(QStringLiteral("100000"));
        RunLog log(form.autoUpdate());
        QStringList listed; // the parameters the window lists as each run ends
        connect(&form.autoUpdate(), &rlc::AutoUpdate::runEnded, this,
                [&] { listed.append(Text(resonance, "ParametersLabel")); });
        // The compute and the graph take a few milliseconds: 300 ms into the run, the sweep is under way.
        connect(&form.autoUpdate(), &rlc::AutoUpdate::runStarted, this, [&](int run) {
            if (run == 1)
                QTimer::singleShot(300, &form, [&] {
                    // Both edits are made in one timer call, so the run that follows sees them
                    // together: 50 points at R = 40, done quickly.
                    Control<QLineEdit>(resonance, "PointsField")->setText(QStringLiteral("50"));
                    Control<QLineEdit>(form, "Text2")->setText(QStringLiteral("40"));
                });
        });
        ModalWatch modal;
        Control<QLineEdit>(form, "Text2")->setText(QStringLiteral("30"));
        // Within this wait the first sweep cannot end by itself, so reaching four events means
        // that the change of R stopped it.
        QTRY_VERIFY_WITH_TIMEOUT(log.events.size() == 4, 20000);
        QTest::qWait(2 * rlc::AutoUpdate::kQuietMs);
        QCOMPARE(log.events, (std::vector<int>{1, -1, 2, -2}));
        QCOMPARE(log.results, (std::vector<rlc::CommandResult>{rlc::CommandResult::Cancelled, rlc::CommandResult::Finished}));
        // As run 1 ends the window still lists R = 25, from the curve made when it was opened,
        // although the field has held 30 and by then holds 40.
        QCOMPARE(listed.size(), 2);
        QVERIFY2(listed[0].contains(QStringLiteral("R = 25 ohm")), qPrintable(listed[0])); // the cancelled one showed nothing
        QVERIFY2(listed[1].contains(QStringLiteral("R = 40 ohm")), qPrintable(listed[1]));
        // The count shows that the curve on screen is the one run 2 asked for, with nothing of the
        // long sweep in it.
        QCOMPARE(resonance.plot()->chart()->curve().sweep.points.size(), std::size_t{50});
        QVERIFY(!modal.seen);
        QVERIFY(faults.messages().isEmpty());
    }

    // The expected end of run 2 depends on why it runs. With a changed field it has only 5 periods
    // to do and finishes. Without one it is the slow update once more, which the test stops by
    // switching updating off, hence Cancelled.
    void anExportDuringAnAutomaticUpdateRunsOnceItHasUnwound_data()
    {
        QTest::addColumn<bool>("resonanceWindow"); // the export of the resonance window, or of the plot window
        QTest::addColumn<bool>("changed");         // a field changed with the export
        QTest::addColumn<int>("rows");
        QTest::addColumn<rlc::CommandResult>("after"); // how the update after the export ended
        QTest::newRow("plot window, with a change: the quiet time runs it")
            << false << true << 1000 << rlc::CommandResult::Finished;
        QTest::newRow("plot window, alone: the cancelled update runs again")
            << false << false << 1000 << rlc::CommandResult::Cancelled;
        // The resonance curve's 200 points and the 5 simulated at the exact curve's maxima (fris, fris/3, … fris/9).
        QTest::newRow("resonance window, alone: the cancelled update runs again")
            << true << false << 205 << rlc::CommandResult::Cancelled;
    }

    void anExportDuringAnAutomaticUpdateRunsOnceItHasUnwound()
    {
        QFETCH(bool, resonanceWindow);
        QFETCH(bool, changed);
        QFETCH(int, rows);
        QFETCH(rlc::CommandResult, after);
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        form.show();
        FaultRecorder faults;
        QWidget* exporting = nullptr;
        // Each window gets its curve or graph before updating is switched on, so there is
        // something to export although run 1 never completes.
        if (resonanceWindow) {
            exporting = &OpenResonance(form);
        } else {
            QTest::mouseClick(Control(form, "Command2"), Qt::LeftButton);
            exporting = rlc::PlotWindow::Instance();
        }
        form.autoUpdate().SetEnabled(true);
        RunLog log(form.autoUpdate());
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("campioni.csv"));
        std::vector<int> eventsAtExport;
        // Starts as true, so that the check below fails if the export never asks for a file name.
        bool runningAtExport = true;
        // Takes the place of the save dialog and answers at once. The export calls it before
        // writing, which makes it the point to note how far the log had come and whether an update
        // was still running.
        rlc::SetSaveNameChooser([&](QWidget*, const QString&, const QString&, const QString&, QString*) {
            eventsAtExport = log.events;
            runningAtExport = form.autoUpdate().running();
            return name;
        });
        connect(&form.autoUpdate(), &rlc::AutoUpdate::runStarted, this, [&](int run) {
            if (run == 1)
                QTimer::singleShot(300, &form, [&] {
                    // In the rows without a change nothing but the update that was cut short can
                    // ask for run 2, so its start shows that cancelled work is taken up again.
                    if (changed)
                        Control<QLineEdit>(form, "Text8")->setText(QStringLiteral("5"));
                    Control<QAction>(*exporting, "ExportSamples")->trigger();
                });
            else if (!changed)
                form.autoUpdate().SetEnabled(false); // the slow update again: stopped once seen to start
        });
        ModalWatch modal;
        Control<QLineEdit>(form, "Text2")->setText(QString::fromLatin1(kSlowR));
        Control<QLineEdit>(form, "Text8")->setText(QString::fromLatin1(kManyPeriods));
        QTRY_VERIFY_WITH_TIMEOUT(log.events.size() == 4, 20000);
        // Gives a third run time to show itself, after a change as well as after switching off.
        QTest::qWait(2 * rlc::AutoUpdate::kQuietMs);
        // The export ran after the update it cancelled had unwound, and before the next one started.
        QCOMPARE(eventsAtExport, (std::vector<int>{1, -1}));
        QVERIFY(!runningAtExport);
        QCOMPARE(log.events, (std::vector<int>{1, -1, 2, -2}));
        QCOMPARE(log.results, (std::vector<rlc::CommandResult>{rlc::CommandResult::Cancelled, after}));
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Each row and the header end in a line end: 205 rows make 206. The slow run's samples
        // must not be among them.
        QCOMPARE(file.readAll().count('\n'), rows + 1); // what the window showed, its added points too, with its header
        QVERIFY(!modal.seen);
        QVERIFY(faults.messages().isEmpty());
    }
};

// Provides main() with the QApplication that the widgets need. The class has Q_OBJECT inside a
// .cpp file, so the output of moc has to be included here, after the class.
QTEST_MAIN(AdjustmentsTest)
#include "adjustments_test.moc"
