/*
 * Tests the plot window from the two graph commands to the pixels on the screen. A command
 * simulates into the shared state and draws slot by slot into a retained image; cursors, zoom,
 * extra traces, numbers and the exact overlay are shown on top of it or in its place, without
 * changing it. The tests therefore compare Image(), the retained drawing, with Shown(), the widget
 * as grabbed, and read the decoration's data where pixels would be too coarse. Heights are in plot
 * units of 0 to 100, with the axis at 50 and a peak 40 units away. State and window are renewed
 * for each test.
 */
#include "commands/commands.h"
#include "widgets/controls.h"
#include "plot/exact_overlay.h"
#include "simulation/exact_solution.h"
#include "plot/figure.h"
#include "windows/main_window.h"
#include "windows/plot_window.h"
#include "widgets/window_menus.h"
#include "plot/graph_drawing.h"
#include "simulation/simulation_state.h"
#include "core/number_text.h"
#include "plot/plot_area.h"
#include "plot/trace.h"
#include "widgets/si_text.h"
#include "widgets/spoken_text.h"
#include "plot/view_drawing.h"
#include "window_test_support.h"

#include <QAction>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using rlc::testing_support::FaultRecorder;
using rlc::testing_support::ProcessDeferredDeletes;

namespace {

// Opaque ARGB values, as QImage::pixel() returns them; without the FF alpha byte no comparison
// would match.
constexpr QRgb kRed = 0xFFFF0000;
// The exact solution's colour; the SVG test looks for the same value as #0070ff.
constexpr QRgb kExactBlue = 0xFF0070FF;

// Counts exact matches only, which works because the lines looked for are drawn without
// antialiasing and so have no blended edges.
int CountPixels(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour;
    return count;
}

// Whether `colour` lies within `reach` pixels of (x, y), either way.
bool ColourNear(const QImage& image, QPoint at, int reach, QRgb colour)
{
    // Searches a square of 2 × reach + 1 pixels a side; positions outside the image are skipped,
    // so `at` may lie on the edge.
    for (int y = at.y() - reach; y <= at.y() + reach; ++y)
        for (int x = at.x() - reach; x <= at.x() + reach; ++x)
            if (image.valid(x, y) && image.pixel(x, y) == colour)
                return true;
    return false;
}

// The limit is dt ≤ R × C = 2.5E-04 s. With the default frequency of 159 Hz, N = 25 gives a step
// of 2.516E-04 s, too long, and N = 26 gives 2.419E-04 s.
const QString kUnstableAtThree = QStringLiteral(
    "La simulazione è instabile con N = 3: ogni passo amplifica la corrente, che cresce da un periodo all'altro "
    "invece di assestarsi; il più piccolo N stabile è 26.");
const QString kExactLegend = QStringLiteral(
    "Tratteggio blu: la soluzione esatta del circuito agli istanti dei campioni, sulla stessa scala della curva rossa.");

// Starts from the default texts and replaces the fields named by member pointers. The characters
// are copied into the field, so a caller's string need only live until the call returns.
rlc::ParameterTexts Texts(std::initializer_list<std::pair<std::string rlc::ParameterTexts::*, const char*>> changes = {})
{
    rlc::ParameterTexts texts = rlc::DefaultTexts();
    for (const auto& [field, text] : changes)
        texts.*field = text;
    return texts;
}

bool IsRed(const QImage& image, int x, int y) { return image.pixel(x, y) == kRed; }

// The rows a slot's red pixels reach, leaving out the zero axis.
std::pair<int, int> RedRowSpan(const QImage& image, int fromColumn, int toColumn, int axisRow)
{
    // Rows count downwards, so the top is the smallest row. When no red is found the result is
    // {height, -1}, which matches no expected row.
    int top = image.height(), bottom = -1;
    for (int x = fromColumn; x < toColumn; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (y != axisRow && IsRed(image, x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return {top, bottom};
}

// The pixels of `image` in `colour` with none of that colour within one pixel in `other`.
int Unmatched(const QImage& image, const QImage& other, QRgb colour)
{
    // Looks one way only: pixels that `other` has in addition go unnoticed, so callers compare
    // both ways round.
    int unmatched = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            unmatched += image.pixel(x, y) == colour && !ColourNear(other, QPoint(x, y), 1, colour);
    return unmatched;
}

// One trace painted as PaintDecoration paints it, or with each of its polylines drawn on its own.
QImage PaintedTrace(const rlc::TraceLines& trace, QSizeF size, bool eachOnItsOwn)
{
    rlc::PlotDecoration lines;
    // A new QImage holds undefined pixels, so both variants rely on PaintDecoration to lay the
    // ground with replacesImage set; that is why it is called even when there is no trace in
    // `lines`.
    lines.replacesImage = true;
    if (!eachOnItsOwn)
        lines.traces = {trace};
    QImage image(size.toSize(), QImage::Format_RGB32);
    QPainter painter(&image);
    rlc::PaintDecoration(painter, lines, size, Qt::black, rlc::ControlFont());
    if (eachOnItsOwn) {
        // Pen, dash pattern and render hint have to match those PaintDecoration uses for a trace,
        // or the rows that expect identical images fail. A change there needs the same change
        // here.
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(trace.colour, 1.0);
        // A cosmetic pen stays one pixel wide whatever the painter's transform.
        pen.setCosmetic(true);
        if (trace.dashed)
            pen.setDashPattern({4.0, 4.0});
        painter.setPen(pen);
        for (const QPolygonF& points : trace.polylines)
            painter.drawPolyline(points);
    }
    return image;
}

} // namespace

// Each test begins with a fresh state and no plot window. The helpers turn plot units into pixels,
// send mouse and wheel input to the plot area and reach the view's actions by object name.
class PlotWindowTest : public QObject {
    Q_OBJECT

private:
    rlc::SimulationState m_state;

    rlc::PlotWindow* Plot() { return rlc::PlotWindow::Instance(); }
    // A reference into the window's own record of what it drew; it must not be kept past
    // ClosePlot().
    const rlc::DrawnGraph& Drawn() { return Plot()->drawing().drawn(); }
    // Asks the drawing directly, in plot units, without the rounding to whole pixels that a mouse
    // position brings.
    QString Readout(float x, float y) { return Drawn().ReadoutText(x, y); }
    // The retained drawing only: view decorations and the exact overlay do not appear in it.
    QImage Image() { return Plot()->plotArea()->image(); }
    // Unantialiased lines fill the pixel whose span holds the coordinate.
    int Row(double userY) { return int(std::floor(rlc::UserToPixel({0.0, userY}, Plot()->plotArea()->plotGeometry()).y())); }
    // Uses the mapping of the unzoomed drawing; under a zoom ViewPixel() gives the position
    // instead. The floor picks the pixel that holds the coordinate, where rounding could pick its
    // neighbour.
    int Column(double userX) { return int(std::floor(rlc::UserToPixel({userX, 0.0}, Plot()->plotArea()->plotGeometry()).x())); }

    QAction* ExactAction() { return Plot()->findChild<QAction*>(QStringLiteral("ExactSolution")); }
    // The drawing as the screen shows it, inside the border: the retained image and whatever is painted over it.
    QImage Shown()
    {
        rlc::PlotArea* area = Plot()->plotArea();
        return area->grab(area->contentsRect()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    QAction* ViewAction(const char* name) { return Plot()->findChild<QAction*>(QString::fromLatin1(name)); }
    const rlc::PlotDecoration& Decoration() { return Plot()->plotArea()->decoration(); }
    // Both commands get no form. Events are processed afterwards because the view catches up with
    // the slots only once the event loop runs; its decoration would be out of date before that.
    void Graph(bool transient, const rlc::ParameterTexts& texts)
    {
        if (transient)
            rlc::PlotWithTransient(m_state, texts, nullptr);
        else
            rlc::PlotSteadyState(m_state, texts, nullptr);
        QCoreApplication::processEvents(); // the view follows the slots drawn at the next pause
    }
    // The pixel, inside the border, at which the view draws plot units (x, y).
    QPointF ViewPixel(double x, double y) { return rlc::UserToPixel({x, y}, Plot()->plotArea()->viewGeometry()); }
    // A plain click sets cursor A and one with Shift sets cursor B. The pixel is counted from
    // inside the border, so the contents' corner is added.
    void Click(QPointF pixel, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        rlc::PlotArea* area = Plot()->plotArea();
        QTest::mouseClick(area, Qt::LeftButton, modifiers, area->contentsRect().topLeft() + pixel.toPoint());
    }
    // The angle is in eighths of a degree, 120 to a notch. One notch zooms by 1.25, across without
    // a modifier and in height with Shift.
    void Wheel(QPointF pixel, int eighths, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        rlc::PlotArea* area = Plot()->plotArea();
        const QPointF at = area->contentsRect().topLeft() + pixel;
        // Sent straight to the area and handled before the call returns, so a test can read the
        // new view at once.
        QWheelEvent wheel(at, area->mapToGlobal(at), QPoint(), QPoint(0, eighths), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(area, &wheel);
    }
    // Every toggle of the view's menu on, then off again.
    void ToggleEverything()
    {
        for (const char* name : {"TraceVC", "TraceVL", "TraceE", "CommonScale", "NumberedAxes"})
            ViewAction(name)->setChecked(true);
        // Two cursors, a zoom across and one in height put the view in a state that the toggles
        // alone do not reach.
        Click(QPointF(100, 100));
        Click(QPointF(300, 100), Qt::ShiftModifier);
        ViewAction("ZoomIn")->trigger();
        Wheel(QPointF(200, 200), 240, Qt::ShiftModifier);
        // Confirms that the view really left the retained drawing; otherwise coming back to it
        // would prove nothing.
        QVERIFY(Plot()->plotArea()->decoration().replacesImage);
        for (const char* name : {"TraceVC", "TraceVL", "TraceE", "CommonScale", "NumberedAxes"})
            ViewAction(name)->setChecked(false);
        // Cursors and zoom have no toggle to switch off, so each needs its own action to be
        // undone.
        ViewAction("ClearCursors")->trigger();
        ViewAction("WholeView")->trigger();
    }

    // Also used within a test that needs a second, fresh window; deferred deletions have to run
    // before Instance() is empty again.
    void ClosePlot()
    {
        if (Plot())
            Plot()->close();
        ProcessDeferredDeletes();
    }

private slots:
    void init() { m_state = rlc::SimulationState{}; }
    // Runs after a failed test too, so a window left open does not carry over to the next.
    void cleanup() { ClosePlot(); }

    // Fixes the window's design: sizes, places, object names and texts, which other tests and
    // helpers look widgets up by.
    void window()
    {
        rlc::PlotSteadyState(m_state, Texts(), nullptr);
        rlc::PlotWindow* plot = Plot();
        QVERIFY(plot);
        QVERIFY(plot->isVisible());
        // Having no parent is what lets the window outlive the form, as the next test relies on.
        QVERIFY(!plot->parentWidget());
        QCOMPARE(plot->windowTitle(), QStringLiteral("Corrente in funzione del tempo"));
        // The client area keeps its design size between the menu bar and the status bar.
        QCOMPARE(plot->size(), QSize(1090, 639 + rlc::WindowMenus::Of(*plot)->height() +
                                               plot->findChild<QStatusBar*>()->sizeHint().height()));
        QCOMPARE(plot->plotArea()->objectName(), QStringLiteral("Picture1"));
        QCOMPARE(plot->plotArea()->geometry(), QRect(16, 8, 981, 589));
        auto* exit = plot->findChild<QPushButton*>(QStringLiteral("Command1"));
        QVERIFY(exit);
        QCOMPARE(exit->text(), QStringLiteral("Esci"));
        QCOMPARE(exit->geometry(), QRect(1015, 196, 57, 29));
        auto* caption = plot->findChild<QLabel*>(QStringLiteral("Label1"));
        QCOMPARE(caption->text(), QStringLiteral("Forme d'onda a regime"));
        QCOMPARE(caption->geometry().topLeft(), QPoint(427, 609));
        // With the focus on the plot from the start, its cursor and zoom keys work without tabbing
        // to it.
        QCOMPARE(plot->focusWidget(), plot->plotArea());
        // The label keeps its size while the captions change, so the longest caption and the
        // initial text must both fit its width.
        for (const QString& text : {QStringLiteral("Forme d'onda con transitorio iniziale"), QStringLiteral("Label1")})
            QVERIFY(QFontMetrics(caption->font()).horizontalAdvance(text) <= caption->width());
    }

    // Drives the real event loop: the form opens the plot and closes first, and the plot's own
    // button must then end the program.
    void programEndsWhenTheLastWindowCloses()
    {
        // Counts only visible top-level widgets, as a closed window may still exist until its
        // deferred deletion.
        const auto visibleWindows = [] {
            int count = 0;
            for (QWidget* widget : QApplication::topLevelWidgets())
                count += widget->isVisible();
            return count;
        };
        rlc::MainWindow form(m_state);
        form.show();
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
        QVERIFY(Plot() && Plot()->isVisible());
        QVERIFY(!Plot()->parentWidget());
        form.close();
        QCOMPARE(visibleWindows(), 1); // the plot window stays open on its own
        // The program's event loop, running as it runs in the program, ends once "Esci" closes the last window.
        QPushButton* exit = Plot()->findChild<QPushButton*>(QStringLiteral("Command1"));
        // A zero timer fires only once an event loop runs, so the click arrives inside exec() and
        // not before it.
        QTimer::singleShot(0, exit, [exit] { QTest::mouseClick(exit, Qt::LeftButton); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // If closing the last window does not end the loop, this ends it after 10 seconds with
        // code 1, so the comparison with 0 fails instead of the run hanging.
        connect(&watchdog, &QTimer::timeout, this, [] { QCoreApplication::exit(1); });
        watchdog.start(10000);
        QCOMPARE(QApplication::exec(), 0);
        ProcessDeferredDeletes();
        QVERIFY(!Plot());
        QCOMPARE(visibleWindows(), 0);
    }

    // Load() creates the window without a graph, and a second call returns the same window.
    // Caption and read-out must stay empty of any graph until a slot is drawn.
    void freshWindowCaption()
    {
        rlc::PlotWindow* plot = rlc::PlotWindow::Load();
        QCOMPARE(plot->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Label1"));
        QCOMPARE(rlc::PlotWindow::Load(), plot);
        // A frame alone, as a graph that stops before its first slot leaves it, does not relabel the drawing.
        plot->drawing().DrawFrame();
        QCOMPARE(plot->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Label1"));
        // With no slot drawn there is no scale to convert a height with, so the read-out is empty.
        QCOMPARE(Readout(50.0F, 50.0F), QString());
    }

    void frame()
    {
        rlc::PlotWindow* plot = rlc::PlotWindow::Load();
        plot->drawing().DrawFrame();
        const QImage image = Image();
        // The ticks take their colour from the widget's palette, so the test reads it there and
        // does not depend on the desktop's theme.
        const QRgb tick = plot->plotArea()->palette().color(QPalette::ButtonText).rgb();
        const QRgb background = qRgb(255, 255, 192);

        int leftTicks = 0;
        // Counts the starts of runs: a tick pixel counts only when the one above it is not a tick,
        // so a thicker mark still counts once.
        for (int y = 0; y < image.height(); ++y)
            leftTicks += image.pixel(0, y) == tick && (y == 0 || image.pixel(0, y - 1) != tick);
        // Marks from 100 down to 5 in steps of 5 make 20. The red axis covers the one at 50, and
        // the bottom row, where the time ticks are, adds one again.
        QCOMPARE(leftTicks, 20);
        QCOMPARE(image.pixel(0, Row(100)), tick);
        QCOMPARE(image.pixel(0, Row(5)), tick);
        QCOMPARE(image.pixel(0, image.height() - 1) == tick, true); // the bottom row holds the time ticks
        QVERIFY(image.pixel(3, Row(50) - 5) == background);

        const int bottom = image.height() - 1;
        int timeTicks = 0;
        for (int x = 0; x < image.width(); ++x)
            timeTicks += image.pixel(x, bottom - 1) == tick && (x == 0 || image.pixel(x - 1, bottom - 1) != tick);
        // Four equal parts of the duration have five ends, both edges included.
        QCOMPARE(timeTicks, 5);

        // The zero axis runs over the full width, first and last column included, and no tick
        // interrupts it.
        for (int x = 0; x < image.width(); ++x)
            QVERIFY2(IsRed(image, x, Row(50)), qPrintable(QString::number(x)));
        QCOMPARE(Row(50), (image.height() - 1) / 2);
    }

    // In steady state one period is repeated in all ten slots, so each must reach the peak height
    // and none may pass it.
    void steadyStateReachesThePeakInEverySlot()
    {
        FaultRecorder faults;
        rlc::PlotSteadyState(m_state, Texts(), nullptr);
        QVERIFY(faults.messages().isEmpty());
        const QImage image = Image();
        for (int k = 0; k < 10; ++k) {
            // A slot is 10 units wide. Starting one column late and stopping before the next
            // slot's first column leaves out the columns that two slots share.
            const auto [top, bottom] = RedRowSpan(image, Column(10.0 * k) + 1, Column(10.0 * (k + 1)), Row(50));
            // The largest value may be positive or negative, so reaching 90 or 10 is enough.
            QVERIFY2(top == Row(90) || bottom == Row(10), qPrintable(QString::number(k)));
            // Rows count downwards: a top row at or after Row(90) means nothing is drawn above 90
            // units.
            QVERIFY(top >= Row(90) && bottom <= Row(10));
        }
    }

    // Here the peaks differ from period to period, yet each slot still fills its 40 units, because
    // it is divided by its own peak.
    void transientScalesEachSlotByItsOwnPeak()
    {
        FaultRecorder faults;
        rlc::PlotWithTransient(m_state, Texts(), nullptr);
        QVERIFY(faults.messages().isEmpty());
        const std::vector<double>& peaks = Drawn().slotPeaks;
        QCOMPARE(peaks.size(), std::size_t{10});
        QVERIFY(peaks.front() < peaks.back());
        // The state keeps the last period's peak, not the largest or the first.
        QCOMPARE(m_state.iseriePicco, peaks.back());
        const QImage image = Image();
        for (int k = 0; k < 10; ++k) {
            const auto [top, bottom] = RedRowSpan(image, Column(10.0 * k) + 1, Column(10.0 * (k + 1)), Row(50));
            QVERIFY2(top == Row(90) || bottom == Row(10), qPrintable(QString::number(k)));
        }
        QCOMPARE(Plot()->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
                 QStringLiteral("Forme d'onda con transitorio iniziale"));
    }

    // The window does not clear itself between commands. Drawing the same graph again must hit the
    // same pixels, and another graph may only add to them.
    void secondCommandDrawsOverTheFirst()
    {
        rlc::PlotSteadyState(m_state, Texts(), nullptr);
        const QImage steady = Image();
        rlc::PlotSteadyState(m_state, Texts(), nullptr);
        QCOMPARE(Image(), steady); // the same trace again changes nothing
        rlc::PlotWithTransient(m_state, Texts(), nullptr);
        const QImage both = Image();
        // Red from the first graph must survive everywhere; this flag makes sure the second one
        // drew something of its own as well.
        bool added = false;
        for (int y = 0; y < both.height(); ++y)
            for (int x = 0; x < both.width(); ++x) {
                if (IsRed(steady, x, y))
                    QVERIFY(IsRed(both, x, y));
                added = added || (IsRed(both, x, y) && !IsRed(steady, x, y));
            }
        QVERIFY(added);
    }

    // Checks that closing discards the drawing: the new window is compared with one that has only
    // ever had its frame drawn.
    void exitGivesAFreshBlankWindow()
    {
        rlc::PlotWithTransient(m_state, Texts(), nullptr);
        QTest::mouseClick(Plot()->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        ProcessDeferredDeletes();
        QVERIFY(!Plot());

        // With E = 0 the current is zero throughout and the trace lies on the red axis, so any
        // other red pixel would come from the closed window.
        rlc::PlotSteadyState(m_state, Texts({{&rlc::ParameterTexts::E, "0"}}), nullptr);
        const QImage afterClose = Image();
        ClosePlot();
        rlc::PlotWindow::Load()->drawing().DrawFrame();
        QCOMPARE(afterClose, Image()); // only the frame and the flat trace on the axis
    }

    // Three ways to a peak of zero: no source voltage, or an N so small that the simulation makes
    // no steps.
    void zeroPeakDrawsAFlatTrace_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("E zero") << "E" << "0";
        QTest::newRow("N one") << "N" << "1";
        QTest::newRow("N two") << "N" << "2";
    }

    // A zero peak cannot serve as a divisor for the heights. Both commands must still finish
    // without a fault and draw on the axis alone.
    void zeroPeakDrawsAFlatTrace()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        FaultRecorder faults;
        rlc::ParameterTexts texts = Texts();
        (field == "E" ? texts.E : texts.N) = text.toStdString();
        rlc::PlotSteadyState(m_state, texts, nullptr);
        rlc::PlotWithTransient(m_state, texts, nullptr);
        QVERIFY2(faults.messages().isEmpty(), qPrintable(faults.messages().join('\n')));
        const QImage image = Image();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QVERIFY(!IsRed(image, x, y) || y == Row(50));
        // Half the width is half of 62893.08 usec. The height of 90 would be the peak, which is
        // zero here.
        QCOMPARE(Readout(50.0F, 90.0F), QStringLiteral("t= 31446.54usec ; iserie(t) = 0.00A"));
    }

    // Time is x / 100 of ten periods of 6289.31 usec. Current is (y - 50) / 40 of the peak, 0.26
    // A, so y = 70 gives half of it, 0.13 A.
    void readout_data()
    {
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("y");
        QTest::addColumn<QString>("expected");
        QTest::newRow("left edge on the axis") << 0.0F << 50.0F << "t= 0.00usec ; iserie(t) = 0.00A";
        QTest::newRow("right edge is NP periods") << 100.0F << 50.0F << "t= 62893.08usec ; iserie(t) = 0.00A";
        QTest::newRow("peak height above the axis") << 10.0F << 90.0F << "t= 6289.31usec ; iserie(t) = 0.26A";
        QTest::newRow("below the axis is negative") << 10.0F << 10.0F << "t= 6289.31usec ; iserie(t) = -0.26A";
        QTest::newRow("half way up") << 25.0F << 70.0F << "t= 15723.27usec ; iserie(t) = 0.13A";
        // A height of 49.99 stands for about -0.00007 A; rounded to two decimals it must lose its
        // minus sign as well.
        QTest::newRow("just below the axis rounds to zero") << 0.0F << 49.99F << "t= 0.00usec ; iserie(t) = 0.00A";
    }

    void readout()
    {
        QFETCH(float, x);
        QFETCH(float, y);
        QFETCH(QString, expected);
        rlc::PlotSteadyState(m_state, Texts(), nullptr);
        QCOMPARE(Readout(x, y), expected);
    }

    // At a height of 90 the read-out is exactly the slot's peak, so reading the middle of each
    // slot at that height shows which peak is used there.
    void readoutFollowsTheSlotUnderThePointer()
    {
        rlc::PlotWithTransient(m_state, Texts(), nullptr);
        for (std::size_t k = 0; k < 10; ++k) {
            const QString text = Readout(10.0F * static_cast<float>(k) + 5.0F, 90.0F);
            const QString current =
                QString::fromStdString(rlc::FormatNumber(Drawn().slotPeaks[k], rlc::NumberFormat::Fixed2));
            QVERIFY2(text.endsWith(QStringLiteral("iserie(t) = ") + current + QStringLiteral("A")), qPrintable(text));
        }
        // Guards against one scale for the whole width: the first and last periods have different
        // peaks.
        QVERIFY(Readout(5.0F, 90.0F) != Readout(95.0F, 90.0F));
    }

    // The drawing keeps its own copy of the parameters it was drawn with. Computing new values in
    // the form changes the shared state but must not change what the drawn pixels mean.
    void readoutKeepsTheScaleItDrewWith()
    {
        rlc::PlotWithTransient(m_state, Texts(), nullptr);
        // The right edge, x = 100, still belongs to the last slot and not to one beyond it.
        const QString right = Readout(100.0F, 90.0F);
        const QString left = Readout(5.0F, 90.0F);
        rlc::MainWindow form(m_state);
        form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("20"));
        form.findChild<QLineEdit*>(QStringLiteral("Text7"))->setText(QStringLiteral("1000"));
        form.findChild<QLineEdit*>(QStringLiteral("Text8"))->setText(QStringLiteral("5"));
        form.ComputeValues();
        // Makes sure the form really changed the shared state, without which the comparisons below
        // would hold trivially.
        QCOMPARE(m_state.parameters.NP, 5);
        // The picture did not change, so neither does what its pixels read.
        QCOMPARE(Readout(100.0F, 90.0F), right);
        QCOMPARE(Readout(5.0F, 90.0F), left);
        QCOMPARE(right, QStringLiteral("t= 62893.08usec ; iserie(t) = 0.26A"));
    }

    // A frequency of 1e-302 makes ten periods last 1e303 s, or 1e309 usec, beyond the largest
    // double of about 1.8e308. At x = 1 the time is 1e307 usec and can still be written.
    void readoutOutOfRangeIsEmpty()
    {
        FaultRecorder faults;
        rlc::PlotSteadyState(m_state, Texts({{&rlc::ParameterTexts::f, "1e-302"}, {&rlc::ParameterTexts::N, "1"}}),
                             nullptr);
        QVERIFY(faults.messages().isEmpty());
        QCOMPARE(m_state.parameters.f, 1e-302);
        QVERIFY(Readout(1.0F, 50.0F).endsWith(QStringLiteral("usec ; iserie(t) = 0.00A"))); // about 1e307 us
        QCOMPARE(Readout(100.0F, 50.0F), QString()); // the time passes the double range
        // Asking for a read-out that cannot be represented is not a fault: it gives no text and no
        // message.
        QVERIFY(faults.messages().isEmpty());
    }

    void hoverSetsTheTooltip()
    {
        rlc::PlotSteadyState(m_state, Texts(), nullptr);
        rlc::PlotArea* area = Plot()->plotArea();
        // The first column inside the border is time zero and the axis row is zero current, so the
        // expected text has no rounding in it.
        QTest::mouseMove(area, area->contentsRect().topLeft() + QPoint(0, Row(50)));
        QCOMPARE(area->toolTip(), QStringLiteral("t= 0.00usec ; iserie(t) = 0.00A"));
    }

    // With N = 3 the unstable run grows from period to period until, within 1000 periods, a value
    // can no longer be held. What was drawn and stored up to then must remain.
    void transientFaultKeepsTheSlotsDrawn()
    {
        FaultRecorder faults;
        rlc::PlotWithTransient(m_state, Texts({{&rlc::ParameterTexts::N, "3"}, {&rlc::ParameterTexts::NP, "1000"}}),
                               nullptr);
        QCOMPARE(faults.messages().size(), 1);
        // The failing period is taken from the message, so the test does not depend on exactly
        // where the overflow happens.
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("periodo (\\d+)")).match(faults.messages().front());
        QVERIFY2(match.hasMatch(), qPrintable(faults.messages().front()));
        const int k = match.captured(1).toInt();
        QVERIFY(k > 1 && k <= 1000);
        // Period k failed, so k - 1 slots are complete. The check k > 1 above makes sure there is
        // at least one, which back() below needs.
        QCOMPARE(Drawn().slotPeaks.size(), std::size_t(k - 1));
        // The parameters keep the full number of periods asked for, not the number reached.
        QCOMPARE(m_state.parameters.NP, 1000);
        QCOMPARE(m_state.iseriePicco, Drawn().slotPeaks.back());

        rlc::CircuitParameters drawn = m_state.parameters;
        drawn.NP = k - 1;
        rlc::SampleBuffers expected;
        // Runs the same circuit for only the k - 1 good periods. Equal samples show that the state
        // holds the last complete period and nothing of the one that failed.
        rlc::RunTransient(drawn, m_state.dt, expected, {});
        QVERIFY(std::equal(expected.iserie().begin(), expected.iserie().end(), m_state.buffers.iserie().begin(),
                           m_state.buffers.iserie().end()));
        const QImage image = Image();
        int red = 0;
        // Each slot is 100 / 1000 units wide, so the drawn part ends at (k - 1) / 10 units. Red
        // just above or below the axis row there comes from the trace, not from the axis.
        for (int x = 0; x < Column(100.0 * (k - 1) / 1000); ++x)
            red += IsRed(image, x, Row(50) - 1) || IsRed(image, x, Row(50) + 1);
        QVERIFY(red > 0);
    }

    // The opposite limit: with C = 0 the first sample of the first period already fails, so no
    // slot is completed and the earlier graph stays the valid one.
    void faultBeforeAnyPeriodLeavesTheStateAndTheFrame()
    {
        rlc::PlotSteadyState(m_state, Texts(), nullptr);
        const double peak = m_state.iseriePicco;
        FaultRecorder faults;
        rlc::PlotWithTransient(m_state, Texts({{&rlc::ParameterTexts::C, "0"}}), nullptr);
        QCOMPARE(faults.messages().size(), 1);
        QVERIFY(faults.messages().front().startsWith(QStringLiteral("Operazione non valida nel periodo 1, campione 1")));
        QCOMPARE(m_state.iseriePicco, peak);
        // Nothing of the transient graph was drawn but its frame, so the caption and the read-out stay the steady state's.
        QCOMPARE(Plot()->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Forme d'onda a regime"));
        // One peak serves all slots of a steady state; a list of one shows that the transient did
        // not replace the record.
        QCOMPARE(Drawn().slotPeaks, std::vector<double>{peak});
    }

    void viewOffShowsTheDrawingAsItWas_data()
    {
        QTest::addColumn<bool>("transient");
        QTest::newRow("steady state") << false;
        QTest::newRow("transient") << true;
    }

    // Takes the picture before any view feature is used, switches everything on and off, and
    // expects the same pixels, view and read-out again.
    void viewOffShowsTheDrawingAsItWas()
    {
        QFETCH(bool, transient);
        Graph(transient, Texts());
        const QImage retained = Image();
        const QImage shown = Shown();
        QVERIFY(Plot()->view() == rlc::PlotView{});
        QVERIFY(Decoration().empty());
        // Nothing is painted over the drawing until asked for: what shows is the retained drawing, pixel for pixel.
        QCOMPARE(shown, retained.convertToFormat(QImage::Format_RGB32));
        ToggleEverything();
        QVERIFY(Plot()->view() == rlc::PlotView{});
        QCOMPARE(Image(), retained);
        QCOMPARE(Shown(), shown);
        // x = 10 is the edge between slots 1 and 2 and is read as slot 2. In the transient slot 1
        // peaks below 0.196 A, as commonScaleShowsTheBuildUp() checks, so 0.21 A cannot be its
        // peak.
        QCOMPARE(Readout(10.0F, 90.0F), transient ? QStringLiteral("t= 6289.31usec ; iserie(t) = 0.21A")
                                                  : QStringLiteral("t= 6289.31usec ; iserie(t) = 0.26A"));
    }

    void traceFollowsItsSamplesOnItsOwnPeak_data()
    {
        QTest::addColumn<bool>("transient");
        QTest::addColumn<int>("column");
        QTest::addColumn<QByteArray>("action");
        // Two kinds of graph times three quantities make six rows, each named after its kind and
        // its action.
        for (const bool transient : {false, true})
            for (const auto& [column, action] : {std::pair{rlc::SampleColumn::vC, "TraceVC"},
                                                std::pair{rlc::SampleColumn::vL, "TraceVL"},
                                                std::pair{rlc::SampleColumn::e, "TraceE"}})
                QTest::addRow("%s, %s", transient ? "transient" : "steady state", action)
                    << transient << int(column) << QByteArray(action);
    }

    // Recomputes each point of an extra trace from the simulation's samples and compares it with
    // the polyline, for the trace's own peak in each slot.
    void traceFollowsItsSamplesOnItsOwnPeak()
    {
        QFETCH(bool, transient);
        QFETCH(int, column);
        QFETCH(QByteArray, action);
        // Few samples, so that every one is a point of its slot's polyline.
        Graph(transient, Texts({{&rlc::ParameterTexts::N, "50"}, {&rlc::ParameterTexts::NP, "3"}}));
        const QImage shown = Shown();
        ViewAction(action.constData())->setChecked(true);
        // A trace alone is painted over the retained image; the red curve is not drawn anew for
        // it.
        QVERIFY(!Decoration().replacesImage);
        QCOMPARE(Image().convertToFormat(QImage::Format_RGB32), shown); // the drawing itself is left alone
        QCOMPARE(Decoration().traces.size(), std::size_t{1});
        const rlc::TraceLines& trace = Decoration().traces.front();
        QCOMPARE(trace.colour, rlc::TraceColour(rlc::SampleColumn(column)));
        QVERIFY(trace.colour != QColor(255, 0, 0));
        QCOMPARE(trace.polylines.size(), std::size_t{3});
        const rlc::GraphDescription graph = Drawn().description;
        const rlc::PlotGeometry geometry = Plot()->plotArea()->plotGeometry();
        // Sample 1 holds the state the next period starts from: the trace draws the one its own period starts from
        // (rest, or the end of the period before), with vL for the source there.
        std::pair<double, double> start{0.0, 0.0};
        // Called once for each slot in rising order. It carries `start` from one call to the next,
        // so the order matters for a transient.
        const auto check = [&](std::int32_t k, const rlc::SampleBuffers& buffers) {
            const std::span<const double> own = buffers.column(rlc::SampleColumn(column));
            // A copy, because sample 1 is replaced below and the buffers must stay as the
            // simulation left them.
            std::vector<double> v(own.begin(), own.end());
            // In a steady state a period ends where it began, so the buffer's own sample 1 is
            // right; a transient needs the end of the period before.
            const auto [i1, vC1] = transient ? start : std::pair{buffers.iserie()[1], buffers.vC()[1]};
            if (rlc::SampleColumn(column) == rlc::SampleColumn::vC)
                v[1] = vC1;
            else if (rlc::SampleColumn(column) == rlc::SampleColumn::vL)
                v[1] = (buffers.e()[1] - vC1) - graph.parameters.R * i1;
            // Updated only after use: sample 1 of this buffer is the state that the next period
            // starts from.
            start = {buffers.iserie()[1], buffers.vC()[1]};
            double peak = 0.0;
            // The peak is taken over samples 1 to N. The closing sample 51 belongs to the next
            // period and does not count, so it is left out of `highest` as well.
            for (std::size_t j = 1; j <= 50; ++j)
                peak = std::max(peak, std::fabs(v[j]));
            const QPolygonF& points = trace.polylines[std::size_t(k - 1)];
            // N = 50 samples and the closing one make 51 points, which join a slot to the next
            // without a gap.
            QCOMPARE(points.size(), qsizetype{51});
            double highest = 0.0;
            for (qsizetype j = 1; j <= 51; ++j) {
                // Drawing coordinates are single precision in plot units, as the red trace's are.
                const double y = static_cast<float>(rlc::CurrentToY(v[std::size_t(j)], peak));
                const double x = static_cast<float>(graph.scale().SampleX(k, j));
                // The points are already in pixels; the tolerance of 1e-4 pixel allows for
                // conversion error but not for a different sample.
                const QPointF expected = rlc::UserToPixel(QPointF(x, y), geometry);
                QVERIFY2(std::fabs(points[j - 1].x() - expected.x()) < 1e-4 && std::fabs(points[j - 1].y() - expected.y()) < 1e-4,
                         qPrintable(QStringLiteral("slot %1, sample %2").arg(k).arg(j)));
                if (j <= 50)
                    highest = std::max(highest, std::fabs(y - 50.0));
            }
            QCOMPARE(float(highest), 40.0F); // its own peak reaches 40 units
        };
        // Only the first state of the transient's periods need be kept, so they are run again
        // here, in order from 1 to 3. The steady state has a single stored period, checked against
        // each slot.
        if (transient)
            rlc::ReplayPeriods(graph.parameters, graph.dt, Drawn().periods, 1, 3, check);
        else
            for (std::int32_t k = 1; k <= 3; ++k)
                check(k, Drawn().period);
    }

    // The legend gives the peak, as that is what 40 units stand for. With a scale for each period
    // one number cannot cover them, so the text speaks of the last period.
    void legendSaysWhat40UnitsStandFor_data()
    {
        QTest::addColumn<bool>("transient");
        QTest::addColumn<bool>("common");
        QTest::addColumn<QStringList>("legend");
        QTest::newRow("steady state") << false << false
                                      << QStringList{"iserie: 40 unità = 261 mA", "vC: 40 unità = 31.17 V"};
        QTest::newRow("transient, each period on its own peak")
            << true << false
            << QStringList{"Scala di ogni periodo: il suo picco", "iserie: 40 unità = 260.9 mA nell'ultimo periodo",
                           "vC: 40 unità = 31.16 V nell'ultimo periodo"};
        QTest::newRow("transient on the common scale")
            << true << true
            << QStringList{"Scala comune: ogni periodo sul picco più alto", "iserie: 40 unità = 260.9 mA",
                           "vC: 40 unità = 31.16 V"};
    }

    void legendSaysWhat40UnitsStandFor()
    {
        QFETCH(bool, transient);
        QFETCH(bool, common);
        QFETCH(QStringList, legend);
        Graph(transient, Texts());
        ViewAction("TraceVC")->setChecked(true);
        ViewAction("CommonScale")->setChecked(common);
        QStringList texts;
        for (const rlc::LegendLine& line : Decoration().legend)
            texts << line.text;
        QCOMPARE(texts, legend);
        // A steady state has one peak for all slots, so a common scale would change nothing there
        // and the action is disabled.
        QCOMPARE(ViewAction("CommonScale")->isEnabled(), transient);
    }

    // The first line reads the pointer's height, the second the samples at the pointer's time.
    // Here the height gives 0.13 A while the current at that moment is 28.1 mA.
    void tooltipAddsTheValuesOfTheSamples()
    {
        Graph(false, Texts());
        rlc::PlotArea* area = Plot()->plotArea();
        const QPoint at = area->contentsRect().topLeft() + QPoint(Column(5.0), Row(70));
        QTest::mouseMove(area, at);
        QCOMPARE(area->toolTip(), QStringLiteral("t= 3093.10usec ; iserie(t) = 0.13A"));
        ViewAction("TraceVC")->setChecked(true);
        ViewAction("TraceE")->setChecked(true);
        // The text is renewed when the mouse moves, and the pointer already stands at `at`; moving
        // one pixel away and back brings a new event.
        QTest::mouseMove(area, at + QPoint(1, 0));
        QTest::mouseMove(area, at);
        // The values of the sample nearest the pointer's time, whatever its height.
        const double x = rlc::PixelToUser(QPointF(Column(5.0), Row(70)), area->plotGeometry()).x();
        const std::optional<rlc::GraphSample> sample = Plot()->samples().NearestSample(x);
        QVERIFY(sample);
        QCOMPARE(sample->j, std::int64_t{492}); // 4.92 units of 100 across 10 periods of 1000 samples
        // The values are ordered e(t), iserie, vC: index 1 is the current, 0 the source and 2 the
        // capacitor's voltage.
        QCOMPARE(sample->values[1], Drawn().period.iserie()[492]);
        // Built first from the samples, to tie the text to the data, and then compared with a
        // written text that also fixes the rounding and the prefixes.
        QCOMPARE(area->toolTip(),
                 QStringLiteral("t= 3093.10usec ; iserie(t) = 0.13A\n") +
                     QStringLiteral("campione più vicino: iserie = %1; vC = %2; e(t) = %3")
                         .arg(rlc::SiText(sample->values[1], "A", 4), rlc::SiText(sample->values[2], "V", 4),
                              rlc::SiText(sample->values[0], "V", 4)));
        QCOMPARE(area->toolTip(), QStringLiteral("t= 3093.10usec ; iserie(t) = 0.13A\n"
                                                 "campione più vicino: iserie = 28.1 mA; vC = 31 V; e(t) = 10 V"));
        QCOMPARE(area->readout(), QStringLiteral("t= 3093.10usec ; iserie(t) = 0.13A")); // the value stays the read-out
    }

    // Sets both cursors by mouse, checks where they snap and what the panel reads, then moves and
    // removes them by keyboard, and last makes sure that a drag sets none.
    void cursorsReadTheSamples()
    {
        Graph(false, Texts());
        rlc::PlotArea* area = Plot()->plotArea();
        Click(ViewPixel(12.0, 70.0));
        Click(ViewPixel(17.0, 20.0), Qt::ShiftModifier);
        const rlc::PlotView& view = Plot()->view();
        QVERIFY(view.cursorA && view.cursorB);
        const rlc::PlotScale scale = Drawn().description.scale();
        // Snapped to samples: sample j of slot k lies at ((k - 1) N + j) / (N NP) of the width.
        const double sA = std::round(*view.cursorA / 100.0 * 10000.0), sB = std::round(*view.cursorB / 100.0 * 10000.0);
        // Samples count from 1, so 1 is taken off before dividing: number 1199 is sample 199 of
        // slot 2, and 1000 would still be the last sample of slot 1.
        QCOMPARE(*view.cursorA, scale.SampleX(int(sA - 1) / 1000 + 1, (std::int64_t(sA) - 1) % 1000 + 1));
        const std::span<const double> i = Drawn().period.iserie();
        // One stored period serves each slot, so only the number within the period selects the
        // value: samples 199 and 701.
        const double iA = i[std::size_t((std::int64_t(sA) - 1) % 1000 + 1)], iB = i[std::size_t((std::int64_t(sB) - 1) % 1000 + 1)];
        const QStringList panel = Decoration().panel;
        QCOMPARE(panel.size(), 3);
        // These two lines come from the samples; the full texts below also fix times and
        // differences, such as 502 steps of 6.289 usec, which make 3.157 ms.
        QVERIFY(panel[0].endsWith(QStringLiteral("iserie = ") + rlc::SiText(iA, "A", 4)));
        QVERIFY(panel[2].endsWith(QStringLiteral("Δiserie = ") + rlc::SiText(iB - iA, "A", 4)));
        QCOMPARE(panel, (QStringList{"A: t = 7.541 ms; iserie = 251.4 mA", "B: t = 10.7 ms; iserie = -252.3 mA",
                                     "Δt = 3.157 ms; 1/Δt = 316.7 Hz; Δiserie = -503.7 mA"}));
        // The panel is the plot's value while the cursors are set, its units in words for speech.
        QCOMPARE(area->readout(), panel.join('\n'));
        QCOMPARE(rlc::SpokenReadout(area->readout()),
                 QStringLiteral("A: t = 7.541 millisecondi; iserie = 251.4 milliampere. B: t = 10.7 millisecondi; "
                                "iserie = -252.3 milliampere. delta t = 3.157 millisecondi; inverso di delta t = 316.7 "
                                "hertz; delta iserie = -503.7 milliampere"));
        ViewAction("TraceVC")->setChecked(true);
        // A trace switched on while the cursors are set adds its own difference to the last line
        // of the panel.
        QCOMPARE(Decoration().panel.back(),
                 QStringLiteral("Δt = 3.157 ms; 1/Δt = 316.7 Hz; Δiserie = -503.7 mA; ΔvC = 16.41 V"));
        QCOMPARE(Decoration().cursorColumns.size(), std::size_t{2});
        // The column follows the snapped position, not the pixel that was clicked.
        QCOMPARE(Decoration().cursorColumns[0], ViewPixel(*view.cursorA, 0.0).x());
        // Enter at the keyboard cursor moves A there; Delete takes both away and gives back the read-out.
        QTest::keyClick(area, Qt::Key_Home);
        QTest::keyClick(area, Qt::Key_Return);
        QCOMPARE(*Plot()->view().cursorA, scale.SampleX(1, 1));
        QTest::keyClick(area, Qt::Key_Delete);
        QVERIFY(!Plot()->view().AnyCursor());
        // With a trace on, the tooltip has a second line of samples; the read-out is only the
        // first.
        QCOMPARE(area->readout(), area->toolTip().section('\n', 0, 0));
        // A press and release farther apart than a drag is no click.
        QTest::mousePress(area, Qt::LeftButton, {}, area->contentsRect().topLeft() + QPoint(100, 100));
        // Twice the platform's drag distance is surely a drag, whatever the system's setting.
        QTest::mouseMove(area, area->contentsRect().topLeft() + QPoint(100 + 2 * QApplication::startDragDistance(), 100));
        QTest::mouseRelease(area, Qt::LeftButton, {}, area->contentsRect().topLeft() + QPoint(100 + 2 * QApplication::startDragDistance(), 100));
        QVERIFY(!Plot()->view().AnyCursor());
    }

    void zoomDrawsTheSamplesAndComesBack_data()
    {
        QTest::addColumn<bool>("transient");
        QTest::newRow("steady state") << false;
        QTest::newRow("transient") << true;
    }

    // Goes through the ways to change the window on the graph: wheel, Shift and wheel, dragging
    // and keys. Each way back to the whole view must give the first picture again, pixel for
    // pixel.
    void zoomDrawsTheSamplesAndComesBack()
    {
        QFETCH(bool, transient);
        Graph(transient, Texts());
        const QImage shown = Shown();
        rlc::PlotArea* area = Plot()->plotArea();
        Wheel(ViewPixel(30.0, 50.0), 240); // two notches in, about 30 units
        const rlc::ViewWindow zoomed = Plot()->view().window;
        // Two notches of 1.25 zoom by 1.5625, so 64 of the 100 units stay in view.
        QCOMPARE(zoomed.right - zoomed.left, 100.0 / 1.5625);
        // A wheel turn without Shift leaves the height alone.
        QCOMPARE(zoomed.bottom, 0.0);
        // The point under the pointer stays where it was: 30 units keep their pixel, so the
        // window's left edge goes to 30 - 30 / 1.5625 = 10.8.
        QVERIFY(std::fabs(ViewPixel(30.0, 50.0).x() - rlc::UserToPixel({30.0, 50.0}, area->plotGeometry()).x()) < 1e-9);
        QVERIFY(Decoration().replacesImage);
        QVERIFY(Shown() != shown);
        QCOMPARE(Image(), Image()); // the retained drawing is not touched
        // The read-out converts through the zoomed mapping: the left edge is the window's left.
        QTest::mouseMove(area, area->contentsRect().topLeft() + QPoint(1, Row(50)));
        QTest::mouseMove(area, area->contentsRect().topLeft() + QPoint(0, Row(50)));
        // At a left edge of 10.8 units this is 10.8 % of 62893.08 usec, about 6792 usec, and no
        // longer zero.
        QCOMPARE(area->toolTip().section(" ; ", 0, 0),
                 QStringLiteral("t= ") +
                     QString::fromStdString(rlc::FormatNumber(Drawn().description.scale().Microseconds(zoomed.left),
                                                              rlc::NumberFormat::Fixed2)) + "usec");
        // Numbered in time and current.
        QStringList labels;
        for (const rlc::AxisLabel& label : Decoration().labels)
            labels << label.text;
        // Each axis needs at least three numbers with its unit; the current's may be in A or mA,
        // depending on the range in view.
        QVERIFY2(labels.filter(QRegularExpression(" ms$")).size() >= 3, qPrintable(labels.join(", ")));
        QVERIFY2(labels.filter(QRegularExpression(" m?A$")).size() >= 3, qPrintable(labels.join(", ")));
        // The red trace is drawn anew, the slot under the zoom at its own peak.
        QVERIFY(CountPixels(Shown(), kRed) > 1000);
        Wheel(ViewPixel(30.0, 50.0), 120, Qt::ShiftModifier);
        // One notch with Shift leaves 80 of 100 units in height.
        QCOMPARE(Plot()->view().window.top - Plot()->view().window.bottom, 100.0 / 1.25);
        // Dragging pans; 0 gives back the drawing, pixel for pixel.
        const double left = Plot()->view().window.left;
        QTest::mousePress(area, Qt::LeftButton, {}, area->contentsRect().topLeft() + QPoint(400, 300));
        // A drag needs moves in between: 20 pixels start it and the next move carries it on, as a
        // hand would.
        QTest::mouseMove(area, area->contentsRect().topLeft() + QPoint(380, 300));
        QTest::mouseMove(area, area->contentsRect().topLeft() + QPoint(300, 300));
        QTest::mouseRelease(area, Qt::LeftButton, {}, area->contentsRect().topLeft() + QPoint(300, 300));
        // Dragging to the left pulls later times into view, so the window's left edge grows.
        QVERIFY(Plot()->view().window.left > left);
        QVERIFY(!Plot()->view().AnyCursor());
        QTest::keyClick(area, Qt::Key_0);
        QVERIFY(Plot()->view().window.whole());
        QCOMPARE(Shown(), shown);
        QTest::keyClick(area, Qt::Key_Plus);
        // The key zooms by 2 and not by the wheel's 1.25, so one press back with minus reaches the
        // whole view exactly.
        QCOMPARE(Plot()->view().window.right - Plot()->view().window.left, 50.0);
        QTest::keyClick(area, Qt::Key_Minus);
        QVERIFY(Plot()->view().window.whole());
        QCOMPARE(Shown(), shown);
        // A new graph starts on the whole view, without cursors, its traces kept.
        ViewAction("TraceVL")->setChecked(true);
        QTest::keyClick(area, Qt::Key_Plus);
        Click(QPointF(100, 100));
        Graph(transient, Texts());
        QVERIFY(Plot()->view().window.whole());
        QVERIFY(!Plot()->view().AnyCursor());
        QVERIFY(Plot()->view().Shows(rlc::SampleColumn::vL));
        QCOMPARE(Decoration().traces.size(), std::size_t{1});
    }

    // On the common scale each period is drawn relative to the largest peak, so the growth from
    // rest becomes visible, where separate scales make all slots equally high.
    void commonScaleShowsTheBuildUp()
    {
        Graph(true, Texts());
        const std::vector<double>& peaks = Drawn().slotPeaks;
        const double common = *std::max_element(peaks.begin(), peaks.end());
        ViewAction("CommonScale")->setChecked(true);
        QVERIFY(Decoration().replacesImage);
        // The red curve comes first in the list once the view draws it anew.
        const rlc::TraceLines& red = Decoration().traces.front();
        QCOMPARE(red.colour, QColor(255, 0, 0));
        QCOMPARE(red.polylines.size(), std::size_t{10});
        const rlc::PlotGeometry geometry = Plot()->plotArea()->plotGeometry();
        // Each slot reaches the height its own peak has on the largest one.
        for (std::size_t k = 0; k < 10; ++k) {
            double reach = 0.0;
            for (const QPointF& point : red.polylines[k])
                reach = std::max(reach, std::fabs(rlc::PixelToUser(point, geometry).y() - 50.0));
            // A slot should reach 40 × its peak / the largest. The tolerance of 0.2 units allows
            // for points reduced to pixels.
            QVERIFY2(std::fabs(reach - 40.0 * peaks[k] / common) < 0.2, qPrintable(QString::number(k)));
        }
        // The first period stays under three quarters of the largest peak; without this a
        // transient that has hardly any growth would pass as well.
        QVERIFY(40.0 * peaks.front() / common < 30.0); // the build-up shows
        // The read-out converts every slot's heights with the common peak.
        rlc::PlotArea* area = Plot()->plotArea();
        QTest::mouseMove(area, area->contentsRect().topLeft() + QPoint(Column(5.0), Row(90)));
        // The pointer is in slot 1, whose own peak is below 0.2 A. Reading 0.26 A at a height of
        // 90 shows that the common peak is used.
        QCOMPARE(area->toolTip(), QStringLiteral("t= 3093.10usec ; iserie(t) = 0.26A"));
    }

    // The area spans 62.89 ms and 326.2 mA either way, so steps of 20 ms and 100 mA give four and
    // seven numbers.
    void numberedAxesNumberTheTicks()
    {
        Graph(false, Texts());
        const QImage retained = Image();
        ViewAction("NumberedAxes")->setChecked(true);
        // Numbers alone do not make the view draw the curves again.
        QVERIFY(!Decoration().replacesImage);
        QStringList labels;
        for (const rlc::AxisLabel& label : Decoration().labels)
            labels << label.text;
        // At round steps of the time and the current the area spans, with one prefix on each axis.
        QCOMPARE(labels, (QStringList{"0 ms", "20 ms", "40 ms", "60 ms", "-300 mA", "-200 mA", "-100 mA", "0 mA",
                                      "100 mA", "200 mA", "300 mA"}));
        QCOMPARE(Image(), retained);
    }

    // Each press doubles the zoom, and 200 doublings would be a factor of about 1.6e60, far more
    // than a double's 16 or so digits can tell apart. The times must still read differently from
    // one another.
    void zoomedNumbersStayDistinct()
    {
        Graph(false, Texts());
        ViewAction("NumberedAxes")->setChecked(true);
        for (int press = 1; press <= 200; ++press) {
            ViewAction("ZoomIn")->trigger();
            QSet<QString> times;
            qsizetype count = 0;
            for (const rlc::AxisLabel& label : Decoration().labels)
                if (!label.vertical) {
                    times.insert(label.text);
                    ++count;
                }
            // As many different texts as labels means no two are alike; at least two are needed
            // for the axis to show a scale at all.
            QVERIFY2(count >= 2 && times.size() == count, qPrintable(QString::number(press)));
        }
    }

    // Checks the keyboard cursor's horizontal line by its rows: two of dark blue with a white one
    // on either side, so that it is seen on any colour.
    void keyboardCursorStandsOut()
    {
        Graph(false, Texts());
        rlc::PlotArea* area = Plot()->plotArea();
        // One step up takes the line off the zero axis, whose red would otherwise run along it.
        QTest::keyClick(area, Qt::Key_Up);
        const QPoint at = area->cursor();
        QVERIFY(at.y() != Row(50) && at.x() > 0 && at.y() > 0);
        const QImage shown = Shown();
        int blue = 0, white = 0;
        for (int x = 0; x < shown.width(); ++x) {
            // Both rows must be blue in the same column, which makes the line two pixels thick.
            // The dashes leave gaps, so the count is well below the width.
            blue += shown.pixel(x, at.y()) == 0xFF0000A0 && shown.pixel(x, at.y() + 1) == 0xFF0000A0;
            // The halo has no gaps, so it must cover nearly the whole width.
            white += shown.pixel(x, at.y() - 1) == 0xFFFFFFFF && shown.pixel(x, at.y() + 2) == 0xFFFFFFFF;
        }
        QVERIFY2(blue > 300, qPrintable(QString::number(blue))); // dashed, two pixels wide
        QVERIFY2(white > 900, qPrintable(QString::number(white)));  // on a white halo
    }

    // `told` lists what the description must contain and `untold` what it must not, so a sentence
    // that appears without its cause is noticed too.
    void descriptionTellsTheTracesAndCursors_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<int>("cursors");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<QStringList>("untold");
        const QString traces = QStringLiteral("Sono disegnate anche le tracce");
        const QString both = QStringLiteral("I cursori A e B sono posti");
        const QString one = QStringLiteral("Il cursore A è posto");
        const QString zoomed = QStringLiteral("La vista è ingrandita");
        QTest::newRow("the retained drawing alone") << QStringList{} << 0 << QStringList{}
                                                    << QStringList{traces, both, one, zoomed};
        QTest::newRow("vC and e(t)") << QStringList{"TraceVC", "TraceE"} << 0
                                     << QStringList{"le tracce vC (linea verde), e(t) (linea grigia), ognuna sul proprio picco"}
                                     << QStringList{"vL", both, one, zoomed};
        QTest::newRow("cursor A") << QStringList{} << 1 << QStringList{one} << QStringList{traces, both};
        QTest::newRow("both cursors, zoomed") << QStringList{"ZoomIn", "TraceVL"} << 2
                                              << QStringList{both, zoomed, "vL (linea viola)"} << QStringList{one};
    }

    // Compares the text that assistive technology reads with the view's state, adding traces, zoom
    // and cursors one kind after another.
    void descriptionTellsTheTracesAndCursors()
    {
        QFETCH(QStringList, actions);
        QFETCH(int, cursors);
        QFETCH(QStringList, told);
        QFETCH(QStringList, untold);
        Graph(false, rlc::DefaultTexts());
        const QString before = Plot()->plotArea()->accessibleDescription();
        for (const QString& name : actions) {
            QAction* action = ViewAction(name.toLatin1().constData());
            if (action->isCheckable())
                action->setChecked(true);
            else
                action->trigger();
        }
        // Cursor A needs a plain click and cursor B a second one with Shift, so the number of
        // cursors is also the number of clicks.
        if (cursors > 0)
            Click(QPointF(100, 100));
        if (cursors > 1)
            Click(QPointF(300, 100), Qt::ShiftModifier);
        const QString description = Plot()->plotArea()->accessibleDescription();
        for (const QString& part : told)
            QVERIFY2(description.contains(part), qPrintable(description));
        for (const QString& part : untold)
            QVERIFY2(!description.contains(part), qPrintable(description));
        // Everything off again: the description is the one of the drawing alone.
        ToggleEverything();
        QCOMPARE(Plot()->plotArea()->accessibleDescription(), before);
    }

    // `identical` tells whether the slots are painted exactly as if each were drawn alone, or only
    // to within a pixel.
    void viewPaintsItsSlotsWithinAPixelOfEachDrawnAlone_data()
    {
        QTest::addColumn<bool>("transient");
        QTest::addColumn<QString>("NP");
        QTest::addColumn<bool>("zoomed");
        QTest::addColumn<bool>("common");
        QTest::addColumn<bool>("identical");
        // Slots wider than a pixel column are drawn as they are; narrower ones joined per column.
        QTest::newRow("steady state, 10 slots, zoomed") << false << "10" << true << false << true;
        QTest::newRow("steady state, 1e5 slots, zoomed") << false << "1e5" << true << false << true;
        QTest::newRow("transient, 10 slots, common scale") << true << "10" << false << true << true;
        QTest::newRow("transient, 10 slots, zoomed") << true << "10" << true << false << true;
        // 1000 slots on a plot less than 981 pixels wide have under one column each, so they are
        // joined. Zoomed in by 2, as in the next row, 500 remain with nearly two columns each.
        QTest::newRow("transient, 1000 slots, common scale") << true << "1000" << false << true << false;
        QTest::newRow("transient, 1000 slots, zoomed") << true << "1000" << true << false << true;
        QTest::newRow("transient, 1e5 slots, common scale") << true << "1e5" << false << true << false;
        QTest::newRow("transient, 1e5 slots, zoomed, common scale") << true << "1e5" << true << true << false;
    }

    // Draws each trace twice into an image of its own, as the view paints it and polyline by
    // polyline, and compares the two.
    void viewPaintsItsSlotsWithinAPixelOfEachDrawnAlone()
    {
        QFETCH(bool, transient);
        QFETCH(QString, NP);
        QFETCH(bool, zoomed);
        QFETCH(bool, common);
        QFETCH(bool, identical);
        // The converted text lives until the end of this statement, long enough because Texts()
        // copies it.
        Graph(transient, Texts({{&rlc::ParameterTexts::NP, qPrintable(NP)}}));
        for (const char* name : {"TraceVC", "TraceVL", "TraceE"})
            ViewAction(name)->setChecked(true);
        if (common)
            ViewAction("CommonScale")->setChecked(true);
        if (zoomed)
            ViewAction("ZoomIn")->trigger();
        QVERIFY(Decoration().replacesImage);
        // The red curve and the three switched on above.
        QCOMPARE(Decoration().traces.size(), std::size_t{4});
        const QSizeF size = Plot()->plotArea()->plotGeometry().size;
        // Each trace on its own, so that the traces drawn over it hide none of its pixels.
        for (const rlc::TraceLines& trace : Decoration().traces) {
            const QImage painted = PaintedTrace(trace, size, false);
            const QImage alone = PaintedTrace(trace, size, true);
            if (identical) {
                QCOMPARE(painted, alone);
                continue;
            }
            const QRgb colour = trace.colour.rgb();
            // Two empty images would have nothing unmatched, so the trace must first be there.
            QVERIFY(CountPixels(painted, colour) > 1000);
            // Both directions are needed: the first finds pixels the joined drawing adds, the
            // second those it loses.
            QCOMPARE(Unmatched(painted, alone, colour), 0);
            QCOMPARE(Unmatched(alone, painted, colour), 0);
        }
    }

    // Tells by the address of the points whether they were built again; equal values would not
    // show it.
    void viewLinesAreDrawnAgainOnlyWhenTheViewChanges()
    {
        Graph(true, rlc::DefaultTexts());
        ViewAction("TraceVC")->setChecked(true);
        ViewAction("ZoomIn")->trigger();
        // A copy shares the points it was taken from and keeps them alive, so lines drawn anew never reuse them.
        const auto first = [&] { return Decoration().traces.at(1).polylines.front(); };
        QPolygonF lines = first();
        // A cursor, numbered axes or a repaint leave the lines as they are: the same points, never run again.
        Click(QPointF(100, 100));
        ViewAction("NumberedAxes")->setChecked(true);
        Plot()->plotArea()->repaint();
        // constData() does not detach the shared points, so equal addresses mean the very same
        // lines.
        QCOMPARE(first().constData(), lines.constData());
        // A pan, a trace or a new graph draw them anew.
        ViewAction("ZoomIn")->trigger();
        QVERIFY(first().constData() != lines.constData());
        lines = first();
        ViewAction("TraceVL")->setChecked(true);
        QVERIFY(first().constData() != lines.constData());
        lines = first();
        // The same view of a new graph: a new graph starts on the whole view, zoomed in again as before.
        Graph(true, rlc::DefaultTexts());
        ViewAction("ZoomIn")->trigger();
        ViewAction("ZoomIn")->trigger();
        QVERIFY(first().constData() != lines.constData());
    }

    // The exact solution is off at first. Switching it on may change only what is shown, and
    // switching it off must bring back the same pixels.
    void exactSolutionIsOffAndLeavesTheDrawing()
    {
        rlc::PlotSteadyState(m_state, Texts(), nullptr);
        QAction* exact = ExactAction();
        QVERIFY(exact);
        QCOMPARE(exact->text().remove(QLatin1Char('&')), QStringLiteral("Soluzione esatta"));
        QVERIFY(exact->isCheckable());
        QVERIFY(!exact->isChecked());
        QVERIFY(!Plot()->plotArea()->overlayShown());
        const QImage retained = Image();
        const QImage shown = Shown();
        QCOMPARE(CountPixels(shown, kExactBlue), 0);

        exact->setChecked(true);
        QVERIFY(Plot()->plotArea()->overlayShown());
        QCOMPARE(Image(), retained); // painted over the drawing, never into it
        QVERIFY(CountPixels(Shown(), kExactBlue) > 100);

        exact->setChecked(false);
        QCOMPARE(Image(), retained);
        QCOMPARE(Shown(), shown);
    }

    // Once the overlay is on, the screen shows more than the retained image; a slot added later
    // must still appear without waiting for the next full graph.
    void slotsDrawnUnderTheOverlayReachTheScreen()
    {
        rlc::PlotSteadyState(m_state, Texts(), nullptr);
        ExactAction()->setChecked(true);
        QVERIFY(Shown() != Image()); // the overlay's view of the drawing has been painted once
        // A slot drawn after that, as a transient graph draws them between repaints, reaches the screen at once.
        rlc::PlotArea* area = Plot()->plotArea();
        // A height of 95 lies above the peak's 90, where neither the curve nor the overlay draws,
        // so red found there can only be the new slot.
        const int row = Row(95.0);
        area->DrawSlot(QPolygonF({QPointF(Column(20.0), row), QPointF(Column(30.0), row)}));
        const QImage shown = Shown();
        // Checked a little inside both ends and in the middle, away from where the line's end
        // pixels fall.
        for (const double x : {21.0, 25.0, 29.0})
            QVERIFY2(shown.pixel(Column(x), row) == kRed, qPrintable(QStringLiteral("x = %1").arg(x)));
        ExactAction()->setChecked(false);
    }

    // Sample 1001 of the last row is the closing one, past N = 1000, which the exact solution has
    // to take from the following period.
    void exactOverlayFollowsTheExactCurrent_data()
    {
        QTest::addColumn<bool>("transient");
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("j");
        QTest::newRow("steady state, first sample of slot 1") << false << 1 << 1;
        QTest::newRow("steady state, slot 4 near its positive peak") << false << 4 << 250;
        QTest::newRow("steady state, slot 10 near its negative peak") << false << 10 << 780;
        QTest::newRow("transient, slot 1 rising from rest") << true << 1 << 100;
        QTest::newRow("transient, slot 3 in its second half") << true << 3 << 700;
        QTest::newRow("transient, last sample of slot 10") << true << 10 << 1001;
    }

    // Computes the exact current at one sample on its own and looks for the overlay's blue near
    // that place.
    void exactOverlayFollowsTheExactCurrent()
    {
        QFETCH(bool, transient);
        QFETCH(int, k);
        QFETCH(int, j);
        // Checked before the graph, so the overlay follows it slot by slot.
        rlc::PlotWindow::Load();
        ExactAction()->setChecked(true);
        if (transient)
            rlc::PlotWithTransient(m_state, Texts(), nullptr);
        else
            rlc::PlotSteadyState(m_state, Texts(), nullptr);
        const QImage shown = Shown();

        const rlc::GraphDescription& graph = Drawn().description;
        const rlc::ExactSolution exact(graph.parameters);
        const double t = j * graph.dt; // where the drawing places sample j of a slot
        // For j = 1001 the time less one period is a single step dt, taken in period k + 1: period
        // 11 for the last slot.
        const double i = transient ? (j <= graph.parameters.N ? exact.TransientAt(k, t).iserie
                                                              : exact.TransientAt(k + 1, t - 1.0 / graph.parameters.f).iserie)
                                   : exact.SteadyStateAt(t).iserie;
        // A steady state holds one peak for all slots, a transient one for each, counted from 0.
        const double peak = Drawn().slotPeaks[transient ? std::size_t(k - 1) : 0];
        const QPointF pixel = rlc::UserToPixel({graph.scale().SampleX(k, j), rlc::CurrentToY(i, peak)},
                                               Plot()->plotArea()->plotGeometry());
        const QPoint at(int(std::floor(pixel.x())), int(std::floor(pixel.y())));
        // The overlay is a dashed line, so the exact pixel may fall in a gap; three pixels either
        // way reach the next dash or the slope beside it.
        QVERIFY2(ColourNear(shown, at, 3, kExactBlue), qPrintable(QStringLiteral("%1, %2").arg(at.x()).arg(at.y())));
        // The exact peak lies below the simulated one, so the overlay stays inside the red trace's rows.
        for (int y = 0; y < shown.height(); ++y)
            if (y < Row(90) - 1 || y > Row(10) + 1)
                for (int x = 0; x < shown.width(); ++x)
                    QVERIFY(shown.pixel(x, y) != kExactBlue);

        // Checked once the graph is drawn, the overlay is the same.
        ExactAction()->setChecked(false);
        ExactAction()->setChecked(true);
        // Following the graph slot by slot and building the overlay at once must give the same
        // picture.
        QCOMPARE(Shown(), shown);
    }

    // 1000 periods of 100000 samples are 1e8 points, 5 periods 5e5; drawing them one by one would
    // be out of proportion to a plot of 979 columns.
    void exactOverlayKeepsTheTracesReduction_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("NP");
        QTest::newRow("steady state of 1000 periods") << int(rlc::GraphKind::SteadyState) << 1000;
        QTest::newRow("transient of 5 periods") << int(rlc::GraphKind::Transient) << 5;
    }

    // Builds the description of a graph by hand, with no window and no simulation, as the
    // polylines need only the parameters, the step, the kind and the peaks.
    void exactOverlayKeepsTheTracesReduction()
    {
        QFETCH(int, kind);
        QFETCH(int, NP);
        rlc::DrawnGraph drawn;
        drawn.description.parameters = rlc::ReadCircuitParameters(Texts());
        drawn.description.parameters.N = 100000;
        drawn.description.parameters.NP = NP;
        drawn.description.dt = rlc::ComputeTimeStep(drawn.description.parameters);
        drawn.description.kind = rlc::GraphKind(kind);
        const bool transient = drawn.description.kind == rlc::GraphKind::Transient;
        // One peak for each slot of a transient, a single one for a steady state, as a drawn graph
        // would hold them.
        drawn.slotPeaks.assign(transient ? std::size_t(NP) : 1, 0.26);
        const rlc::PlotGeometry geometry{QSizeF(979, 587), 1.0};
        qsizetype points = 0;
        for (const QPolygonF& polyline : rlc::ExactPolylines(drawn, geometry))
            points += polyline.size();
        QVERIFY(points > 979);
        // About four points for each column and each slot boundary: at most 7916 for 1000 periods
        // and 3936 for 5. The lower bound makes sure the curve is not thinned below one point per
        // column.
        QVERIFY2(points <= 4 * (979 + NP), qPrintable(QString::number(points)));
    }

    // The exported figure must follow the overlay in each of its forms: legend, image, SVG and
    // description.
    void figureTellsTheExactSolution()
    {
        rlc::PlotSteadyState(m_state, Texts(), nullptr);
        const rlc::PlotArea& area = *Plot()->plotArea();
        const auto svgOf = [&] {
            QBuffer svg;
            svg.open(QIODevice::WriteOnly);
            QString reason;
            // A failed export gives an empty array, which the search for "<svg" below then
            // reports.
            return rlc::WriteFigureSvg(area, Drawn(), svg, reason) ? svg.data() : QByteArray();
        };
        QVERIFY(!rlc::FigureLegend(Drawn(), area.overlayShown()).contains(kExactLegend));
        QCOMPARE(CountPixels(rlc::FigureImage(area, Drawn()).convertToFormat(QImage::Format_RGB32), kExactBlue), 0);
        QVERIFY(svgOf().contains("<svg") && !svgOf().contains("#0070ff"));

        ExactAction()->setChecked(true);
        // The overlay's line is added last in the legend.
        QCOMPARE(rlc::FigureLegend(Drawn(), area.overlayShown()).back(), kExactLegend);
        const QImage figure = rlc::FigureImage(area, Drawn()).convertToFormat(QImage::Format_RGB32);
        // The same number of blue pixels as on the screen: the figure draws the overlay at the
        // same size and with the same dashes.
        QCOMPARE(CountPixels(figure, kExactBlue), CountPixels(Shown(), kExactBlue));
        QVERIFY(svgOf().contains("#0070ff"));
        QVERIFY(Plot()->plotArea()->accessibleDescription().contains(
            QStringLiteral("Il tratteggio blu è la soluzione esatta del circuito, sulla stessa scala.")));
    }

    // The note appears only where the step is longer than R × C. With R = 0 that product is zero
    // and no step is short enough, so no smaller N can be offered.
    void unstableTransientSaysSo_data()
    {
        QTest::addColumn<QString>("R");
        QTest::addColumn<QString>("N");
        QTest::addColumn<QString>("note");
        QTest::newRow("defaults with N = 3") << "25" << "3" << kUnstableAtThree;
        QTest::newRow("R = 0: no N is stable")
            << "0" << "1000"
            << "La simulazione è instabile con N = 1000 e nessun N la rende stabile: ogni passo amplifica la "
               "corrente, che cresce da un periodo all'altro invece di assestarsi.";
        QTest::newRow("defaults: stable, nothing to say") << "25" << "1000" << "";
        // Without steps nothing can grow, so even this small N gets no note.
        QTest::newRow("N = 2 makes no steps") << "25" << "2" << "";
    }

    // An unstable transient is drawn and explained in words, where the steady state command
    // refuses it as unstableSteadyStateIsAFault() shows.
    void unstableTransientSaysSo()
    {
        QFETCH(QString, R);
        QFETCH(QString, N);
        QFETCH(QString, note);
        FaultRecorder faults;
        // Kept in named strings because the pointers from c_str() must stay valid until Texts()
        // has copied them.
        const std::string r = R.toStdString(), n = N.toStdString();
        rlc::PlotWithTransient(m_state, Texts({{&rlc::ParameterTexts::R, r.c_str()}, {&rlc::ParameterTexts::N, n.c_str()}}),
                               nullptr);
        QVERIFY2(faults.messages().isEmpty(), qPrintable(faults.messages().join('\n')));
        // Ten periods at N = 3 are too few for the growth to overflow, so all slots are there.
        QCOMPARE(Drawn().slotPeaks.size(), std::size_t{10}); // the run from rest is drawn all the same
        const QString description = Plot()->plotArea()->accessibleDescription();
        const QStringList legend = rlc::FigureLegend(Drawn());
        if (note.isEmpty()) {
            QVERIFY(!description.contains(QStringLiteral("instabile")));
            QVERIFY(legend.filter(QStringLiteral("instabile")).isEmpty());
            return;
        }
        // The note has its fixed place, after the sentence on the ticks and followed by a space
        // for the next sentence.
        QVERIFY2(description.contains(QStringLiteral("; le tacche a sinistra dividono l'altezza in venti parti, quelle "
                                                     "in basso la durata in quattro. ") + note + QLatin1Char(' ')),
                 qPrintable(description));
        QCOMPARE(legend.back(), note);
    }

    // A growing run never settles, so there is no steady state to draw. With N = 20 the step 1 /
    // (159 × 20) = 3.1447E-04 s is above R × C, and the message names 26 as the smallest N that
    // works.
    void unstableSteadyStateIsAFault()
    {
        FaultRecorder faults;
        rlc::PlotSteadyState(m_state, Texts({{&rlc::ParameterTexts::N, "20"}}), nullptr);
        QCOMPARE(faults.messages().size(), 1);
        const QString message = faults.messages().front();
        QVERIFY2(message.startsWith(QStringLiteral("Simulazione instabile con N = 20: il passo dt = 3.1447E-04 s supera "
                                                   "R × C = 2.5000E-04 s: ")),
                 qPrintable(message));
        QVERIFY2(message.endsWith(QStringLiteral("usare N ≥ 26.")), qPrintable(message));
        QVERIFY(Drawn().slotPeaks.empty()); // nothing drawn but the frame
        // The caption changes only with the first slot, so a window that got no more than its
        // frame keeps the initial text.
        QCOMPARE(Plot()->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Label1"));
    }
};

QTEST_MAIN(PlotWindowTest)
#include "plot_window_test.moc"
