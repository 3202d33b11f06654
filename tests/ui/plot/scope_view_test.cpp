// The scope view: round values per division for a table of ranges, and the view over the plot window's graph.

#include "plot/scope_view.h"
#include "export/plot_export.h"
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

#include <cmath>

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
