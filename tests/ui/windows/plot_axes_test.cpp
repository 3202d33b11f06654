/*
 * Tests the numbers written beside the plot's two axes, in the real plot window. A test draws a
 * graph through the commands, changes the view through the window's own named actions and, in most
 * cases, turns the numbered axes on; it then compares the numbers with the view's labels, the
 * figure's marks, the widgets' geometry or grabbed pixels. The helpers ask PlotWindow::Instance()
 * again on each call, because cleanup() closes the window after each test. Other tests turn the
 * axes off again and check that the window's size, pixels or description come back.
 */
#include "commands/commands.h"
#include "export/view_figure.h"
#include "plot/axis_numbers.h"
#include "plot/graph_drawing.h"
#include "plot/plot_area.h"
#include "simulation/simulation_state.h"
#include "widgets/scrolling_client.h"
#include "windows/main_window.h"
#include "windows/plot_window.h"
#include "window_test_support.h"

#include <QAction>
#include <QScreen>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <memory>

using rlc::testing_support::ProcessDeferredDeletes;

namespace {

// Keeps the layout's own order, so a comparison with an expected list also checks that times come
// before currents.
QStringList Texts(const rlc::AxisMarksLayout& layout)
{
    QStringList texts;
    for (const auto& [box, text] : layout.marks)
        texts << text;
    return texts;
}

// Lists the times before the currents, the order in which the layout gives its marks, so both
// overloads can be held against one expected list.
QStringList Texts(const rlc::AxisMarks& marks)
{
    QStringList texts;
    for (const rlc::AxisMark& mark : marks.times)
        texts << mark.text;
    for (const rlc::AxisMark& mark : marks.currents)
        texts << mark.text;
    return texts;
}

} // namespace

// The plot window's numbered axes, written round the plot in room the window makes for them while they are on.
class PlotAxesTest : public QObject {
    Q_OBJECT

private:
    // The state that the graph commands and the main window work on; init() replaces it, so no
    // test inherits parameters or samples from the one before.
    rlc::SimulationState m_state;

    rlc::PlotWindow* Plot() { return rlc::PlotWindow::Instance(); }
    rlc::PlotArea* Area() { return Plot()->plotArea(); }
    // The area's parent. The numbers' boxes, the plot and the controls are compared in its
    // coordinates, so geometry() of its children needs no mapping.
    QWidget* Content() { return Area()->parentWidget(); }
    // Looks an action up by object name; a name that matches nothing gives null, which Run()
    // checks before using the action.
    QAction* ViewAction(const char* name) { return Plot()->findChild<QAction*>(QString::fromLatin1(name)); }

    // Draws with the default parameters and no form, then waits until the window is exposed, since
    // the tests go on to read visibility, geometry and pixels.
    void Graph(bool transient)
    {
        const rlc::ParameterTexts texts = rlc::DefaultTexts();
        if (transient)
            rlc::PlotWithTransient(m_state, texts, nullptr);
        else
            rlc::PlotSteadyState(m_state, texts, nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(Plot()));
        QCoreApplication::processEvents(); // the view follows the slots drawn at the next pause
    }

    // Runs the view's actions named in `steps`: a checkable one is checked, "Shift+wheel" zooms the vertical axis.
    void Run(const QStringList& steps)
    {
        for (const QString& step : steps) {
            if (step == QLatin1String("Shift+wheel")) {
                // The position is counted from inside the border and must lie within the plot, as
                // a wheel turn zooms about the pointer.
                const QPointF at = QPointF(Area()->contentsRect().topLeft()) + QPointF(300, 200);
                // An angle delta of 120 is one notch, so 360 is three. At 1.25 per notch one such
                // step zooms by about 1.95, and two of them by about 3.8.
                QWheelEvent wheel(at, Area()->mapToGlobal(at), QPoint(), QPoint(0, 360), Qt::NoButton,
                                  Qt::ShiftModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(Area(), &wheel);
                continue;
            }
            QAction* action = ViewAction(step.toLatin1().constData());
            QVERIFY2(action, qPrintable(step));
            // setChecked(true) leaves an action that is already on as it is, where trigger() would
            // switch it off; actions without a state can only be triggered.
            if (action->isCheckable())
                action->setChecked(true);
            else
                action->trigger();
        }
    }

    // The drawing inside the border as the screen shows it.
    QImage Shown() { return Area()->grab(Area()->contentsRect()).toImage().convertToFormat(QImage::Format_RGB32); }

    // The content, the window's client area, as the screen shows it.
    QImage Client() { return Content()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

private slots:
    void init() { m_state = rlc::SimulationState{}; }
    void cleanup()
    {
        // A test may have closed the window itself, so there may be none left to close.
        if (Plot())
            Plot()->close();
        // Closing only schedules the deletion; it has to run here, or the next test would find the
        // old window through Instance().
        ProcessDeferredDeletes();
    }

    // The rows cover both kinds of graph and views zoomed in time, in height and in both, as the
    // length and number of the texts change with the range shown.
    void numbersStandRoundThePlot_data()
    {
        QTest::addColumn<bool>("transient");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("steady state, whole view") << false << QStringList{};
        QTest::newRow("steady state, time zoomed 4 times") << false << QStringList{"ZoomIn", "ZoomIn"};
        QTest::newRow("steady state, both axes zoomed") << false << QStringList{"ZoomIn", "Shift+wheel", "Shift+wheel"};
        QTest::newRow("transient, each period on its own peak") << true << QStringList{};
        QTest::newRow("transient, common scale, zoomed") << true << QStringList{"CommonScale", "ZoomIn"};
        // Eight doublings give 2^8 = 256 in time; six notches of 1.25 give about 3.8 in height.
        QTest::newRow("time zoomed 256 times, the vertical 3.8 times") << false
                                          << QStringList{"ZoomIn", "ZoomIn", "ZoomIn", "ZoomIn", "ZoomIn", "ZoomIn",
                                                         "ZoomIn", "ZoomIn", "Shift+wheel", "Shift+wheel"};
    }

    // Checks the layout by its geometry: which numbers there are, where each box lies, the ticks
    // beside them, and finally that the plot's own pixels carry none of it.
    void numbersStandRoundThePlot()
    {
        QFETCH(bool, transient);
        QFETCH(QStringList, steps);
        Graph(transient);
        Run(steps);
        ViewAction("NumberedAxes")->setChecked(true);
        rlc::AxisNumbers* numbers = Plot()->axisNumbers();
        QVERIFY(numbers && numbers->isVisible());
        const rlc::AxisMarksLayout layout = numbers->Layout();
        // The file name carries the pixel ratio and the data row's tag with underscores for
        // spaces, so runs at different scales and rows do not overwrite each other.
        if (const QString shots = qEnvironmentVariable("RLC_AXES_SHOTS"); !shots.isEmpty()) {
            QCoreApplication::processEvents();
            Plot()->grab().save(shots + QStringLiteral("/plot-axes-%1-%2.png")
                                            .arg(Plot()->devicePixelRatioF())
                                            .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));
        }
        // The numbers the view makes, every one of them, in its order: times, then currents.
        QStringList expected;
        for (const rlc::AxisLabel& label : Area()->decoration().labels)
            expected << label.text;
        // Without a lower bound, two empty lists would compare equal below and the loops would
        // check nothing.
        QVERIFY(expected.size() >= 4);
        QCOMPARE(Texts(layout), expected);
        const QRectF plot = QRectF(Area()->geometry());
        const QRectF client = QRectF(Content()->rect());
        const QList<QWidget*> controls = {Plot()->findChild<QLabel*>(QStringLiteral("Label1")),
                                          Plot()->findChild<QPushButton*>(QStringLiteral("Command1"))};
        for (std::size_t k = 0; k < layout.marks.size(); ++k) {
            const auto& [box, text] = layout.marks[k];
            // Outside the plot, border included, inside the client area, clear of every control and number.
            QVERIFY2(!box.intersects(plot), qPrintable(text));
            QVERIFY2(client.contains(box), qPrintable(text));
            for (const QWidget* control : controls)
                QVERIFY2(!box.intersects(QRectF(control->geometry())), qPrintable(text));
            // Each box is compared with the ones before it, so each pair is tested once and no box
            // is tested against itself.
            for (std::size_t j = 0; j < k; ++j)
                QVERIFY2(!box.intersects(layout.marks[j].first), qPrintable(text + QLatin1String(" / ") + layout.marks[j].second));
            // The times under the plot, the currents at its left.
            const bool time = k < static_cast<std::size_t>(std::count_if(
                                      Area()->decoration().labels.begin(), Area()->decoration().labels.end(),
                                      [](const rlc::AxisLabel& l) { return !l.vertical; }));
            // Times come first in the list. In the whole steady view there are 4 times and 7
            // currents, so marks 0 to 3 must lie below the plot and 4 to 10 at its left.
            QVERIFY2(time ? box.top() > plot.bottom() : box.right() < plot.left(), qPrintable(text));
        }
        // A round step's tick at each number, outside the plot.
        QCOMPARE(layout.outerTicks.size(), layout.marks.size());
        // The plot is shrunk by half a pixel on each side, so a tick may end on the border but not
        // within it.
        for (const QLineF& tick : layout.outerTicks)
            QVERIFY(!plot.adjusted(0.5, 0.5, -0.5, -0.5).contains(tick.p2()));
        // None of them over the curves: the drawing shows what the figure's drawing holds, the view without numbers.
        QImage inside = Area()->ShownImage(false).convertToFormat(QImage::Format_RGB32);
        QImage shown = Shown();
        // QCOMPARE on images also compares their device pixel ratios; setting both to 1 leaves
        // only size, format and pixels to differ.
        inside.setDevicePixelRatio(1.0);
        shown.setDevicePixelRatio(1.0);
        QCOMPARE(shown, inside);
    }

    void numbersAreTheFiguresNumbers_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("whole view") << QStringList{}
                                    << QStringList{"0 ms", "20 ms", "40 ms", "60 ms", "-300 mA", "-200 mA", "-100 mA",
                                                   "0 mA", "100 mA", "200 mA", "300 mA"};
        // Two doublings about the middle leave a quarter of 62.89 ms, from 23.58 to 39.31 ms,
        // where a step of 5 ms gives 25, 30 and 35. The current's range is untouched, so its
        // numbers stay.
        QTest::newRow("time zoomed 4 times") << QStringList{"ZoomIn", "ZoomIn"}
                                             << QStringList{"25 ms", "30 ms", "35 ms", "-300 mA", "-200 mA", "-100 mA",
                                                            "0 mA", "100 mA", "200 mA", "300 mA"};
    }

    // Holds one written list against two sources, the window's layout and the marks handed to an
    // exported figure, so the two cannot drift apart.
    void numbersAreTheFiguresNumbers()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, texts);
        Graph(false);
        Run(steps);
        ViewAction("NumberedAxes")->setChecked(true);
        QCOMPARE(Texts(Plot()->axisNumbers()->Layout()), texts);
        const rlc::FigureExtras extras = rlc::ViewFigureExtras(*Area(), Plot()->drawing().drawn());
        QCOMPARE(Texts(rlc::AxisMarks{.times = extras.timeMarks, .currents = extras.currentMarks}), texts);
    }

    // Turns the axes on and off once and compares sizes, places and pixels at each stage; the
    // state before must be taken first, as it is the measure for both.
    void offGivesTheWindowBack()
    {
        Graph(false);
        const QImage before = Client();
        const QSize window = Plot()->size();
        const QSize client = Content()->size();
        // Only direct children are moved by the room made beside the plot. The plot area is among
        // them, so the loop below checks it too.
        const QList<QWidget*> children = Content()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        QList<QRect> places;
        for (const QWidget* child : children)
            places << child->geometry();

        ViewAction("NumberedAxes")->setChecked(true);
        QVERIFY(Plot()->axisNumbers());
        // The window grows by the room it makes, and every control keeps its place beside the plot.
        const QSize grown = Content()->size() - client;
        QVERIFY(grown.width() > 0 && grown.height() > 0);
        // As far as the screen lets it: at a scale of 2 the screen is smaller than the window's design.
        const QSize free = Plot()->screen()->availableGeometry().size();
        // The exact size can be expected only where the grown window fits the screen with 16 to
        // spare across and 48 down; otherwise it must at least not shrink.
        if ((window + grown).width() <= free.width() - 16 && (window + grown).height() <= free.height() - 48)
            QCOMPARE(Plot()->size(), window + grown);
        else
            QVERIFY(Plot()->width() >= window.width() && Plot()->height() >= window.height());
        for (qsizetype k = 0; k < children.size(); ++k) {
            const QPoint moved = children[k]->pos() - places[k].topLeft();
            QCOMPARE(moved.x(), grown.width());
            // Only what starts below the plot moves down. In the design the plot ends at y = 596,
            // so Label1 at 609 moves by the full height and Command1 at 196 only sideways.
            QCOMPARE(moved.y(), places[k].top() > Area()->geometry().bottom() ? grown.height() : 0);
            QCOMPARE(children[k]->size(), places[k].size());
        }
        // Where the screen holds the grown window, the client area shows all of it, with no scroll bar.
        auto* scrolling = Plot()->findChild<rlc::ScrollingClient*>();
        // The scroll bars may hide only after pending layout events, so the check is repeated
        // until it holds or times out.
        if (Plot()->size() == window + grown)
            QTRY_VERIFY(!scrolling->horizontalScrollBar()->isVisible() && !scrolling->verticalScrollBar()->isVisible());
        // The numbers in the room on the left are drawn there.
        const QImage on = Client();
        // RLC_AXES_SHOTS=DIR keeps the window with its numbered axes, to look at.
        if (const QString shots = qEnvironmentVariable("RLC_AXES_SHOTS"); !shots.isEmpty())
            Plot()->grab().save(shots + QStringLiteral("/plot-axes-%1.png").arg(Plot()->devicePixelRatioF()));
        // The strip left of the plot, from the content's top to the plot's bottom edge. It is
        // scaled to device pixels because the image is indexed in those.
        const QSizeF left(Area()->x(), Area()->y() + Area()->height());
        const QRect room(QPoint(0, 0), (left * on.devicePixelRatio()).toSize());
        int ink = 0;
        for (int y = room.top(); y <= room.bottom(); ++y)
            for (int x = room.left(); x <= room.right(); ++x)
                ink += qGray(on.pixel(x, y)) < 96;
        // Dark pixels with a grey value under 96 count as ink; more than 50 shows that text is
        // really painted, not only laid out.
        QVERIFY2(ink > 50, qPrintable(QString::number(ink)));

        ViewAction("NumberedAxes")->setChecked(false);
        QVERIFY(!Plot()->axisNumbers());
        QCOMPARE(Plot()->size(), window);
        QCOMPARE(Content()->size(), client);
        // The same list in the same order: turning the axes off must leave no extra child widget
        // behind.
        QCOMPARE(Content()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly), children);
        for (qsizetype k = 0; k < children.size(); ++k)
            QCOMPARE(children[k]->geometry(), places[k]);
        QCOMPARE(Client(), before);
    }

    void axesAndTheDockedPanelGiveTheSizeBack_data()
    {
        QTest::addColumn<QStringList>("toggles"); // each toggled on, then each off in the same order
        QTest::newRow("docked, then numbered") << QStringList{"DockAdjustments", "NumberedAxes"};
        QTest::newRow("numbered, then docked") << QStringList{"NumberedAxes", "DockAdjustments"};
    }

    // Both features change the window's size. Each must take back only its own share, whichever
    // came first.
    void axesAndTheDockedPanelGiveTheSizeBack()
    {
        QFETCH(QStringList, toggles);
        auto form = std::make_unique<rlc::MainWindow>(m_state);
        form->show();
        rlc::PlotSteadyState(m_state, form->Texts(), form.get());
        QVERIFY(QTest::qWaitForWindowExposed(Plot()));
        const QSize alone = Plot()->size();
        const QSize client = Content()->size();
        for (const QString& name : toggles)
            ViewAction(name.toLatin1().constData())->setChecked(true);
        QVERIFY(Plot()->axisNumbers());
        QVERIFY(Plot()->width() > alone.width());
        // Off in the order they went on, so the first is removed while the second still stands;
        // this is harder than undoing them in reverse.
        for (const QString& name : toggles)
            ViewAction(name.toLatin1().constData())->setChecked(false);
        QCOMPARE(Plot()->size(), alone);
        QCOMPARE(Content()->size(), client);
        // The plot is closed while the form it was drawn from still exists.
        Plot()->close();
        form.reset();
    }

    void descriptionTellsTheAxesRanges_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("told");
        QTest::newRow("whole view")
            << QStringList{"NumberedAxes"}
            << "L'asse dei tempi va da 0 secondi a 62.89 millisecondi, quello della corrente da -326.2 milliampere a "
               "326.2 milliampere.";
        // The sentence is matched as a part of the description, so this row can stop before the
        // current's range. The middle, 31.45 ms, less and plus 7.86 ms gives the two ends.
        QTest::newRow("time zoomed 4 times, without numbered axes")
            << QStringList{"ZoomIn", "ZoomIn"}
            << "L'asse dei tempi va da 23.58 millisecondi a 39.31 millisecondi";
    }

    void descriptionTellsTheAxesRanges()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, told);
        Graph(false);
        const QString before = Area()->accessibleDescription();
        // The plain description says nothing of the time axis, so a match after the steps must
        // come from them.
        QVERIFY(!before.contains(QLatin1String("asse dei tempi")));
        Run(steps);
        QVERIFY2(Area()->accessibleDescription().contains(told), qPrintable(Area()->accessibleDescription()));
        // Both resets run for each row; the one that was not used changes nothing.
        ViewAction("NumberedAxes")->setChecked(false);
        ViewAction("WholeView")->trigger();
        QCOMPARE(Area()->accessibleDescription(), before);
    }
};

QTEST_MAIN(PlotAxesTest)
#include "plot_axes_test.moc"
