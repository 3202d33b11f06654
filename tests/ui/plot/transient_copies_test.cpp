/*
 * Draws the same transient graph twice from the same parameter texts, once with each period
 * stepped and once with copies after the first repeat, and demands identical results. The
 * comparison moves outward from the slot peaks and the picture to the SVG, the sample buffers, the
 * read-out and the CSV, then to samples and polylines rebuilt from the period log. Each graph has
 * its own area, drawing and state, so the two share nothing but the input. A second test checks
 * that the copied graph's log stays short.
 */
#include "commands/commands.h"
#include "export/plot_export.h"
#include "core/circuit_parameters.h"
#include "plot/exact_overlay.h"
#include "plot/graph_drawing.h"
#include "plot/graph_samples.h"
#include "plot/plot_area.h"
#include "simulation/period_log.h"
#include "simulation/simulation_state.h"
#include "widgets/controls.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// A transient graph drawn with every period stepped, or with the periods after the first repeat drawn as copies.
struct Drawn {
    // Declared before the drawing, which is built on a reference to this area. Members are
    // destroyed in reverse order, so the drawing goes first and its area outlives it.
    std::unique_ptr<rlc::PlotArea> area;
    std::unique_ptr<rlc::GraphDrawing> drawing;
    rlc::SimulationState state;
};

// The result lives on the heap, so the area and the state keep the addresses handed to the plot
// when the pointer is returned.
std::unique_ptr<Drawn> Draw(const rlc::ParameterTexts& texts, rlc::TransientSteps steps)
{
    auto drawn = std::make_unique<Drawn>();
    drawn->area = std::make_unique<rlc::PlotArea>(rlc::Twips(rlc::kPlotAreaTwips));
    drawn->drawing = std::make_unique<rlc::GraphDrawing>(*drawn->area);
    rlc::PlotWithTransient(*drawn->drawing, drawn->state, texts, nullptr, steps);
    return drawn;
}

std::vector<std::uint64_t> Bits(const rlc::SampleBuffers& b)
{
    std::vector<std::uint64_t> bits;
    for (const rlc::SampleColumn c : rlc::kSampleColumns)
        for (const double x : b.column(c))
            bits.push_back(std::bit_cast<std::uint64_t>(x));
    return bits;
}

// The figure of vectors, whose lines keep the points drawn with their fractions of a pixel.
QByteArray Svg(const Drawn& drawn, const QString& name)
{
    // Shared by all calls and removed when the program ends. Later data rows reuse the same two
    // names, which works because each figure is read back before the next is saved.
    static QTemporaryDir dir;
    const QString path = dir.filePath(name + QStringLiteral(".svg"));
    // A failed save or open gives an empty array. The caller checks that the first figure isn't
    // empty, or two failures would compare as equal.
    if (!rlc::SaveFigure(*drawn.area, drawn.drawing->drawn(), nullptr, path))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Rebuilds the export from what the graph keeps, its parameters, step and period log. The buffers
// here are scratch space, and the pieces are joined in the order they arrive.
std::string Csv(const rlc::DrawnGraph& graph)
{
    std::string text;
    rlc::SampleBuffers buffers;
    rlc::WriteTransientCsv(graph.description.parameters, graph.description.dt, graph.periods, buffers,
                           [&](std::string_view piece) { text.append(piece); });
    return text;
}

} // namespace

// The transient graph whose periods after the first repeat are drawn as copies shows, reads out, exports and draws
// again from its log bit for bit what the full stepping does.
class TransientCopiesTest : public QObject {
    Q_OBJECT
private slots:
    void matchesTheFullStepping_data()
    {
        QTest::addColumn<QString>("N");
        QTest::addColumn<QString>("NP");
        QTest::addColumn<QString>("R");
        QTest::addColumn<bool>("csv"); // few enough rows to compare the whole export
        QTest::newRow("defaults, slots wider than a column") << "1000" << "80" << "" << true;
        QTest::newRow("defaults, a few slots a column") << "1000" << "3000" << "" << false;
        QTest::newRow("defaults, NP = 1e5") << "1000" << "1e5" << "" << false;
        QTest::newRow("R = 5, NP = 1e5") << "200" << "1e5" << "5" << false;
        QTest::newRow("R = 5, N = 2") << "2" << "2e4" << "5" << true;
        // Same R and N as the next row, whose label puts the repeat at period 12896. With 5000
        // periods the graph ends before that point, while 20000 leave about 7100 periods after it.
        QTest::newRow("R = 0.7, settling past NP") << "1000" << "5000" << "0.7" << false;
        QTest::newRow("R = 0.7, from period 12896") << "1000" << "2e4" << "0.7" << false;
    }

    void matchesTheFullStepping()
    {
        QFETCH(QString, N);
        QFETCH(QString, NP);
        QFETCH(QString, R);
        QFETCH(bool, csv);
        rlc::ParameterTexts texts = rlc::DefaultTexts();
        texts.N = N.toStdString();
        texts.NP = NP.toStdString();
        // An empty R in the table means the default text stays.
        if (!R.isEmpty())
            texts.R = R.toStdString();
        const auto full = Draw(texts, rlc::TransientSteps::Every);
        const auto copied = Draw(texts, rlc::TransientSteps::UntilRepeat);
        const rlc::DrawnGraph& a = full->drawing->drawn();
        const rlc::DrawnGraph& b = copied->drawing->drawn();
        // The size is checked first, against NP itself, so two graphs that both stopped short
        // can't pass by agreeing with each other.
        QCOMPARE(b.slotPeaks.size(), std::size_t(b.description.parameters.NP));
        QVERIFY(b.slotPeaks == a.slotPeaks);
        QVERIFY(copied->area->image() == full->area->image());
        const QByteArray svg = Svg(*full, QStringLiteral("full"));
        QVERIFY(!svg.isEmpty());
        QVERIFY(Svg(*copied, QStringLiteral("copies")) == svg);
        QVERIFY(Bits(copied->state.buffers) == Bits(full->state.buffers));
        QCOMPARE(copied->state.iseriePicco, full->state.iseriePicco);
        QCOMPARE(b.periods.periods(), a.periods.periods());
        for (const float x : {0.0F, 17.3F, 500.0F, 999.9F})
            QCOMPARE(b.ReadoutText(x, 23.0F), a.ReadoutText(x, 23.0F));
        // N times NP is 80,000 for the first row and 40,000 for the one with N = 2, but 100
        // million for the defaults with NP = 1e5.
        if (csv)
            QVERIFY(Csv(b) == Csv(a));

        // The samples had again for the cursor and the traces, from the first period, a copy and the last.
        rlc::GraphSamples fromFull(a), fromCopies(b);
        const std::int32_t periods = b.periods.periods();
        // For NP = 80 this takes periods 1, 40 and 80.
        for (const std::int32_t k : {1, periods / 2, periods}) {
            QVERIFY(fromCopies.PeriodPeaks(k) == fromFull.PeriodPeaks(k));
            // Each callback overwrites its vector, so the comparison is of the last period
            // visited. The upper bound is cut to the period count to stay inside the graph.
            std::vector<std::uint64_t> stepped, replayed;
            fromFull.ForEachPeriod(k, std::min(k + 2, periods),
                                   [&](std::int32_t, const rlc::SampleBuffers& s) { stepped = Bits(s); });
            fromCopies.ForEachPeriod(k, std::min(k + 2, periods),
                                     [&](std::int32_t, const rlc::SampleBuffers& s) { replayed = Bits(s); });
            QVERIFY(replayed == stepped);
        }
        // One geometry serves both graphs, so a difference in the polylines can come only from the
        // graphs. The start is five periods before the last, 75 for NP = 80, and is held at 1 for
        // short graphs.
        const rlc::PlotGeometry geometry = copied->area->plotGeometry();
        QVERIFY(rlc::ExactPolylines(b, geometry, std::max(1, periods - 5)) ==
                rlc::ExactPolylines(a, geometry, std::max(1, periods - 5)));
    }

    // With a repeat the log holds the settling and the cycle once, not NP periods.
    void logsTheCycleOnce()
    {
        rlc::ParameterTexts texts = rlc::DefaultTexts();
        texts.N = "1000";
        texts.NP = "1e5";
        const auto copied = Draw(texts, rlc::TransientSteps::UntilRepeat);
        const rlc::PeriodLog& log = copied->drawing->drawn().periods;
        // The log still answers for all 100000 periods, though it has recorded fewer than 100.
        QCOMPARE(log.periods(), 100000);
        QVERIFY(log.recorded() < 100);
    }
};

QTEST_MAIN(TransientCopiesTest)
#include "transient_copies_test.moc"
