/*
 * Checks that a waveform reduced to fewer points still draws the picture of the full one, and that
 * samples land on the expected pixels. The data-driven test builds a sample array, takes its peak,
 * asks for the polyline both ways, renders the two and compares them pixel by pixel; the other
 * tests look at computed points without drawing. Arrays hold N + 2 values: sample 0 is not
 * plotted, and a slot's trace runs from sample 1 to sample N + 1.
 */
#include "trace.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr QSize kArea(977, 585); // the plot area inside its border

// Antialiasing is off by default in QPainter, so a pixel is either pen red or white and IsLit can
// decide by comparing with white.
QImage Render(const QPolygonF& points)
{
    QImage image(kArea, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QPen pen(Qt::red, 1.0);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.drawPolyline(points);
    return image;
}

// Pixels outside the picture count as unlit, so Compare can probe around an edge pixel without a
// bounds check of its own.
bool IsLit(const QImage& image, int x, int y)
{
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() && image.pixel(x, y) != QColor(Qt::white).rgb();
}

// Counts the pixels lit in one picture and not the other, and those of them with no lit pixel beside them in the other.
struct Difference {
    int lit = 0;
    int differing = 0;
    int stray = 0;
};

Difference Compare(const QImage& a, const QImage& b)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            d.lit += IsLit(a, x, y);
            if (IsLit(a, x, y) == IsLit(b, x, y))
                continue;
            ++d.differing;
            // The other picture is the one where this pixel is white, so a lost pixel and an added
            // one are judged alike.
            const QImage& other = IsLit(a, x, y) ? b : a;
            bool beside = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    beside = beside || IsLit(other, x + dx, y + dy);
            d.stray += !beside;
        }
    return d;
}

double Peak(const std::vector<double>& iserie, int N)
{
    // This start value may be negative; the loop begins at the same sample, whose absolute value
    // then replaces it.
    double peak = iserie[1];
    for (int j = 1; j <= N; ++j)
        peak = std::abs(iserie[j]) >= peak ? std::abs(iserie[j]) : peak;
    return peak;
}

} // namespace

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
        std::vector<double> iserie(N + 2);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> noise(-1.0, 1.0);
        for (int j = 0; j < N + 2; ++j) {
            if (shape == "smooth wave")
                iserie[j] = std::sin(6.0 * 3.14159 * j / N) * (0.3 + 0.7 * j / N);
            else if (shape == "noise")
                iserie[j] = noise(random);
            else
                iserie[j] = j == N / 3 ? 1.0 : 0.0;
        }
        const rlc::PlotGeometry geometry{QSizeF(kArea), 1.0};
        const double peak = Peak(iserie, N);
        const QPolygonF full = rlc::SlotPolyline(iserie, N, NP, k, peak, geometry, false);
        const QPolygonF reduced = rlc::SlotPolyline(iserie, N, NP, k, peak, geometry, true);
        QCOMPARE(full.size(), qsizetype(N) + 1);
        // With one slot the limit is 4 * (977 + 2) = 3916 points against 100001 in full; with ten
        // slots it is 4 * (97 + 2) = 396.
        QVERIFY(reduced.size() <= 4 * (kArea.width() / NP + 2));
        QCOMPARE(reduced.front(), full.front());
        QCOMPARE(reduced.back(), full.back());
        const Difference d = Compare(Render(full), Render(reduced));
        qInfo("%s: %d of %d points kept; %d of %d pixels differ, %d of them away from the full trace",
              QTest::currentDataTag(), int(reduced.size()), int(full.size()), d.differing, d.lit, d.stray);
        // The unantialiased rasterizer rounds a shortened segment a pixel either way at most: never a lost extreme.
        QCOMPARE(d.stray, 0);
    }

    void pointsFollowTheSampleFormula()
    {
        // With N = 4 and NP = 2, slot 2 starts at x = 50 and its sample j sits j / 4 of 50 units further.
        const std::vector<double> iserie = {9.0, -0.5, 1.0, 0.25, 0.0, 0.5};
        // Sample 1, -0.5, lands at x = 50 + 12.5 = 62.5 and y = 50 + 0.5 * 40 = 70. The 9.0 in
        // front yields no point, and sample 5 runs one step past x = 100.
        const rlc::PlotGeometry geometry{QSizeF(101.0, 101.0), 1.0}; // one pixel per unit
        const QPolygonF points = rlc::SlotPolyline(iserie, 4, 2, 2, 1.0, geometry);
        const QPolygonF expected = {{62.5, 70.0}, {75.0, 10.0}, {87.5, 40.0}, {100.0, 50.0}, {112.5, 30.0}};
        QCOMPARE(points, expected);
    }

    void zeroPeakLiesOnTheAxis()
    {
        // A flat zero waveform has no peak to scale by: zero divided by zero would give NaN, not
        // the axis at y = 50.
        const std::vector<double> iserie(6, 0.0);
        const rlc::PlotGeometry geometry{QSizeF(101.0, 101.0), 1.0};
        for (const QPointF& point : rlc::SlotPolyline(iserie, 4, 1, 1, 0.0, geometry))
            QCOMPARE(point.y(), 50.0);
    }
};

QTEST_MAIN(TraceTest)
#include "trace_test.moc"
