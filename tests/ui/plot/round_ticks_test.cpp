/*
 * Asks RoundTicksIn for the ticks of a range and TickTexts for their labels, then checks the pair
 * in two ways. One test takes ranges from nanoseconds to kiloamperes and checks properties: a
 * 1-2-5 step, ticks inside the range, and labels that read back as their ticks. The other compares
 * whole label lists with expected ones, and a last test covers ranges without extent. The ticks'
 * values and step go from the first function straight into the second, which needs the step as
 * well as the values.
 */
#include "plot/plot_scale.h"
#include "widgets/si_text.h"

#include <QSet>
#include <QTest>

#include <cmath>
#include <vector>

Q_DECLARE_METATYPE(std::vector<double>)

namespace {

// The whole time axis of the default steady state (5 periods at 79.58 Hz) and its current axis (±1.25 of the peak).
constexpr double kWholeSeconds = 5.0 / 79.57747154594767;
// The current axis built from it runs to ±0.326 A, so round ticks of 100 mA reach ±300 mA and stop
// short of both ends.
constexpr double kPeak = 0.26099;

// Whether `value` is 1, 2 or 5 times a power of ten.
bool Round(double value)
{
    // The 1e-9 keeps a power of ten whose logarithm comes out a hair low from falling into the
    // decade below. For 0.02 the logarithm is -1.7, the floor -2 and the mantissa 2.
    const double mantissa = value / std::pow(10.0, std::floor(std::log10(value) + 1e-9));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (std::fabs(mantissa - m) < 1e-9)
            return true;
    // Zero and negative values end here too: their mantissa is not a number, and it compares false
    // with all four.
    return false;
}

} // namespace

class RoundTicksTest : public QObject {
    Q_OBJECT

private slots:
    void ticksAreRoundDistinctAndInside_data()
    {
        // Qt Test runs the slot of the same name without _data once a row; QFETCH finds each value
        // by these column names and types.
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("unit");
        // Zoomed by halves as the window's + does, about a time a third of the way across.
        const auto zoomed = [](double times) {
            // About 20.5 ms. Unzoomed, the half width is 31.4 ms, so that range begins below zero,
            // at -10.9 ms.
            const double middle = kWholeSeconds * 0.3263;
            const double half = kWholeSeconds / times / 2;
            return std::pair{middle - half, middle + half};
        };
        // At 1e6 the range is 63 ns wide around 20.5 ms, so neighbouring labels differ only far
        // behind the decimal point.
        for (const double times : {1.0, 10.0, 200.0, 1024.0, 1.0e6}) {
            const auto [from, to] = zoomed(times);
            QTest::addRow("time zoomed %gx", times) << from << to << 6 << QStringLiteral("s");
        }
        QTest::newRow("time, whole") << 0.0 << kWholeSeconds << 6 << QStringLiteral("s");
        QTest::newRow("current, whole") << -1.25 * kPeak << 1.25 * kPeak << 8 << QStringLiteral("A");
        QTest::newRow("current zoomed 10x, off zero") << 0.1 * kPeak << 0.225 * kPeak << 8 << QStringLiteral("A");
        QTest::newRow("current zoomed 200x, negative") << -0.8 * kPeak << -0.79375 * kPeak << 8 << QStringLiteral("A");
        // The ends lie either side of 1 ms, where labels prefixed one by one would mix µs and ms.
        QTest::newRow("across a prefix") << 0.9991e-3 << 1.0012e-3 << 6 << QStringLiteral("s");
        QTest::newRow("kiloampere") << -1500.0 << 2500.0 << 8 << QStringLiteral("A");
        QTest::newRow("nanoseconds") << 12.3e-9 << 12.9e-9 << 6 << QStringLiteral("s");
    }

    void ticksAreRoundDistinctAndInside()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(int, count);
        QFETCH(QString, unit);
        const rlc::RoundTicks ticks = rlc::RoundTicksIn(from, to, count);
        QVERIFY2(Round(ticks.step), qPrintable(QString::number(ticks.step)));
        // The count limits the intervals, and n intervals have n + 1 ends: a count of 6 allows 7
        // ticks. At least two are needed to show a scale.
        QVERIFY2(ticks.values.size() >= 2 &&
                     ticks.values.size() <= static_cast<std::size_t>(count + 1),
                 qPrintable(QString::number(ticks.values.size())));
        for (std::size_t k = 0; k < ticks.values.size(); ++k) {
            const double v = ticks.values[k];
            // No tolerance here: a tick past an end by a rounding error fails.
            QVERIFY(v >= from && v <= to);
            const double n = v / ticks.step;
            // Ticks are whole multiples of the step, not offsets from the range's start; the
            // tolerance is a millionth of a step.
            QVERIFY2(std::fabs(n - std::round(n)) < 1e-6, qPrintable(QString::number(v, 'g', 17)));
            if (k > 0)
                QVERIFY(std::fabs(v - ticks.values[k - 1] - ticks.step) < ticks.step * 1e-6);
        }
        const QStringList texts = rlc::TickTexts(ticks.values, ticks.step, unit);
        QCOMPARE(texts.size(), static_cast<qsizetype>(ticks.values.size()));
        // Too few decimals would give neighbouring ticks the same text and make the set smaller
        // than the list.
        QCOMPARE(QSet<QString>(texts.begin(), texts.end()).size(), texts.size());
        // Each text reads back as its tick, with the axis's one prefix and unit.
        const QString suffix = texts.front().section(QLatin1Char(' '), 1);
        // The factor behind the prefix, found from the last tick: 0.06 s written "60 ms" gives
        // 0.001. The first tick may be zero, as in "0 ms", and would give no factor.
        const double prefix = ticks.values.back() != 0.0 ? ticks.values.back() /
                                                               texts.back().section(QLatin1Char(' '), 0, 0).toDouble()
                                                         : 1.0;
        for (qsizetype k = 0; k < texts.size(); ++k) {
            QVERIFY2(texts[k].endsWith(unit) && texts[k].section(QLatin1Char(' '), 1) == suffix, qPrintable(texts[k]));
            bool number = false;
            const double read = texts[k].section(QLatin1Char(' '), 0, 0).toDouble(&number) * prefix;
            // The text must carry enough decimals to bring its tick back within a millionth of a
            // step.
            QVERIFY2(number && std::fabs(read - ticks.values[static_cast<std::size_t>(k)]) < ticks.step * 1e-6,
                     qPrintable(texts[k]));
        }
    }

    void tickTexts_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QStringList>("texts");
        // 12 ms over 3 is 4 ms, and the next 1-2-5 step is 5 ms; 15 ms would lie outside.
        QTest::newRow("milliseconds") << 0.0 << 0.012 << 3 << QStringLiteral("s")
                                      << QStringList{"0 ms", "5 ms", "10 ms"};
        QTest::newRow("milliamperes") << -0.3 << 0.3 << 3 << QStringLiteral("A")
                                      << QStringList{"-200 mA", "0 mA", "200 mA"};
        QTest::newRow("whole default time") << 0.0 << kWholeSeconds << 6 << QStringLiteral("s")
                                            << QStringList{"0 ms", "20 ms", "40 ms", "60 ms"};
        QTest::newRow("whole default current")
            << -1.25 * kPeak << 1.25 * kPeak << 8 << QStringLiteral("A")
            << QStringList{"-300 mA", "-200 mA", "-100 mA", "0 mA", "100 mA", "200 mA", "300 mA"};
        // The step is 0.0002 ms, so every label has four decimals, the trailing zero of 1.6370
        // included.
        QTest::newRow("zoomed 200x") << 1.63695e-3 << 1.63815e-3 << 6 << QStringLiteral("s")
                                     << QStringList{"1.6370 ms", "1.6372 ms", "1.6374 ms", "1.6376 ms", "1.6378 ms",
                                                    "1.6380 ms"};
        QTest::newRow("below a millisecond, one prefix") << 0.9991e-3 << 1.0012e-3 << 8 << QStringLiteral("s")
                                                         << QStringList{"0.9995 ms", "1.0000 ms", "1.0005 ms",
                                                                        "1.0010 ms"};
        // 7 µs over 4 is 1.75 µs, rounded up to 2 µs. The range's start is itself a multiple and
        // gets a tick.
        QTest::newRow("microseconds") << 2e-6 << 9e-6 << 4 << QStringLiteral("s")
                                      << QStringList{"2 µs", "4 µs", "6 µs", "8 µs"};
    }

    void tickTexts()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(int, count);
        QFETCH(QString, unit);
        QFETCH(QStringList, texts);
        const rlc::RoundTicks ticks = rlc::RoundTicksIn(from, to, count);
        QCOMPARE(rlc::TickTexts(ticks.values, ticks.step, unit), texts);
    }

    void emptyRangeHasNoTicks()
    {
        // No tick even though 1.0 is a round value: equal ends, reversed ends and an end that is
        // not a number each give an empty list.
        QVERIFY(rlc::RoundTicksIn(1.0, 1.0, 6).values.empty());
        QVERIFY(rlc::RoundTicksIn(2.0, 1.0, 6).values.empty());
        QVERIFY(rlc::RoundTicksIn(0.0, std::nan(""), 6).values.empty());
    }
};

// Only numbers and strings are handled, so a core application without a display is enough.
QTEST_GUILESS_MAIN(RoundTicksTest)
#include "round_ticks_test.moc"
