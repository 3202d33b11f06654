/*
 * Runs the plotting commands against the real plot window and checks what a user would meet: the
 * window, its pixels, the read-out, the tooltip and the fault messages. The commands draw into a
 * single shared window reached through its static instance, and write their parameters, peak and
 * samples to the state the test passes in. Expected positions are given in user coordinates, 0 to
 * 100 across with the axis at 50 and the peak at 90 or 10, and converted through the plot's own
 * geometry. State is reset before each test and the window closed after it, so tests don't depend
 * on their order.
 */
#include "commands.h"
#include "main_window.h"
#include "plot_window.h"
#include "graph_drawing.h"
#include "simulation_state.h"
#include "number_text.h"
#include "plot_area.h"
#include "trace.h"
#include "window_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

using rlc::testing_support::FaultRecorder;
using rlc::testing_support::ProcessDeferredDeletes;

namespace {

// Opaque red in the ARGB form that QImage::pixel returns. An exact match is enough because the
// lines aren't antialiased and leave no blended shades.
constexpr QRgb kRed = 0xFFFF0000;

// Starts from the defaults and overwrites just the fields named by member pointer, so a test lists
// what matters to it. Naming E with "0" leaves the other texts as they were.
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
    // With no red pixel found the result is {height, -1}, which matches no real row and so fails
    // the callers' checks. Rows count downwards, so top is the highest point of the trace. The end
    // column is excluded.
    int top = image.height(), bottom = -1;
    for (int x = fromColumn; x < toColumn; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (y != axisRow && IsRed(image, x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return {top, bottom};
}

} // namespace

class PlotWindowTest : public QObject {
    Q_OBJECT

private:
    // Shared by the commands, the main window and the checks, which is how a test sees what a
    // command left behind.
    rlc::SimulationState m_state;

    // Null while no plot window exists. The helpers below use it unchecked, so a test has to draw
    // or load a window before calling them.
    rlc::PlotWindow* Plot() { return rlc::PlotWindow::Instance(); }
    const rlc::DrawnGraph& Drawn() { return Plot()->drawing().drawn(); }
    QString Readout(float x, float y) { return Drawn().ReadoutText(x, y); }
    QImage Image() { return Plot()->plotArea()->image(); }
    // Unantialiased lines fill the pixel whose span holds the coordinate.
    int Row(double userY) { return int(std::floor(rlc::UserToPixel({0.0, userY}, Plot()->plotArea()->plotGeometry()).y())); }
    // The horizontal range is the whole graph whatever NP is. With the default 10 periods, slot k
    // starts at 10k, so slot 3 runs from 30 to 40.
    int Column(double userX) { return int(std::floor(rlc::UserToPixel({userX, 0.0}, Plot()->plotArea()->plotGeometry()).x())); }

    // Closing alone may leave the window's deletion pending. Running the deferred deletes here
    // makes the instance null again, so the next load builds a new window. It also works when no
    // window is open.
    void ClosePlot()
    {
        if (Plot())
            Plot()->close();
        ProcessDeferredDeletes();
    }

private slots:
    void init() { m_state = rlc::SimulationState{}; }
    // Qt Test calls this after a failed check too, so a failing test doesn't leave its traces for
    // the next one.
    void cleanup() { ClosePlot(); }

    void window()
    {
        rlc::PlotSteadyState(m_state, Texts(), nullptr);
        rlc::PlotWindow* plot = Plot();
        QVERIFY(plot);
        QVERIFY(plot->isVisible());
        // Without a parent the plot window isn't closed along with the main window, which the next
        // test relies on.
        QVERIFY(!plot->parentWidget());
        QCOMPARE(plot->windowTitle(), QStringLiteral("Corrente in funzione del tempo"));
        QCOMPARE(plot->size(), QSize(1090, 639));
        QCOMPARE(plot->plotArea()->objectName(), QStringLiteral("Picture1"));
        QCOMPARE(plot->plotArea()->geometry(), QRect(16, 8, 981, 589));
        auto* exit = plot->findChild<QPushButton*>(QStringLiteral("Command1"));
        QVERIFY(exit);
        QCOMPARE(exit->text(), QStringLiteral("Esci"));
        QCOMPARE(exit->geometry(), QRect(1015, 196, 57, 29));
        auto* caption = plot->findChild<QLabel*>(QStringLiteral("Label1"));
        QCOMPARE(caption->text(), QStringLiteral("Forme d'onda a regime"));
        QCOMPARE(caption->geometry().topLeft(), QPoint(427, 609));
        QCOMPARE(plot->focusWidget(), plot->plotArea());
        // The label has a fixed width, so the texts are measured in its own font to make sure they
        // aren't cut off.
        for (const QString& text : {QStringLiteral("Forme d'onda con transitorio iniziale"), QStringLiteral("Label1")})
            QVERIFY(QFontMetrics(caption->font()).horizontalAdvance(text) <= caption->width());
    }

    void programEndsWhenTheLastWindowCloses()
    {
        // Counts visible windows, not existing ones: the form below is on the stack and still
        // exists after it's closed.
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
        // Queued before the loop starts, so the click is handled inside it. The button as context
        // object drops the click if the button is destroyed first.
        QTimer::singleShot(0, exit, [exit] { QTest::mouseClick(exit, Qt::LeftButton); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // If closing the last window doesn't end the loop, this ends it after ten seconds with
        // code 1. The test then fails on the exit code and doesn't hang.
        connect(&watchdog, &QTimer::timeout, this, [] { QCoreApplication::exit(1); });
        watchdog.start(10000);
        QCOMPARE(QApplication::exec(), 0);
        ProcessDeferredDeletes();
        QVERIFY(!Plot());
        QCOMPARE(visibleWindows(), 0);
    }

    void freshWindowCaption()
    {
        rlc::PlotWindow* plot = rlc::PlotWindow::Load();
        QCOMPARE(plot->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Label1"));
        // A second load returns the window already open, so commands that follow each other share
        // one picture.
        QCOMPARE(rlc::PlotWindow::Load(), plot);
        // A frame alone, as a graph that stops before its first slot leaves it, does not relabel the drawing.
        plot->drawing().DrawFrame();
        QCOMPARE(plot->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Label1"));
        // No slot has been drawn yet, so there is no scale to read a current from and the text is
        // empty.
        QCOMPARE(Readout(50.0F, 50.0F), QString());
    }

    void frame()
    {
        rlc::PlotWindow* plot = rlc::PlotWindow::Load();
        plot->drawing().DrawFrame();
        const QImage image = Image();
        // Taken from the palette, so the check holds under whichever style the test runs with.
        const QRgb tick = plot->plotArea()->palette().color(QPalette::ButtonText).rgb();
        const QRgb background = qRgb(255, 255, 192);

        // Counts the starts of runs of tick colour down the left column: a pixel counts only if
        // the one above it differs. A tick several pixels thick is therefore counted once.
        int leftTicks = 0;
        for (int y = 0; y < image.height(); ++y)
            leftTicks += image.pixel(0, y) == tick && (y == 0 || image.pixel(0, y - 1) != tick);
        QCOMPARE(leftTicks, 20);
        QCOMPARE(image.pixel(0, Row(100)), tick);
        QCOMPARE(image.pixel(0, Row(5)), tick);
        QCOMPARE(image.pixel(0, image.height() - 1) == tick, true); // the bottom row holds the time ticks
        QVERIFY(image.pixel(3, Row(50) - 5) == background);

        const int bottom = image.height() - 1;
        // The same run counting, along the row just above the bottom one.
        int timeTicks = 0;
        for (int x = 0; x < image.width(); ++x)
            timeTicks += image.pixel(x, bottom - 1) == tick && (x == 0 || image.pixel(x - 1, bottom - 1) != tick);
        QCOMPARE(timeTicks, 5);

        // The zero axis is drawn in the same red as the trace across the full width. That is why
        // the trace checks have to leave its row out.
        for (int x = 0; x < image.width(); ++x)
            QVERIFY2(IsRed(image, x, Row(50)), qPrintable(QString::number(x)));
        QCOMPARE(Row(50), (image.height() - 1) / 2);
    }

    void steadyStateReachesThePeakInEverySlot()
    {
        FaultRecorder faults;
        rlc::PlotSteadyState(m_state, Texts(), nullptr);
        QVERIFY(faults.messages().isEmpty());
        const QImage image = Image();
        for (int k = 0; k < 10; ++k) {
            // The first column of the slot is skipped because the line from the slot before can
            // end in it.
            const auto [top, bottom] = RedRowSpan(image, Column(10.0 * k) + 1, Column(10.0 * (k + 1)), Row(50));
            // The peak is a magnitude, so the sample that reaches it may be positive or negative.
            // Touching either Row(90) or Row(10) is enough, and the next check makes sure that
            // neither is passed.
            QVERIFY2(top == Row(90) || bottom == Row(10), qPrintable(QString::number(k)));
            QVERIFY(top >= Row(90) && bottom <= Row(10));
        }
    }

    void transientScalesEachSlotByItsOwnPeak()
    {
        FaultRecorder faults;
        rlc::PlotWithTransient(m_state, Texts(), nullptr);
        QVERIFY(faults.messages().isEmpty());
        const std::vector<double>& peaks = Drawn().slotPeaks;
        QCOMPARE(peaks.size(), std::size_t{10});
        // The peaks have to differ for this test to mean anything. If they were equal, one common
        // scale would also bring each slot to full height.
        QVERIFY(peaks.front() < peaks.back());
        // The state keeps a single peak, and after a transient graph it is the last slot's.
        QCOMPARE(m_state.iseriePicco, peaks.back());
        const QImage image = Image();
        for (int k = 0; k < 10; ++k) {
            const auto [top, bottom] = RedRowSpan(image, Column(10.0 * k) + 1, Column(10.0 * (k + 1)), Row(50));
            QVERIFY2(top == Row(90) || bottom == Row(10), qPrintable(QString::number(k)));
        }
        QCOMPARE(Plot()->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
                 QStringLiteral("Forme d'onda con transitorio iniziale"));
    }

    void secondCommandDrawsOverTheFirst()
    {
        rlc::PlotSteadyState(m_state, Texts(), nullptr);
        // A copy by value: QImage shares its data until one side is painted on, so later drawing
        // doesn't alter this picture.
        const QImage steady = Image();
        rlc::PlotSteadyState(m_state, Texts(), nullptr);
        QCOMPARE(Image(), steady); // the same trace again changes nothing
        rlc::PlotWithTransient(m_state, Texts(), nullptr);
        const QImage both = Image();
        bool added = false;
        for (int y = 0; y < both.height(); ++y)
            for (int x = 0; x < both.width(); ++x) {
                // Red already there must survive, which shows that a new command doesn't clear the
                // area.
                if (IsRed(steady, x, y))
                    QVERIFY(IsRed(both, x, y));
                // At least one new red pixel is needed too, or a second command that drew nothing
                // would pass.
                added = added || (IsRed(both, x, y) && !IsRed(steady, x, y));
            }
        QVERIFY(added);
    }

    void exitGivesAFreshBlankWindow()
    {
        rlc::PlotWithTransient(m_state, Texts(), nullptr);
        QTest::mouseClick(Plot()->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        ProcessDeferredDeletes();
        QVERIFY(!Plot());

        // With E at 0 the trace lies on the axis, so a new window should look like the bare frame.
        // Anything left from the closed window's transient trace would show as a difference.
        rlc::PlotSteadyState(m_state, Texts({{&rlc::ParameterTexts::E, "0"}}), nullptr);
        const QImage afterClose = Image();
        ClosePlot();
        rlc::PlotWindow::Load()->drawing().DrawFrame();
        QCOMPARE(afterClose, Image()); // only the frame and the flat trace on the axis
    }

    // Each row brings the peak to a value that reads as 0.00, the case where scaling a slot by its
    // own peak could divide by zero.
    void zeroPeakDrawsAFlatTrace_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("E zero") << "E" << "0";
        QTest::newRow("N one") << "N" << "1";
        QTest::newRow("N two") << "N" << "2";
    }

    void zeroPeakDrawsAFlatTrace()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        FaultRecorder faults;
        rlc::ParameterTexts texts = Texts();
        (field == "E" ? texts.E : texts.N) = text.toStdString();
        // Both commands draw into the same window, so the one pixel scan below covers both traces.
        rlc::PlotSteadyState(m_state, texts, nullptr);
        rlc::PlotWithTransient(m_state, texts, nullptr);
        QVERIFY2(faults.messages().isEmpty(), qPrintable(faults.messages().join('\n')));
        const QImage image = Image();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QVERIFY(!IsRed(image, x, y) || y == Row(50));
        // Half of the 62893.08 usec that the ten periods last. The height is that of a full peak,
        // yet the current reads zero because the peak does.
        QCOMPARE(Readout(50.0F, 90.0F), QStringLiteral("t= 31446.54usec ; iserie(t) = 0.00A"));
    }

    // Time is x/100 of the full 62893.08 usec, so x = 25 gives 15723.27. Current is (y - 50)/40 of
    // the peak, so y = 70 gives half of 0.26, or 0.13. At y = 49.99 the result is about -0.00007,
    // which has to read 0.00 without a minus sign.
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

    void readoutFollowsTheSlotUnderThePointer()
    {
        rlc::PlotWithTransient(m_state, Texts(), nullptr);
        for (std::size_t k = 0; k < 10; ++k) {
            // The middle of slot k at peak height, x = 35 for k = 3, where the read-out must give
            // that slot's own peak.
            const QString text = Readout(10.0F * static_cast<float>(k) + 5.0F, 90.0F);
            const QString current =
                QString::fromStdString(rlc::FormatNumber(Drawn().slotPeaks[k], rlc::NumberFormat::Fixed2));
            QVERIFY2(text.endsWith(QStringLiteral("iserie(t) = ") + current + QStringLiteral("A")), qPrintable(text));
        }
        // Guards the loop above: if all peaks read alike, it would pass without the slot under the
        // pointer mattering.
        QVERIFY(Readout(5.0F, 90.0F) != Readout(95.0F, 90.0F));
    }

    void readoutKeepsTheScaleItDrewWith()
    {
        rlc::PlotWithTransient(m_state, Texts(), nullptr);
        // The right edge belongs to the last slot, although 100 is where an eleventh would begin.
        const QString right = Readout(100.0F, 90.0F);
        const QString left = Readout(5.0F, 90.0F);
        // The form works on the same state as the plot. Computing there replaces the parameters
        // without redrawing, so a read-out taken from the state would now use 5 periods where the
        // picture shows 10.
        rlc::MainWindow form(m_state);
        form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("20"));
        form.findChild<QLineEdit*>(QStringLiteral("Text7"))->setText(QStringLiteral("1000"));
        form.findChild<QLineEdit*>(QStringLiteral("Text8"))->setText(QStringLiteral("5"));
        form.ComputeValues();
        QCOMPARE(m_state.parameters.NP, 5);
        // The picture did not change, so neither does what its pixels read.
        QCOMPARE(Readout(100.0F, 90.0F), right);
        QCOMPARE(Readout(5.0F, 90.0F), left);
        QCOMPARE(right, QStringLiteral("t= 62893.08usec ; iserie(t) = 0.26A"));
    }

    void readoutOutOfRangeIsEmpty()
    {
        FaultRecorder faults;
        // One period lasts 1e302 s, or 1e308 usec. At x = 1 the time is a tenth of a period, 1e307
        // usec, which a double holds. At x = 100 it is ten periods, 1e309, beyond the limit of
        // about 1.8e308.
        rlc::PlotSteadyState(m_state, Texts({{&rlc::ParameterTexts::f, "1e-302"}, {&rlc::ParameterTexts::N, "1"}}),
                             nullptr);
        QVERIFY(faults.messages().isEmpty());
        QCOMPARE(m_state.parameters.f, 1e-302);
        QVERIFY(Readout(1.0F, 50.0F).endsWith(QStringLiteral("usec ; iserie(t) = 0.00A"))); // about 1e307 us
        QCOMPARE(Readout(100.0F, 50.0F), QString()); // the time passes the double range
        QVERIFY(faults.messages().isEmpty());
    }

    void hoverSetsTheTooltip()
    {
        rlc::PlotSteadyState(m_state, Texts(), nullptr);
        rlc::PlotArea* area = Plot()->plotArea();
        // The contents rectangle leaves out the border, so adding an image row to its corner lands
        // on that pixel of the picture. Column 0 on the axis row reads zero time and zero current.
        QTest::mouseMove(area, area->contentsRect().topLeft() + QPoint(0, Row(50)));
        QCOMPARE(area->toolTip(), QStringLiteral("t= 0.00usec ; iserie(t) = 0.00A"));
    }

    void transientFaultKeepsTheSlotsDrawn()
    {
        FaultRecorder faults;
        rlc::PlotWithTransient(m_state, Texts({{&rlc::ParameterTexts::N, "3"}, {&rlc::ParameterTexts::NP, "1000"}}),
                               nullptr);
        // The run must stop with a single message, whose text gives the period that failed. The
        // checks below take k from it and don't fix a number.
        QCOMPARE(faults.messages().size(), 1);
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("periodo (\\d+)")).match(faults.messages().front());
        QVERIFY2(match.hasMatch(), qPrintable(faults.messages().front()));
        const int k = match.captured(1).toInt();
        // Above 1 means at least one slot was finished, so reading the last peak below is valid.
        QVERIFY(k > 1 && k <= 1000);
        QCOMPARE(Drawn().slotPeaks.size(), std::size_t(k - 1));
        // The parameters keep the 1000 periods asked for, although fewer were drawn.
        QCOMPARE(m_state.parameters.NP, 1000);
        QCOMPARE(m_state.iseriePicco, Drawn().slotPeaks.back());

        rlc::CircuitParameters drawn = m_state.parameters;
        // Running again with one period fewer than the failing one ends on the last complete
        // period. The state's buffers must equal that result, so samples of the failed period may
        // not remain in them.
        drawn.NP = k - 1;
        rlc::SampleBuffers expected;
        rlc::RunTransient(drawn, m_state.dt, expected, {});
        QVERIFY(std::equal(expected.iserie().begin(), expected.iserie().end(), m_state.buffers.iserie().begin(),
                           m_state.buffers.iserie().end()));
        const QImage image = Image();
        int red = 0;
        // Looks just above and just below the axis, since the axis row is red anyway. The slots
        // stay 1000 to the width, so if period 501 failed, the drawn part would end at x = 50.
        for (int x = 0; x < Column(100.0 * (k - 1) / 1000); ++x)
            red += IsRed(image, x, Row(50) - 1) || IsRed(image, x, Row(50) + 1);
        QVERIFY(red > 0);
    }

    void faultBeforeAnyPeriodLeavesTheStateAndTheFrame()
    {
        rlc::PlotSteadyState(m_state, Texts(), nullptr);
        const double peak = m_state.iseriePicco;
        // Created after the steady-state drawing, so the single message counted below belongs to
        // the transient command.
        FaultRecorder faults;
        rlc::PlotWithTransient(m_state, Texts({{&rlc::ParameterTexts::C, "0"}}), nullptr);
        QCOMPARE(faults.messages().size(), 1);
        QVERIFY(faults.messages().front().startsWith(QStringLiteral("Operazione non valida nel periodo 1, campione 1")));
        // The fault comes at the first sample of the first period, before there is a new peak to
        // store.
        QCOMPARE(m_state.iseriePicco, peak);
        // Nothing of the transient graph was drawn but its frame, so the caption and the read-out stay the steady state's.
        QCOMPARE(Plot()->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Forme d'onda a regime"));
        // A steady-state graph keeps one peak for all its slots, so the list still has a single
        // entry.
        QCOMPARE(Drawn().slotPeaks, std::vector<double>{peak});
    }
};

QTEST_MAIN(PlotWindowTest)
#include "plot_window_test.moc"
