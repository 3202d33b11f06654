// The numbers beside a plot's axes: on a drawing too narrow for all of them, none runs into another.

#include "plot/axis_marks.h"

#include <QFont>
#include <QFontMetricsF>
#include <QTest>

class AxisMarksTest : public QObject {
    Q_OBJECT

private slots:
    // The default steady state's five time numbers, from 0 to 62.9 ms, under drawings of several widths.
    void timesNeverOverlap_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("last"); // the last number written
        QTest::addColumn<bool>("all");     // whether every number is written
        QTest::newRow("the window's width: every number") << 1000 << "62.9 ms" << true;
        QTest::newRow("a 200-pixel figure: the ends and what fits between") << 122 << "62.9 ms" << false;
        QTest::newRow("narrower still: the ends") << 80 << "62.9 ms" << false;
        QTest::newRow("too narrow for both ends: the first") << 30 << "0" << false;
    }

    void timesNeverOverlap()
    {
        QFETCH(int, width);
        QFETCH(QString, last);
        QFETCH(bool, all);
        const QRect plot(60, 10, width, 100);
        const rlc::PlotGeometry geometry{.size = QSizeF(width, 100)};
        rlc::AxisMarks marks;
        const QStringList texts{"0", "15.7 ms", "31.4 ms", "47.2 ms", "62.9 ms"};
        for (int k = 0; k < 5; ++k)
            marks.times.push_back({rlc::kFullScale * k / 4.0, texts[k]});
        QFont font;
        font.setPixelSize(12);
        const QFontMetricsF metrics(font);
        const rlc::AxisMarksLayout layout = rlc::LayOutAxisMarks(plot, geometry, marks, metrics, 1, true, false);
        QStringList written;
        for (std::size_t k = 0; k < layout.marks.size(); ++k) {
            written << layout.marks[k].second;
            if (k > 0)
                QVERIFY2(layout.marks[k].first.left() >= layout.marks[k - 1].first.right() + rlc::kMarkGap,
                         qPrintable(layout.marks[k].second));
        }
        QCOMPARE(written.constFirst(), QStringLiteral("0"));
        QCOMPARE(written.constLast(), last);
        QCOMPARE(written == texts, all);
        QCOMPARE(layout.outerTicks.size(), std::size_t{5}); // every tick stays, numbered or not
    }
};

QTEST_MAIN(AxisMarksTest)
#include "axis_marks_test.moc"
