// The scope view: round values per division for a table of ranges, and the view over the plot window's graph.

#include "plot/scope_view.h"
#include "export/plot_export.h"
#include "commands/commands.h"
#include "export/view_figure.h"
#include "plot/figure.h"
#include "plot/graph_drawing.h"
#include "plot/graph_samples.h"
#include "simulation/simulation_state.h"
#include "windows/plot_window.h"
#include "plot/plot_area.h"
#include "window_test_support.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>

class ScopeViewTest : public QObject {
    Q_OBJECT

private:
    rlc::SimulationState m_state;

    static rlc::ScopeOverlay* Scope() { return rlc::PlotWindow::Instance()->findChild<rlc::ScopeOverlay*>(); }
    static QAction* ScopeAction()
    {
        return rlc::PlotWindow::Instance()->findChild<QAction*>(QStringLiteral("ScopeViewAction"));
    }

private slots:
    void cleanup()
    {
        if (rlc::PlotWindow* plot = rlc::PlotWindow::Instance())
            plot->close();
        rlc::testing_support::ProcessDeferredDeletes();
    }

    void roundDivisions_data()
    {
        QTest::addColumn<double>("peak");
        QTest::addColumn<double>("perDivision");
        QTest::addColumn<QString>("text");
        // Four divisions either side of zero: the least 1-2-5 value that holds the peak.
        QTest::newRow("31.17 V, the defaults' vC") << 31.17 << 10.0 << "10 V/div";
        QTest::newRow("10 V, the source") << 10.0 << 5.0 << "5 V/div";
        QTest::newRow("exactly 4 divisions of 2") << 8.0 << 2.0 << "2 V/div";
        QTest::newRow("just above it") << 8.000001 << 5.0 << "5 V/div";
        QTest::newRow("0.261 A, the defaults' current") << 0.261 << 0.1 << "100 mV/div";
        QTest::newRow("a microvolt signal") << 3.3e-6 << 1e-6 << "1 µV/div";
        QTest::newRow("kilovolts") << 3900.0 << 1000.0 << "1 kV/div";
        QTest::newRow("a decade's edge") << 0.4 << 0.1 << "100 mV/div";
        QTest::newRow("nothing to show") << 0.0 << 1.0 << "1 V/div";
        QTest::newRow("not finite") << double(INFINITY) << 1.0 << "1 V/div";
    }

    void roundDivisions()
    {
        QFETCH(double, peak);
        QFETCH(double, perDivision);
        QFETCH(QString, text);
        const double got = rlc::RoundPerDivision(peak);
        QVERIFY2(std::abs(got - perDivision) <= 1e-12 * perDivision, qPrintable(QString::number(got, 'g', 17)));
        QCOMPARE(rlc::PerDivisionText(got, QStringLiteral("V")), text);
        if (std::isfinite(peak))
            QVERIFY(peak <= got * rlc::kScopeVerticalDivisions / 2.0 * (1.0 + 1e-12));
    }

    void viewShowsTheQuantitiesOnDivisions()
    {
        rlc::PlotSteadyState(m_state, rlc::DefaultTexts(), nullptr);
        QCoreApplication::processEvents();
        rlc::PlotWindow* plot = rlc::PlotWindow::Instance();
        const QImage before = plot->plotArea()->image();
        QVERIFY(Scope());
        QVERIFY(!Scope()->isVisible());
        ScopeAction()->setChecked(true);
        QVERIFY(Scope()->isVisible());
        const rlc::ScopeDrawing& scope = Scope()->drawing();
        QCOMPARE(scope.voltsPerDivision, 10.0); // vC's 31.17 V in four divisions of 10 V
        QCOMPARE(scope.ampsPerDivision, 0.1);   // iserie's 261 mA in four of 100 mA
        QCOMPARE(scope.labels.mid(0, 2), (QStringList{"e(t), vC, vL: 10 V/div", "iserie: 100 mA/div"}));
        QCOMPARE(scope.grid.size(), std::size_t(rlc::kScopeHorizontalDivisions + rlc::kScopeVerticalDivisions + 2));
        QCOMPARE(scope.traces.size(), std::size_t{4});
        QCOMPARE(scope.traces[0].size(), std::size_t{10}); // one polyline a slot, NP = 10
        // e(t) at 10 V stands one division above the centre line.
        const double division = Scope()->height() / double(rlc::kScopeVerticalDivisions);
        QCOMPARE(scope.traces[0].front().front().y(), Scope()->height() / 2.0 - division);
        QVERIFY(Scope()->accessibleDescription().contains(QStringLiteral("10 V/div")));
        // The retained drawing is left as it was, and comes back when the view is off.
        QCOMPARE(plot->plotArea()->image(), before);
        ScopeAction()->setChecked(false);
        QVERIFY(!Scope()->isVisible());
    }

    void theSavedFigureShowsTheScopeViewWhileItIsShown()
    {
        rlc::PlotSteadyState(m_state, rlc::DefaultTexts(), nullptr);
        QCoreApplication::processEvents();
        QTemporaryDir dir;
        const auto saved = [&dir](const QString& name) {
            const QString fileName = dir.filePath(name);
            rlc::SetSaveNameChooser([fileName](QWidget*, const QString&, const QString&, const QString&, QString*) {
                return fileName;
            });
            rlc::PlotWindow::Instance()->findChild<QAction*>(QStringLiteral("SaveFigure"))->trigger();
            rlc::SetSaveNameChooser({});
            QFile file(fileName);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        const QString drawing = saved(QStringLiteral("grafico.svg"));
        QVERIFY(!drawing.isEmpty());
        QVERIFY(!drawing.contains(QStringLiteral("Vista oscilloscopio")));
        ScopeAction()->setChecked(true);
        const QString scope = saved(QStringLiteral("oscilloscopio.svg"));
        // The scope's scales in the legend in place of the red axis's, and its per-division values on the screen.
        QVERIFY(scope.contains(QStringLiteral("Vista oscilloscopio: e(t) (linea")));
        QVERIFY(scope.contains(QStringLiteral("Per divisione: e(t), vC, vL: 10 V/div; iserie: 100 mA/div; tempo: ")));
        QVERIFY(!scope.contains(QStringLiteral("l'asse rosso è la corrente zero")));
        QVERIFY(drawing.contains(QStringLiteral("l'asse rosso è la corrente zero")));
        // The current numbered at the divisions: 200 mA two divisions above the centre line.
        QVERIFY(scope.contains(QStringLiteral(">200 mA<")));
        // Off again, the figure is the drawing's once more.
        ScopeAction()->setChecked(false);
        QVERIFY(!saved(QStringLiteral("di-nuovo.svg")).contains(QStringLiteral("Vista oscilloscopio")));
    }

    void thePngShowsTheScopeViewAtAnyWidth_data()
    {
        QTest::addColumn<int>("width"); // 0: the window's own
        QTest::addColumn<bool>("scope");
        for (const int width : {0, 1600, 400})
            for (const bool scope : {false, true})
                QTest::addRow("%s, scope %s", width ? qPrintable(QString::number(width)) : "window's width",
                              scope ? "on" : "off")
                    << width << scope;
    }

    // A PNG at any width shows what the window shows: the scope view, drawn again across that width, or the drawing.
    void thePngShowsTheScopeViewAtAnyWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, scope);
        rlc::PlotSteadyState(m_state, rlc::DefaultTexts(), nullptr);
        QCoreApplication::processEvents();
        ScopeAction()->setChecked(scope);
        QTemporaryDir dir;
        const QString fileName = dir.filePath(QStringLiteral("figura.png"));
        rlc::SetSaveNameChooser([fileName](QWidget*, const QString&, const QString&, const QString&, QString*) {
            return fileName;
        });
        int shown = 0;
        rlc::SetFigureWidthChooser([&](QWidget*, int current) {
            shown = current;
            return std::optional<int>(width ? width : current);
        });
        rlc::PlotWindow::Instance()->findChild<QAction*>(QStringLiteral("SaveFigure"))->trigger();
        rlc::SetSaveNameChooser({});
        rlc::SetFigureWidthChooser({});
        QImage saved(fileName, "PNG");
        QVERIFY(!saved.isNull());
        const int pixels = width ? width : shown;
        QCOMPARE(saved.width(), pixels);
        saved = saved.convertToFormat(QImage::Format_RGB32);

        // The same graph drawn afresh at that width, with the scope view built across it, as the reference.
        const qreal ratio = rlc::PlotWindow::Instance()->plotArea()->image().devicePixelRatio();
        rlc::PlotArea area(rlc::FigureAreaSize(width ? std::optional<int>(qRound(width / ratio)) : std::nullopt));
        rlc::GraphDrawing drawing(area, nullptr, rlc::DrawingKeeps::PngFigure, true);
        rlc::SimulationState state;
        rlc::PlotSteadyState(drawing, state, rlc::DefaultTexts(), nullptr);
        const QRect logical = rlc::FigurePlotRect(area);
        const QRect plot(logical.topLeft() * ratio, logical.size() * ratio);

        // Each of the scope's division lines, grey across the plot, at its tenths of the width and eighths of the
        // height (dotted, and crossed by the traces: e(t) lies on the lines of ±10 V half the time); the drawing has
        // none of them.
        const auto grey = [](QRgb c) { return c == qRgb(200, 200, 200) || c == qRgb(140, 140, 140); };
        const auto column = [&](int x) {
            int n = 0;
            for (int y = plot.top(); y <= plot.bottom(); ++y)
                n += grey(saved.pixel(x, y));
            return n;
        };
        const auto row = [&](int y) {
            int n = 0;
            for (int x = plot.left(); x <= plot.right(); ++x)
                n += grey(saved.pixel(x, y));
            return n;
        };
        // A line at a fractional pixel lands on the pixel either side of it.
        const auto near = [](const auto& count, double at) {
            return std::max(count(int(std::floor(at))), count(int(std::ceil(at))));
        };
        int divisions = 0;
        for (int d = 1; d < rlc::kScopeHorizontalDivisions; ++d)
            divisions += near(column, plot.left() + plot.width() * d / double(rlc::kScopeHorizontalDivisions)) >
                         plot.height() / 16;
        for (int d = 1; d < rlc::kScopeVerticalDivisions; ++d)
            divisions += near(row, plot.top() + plot.height() * d / double(rlc::kScopeVerticalDivisions)) >
                         plot.width() / 16;
        QCOMPARE(divisions, scope ? rlc::kScopeHorizontalDivisions + rlc::kScopeVerticalDivisions - 2 : 0);

        // The whole figure, its legend of the scope's scales included, is the reference's pixel for pixel.
        rlc::GraphSamples samples(drawing.drawn());
        const rlc::ScopeDrawing view = rlc::BuildScope(samples, drawing.drawn(), area.plotGeometry().size);
        const rlc::FigureExtras extras = scope ? rlc::ScopeFigureExtras(area, view) : rlc::ViewFigureExtras(area, drawing.drawn());
        QImage fresh = rlc::FigureImage(area, drawing.drawn(), &extras);
        fresh.setDevicePixelRatio(1.0);
        QCOMPARE(saved.size(), fresh.size());
        QCOMPARE(saved, fresh.convertToFormat(QImage::Format_RGB32));
    }

    void readoutInVoltsAndAmperes()
    {
        rlc::GraphSample sample;
        sample.seconds = 1.2579e-3;
        sample.values = {10.0, 0.12, 25.2, -3.1}; // e, iserie, vC, vL
        QCOMPARE(rlc::ScopeReadout(sample),
                 QStringLiteral("t = 1.258 ms; e(t) = 10 V; vC = 25.2 V; vL = -3.1 V; iserie = 120 mA"));
    }
};

QTEST_MAIN(ScopeViewTest)
#include "scope_view_test.moc"
