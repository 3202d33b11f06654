// Hostile texts in every field, through the real windows: each command ends in its result, one message, or a cancel.

#include "circuit_parameters.h"
#include "fault.h"
#include "main_window.h"
#include "plot_window.h"
#include "graph_drawing.h"
#include "simulation_state.h"
#include "window_test_support.h"

#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>
#include <vector>

using rlc::testing_support::FaultRecorder;
using rlc::testing_support::ProcessDeferredDeletes;

namespace {

// What a command may leave in the shared state, for telling "unchanged" from "replaced" and from a mixture.
struct Snapshot {
    rlc::CircuitParameters parameters;
    double dt = 0.0;
    rlc::ResonanceFigures resonance;
    double iseriePicco = 0.0;
    // A copy of the values, since the next command may overwrite the buffers this was taken from.
    std::vector<double> iserie;

    explicit Snapshot(const rlc::SimulationState& m)
        : parameters(m.parameters), dt(m.dt), resonance(m.resonance), iseriePicco(m.iseriePicco),
          iserie(m.buffers.iserie().begin(), m.buffers.iserie().end())
    {
    }

    // Exact equality is intended: an untouched state gives back the very same doubles. A NaN
    // differs even from itself, so one in dt, in the peak or in the current would make an
    // unchanged state look replaced.
    bool operator==(const Snapshot& o) const
    {
        return parameters == o.parameters && dt == o.dt && resonance == o.resonance && iseriePicco == o.iseriePicco &&
               iserie == o.iserie;
    }
};

// The failure texts give the command as its number here: 0 for Compute, 1 for SteadyState, 2 for
// Transient.
enum class Command { Compute, SteadyState, Transient };

// Each field of the main window with the text it opens with.
const std::pair<const char*, std::string rlc::ParameterTexts::*> kFields[] = {
    {"Text1", &rlc::ParameterTexts::E}, {"Text2", &rlc::ParameterTexts::R}, {"Text3", &rlc::ParameterTexts::C},
    {"Text6", &rlc::ParameterTexts::L}, {"Text7", &rlc::ParameterTexts::f}, {"Text4", &rlc::ParameterTexts::N},
    {"Text8", &rlc::ParameterTexts::NP}};

// Values at the edges of double and of a 32-bit int, one beyond each, and texts that are not plain
// numbers. 2147483646 still fits an int, but the N + 2 elements the buffers need do not. The bytes
// are UTF-8.
const char* const kHostileTexts[] = {
    "0", "-0", "-1", "5e-324", "2.2250738585072014e-308", "1.7976931348623157e308", "-1.7976931348623157e308",
    "1e400", "2147483647", "-2147483648", "2147483648", "2147483646", "3", "1,5", "abc", "", "   ", "\t7 ",
    "\xEF\xBC\x91\xEF\xBC\x92", /* fullwidth digits */ "\xC3\xA9", "1e-5 x", "nan", "inf", "0x10", "4k7", "1M",
};

} // namespace

// Runs 7 fields times 26 texts times 3 commands, 546 in all, on one window and one state. What a
// command leaves behind is the starting point of the next, so each is judged against a snapshot
// taken just before it.
class SweepTest : public QObject {
    Q_OBJECT

private slots:
    void hostileTextsInEveryField()
    {
        // No machine must be asked for more than this, whatever N a text gives.
        const rlc::testing_support::MemoryProbeGuard probe(std::uint64_t{512} << 20);
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        form.show();
        FaultRecorder faults;

        bool cancelled = false;
        QTimer cancel; // a run long enough to show its progress dialog is stopped at once
        // A click returns only when its command has ended, so the cancel must come from inside:
        // the timer fires while the progress dialog lets events through. The lambda refers to the
        // local flag, which is declared before the timer and so outlives it.
        connect(&cancel, &QTimer::timeout, this, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QProgressDialog*>(widget); dialog && dialog->isVisible()) {
                    cancelled = true;
                    dialog->cancel();
                }
        });
        cancel.start(10);

        int cases = 0, faulted = 0, cancels = 0;
        const rlc::ParameterTexts defaults = rlc::DefaultTexts();
        for (const auto& [field, unused] : kFields) {
            for (const char* text : kHostileTexts) {
                // All fields go back to their defaults first, so that a single hostile text is at
                // work in each case.
                for (const auto& [name, member] : kFields)
                    form.findChild<QLineEdit*>(QString::fromLatin1(name))->setText(QString::fromStdString(defaults.*member));
                form.findChild<QLineEdit*>(QString::fromLatin1(field))->setText(QString::fromUtf8(text));
                // Read back from the window, so the expectation below rests on what the fields
                // hold and not on the raw text put in.
                const rlc::ParameterTexts texts = form.Texts();

                for (Command command : {Command::Compute, Command::SteadyState, Command::Transient}) {
                    const QByteArray where = QByteArray(field) + " = \"" + text + "\", command " +
                                             QByteArray::number(static_cast<int>(command));
                    const Snapshot before(state);
                    faults.clear();
                    cancelled = false;
                    const char* button = command == Command::Compute       ? "Command1"
                                         : command == Command::SteadyState ? "Command2"
                                                                           : "Command3";
                    QTest::mouseClick(form.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
                    ++cases;

                    // The expectation comes from running the same reading and computing functions
                    // outside the window. The first one to throw gives the message the window must
                    // show; the resonance is worked out only for Compute, so only there may its
                    // fault be expected.
                    std::optional<QString> expectedFault;
                    // Still empty if the reading itself throws. The branches below that use it are
                    // reached only when nothing was thrown.
                    std::optional<rlc::CircuitParameters> read;
                    try {
                        read = rlc::ReadCircuitParameters(texts);
                        rlc::ComputeTimeStep(*read);
                        if (command == Command::Compute)
                            rlc::ComputeResonance(*read);
                    } catch (const rlc::Fault& fault) {
                        expectedFault = QString::fromUtf8(fault.what());
                    }

                    QVERIFY2(faults.messages().size() <= 1, where);
                    const Snapshot after(state);
                    if (expectedFault) {
                        QVERIFY2(faults.messages().size() == 1, where);
                        QCOMPARE(faults.messages().front(), *expectedFault);
                        // A fault known from the texts alone must be found before the shared state
                        // is touched.
                        QVERIFY2(after == before, where);
                    } else if (!faults.messages().isEmpty()) {
                        const rlc::PlotWindow* plot = rlc::PlotWindow::Instance(); // a compute command may fault with none open
                        // The texts were valid, yet the command faulted on the way. A transient
                        // may then have finished some slots: the state holds the new parameters,
                        // and its peak must be that of the last slot drawn. Any other mixture of
                        // old and new fails.
                        const bool partial = command == Command::Transient && plot && state.parameters == *read &&
                                             !plot->drawing().drawn().slotPeaks.empty() &&
                                             state.iseriePicco == plot->drawing().drawn().slotPeaks.back();
                        QVERIFY2(after == before || partial, where);
                    } else if (cancelled) {
                        // A steady-state graph cancelled while drawing has already taken its new state.
                        QVERIFY2(after == before ||
                                     (command == Command::SteadyState && state.parameters == *read),
                                 where);
                    } else {
                        QVERIFY2(state.parameters == *read, where);
                        // The cast comes before the addition, so N + 2 is worked out in size_t and
                        // cannot overflow an int.
                        QVERIFY2(state.buffers.size() == static_cast<std::size_t>(read->N) + 2, where);
                        // With N below 1 there is no step to search for a peak. A transient is
                        // checked by its slots instead, one peak for each of its NP.
                        if (command != Command::Transient && read->N >= 1)
                            QVERIFY2(state.iseriePicco == rlc::FindPeakCurrent(state.buffers, read->N), where);
                        if (command == Command::Transient && read->NP >= 1)
                            QVERIFY2(rlc::PlotWindow::Instance()->drawing().drawn().slotPeaks.size() == static_cast<std::size_t>(read->NP),
                                     where);
                    }
                    faulted += !faults.messages().isEmpty();
                    cancels += cancelled;

                    // The plot may be left from an earlier command, and hovering over it must work
                    // whatever the last one did. The points cover the ends and the inside of the
                    // range 0 to 100 on both axes.
                    if (rlc::PlotWindow* plot = rlc::PlotWindow::Instance()) {
                        // Drops the command's own message, which has been checked and counted by
                        // now, so that what follows can only come from hovering.
                        faults.clear();
                        for (float x : {0.0F, 33.3F, 100.0F})
                            for (float y : {0.0F, 50.0F, 100.0F})
                                plot->UpdateHoverReadout(x, y, QPoint(10, 10));
                        QVERIFY2(faults.messages().isEmpty(), where);
                    }
                }
                // Each text adds three cases, so the count is a multiple of 4 after every fourth
                // text (12, 24, ...). Commands thus run both with a plot window already open and
                // with none.
                if (cases % 4 == 0 && rlc::PlotWindow::Instance()) {
                    QTest::mouseClick(rlc::PlotWindow::Instance()->findChild<QPushButton*>("Command1"), Qt::LeftButton);
                    // Closing leaves the deletion pending; it has to run before Instance() is
                    // expected to be null.
                    ProcessDeferredDeletes();
                    QVERIFY(!rlc::PlotWindow::Instance());
                }
            }
        }
        qInfo("%d commands: %d faults reported, %d cancelled", cases, faulted, cancels);
        QVERIFY(form.isVisible());
        if (rlc::PlotWindow* plot = rlc::PlotWindow::Instance())
            plot->close();
        // Finishes the plot's deletion while the main window and the state still exist; both go at
        // the end of this function.
        ProcessDeferredDeletes();
    }
};

QTEST_MAIN(SweepTest)
#include "sweep_test.moc"
