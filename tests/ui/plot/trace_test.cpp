/*
 * Checks that the shortened forms of a current trace draw what the full trace draws. Samples come
 * from a made-up shape or from the simulation, are scaled by their peak, and become points through
 * SlotPolyline or SteadyStatePolylines. The points are then painted, and the picture is compared
 * with a fuller drawing of the same samples, either within a pixel or exactly. Smaller tests pin
 * down the parts underneath: the formula of the points, the faults and readouts, the red rows
 * learnt from an image and the reduction of one pixel column.
 */
#include "core/circuit_parameters.h"
#include "widgets/controls.h"
#include "core/fault.h"
#include "plot/drawn_graph.h"
#include "simulation/period_stepper.h"
#include "plot/plot_area.h"
#include "red_strokes.h"
#include "plot/trace.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <span>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr QSize kArea(977, 585); // the plot area inside its border

// Bare strokes on white, without axes or frame, so that a pixel of another colour belongs to the
// trace.
QImage Render(const std::vector<QPolygonF>& polylines)
{
    QImage image(kArea, QImage::Format_RGB32);
    image.fill(Qt::white);
    rlc::testing_support::StrokeRed(image, polylines);
    return image;
}

QImage Render(const QPolygonF& points) { return Render(std::vector<QPolygonF>{points}); }

// A period of N samples (indices 0 to N + 1) of the given shape.
std::vector<double> Samples(const QString& shape, int N)
{
    // A slot's points come from samples 1 to N + 1; index 0 is present but not drawn.
    std::vector<double> iserie(static_cast<std::size_t>(N) + 2);
    // The fixed seed gives the same noise at each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    for (std::size_t j = 0; j < iserie.size(); ++j) {
        const double x = static_cast<double>(j) / N;
        // Three waves across the slot, their amplitude growing from 0.3 to 1. The last branch is
        // flat but for a single 1.0 at index N / 3, which a reduction that merely skipped samples
        // would lose.
        if (shape == "smooth wave")
            iserie[j] = std::sin(6.0 * 3.14159 * x) * (0.3 + 0.7 * x);
        else if (shape == "noise")
            iserie[j] = noise(random);
        else
            iserie[j] = j == static_cast<std::size_t>(N / 3) ? 1.0 : 0.0;
    }
    return iserie;
}

// Outside the image counts as unlit. The bounds are tested before the pixel is read, so Compare
// may ask for the neighbours of a border pixel.
bool IsLit(const QImage& image, int x, int y)
{
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() && image.pixel(x, y) != QColor(Qt::white).rgb();
}

// Counts the pixels lit in one picture and not the other, and those of them with no lit pixel beside them in the other.
struct Difference {
    // Counted in the first picture alone, which makes that one the reference: the full or
    // slot-by-slot drawing goes first.
    int lit = 0;
    int differing = 0;
    int stray = 0;
};

// Both pictures must have the same size, as only the first one's is walked. A pixel at (10, 5) lit
// in one alone is differing; it is stray too unless the other has a lit pixel among the eight
// around it, say at (11, 6).
Difference Compare(const QImage& a, const QImage& b)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            d.lit += IsLit(a, x, y);
            if (IsLit(a, x, y) == IsLit(b, x, y))
                continue;
            ++d.differing;
            // The picture where this pixel is unlit, hence the one to search for a neighbour.
            const QImage& other = IsLit(a, x, y) ? b : a;
            bool beside = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    beside = beside || IsLit(other, x + dx, y + dy);
            d.stray += !beside;
        }
    return d;
}

// The largest magnitude among samples 1 to N. Sample N + 1 is drawn but not looked at, so with
// noise it may stand beyond the peak.
double Peak(const std::vector<double>& iserie, int N)
{
    // Taken with its sign, but the loop starts at the same sample and replaces it by its
    // magnitude.
    double peak = iserie[1];
    for (std::size_t j = 1; j <= static_cast<std::size_t>(N); ++j)
        peak = std::abs(iserie[j]) >= peak ? std::abs(iserie[j]) : peak;
    return peak;
}

// The polylines of every slot of a graph of the default circuit with N and NP, in the area's geometry.
std::vector<QPolygonF> GraphPolylines(bool transient, int N, int NP, const rlc::PlotGeometry& geometry)
{
    rlc::CircuitParameters p = rlc::ReadCircuitParameters(rlc::DefaultTexts());
    p.N = N;
    p.NP = NP;
    // Computed after N and NP are replaced, so that the step belongs to the changed parameters and
    // not to the defaults.
    const double dt = rlc::ComputeTimeStep(p);
    const rlc::PlotScale scale{.N = N, .NP = NP, .f = p.f};
    rlc::SampleBuffers buffers;
    if (!transient) {
        // One period's samples and one peak serve all the slots of the steady state, so the
        // polylines are built after the run.
        const double peak = rlc::RunSteadyState(p, dt, buffers);
        return rlc::SteadyStatePolylines(buffers.iserie(), scale, peak, geometry);
    }
    std::vector<QPolygonF> polylines;
    // Each slot of a transient has samples and a peak of its own. Its polyline is built inside the
    // callback, from what the buffer holds at that moment.
    rlc::RunTransient(p, dt, buffers, [&](std::int32_t k, double peak) {
        polylines.push_back(rlc::SlotPolyline(buffers.iserie(), scale, k, peak, geometry));
    });
    return polylines;
}

} // namespace

// The tests share no state: each builds its own samples, geometry and images, so they can run
// alone or in any order.
class TraceTest : public QObject {
    Q_OBJECT

private slots:
    void reducedSlotDrawsTheSamePicture_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("N");
        QTest::addColumn<int>("NP");
        QTest::addColumn<int>("k");
        for (const char* shape : {"smooth wave", "one-sample spike", "noise"}) {
            // About 100 samples fall on each of the 977 pixel columns here, about 1000 in the next
            // row, where a slot has a tenth of the width, and about 36 in the third.
            QTest::addRow("%s, 1e5 samples, one slot", shape) << shape << 100000 << 1 << 1;
            QTest::addRow("%s, 1e5 samples, third of ten slots", shape) << shape << 100000 << 10 << 3;
            QTest::addRow("%s, 5000 samples, last of seven slots", shape) << shape << 5000 << 7 << 7;
        }
    }

    void reducedSlotDrawsTheSamePicture()
    {
        QFETCH(QString, shape);
        QFETCH(int, N);
        QFETCH(int, NP);
        QFETCH(int, k);
        const std::vector<double> iserie = Samples(shape, N);
        const rlc::PlotGeometry geometry{QSizeF(kArea), 1.0};
        const double peak = Peak(iserie, N);
        // The last argument chooses between every point (false) and the reduced slot (true); all
        // else is the same, so any difference comes from the reduction.
        const QPolygonF full = rlc::SlotPolyline(iserie, {.N = N, .NP = NP}, k, peak, geometry, false);
        const QPolygonF reduced = rlc::SlotPolyline(iserie, {.N = N, .NP = NP}, k, peak, geometry, true);
        QCOMPARE(full.size(), qsizetype(N) + 1);
        // At most four points a pixel column, with two columns to spare for those the slot only
        // partly covers. For ten slots that is 4 * (97 + 2) = 396 points out of 100001.
        QVERIFY(reduced.size() <= 4 * (kArea.width() / NP + 2));
        // The end points are compared exactly, so reducing a slot does not move where it begins or
        // ends.
        QCOMPARE(reduced.front(), full.front());
        QCOMPARE(reduced.back(), full.back());
        const Difference d = Compare(Render(full), Render(reduced));
        qInfo("%s: %d of %d points kept; %d of %d pixels differ, %d of them away from the full trace",
              QTest::currentDataTag(), int(reduced.size()), int(full.size()), d.differing, d.lit, d.stray);
        // The unantialiased rasterizer rounds a shortened segment a pixel either way at most: never a lost extreme.
        QCOMPARE(d.stray, 0);
    }

    void steadyStateDrawsLikeEverySlot_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("N");
        QTest::addColumn<int>("NP");
        // At 100000 slots about a hundred whole periods share each pixel column, and their strokes
        // merge into a band.
        for (const char* shape : {"smooth wave", "one-sample spike", "noise"})
            for (int NP : {10, 1000, 100000})
                QTest::addRow("%s, %d slots of 1000 samples", shape, NP) << shape << 1000 << NP;
        // 101 points in each of 3 slots are 303, under the limit of 1954 below, so this row takes
        // the branch of exact equality.
        QTest::addRow("smooth wave, 3 slots of 100 samples: every point") << "smooth wave" << 100 << 3;
    }

    void steadyStateDrawsLikeEverySlot()
    {
        QFETCH(QString, shape);
        QFETCH(int, N);
        QFETCH(int, NP);
        const std::vector<double> iserie = Samples(shape, N);
        const rlc::PlotGeometry geometry{QSizeF(kArea), 1.0};
        const double peak = Peak(iserie, N);
        // Every slot drawn on its own and reduced, which the test above keeps within a pixel of its full line.
        std::vector<QPolygonF> oneByOne;
        for (int k = 1; k <= NP; ++k)
            oneByOne.push_back(rlc::SlotPolyline(iserie, {.N = N, .NP = NP}, k, peak, geometry));
        const std::vector<QPolygonF> drawn = rlc::SteadyStatePolylines(iserie, {.N = N, .NP = NP}, peak, geometry);
        qsizetype points = 0;
        for (const QPolygonF& polyline : drawn)
            points += polyline.size();
        // Up to two points a pixel of width, the steady state comes back as the very polylines of
        // the single slots. N + 1 is widened before the product, which could pass the range of int
        // for long graphs.
        if (std::int64_t{N + 1} * NP <= 2 * kArea.width()) {
            QCOMPARE(drawn, oneByOne);
            return;
        }
        // Past that limit the slots are joined into one polyline.
        QCOMPARE(drawn.size(), std::size_t{1});
        // The bound is 3912 points whatever the number of slots, for 10 as for 100000.
        QVERIFY(points <= 4 * (kArea.width() + 1));
        const Difference d = Compare(Render(oneByOne), Render(drawn));
        qInfo("%s: %d points; %d of %d pixels differ, %d of them away from the slots drawn one by one",
              QTest::currentDataTag(), int(points), d.differing, d.lit, d.stray);
        QCOMPARE(d.stray, 0);
        // The stray count alone would let the whole trace shift by a pixel; this also limits the
        // differing pixels to a twentieth of the lit ones.
        QVERIFY(d.differing <= d.lit / 20);
    }

    void slotsFillThePixelsOfTheirWholeStrokes_data()
    {
        QTest::addColumn<bool>("transient");
        QTest::addColumn<int>("N");
        QTest::addColumn<int>("NP");
        QTest::newRow("transient, one slot of 1001 samples") << true << 1001 << 1;
        QTest::newRow("transient, 10 slots of 333 samples") << true << 333 << 10;
        QTest::newRow("transient, 1000 slots of 999 samples") << true << 999 << 1000;
        QTest::newRow("transient, 300 slots of 3 samples, growing") << true << 3 << 300;
        QTest::newRow("transient, 1e5 slots of 1000 samples") << true << 1000 << 100000;
        QTest::newRow("transient, 1e5 slots of 27 samples") << true << 27 << 100000;
        QTest::newRow("steady state, 3 slots of 27 samples") << false << 27 << 3;
        QTest::newRow("steady state, 1e5 slots of 999 samples") << false << 999 << 100000;
    }

    // DrawSlots may skip pixels that are already red, yet its picture must equal, pixel for pixel,
    // the one where each polyline is stroked in full. Drawing the frame again halfway covers red
    // pixels, so what the area knows of them must not outlive it.
    void slotsFillThePixelsOfTheirWholeStrokes()
    {
        QFETCH(bool, transient);
        QFETCH(int, N);
        QFETCH(int, NP);
        rlc::PlotArea area(rlc::Twips(rlc::kPlotAreaTwips));
        // Taken before the frame is drawn: the pixels that differ between this image and the next
        // are the frame's own.
        const QImage background = area.image();
        area.DrawFrame();
        const QImage frame = area.image();
        const std::vector<QPolygonF> polylines = GraphPolylines(transient, N, NP, area.plotGeometry());
        // Without polylines the comparison would be between two bare frames and would pass for
        // nothing.
        QVERIFY(!polylines.empty());
        // Rounded down to a multiple of 64 because the batches below start at such multiples;
        // otherwise none would start exactly at half and the frame would not be drawn again. 1000
        // polylines give 448; fewer than 128 give 0, and the frame is then repeated before the
        // first stroke.
        const std::size_t half = polylines.size() / 2 / 64 * 64;
        // What the area drew before it left out any red pixel: each polyline stroked whole, one after the other, and
        // the frame drawn again over the first half, as a new graph draws it over the old one.
        QImage whole = frame;
        // The painter ends with each call, so the pixels can be read and set directly between the
        // two halves.
        const auto stroke = [&whole](std::span<const QPolygonF> some) {
            QPainter painter(&whole);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(QPen(QColor(255, 0, 0), 1.0));
            for (const QPolygonF& points : some)
                painter.drawPolyline(points);
        };
        const std::span<const QPolygonF> all(polylines);
        stroke(all.first(half));
        // Puts back the frame's pixels alone and leaves the red between them, as drawing the frame
        // over a graph does.
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                if (frame.pixel(x, y) != background.pixel(x, y))
                    whole.setPixel(x, y, frame.pixel(x, y));
        stroke(all.subspan(half));
        // In batches of 64, as a graph sends them.
        for (std::size_t from = 0; from < all.size(); from += 64) {
            if (from == half)
                area.DrawFrame();
            // The last batch may be short: of 1000 polylines, 40 remain after fifteen batches, and
            // a longer subspan would run past the end.
            area.DrawSlots(all.subspan(from, std::min<std::size_t>(64, all.size() - from)));
        }
        QVERIFY(area.image() == whole);
    }

    void pointsFollowTheSampleFormula()
    {
        // With N = 4 and NP = 2, slot 2 starts at x = 50 and its sample j sits j / 4 of 50 units further.
        const std::vector<double> iserie = {9.0, -0.5, 1.0, 0.25, 0.0, 0.5};
        const rlc::PlotGeometry geometry{QSizeF(101.0, 101.0), 1.0}; // one pixel per unit
        const QPolygonF points = rlc::SlotPolyline(iserie, {.N = 4, .NP = 2}, 2, 1.0, geometry);
        // The height is 50 - 40 * sample / peak, so 1.0 gives 10 and -0.5 gives 70. The 9.0 at
        // index 0 leaves no point, and sample 5 lies past the slot's end at 100, where a next
        // slot's first sample would be.
        const QPolygonF expected = {{62.5, 70.0}, {75.0, 10.0}, {87.5, 40.0}, {100.0, 50.0}, {112.5, 30.0}};
        QCOMPARE(points, expected);
    }

    void heightBeyondSinglePrecisionIsAFault()
    {
        // Finite in double precision, past the range of the drawing's single-precision coordinates.
        const std::vector<double> iserie = {0.0, 1e300, 1e300, 0.0};
        const rlc::PlotGeometry geometry{QSizeF(101.0, 101.0), 1.0};
        try {
            rlc::SlotPolyline(iserie, {.N = 2, .NP = 1}, 1, 1e-10, geometry);
            QFAIL("no fault");
        } catch (const rlc::Fault& fault) {
            // Reached only through the throw, as QFAIL leaves the test. The text must name sample
            // 1, the first one drawn, though sample 2 is just as high.
            QCOMPARE(fault.kind(), rlc::FaultKind::Overflow);
            QVERIFY2(QByteArray(fault.what()).startsWith("Overflow nel disegno del periodo 1: la corrente del campione 1"),
                     fault.what());
        }
    }

    void readoutOfAPointThatIsNotANumberIsEmpty()
    {
        rlc::DrawnGraph drawn;
        drawn.description.parameters.N = 1000;
        drawn.description.parameters.NP = 10;
        drawn.description.parameters.f = 159.0;
        drawn.slotPeaks = {0.25, 0.5};
        // A position that is not a number belongs to no slot, and converting it to an integer is
        // undefined in C++, so the text is empty.
        QCOMPARE(drawn.ReadoutText(std::nanf(""), 50.0F), QString());
        QCOMPARE(drawn.ReadoutText(0.0F, 50.0F), QStringLiteral("t= 0.00usec ; iserie(t) = 0.00A"));
        // 95 hundredths of 10 periods at 159 Hz are 9.5 / 159 s, or 59748.43 µs. Heights count
        // upwards here: (90 - 50) / 40 of the 0.5 peak is 0.50 A.
        QCOMPARE(drawn.ReadoutText(95.0F, 90.0F), QStringLiteral("t= 59748.43usec ; iserie(t) = 0.50A"));
    }

    // Each column of a small image painted red from its pattern ('r' red, '.' not), one row a character; the known
    // rows before and the search band given; the red rows learnt, as "top-bottom" or "-" for none.
    void learnsRedRowsByScanLine_data()
    {
        QTest::addColumn<QStringList>("columns");
        // A top greater than the bottom, such as 0 and -1, means that no row is known yet.
        QTest::addColumn<QList<int>>("knownBefore"); // top, bottom per column
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("longest run, the first of equal ones")
            << QStringList{"rr..rrr...", "r.r.r.....", ".........."} << QList<int>{0, -1, 0, -1, 0, -1} << 0 << 9
            << QStringList{"4-6", "0-0", "-"};
        // The band only decides which runs are found. Rows 4 and 5 lie in the first column's run,
        // which is then followed out to 2 and 7; the second column's run ends at row 3, just above
        // the band.
        QTest::newRow("a run cut by the band grows past it; one outside the band is not seen")
            << QStringList{"..rrrrrr..", "rrrr......"} << QList<int>{0, -1, 0, -1} << 4 << 5
            << QStringList{"2-7", "-"};
        QTest::newRow("a run at the band's lower edge")
            << QStringList{"........rr"} << QList<int>{0, -1} << 0 << 8 << QStringList{"8-9"};
        // Row 1 grows to 0-2 although the run at 6-9 is longer: known rows stay one unbroken run
        // and do not jump to another. The second column starts with none (4 above 3) and learns as
        // usual.
        QTest::newRow("known rows only grow, whatever lies in the band")
            << QStringList{"rrr...rrrr", "...rr....."} << QList<int>{1, 1, 4, 3} << 0 << 9
            << QStringList{"0-2", "3-4"};
        QTest::newRow("no band: only the known grow")
            << QStringList{"..rr..rrrr", "rr........"} << QList<int>{3, 3, 0, -1} << 0 << -1
            << QStringList{"2-3", "-"};
    }

    void learnsRedRowsByScanLine()
    {
        QFETCH(QStringList, columns);
        QFETCH(QList<int>, knownBefore);
        QFETCH(int, top);
        QFETCH(int, bottom);
        QFETCH(QStringList, expected);
        const int height = static_cast<int>(columns.constFirst().size());
        // Two columns of another colour either side, which the columns learnt must not read.
        QImage image(static_cast<int>(columns.size()) + 4, height, QImage::Format_RGB32);
        // The side columns stay red from top to bottom, so reading one by mistake would show at
        // once as a long run.
        image.fill(QColor(255, 0, 0));
        for (int c = 0; c < columns.size(); ++c)
            for (int y = 0; y < height; ++y)
                image.setPixelColor(c + 2, y, columns[c][y] == QLatin1Char('r') ? QColor(255, 0, 0) : QColor(255, 255, 192));
        std::vector<rlc::detail::RedRows> rows(static_cast<std::size_t>(image.width()));
        for (int c = 0; c < columns.size(); ++c)
            rows[static_cast<std::size_t>(c + 2)] = {.top = knownBefore[2 * c], .bottom = knownBefore[2 * c + 1]};
        // Both column limits are inclusive: the strings sit at 2 to size + 1, between the two side
        // columns left and right.
        rlc::detail::LearnRedRows(image, rows, 2, static_cast<int>(columns.size()) + 1, top, bottom);
        for (int c = 0; c < columns.size(); ++c) {
            const rlc::detail::RedRows& r = rows[static_cast<std::size_t>(c + 2)];
            QCOMPARE(r.top > r.bottom ? QStringLiteral("-") : QStringLiteral("%1-%2").arg(r.top).arg(r.bottom),
                     expected[c]);
        }
        // The first side column is fully red and must still have nothing learnt.
        QCOMPARE(rows[0].top > rows[0].bottom, true);
    }

    // Zero samples over a zero peak would be 0 / 0 without a case of their own; each point must
    // lie on the centre line instead.
    void zeroPeakLiesOnTheAxis()
    {
        const std::vector<double> iserie(6, 0.0);
        const rlc::PlotGeometry geometry{QSizeF(101.0, 101.0), 1.0};
        for (const QPointF& point : rlc::SlotPolyline(iserie, {.N = 4, .NP = 1}, 1, 0.0, geometry))
            QCOMPARE(point.y(), 50.0);
    }

    // AddInside takes a run of points in one step when they cannot change the open column's
    // extremes. Its answer is tested together with the outcome: accepted or refused, the reduction
    // must end as if the points had been added singly.
    void pointsInsideTheOpenColumnLeaveItAsAddingThemOneByOne_data()
    {
        QTest::addColumn<QList<qreal>>("heights"); // of the points added after the open column's 10, 30, 20
        QTest::addColumn<qreal>("x");              // their abscissa: 5.x is the open column at ratio 1
        QTest::addColumn<bool>("inside");
        QTest::newRow("between its lowest and highest") << QList<qreal>{12.0, 29.0, 15.0} << 5.7 << true;
        // Equalling an extreme is still inside, as it moves neither of them.
        QTest::newRow("ties with both") << QList<qreal>{10.0, 30.0} << 5.9 << true;
        QTest::newRow("a new highest") << QList<qreal>{12.0, 9.0} << 5.7 << false;
        QTest::newRow("a new lowest") << QList<qreal>{31.0} << 5.7 << false;
        // The points before the last are put at 5.95, still in column 5; the last, at 6.0, opens
        // column 6, so the whole run is refused.
        QTest::newRow("the next column") << QList<qreal>{15.0, 16.0} << 6.0 << false;
    }

    void pointsInsideTheOpenColumnLeaveItAsAddingThemOneByOne()
    {
        QFETCH(QList<qreal>, heights);
        QFETCH(qreal, x);
        QFETCH(bool, inside);
        rlc::ColumnReduction one(1.0), whole(1.0);
        // Both reductions start from the same open column, with extremes 10 and 30 and a last
        // point, 20, that is neither.
        for (rlc::ColumnReduction* r : {&one, &whole}) {
            r->Add(QPointF(5.1, 10.0));
            r->Add(QPointF(5.2, 30.0));
            r->Add(QPointF(5.3, 20.0));
        }
        const std::vector<qreal> ys(heights.begin(), heights.end());
        QCOMPARE(whole.AddInside(QPointF(x - 0.05, ys.front()), QPointF(x, ys.back()), ys), inside);
        // After a refusal the points are added one by one. The final comparison therefore also
        // shows that a refused AddInside changed nothing.
        if (!inside)
            for (std::size_t p = 0; p < ys.size(); ++p)
                whole.Add(QPointF(p + 1 == ys.size() ? x : x - 0.05, ys[p]));
        for (std::size_t p = 0; p < ys.size(); ++p)
            one.Add(QPointF(p + 1 == ys.size() ? x : x - 0.05, ys[p]));
        one.Add(QPointF(7.5, 1.0)); // a later column closes the open one
        whole.Add(QPointF(7.5, 1.0));
        QCOMPARE(whole.Take(), one.Take());
        rlc::ColumnReduction empty(1.0);
        QVERIFY(!empty.AddInside(QPointF(5.1, 10.0), QPointF(5.2, 10.0), ys)); // no column open
    }
};

QTEST_MAIN(TraceTest)
#include "trace_test.moc"
