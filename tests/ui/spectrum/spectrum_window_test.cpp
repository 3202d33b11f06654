// The spectrum window through the main window and the plot window: how it opens, what it draws, follows, reads out
// and writes.

#include "adjust/auto_update.h"
#include "analysis/spectrum.h"
#include "commands/stale_results.h"
#include "core/circuit_parameters.h"
#include "csv_checks.h"
#include "export/plot_export.h"
#include "plot/plot_view.h"
#include "simulation/simulation_state.h"
#include "spectrum/spectrum_chart.h"
#include "spectrum/spectrum_figure.h"
#include "spectrum/spectrum_window.h"
#include "widgets/controls.h"
#include "window_test_support.h"
#include "windows/main_window.h"
#include "windows/plot_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetricsF>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <utility>

using rlc::testing_support::Control;
using rlc::testing_support::FaultRecorder;
using rlc::testing_support::Number;

// Each slot builds its own SimulationState and MainWindow, types into the form's fields through
// Control by object name, opens the spectrum window and checks the chart or the texts that result.
// The spectrum and plot windows are reached through their static Instance(), so they are state
// shared between tests, and cleanup() has to run after each one. The expected numbers rest on the
// form's default texts, so a changed default shows up here as failed readouts.
class SpectrumWindowTest : public QObject {
    Q_OBJECT

private:
    // Triggers the OpenSpectrum action of whichever window is passed, so the same helper serves
    // the main window and the plot window. The result is null when the opening was refused, as
    // with a faulty field, so callers check it before use.
    static rlc::SpectrumWindow* Open(QWidget& window)
    {
        window.findChild<QAction*>(QStringLiteral("OpenSpectrum"))->trigger();
        return rlc::SpectrumWindow::Instance();
    }

private slots:
    // The translations go in before each test because the windows' texts are compared in Italian.
    // A failure here makes Qt Test skip the test itself.
    void init() { QVERIFY(rlc::InstallItalianQtTranslations()); }

    // Qt Test calls this after each test, also after one that stopped at a failed check. Either
    // window may never have been opened, hence the null checks.
    void cleanup()
    {
        if (rlc::SpectrumWindow* window = rlc::SpectrumWindow::Instance())
            window->close();
        if (rlc::PlotWindow* plot = rlc::PlotWindow::Instance())
            plot->close();
        // Runs the deletions that closing may have queued, so that the next test does not meet the
        // old windows through Instance().
        rlc::testing_support::ProcessDeferredDeletes();
        // The chooser set by the export test captures that test's local variables by reference.
        // Left installed, it would refer to dead variables in the next test.
        rlc::SetSaveNameChooser({});
    }

    void barsAreDrawnInTheTracesColours()
    {
        // The chart keeps its colours as plain SpectrumRgb triples while the traces use QColor, so
        // they are brought to one type before comparing.
        const auto rgb = [](const QColor& c) { return rlc::SpectrumRgb{c.red(), c.green(), c.blue()}; };
        QCOMPARE(rlc::kSpectrumERgb, rgb(rlc::TraceColour(rlc::SampleColumn::e)));
        QCOMPARE(rlc::kSpectrumVCRgb, rgb(rlc::TraceColour(rlc::SampleColumn::vC)));
        QCOMPARE(rlc::kSpectrumVLRgb, rgb(rlc::TraceColour(rlc::SampleColumn::vL)));
        QCOMPARE(rlc::kSpectrumSimulatedRgb, rgb(rlc::TraceColour(rlc::SampleColumn::iserie)));
        QCOMPARE(rlc::kSpectrumExactRgb, rgb(rlc::kExactColour));
    }

    void opensWithCtrlKAndShowsTheDistortion()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        form.show();
        QApplication::setActiveWindow(&form);
        // A window's shortcuts fire only while it is active, so the key press has to wait for the
        // activation.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The key goes to a text field and not to the form, which shows that the shortcut also
        // works while the user is editing.
        QTest::keyClick(Control(form, "Text2"), Qt::Key_K, Qt::ControlModifier);
        rlc::SpectrumWindow* window = rlc::SpectrumWindow::Instance();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Spettro"));
        QCOMPARE(window->texts(), rlc::DefaultTexts());
        QCOMPARE(window->plot()->chart()->spectrum().K, rlc::kDefaultHarmonics);
        // The two figures of each current agree with each other: a THD of 3.35 % gives 1 / sqrt(1
        // + 0.0335²) = 0.9994, the 99.94 % shown for the fundamental.
        QCOMPARE(Control<QLabel>(*window, "DistortionLabel")->text(),
                 QStringLiteral("THD iserie = 3.35 %;  fondamentale = 99.94 % del valore efficace;  THD iserie simulata = "
                                "3.28 %;  fondamentale simulata = 99.95 % del valore efficace"));
        QVERIFY(Control<QLabel>(*window, "EstimateLabel")->text().startsWith(
            QStringLiteral("Stima 2E/(πR) = 254.6 mA contro il picco esatto 254.6 mA")));
        QCOMPARE(window->plot()->accessibleName(), QStringLiteral("Spettro: ampiezze delle armoniche a regime"));
        QVERIFY(window->plot()->accessibleDescription().contains(QStringLiteral("distorsione armonica totale")));
        QCOMPARE(Control<QSpinBox>(*window, "HarmonicsField")->accessibleName(), QStringLiteral("K, numero di armoniche"));
    }

    void opensFromThePlotWindowForTheFormThatDrewIt()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        form.show();
        // 50 differs from the default resistance, so the check at the end can pass only if the
        // spectrum reads this form's fields and not the default texts.
        Control<QLineEdit>(form, "Text2")->setText(QStringLiteral("50"));
        Control<QPushButton>(form, "Command2")->click();
        rlc::PlotWindow* plot = rlc::PlotWindow::Instance();
        QVERIFY(plot);
        rlc::SpectrumWindow* window = Open(*plot);
        QVERIFY(window);
        QCOMPARE(window->plot()->chart()->spectrum().parameters.R, 50.0);
    }

    void keysMoveTheReadoutAlongTheHarmonics()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        rlc::SpectrumWindow* window = Open(form);
        QVERIFY(window);
        rlc::SpectrumPlot* plot = window->plot();
        QTest::keyClick(plot, Qt::Key_Right);
        // The first Right lands on the fundamental, not on k = 0, which Home reaches below.
        QCOMPARE(plot->cursorHarmonic(), std::optional<std::int32_t>(1));
        // The numbers follow from E = 10 V and R = 25 ohm: 2E/π = 6.366 V, and near resonance the
        // impedance is about R, so 6.366 / 25 = 254.6 mA.
        QVERIFY2(plot->readout().startsWith(QStringLiteral("k = 1; f = 159 Hz; e = 6.366 V; iserie esatta = 254.6 mA")),
                 qPrintable(plot->readout()));
        QVERIFY2(plot->spokenReadout().contains(QStringLiteral("milliampere")), qPrintable(plot->spokenReadout()));
        QTest::keyClick(plot, Qt::Key_Right);
        QCOMPARE(plot->cursorHarmonic(), std::optional<std::int32_t>(2));
        QTest::keyClick(plot, Qt::Key_End);
        // End goes to the last harmonic, which is the default K of 15.
        QCOMPARE(plot->cursorHarmonic(), std::optional<std::int32_t>(15));
        QTest::keyClick(plot, Qt::Key_Home);
        QCOMPARE(plot->cursorHarmonic(), std::optional<std::int32_t>(0));
        QCOMPARE(Control<QLabel>(*window, "ReadoutLabel")->text(), plot->readout());
    }

    void followsTheFieldsWithAStaleNoteAndTheAutomaticUpdate()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        form.show();
        rlc::SpectrumWindow* window = Open(form);
        QVERIFY(window);
        QLabel* stale = Control<QLabel>(*window, "StaleLabel");
        QVERIFY(stale->isHidden());
        // The note follows the one watch of the fields the main and resonance windows use.
        const auto* watch = window->findChild<rlc::StaleResults*>();
        QVERIFY(watch);
        QVERIFY(watch->computed().has_value());
        QVERIFY(!watch->stale());
        Control<QLineEdit>(form, "Text7")->setText(QStringLiteral("53"));
        QVERIFY(!stale->isHidden());
        QVERIFY(watch->stale());
        // Back to the texts computed for by hand: the spectrum is current again.
        Control<QLineEdit>(form, "Text7")->setText(QStringLiteral("159"));
        QVERIFY(stale->isHidden());
        Control<QLineEdit>(form, "Text7")->setText(QStringLiteral("53"));
        QVERIFY(!stale->isHidden());
        // While the note is shown the chart keeps the old spectrum: the field says 53 but the
        // drawn frequency is still 159.
        QCOMPARE(window->plot()->chart()->spectrum().parameters.f, 159.0);
        form.autoUpdate().SetEnabled(true);
        // Asks for the update at once instead of waiting for the automatic one. The check after it
        // polls, so the new spectrum may also arrive through the event loop.
        form.autoUpdate().UpdateNow();
        QTRY_COMPARE(window->plot()->chart()->spectrum().parameters.f, 53.0);
        QVERIFY(stale->isHidden());
        // At fris/3 the third harmonic of the current outgrows the first.
        const rlc::Spectrum& s = window->plot()->chart()->spectrum();
        // With f = 53 Hz the third harmonic falls at 159 Hz, near resonance, where only R limits
        // the current. Its voltage is a third of the first's, 2.122 V, yet it drives about 85 mA,
        // while the first harmonic is held back by the reactance.
        QVERIFY(s.lines[3].iserieExact > s.lines[1].iserieExact);
    }

    void aFieldFaultIsReportedAndKAboveHalfNToo()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        FaultRecorder faults;
        Control<QLineEdit>(form, "Text1")->setText(QStringLiteral("dieci"));
        QCOMPARE(Open(form), nullptr);
        QCOMPARE(faults.messages().size(), 1);
        QVERIFY2(faults.messages().front().contains(QStringLiteral("E")), qPrintable(faults.messages().front()));
        // Emptied so that the count below covers the second refusal alone.
        faults.clear();
        // Fifteen harmonics need N of at least 30.
        Control<QLineEdit>(form, "Text1")->setText(QStringLiteral("10"));
        // E is valid again, so N is the only fault left: N = 20 allows 10 harmonics at most, fewer
        // than the default 15.
        Control<QLineEdit>(form, "Text4")->setText(QStringLiteral("20"));
        QCOMPARE(Open(form), nullptr);
        QCOMPARE(faults.messages().size(), 1);
        QVERIFY2(faults.messages().front().contains(QStringLiteral("da 1 a N / 2 = 10")),
                 qPrintable(faults.messages().front()));
    }

    void theAxisAndKChangeTheChart()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        rlc::SpectrumWindow* window = Open(form);
        QVERIFY(window);
        Control<QComboBox>(*window, "AxisChoice")->setCurrentIndex(1);
        QCOMPARE(window->plot()->chart()->axis(), rlc::SpectrumAxis::Decibel);
        // In dB the largest bar fills its panel and one 40 dB below it fills half of it.
        const rlc::SpectrumChart& chart = *window->plot()->chart();
        // Height returns a fraction of the panel, and in dB the panel spans 80 dB. A hundredth of
        // the top is -40 dB, giving 1 - 40/80 = 0.5. A ratio of 1e-5 is -100 dB, below the span,
        // and must be clamped to exactly 0 instead of going negative.
        QCOMPARE(chart.Height(chart.CurrentTop(), chart.CurrentTop()), 1.0);
        QCOMPARE(chart.Height(chart.CurrentTop() / 100.0, chart.CurrentTop()), 0.5);
        QCOMPARE(chart.Height(chart.CurrentTop() * 1e-5, chart.CurrentTop()), 0.0);
        auto* K = Control<QSpinBox>(*window, "HarmonicsField");
        K->setValue(40);
        QVERIFY(window->Recompute());
        // The lines run from k = 0 to K, so K = 40 gives 41 of them.
        QCOMPARE(window->plot()->chart()->spectrum().lines.size(), std::size_t{41});
        // Recomputing must keep the axis the user chose and not fall back to the linear one.
        QCOMPARE(window->plot()->chart()->axis(), rlc::SpectrumAxis::Decibel);
    }

    void captionsNeverOverlap_data()
    {
        QTest::addColumn<int>("figureWidth");
        QTest::addColumn<rlc::SpectrumAxis>("axis");
        QTest::addColumn<bool>("sideBySide"); // the title and the axis's name on one line
        // Each axis is crossed with four widths, giving eight rows. The first pair fixes the
        // element type, with the name as a const char* that the %s of addRow can take.
        for (const auto& [axis, name] : {std::pair{rlc::SpectrumAxis::Linear, "linear"}, {rlc::SpectrumAxis::Decibel, "dB"}}) {
            QTest::addRow("%s, the narrowest figure", name) << 200 << axis << false;
            QTest::addRow("%s, 400 pixels", name) << 400 << axis << false;
            QTest::addRow("%s, the window's width", name) << rlc::kSpectrumChartSize.width() + 24 << axis << true;
            QTest::addRow("%s, 1600 pixels", name) << 1600 << axis << true;
        }
    }

    // A narrow figure puts a panel's axis name above its title rather than over it, and cuts what the panel cannot
    // hold; the window's width keeps them on one line.
    void captionsNeverOverlap()
    {
        QFETCH(int, figureWidth);
        QFETCH(rlc::SpectrumAxis, axis);
        QFETCH(bool, sideBySide);
        const rlc::CircuitParameters parameters = rlc::ReadCircuitParameters(rlc::DefaultTexts());
        const rlc::SpectrumChart chart(rlc::ComputeSpectrum(parameters, rlc::kDefaultHarmonics, {}), axis,
                                       rlc::SpectrumChartSizeFor(figureWidth));
        const QFontMetricsF metrics = rlc::FigureMetrics();
        const QRectF whole(QPointF(0, 0), QSizeF(chart.size()));
        for (const bool current : {false, true}) {
            const rlc::SpectrumChart::Captions captions = chart.CaptionsOf(current, metrics);
            // An empty box intersects nothing, so without this check a missing caption would pass
            // the overlap test.
            QVERIFY(!captions.title.isEmpty() && !captions.scale.isEmpty());
            QVERIFY2(!captions.titleBox.intersects(captions.scaleBox),
                     qPrintable(captions.title + QStringLiteral(" | ") + captions.scale));
            QVERIFY(whole.contains(captions.titleBox) && whole.contains(captions.scaleBox));
            // Equal tops mean that both captions share one line, which is expected only from the
            // window's width upwards.
            QCOMPARE(captions.titleBox.top() == captions.scaleBox.top(), sideBySide);
            // The title ends in an ellipsis only in the narrowest figure. At 400 pixels the
            // captions are stacked but the title still fits whole.
            QCOMPARE(captions.title.endsWith(QChar(0x2026)), figureWidth == 200);
        }
    }

    void exportsTheCsvAndTheFigures()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        rlc::SpectrumWindow* window = Open(form);
        QVERIFY(window);
        QTemporaryDir dir;
        QString chosen = dir.filePath(QStringLiteral("spettro.csv"));
        // The lambda reads chosen when it is called, so assigning a new path later redirects the
        // next save without installing another chooser.
        rlc::SetSaveNameChooser([&](QWidget*, const QString&, const QString&, const QString&, QString*) { return chosen; });
        window->findChild<QAction*>(QStringLiteral("ExportSamples"))->trigger();
        QFile csv(chosen);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const auto table = rlc::testing_support::ParseCsv(csv.readAll().toStdString());
        QCOMPARE(table.header, std::string(rlc::kSpectrumCsvHeader));
        // One row for each k from 0 to 15, so the row index equals the harmonic number.
        QCOMPARE(table.rows.size(), std::size_t{16});
        // The parsed number must equal the chart's own value, so the CSV has to carry enough
        // digits to restore the double, not the rounded figure of the readout.
        QCOMPARE(Number(table.rows[1][3]), std::optional(window->plot()->chart()->spectrum().lines[1].iserieExact));
        chosen = dir.filePath(QStringLiteral("spettro.svg"));
        window->findChild<QAction*>(QStringLiteral("SaveFigure"))->trigger();
        QFile svg(chosen);
        QVERIFY(svg.open(QIODevice::ReadOnly));
        QVERIFY(svg.readAll().contains("<title>Spettro</title>"));
        window->findChild<QAction*>(QStringLiteral("CopyFigure"))->trigger();
        QVERIFY(!QApplication::clipboard()->image().isNull());
        const QImage figure = rlc::SpectrumFigureImage(*window->plot()->chart());
        // The image is larger than the bare chart in both directions because the figure adds its
        // own surroundings to it.
        QVERIFY(figure.width() > rlc::kSpectrumChartSize.width());
        QVERIFY(figure.height() > rlc::kSpectrumChartSize.height());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// here, after the class, for the test to link.
QTEST_MAIN(SpectrumWindowTest)
#include "spectrum_window_test.moc"
