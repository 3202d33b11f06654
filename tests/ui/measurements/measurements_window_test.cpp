/*
 * Checks the window that takes measured data, fits the circuit to it and hands the fitted values
 * back to a parameter form. Most tests load a text with LoadText, change cells or check boxes in
 * the table, and read the outcome from the controls, the residuals or the form's fields. Fits run
 * asynchronously, so Fit() waits for fitFinished before a result is read. A small FieldsForm
 * stands in for the main window where only its fields matter, while the drawing tests use the real
 * main window with its resonance or plot window. These also check that the drawn points disappear
 * with the measurements window.
 */
#include "measurements/measurements_window.h"
#include "view/field_table.h"

#include "commands/parameter_form.h"
#include "export/plot_export.h"
#include "core/circuit_parameters.h"
#include "simulation/exact_solution.h"
#include "resonance/resonance_plot.h"
#include "resonance/resonance_window.h"
#include "simulation/simulation_state.h"
#include "window_test_support.h"
#include "windows/main_window.h"
#include "windows/plot_window.h"
#include "plot/plot_area.h"
#include "plot/plot_scale.h"
#include "plot/plot_view.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

using rlc::testing_support::Control;

namespace {

// A form with the seven fields of the main window at their default texts: what the window reads and writes.
class FieldsForm : public QWidget, public rlc::ParameterForm {
public:
    // Creates one line edit per entry of kParameterFields, named by ObjectNameOf. Both Field()
    // overloads find the edits again by that name.
    FieldsForm()
    {
        const rlc::ParameterTexts texts = rlc::DefaultTexts();
        for (const rlc::ParameterField& field : rlc::kParameterFields) {
            auto* edit = new QLineEdit(QString::fromStdString(texts.*field.text), this);
            const std::string_view name = rlc::ObjectNameOf(field);
            edit->setObjectName(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
        }
    }
    // For the tests, by object name. It returns null when there is no such field, unlike the
    // overload below, which ends the run.
    QLineEdit* Field(const char* objectName) { return findChild<QLineEdit*>(QString::fromLatin1(objectName)); }

    QWidget& formWindow() override { return *this; }
    // Collects the current texts by walking the same table as the constructor. field.text is a
    // pointer to a member, so Field(field.text) selects the overload that takes one.
    rlc::ParameterTexts Texts() const override
    {
        rlc::ParameterTexts texts;
        for (const rlc::ParameterField& field : rlc::kParameterFields)
            texts.*field.text = Field(field.text).text().toStdString();
        return texts;
    }
    // Finds the table entry whose member pointer equals the argument and returns the edit of that
    // name. qFatal does not return, so no value is needed after the loop.
    QLineEdit& Field(std::string rlc::ParameterTexts::*text) const override
    {
        for (const rlc::ParameterField& field : rlc::kParameterFields)
            if (field.text == text) {
                const std::string_view name = rlc::ObjectNameOf(field);
                return *findChild<QLineEdit*>(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
            }
        qFatal("no such field");
    }
    QList<QWidget*> ResultBoxes() const override { return {}; }
    // Does nothing, so the tests see the field texts just as the window wrote them.
    void ComputeValues() override {}
};

// A resonance table of peak currents from the defaults with R = 33 ohm and C = 11 µF, tab-separated as a spreadsheet
// copies it, with decimal commas.
QByteArray MeasuredTable(bool allAtOneFrequency = false)
{
    QByteArray text = "f [Hz]\tI [A]\n";
    for (int i = 0; i < 15; ++i) {
        rlc::CircuitParameters c = rlc::ReadCircuitParameters(rlc::DefaultTexts());
        c.R = 33.0;
        c.C = 1.1e-5;
        // Spaces the 15 frequencies by a constant ratio from 40 to 600 Hz: i = 0 gives 40, i = 7
        // gives 40·sqrt(15), about 155, and i = 14 gives 40·15 = 600. The alternative puts each
        // row at 150 Hz, which leaves the fit too little to go on.
        c.f = allAtOneFrequency ? 150.0 : 40.0 * std::pow(15.0, i / 14.0);
        // Seventeen significant digits bring a double back exactly, so the table adds no rounding
        // of its own to what the fit must recover.
        QByteArray row = QByteArray::number(c.f, 'g', 17) + '\t' + QByteArray::number(rlc::ExactSteadyStatePeak(c), 'g', 17);
        text += row.replace('.', ',') + '\n';
    }
    return text;
}

// A QTableWidget returns null for a cell that was never filled; here that reads as an empty text.
QString Cell(const QTableWidget& table, int row, int column)
{
    const QTableWidgetItem* item = table.item(row, column);
    return item ? item->text() : QString();
}

} // namespace

class MeasurementsWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FieldsForm> m_form;
    // Declared after the form and so destroyed before it, because the window reads from and writes
    // to the form.
    std::unique_ptr<rlc::MeasurementsWindow> m_window;

    // Builds a fresh form and opens the window on it. Meant to be called once per test: the form
    // is replaced first, while an earlier window would still refer to the old one.
    rlc::MeasurementsWindow& Window()
    {
        m_form = std::make_unique<FieldsForm>();
        m_window.reset(rlc::MeasurementsWindow::Open(*m_form));
        // With delete-on-close set, closing would destroy the window behind the back of the
        // unique_ptr, which would then delete it again.
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        return *m_window;
    }

    // Starts a fit and waits up to a minute for its end. The spy is connected before the start so
    // that the signal cannot be missed. A failed check here returns only from this helper, so the
    // tests look at result() themselves afterwards.
    void Fit(rlc::MeasurementsWindow& window)
    {
        QSignalSpy finished(&window, &rlc::MeasurementsWindow::fitFinished);
        window.StartFit();
        // The result arrives through the event loop, never inside the call that started the fit.
        QVERIFY(!window.result());
        QVERIFY(finished.wait(60000));
    }

private slots:
    void cleanup()
    {
        // The window goes first, since it works on the form.
        m_window.reset();
        m_form.reset();
    }

    void aPasteWithAHeaderSetsTheKindAndTheTable()
    {
        rlc::MeasurementsWindow& window = Window();
        // The first line is an instrument's preamble and not the header. The header's units scale
        // the values to seconds and volts: 0,5 ms becomes 0.0005, 12,5 mV becomes 0.0125 and 0,1
        // mV becomes 0.0001.
        QVERIFY(window.LoadText("Modello,Oscilloscopio\nt [ms]\tVR [mV]\tdVR [mV]\n0,5\t12,5\t0,1\n1\t-3\t0,1\n", false));
        QCOMPARE(Control<QComboBox>(window, "KindBox")->currentIndex(), 1);
        QCOMPARE(Control<QComboBox>(window, "QuantityBox")->currentIndex(), 1);
        const auto* table = Control<QTableWidget>(window, "MeasurementsTable");
        // Column 0 of the table carries the check box, so time is in column 1, the quantity in
        // column 2 and its uncertainty in column 3.
        QCOMPARE(Cell(*table, 0, 1), QStringLiteral("0.0005"));
        QCOMPARE(Cell(*table, 0, 2), QStringLiteral("0.0125"));
        QCOMPARE(Cell(*table, 1, 3), QStringLiteral("0.0001"));
        QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("VR [V]"));
        const std::optional<rlc::MeasurementTable> read = window.Table();
        QVERIFY(read);
        QCOMPARE(read->size(), std::size_t{2});
        QCOMPARE(read->columns.kind, rlc::MeasurementKind::Waveform);
    }

    void aTextThatCannotBeReadChangesNothing()
    {
        rlc::MeasurementsWindow& window = Window();
        QVERIFY(window.LoadText("f [Hz]\tI [A]\n100\t0,5\n", false));
        // With tabs between the columns a comma can only be a decimal sign, and 1,2,3 has two of
        // them. The whole text is refused and the earlier table stays.
        QVERIFY(!window.LoadText("f [Hz]\tI [A]\n100\t1,2,3\n", false));
        QCOMPARE(Cell(*Control<QTableWidget>(window, "MeasurementsTable"), 0, 2), QStringLiteral("0.5"));
    }

    void aBadCellIsNamedByItsRow()
    {
        rlc::MeasurementsWindow& window = Window();
        QVERIFY(window.LoadText("f [Hz]\tI [A]\n100\t0,5\n200\t0,6\n", false));
        Control<QTableWidget>(window, "MeasurementsTable")->item(1, 2)->setText(QStringLiteral("abc"));
        QString why;
        QVERIFY(!window.Table(&why));
        // The message counts rows from 1 and leaves out the check box column, so the item at 1, 2
        // is named as row 2, column 2.
        QCOMPARE(why, QStringLiteral("riga 2, colonna 2: «abc» non è un numero"));
    }

    void theFitRunsAndItsValuesGoIntoTheFields()
    {
        rlc::MeasurementsWindow& window = Window();
        QVERIFY(window.LoadText(MeasuredTable(), false));
        // The data come from C = 11 µF while the field says 10 µF. With C held at the field's
        // value the fit could not arrive at R = 33.
        Control<QCheckBox>(window, "FreeC")->setChecked(true);
        Fit(window);
        QVERIFY(window.result());
        QVERIFY(std::abs(window.result()->circuit.R - 33.0) < 1e-6);
        const QString results = Control<QLabel>(window, "FitResults")->text();
        QVERIFY2(results.startsWith(QStringLiteral("R = 3.3000E+01 ± ")), qPrintable(results));
        QVERIFY2(results.contains(QStringLiteral("\nC = 1.1000E-05 ± ")), qPrintable(results));
        QVERIFY(Control<QPushButton>(window, "UseValuesButton")->isEnabled());
        window.UseFittedValues();
        // The fields receive short texts with SI prefixes, 33 and 11u, and not the exponent form
        // shown in the results.
        QCOMPARE(m_form->Field("Text2")->text(), QStringLiteral("33"));
        QCOMPARE(m_form->Field("Text3")->text(), QStringLiteral("11u"));
        QCOMPARE(m_form->Field("Text6")->text(), QStringLiteral("0.1")); // L was fixed: its text stays as typed
    }

    void aRowLeftOutIsNotFitted()
    {
        rlc::MeasurementsWindow& window = Window();
        QVERIFY(window.LoadText(MeasuredTable(), false));
        auto* table = Control<QTableWidget>(window, "MeasurementsTable");
        table->item(4, 2)->setText(QStringLiteral("1"));          // a slip of the pen, far from the curve
        table->item(4, 0)->setCheckState(Qt::Unchecked);
        Control<QCheckBox>(window, "FreeC")->setChecked(true);
        Fit(window);
        QVERIFY(window.result());
        QVERIFY(std::abs(window.result()->circuit.R - 33.0) < 1e-6);
        // Fifteen rows less the one left out give 14 points; less the two fitted values, R and C,
        // 12 remain.
        QCOMPARE(window.result()->degreesOfFreedom, 12);
        // The row left out still gets a residual: its 1 A stands more than 0.5 A above the model.
        QVERIFY(window.result()->residuals[4] > 0.5);
        // The export: every point, the one left out marked 0, its residual the measured value less the model.
        const QStringList rows = window.ResidualsCsv().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 16);
        QCOMPARE(rows[0], QStringLiteral("f [Hz],I [A],modello [A],residuo [A],usato"));
        const QStringList left = rows[5].split(QLatin1Char(','));
        QCOMPARE(left.size(), 5);
        QCOMPARE(left[1], QStringLiteral("1"));
        QCOMPARE(left[4], QStringLiteral("0"));
        // Measured value less model less residual must be zero, which fixes the sign of the
        // residual.
        QVERIFY(std::abs(left[1].toDouble() - left[2].toDouble() - left[3].toDouble()) < 1e-12);
        QCOMPARE(rows[1].split(QLatin1Char(',')).back(), QStringLiteral("1"));
    }

    void aFitThatCannotFixAValueSaysSoAndWritesNothing()
    {
        rlc::MeasurementsWindow& window = Window();
        QVERIFY(window.LoadText(MeasuredTable(true), false));
        Control<QCheckBox>(window, "FreeC")->setChecked(true);
        Fit(window);
        QVERIFY(!window.result());
        QVERIFY(!Control<QPushButton>(window, "UseValuesButton")->isEnabled());
        const QString results = Control<QLabel>(window, "FitResults")->text();
        QVERIFY2(results.startsWith(QStringLiteral("L'adattamento non riesce: i dati non bastano a fissare")),
                 qPrintable(results));
        // Called directly, since the disabled button could not be clicked. Without a result it
        // must leave R at its default of 25.
        window.UseFittedValues();
        QCOMPARE(m_form->Field("Text2")->text(), QStringLiteral("25"));
    }

    void aResonanceTableIsDrawnOnTheCurveInItsOwnColour()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        rlc::ResonanceWindow* curve = rlc::ResonanceWindow::Open(form);
        QVERIFY(curve);
        // Counts the pixels that have exactly the colour of the measured points. The conversion to
        // RGB32 makes each pixel opaque, so it can be compared with qRgb; blended edge pixels are
        // not counted.
        const auto green = [curve] {
            const QImage image = curve->plot()->image().convertToFormat(QImage::Format_RGB32);
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += image.pixel(x, y) == qRgb(0, 130, 60);
            return count;
        };
        // Zero before anything is loaded, which shows that the curve and its axes do not use this
        // colour themselves.
        QCOMPARE(green(), 0);
        auto* window = rlc::MeasurementsWindow::Open(form);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        // VR across 25 ohm with its uncertainty: the points go back to amperes, with their error bars.
        QVERIFY(window->LoadText("f [Hz]\tVR [V]\tdVR [V]\n100\t2,5\t0,25\n159\t6\t0,5\n300\t2\t0,2\n", false));
        const std::vector<rlc::MeasuredPeak>& peaks = curve->plot()->chart()->curve().measured;
        QCOMPARE(peaks.size(), std::size_t{3});
        QCOMPARE(peaks[1].f, 159.0);
        // The voltage is divided by the R of the main window: 6 V over 25 ohm is 0.24 A, and its
        // uncertainty of 0.5 V becomes 0.02 A.
        QCOMPARE(peaks[1].i, 6.0 / 25.0);
        QCOMPARE(peaks[1].di, 0.5 / 25.0);
        QVERIFY(green() > 50);
        // A row left out stays drawn, hollow.
        Control<QTableWidget>(*window, "MeasurementsTable")->item(1, 0)->setCheckState(Qt::Unchecked);
        QVERIFY(!curve->plot()->chart()->curve().measured[1].included);
        // "Esporta campioni..." writes them beside the curve, the one left out marked 0.
        QTemporaryDir dir;
        const QString csvName = dir.filePath(QStringLiteral("risonanza.csv"));
        // Answers the export's question for a file name, so no dialog opens. The lambda refers to
        // a local variable and must be taken out again before this function ends, hence the reset
        // right after the export.
        rlc::SetSaveNameChooser(
            [&](QWidget*, const QString&, const QString&, const QString&, QString*) { return csvName; });
        curve->findChild<QAction*>(QStringLiteral("ExportSamples"))->trigger();
        rlc::SetSaveNameChooser({});
        QFile csv(csvName);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> rows = csv.readAll().split('\n');
        QCOMPARE(rows[0], QByteArray("f [Hz],iserie di picco [A],esatta [A],prima armonica [A],aggiunto,errore,"
                                     "f misura [Hz],iserie misurata [A],incertezza [A],adattata"));
        // The measurements fill the rows from the top, beside the curve's samples and not matched
        // to their frequency. 2,5 V and 0,25 V over 25 ohm give 0.1 and 0.01 A, and the last
        // column tells whether the point is used.
        QVERIFY(rows[1].endsWith(",100,0.1,0.01,1"));
        QVERIFY(rows[2].endsWith(",159,0.24,0.02,0"));
        QVERIFY(rows[3].endsWith(",300,0.08,0.008,1"));
        // After the third measurement the four columns stay empty, which leaves four commas at the
        // end of the line.
        QVERIFY(rows[4].endsWith(",,,,"));
        delete window;
        QVERIFY(curve->plot()->chart()->curve().measured.empty());
        QCOMPARE(green(), 0);
        curve->close();
        rlc::testing_support::ProcessDeferredDeletes();
    }

    void theCurvesMenuOffersItToo()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        rlc::ResonanceWindow* curve = rlc::ResonanceWindow::Open(form);
        QVERIFY(curve);
        QStringList texts;
        QAction* entry = nullptr;
        // Queued before the event is sent, because the menu runs its own event loop and sendEvent
        // returns only after it closes. The timer fires inside that loop, reads the entries and
        // closes the menu.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                if (!action->isSeparator()) {
                    texts << QString(action->text()).remove(QLatin1Char('&')); // the menu bar's mnemonics aside
                    if (action->objectName() == QLatin1String("OpenMeasurements"))
                        entry = action;
                }
            menu->close();
        });
        QWidget* plot = curve->plot();
        const QPoint at(plot->width() / 2, plot->height() / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, plot->mapToGlobal(at));
        QApplication::sendEvent(plot, &event);
        QVERIFY2(!texts.isEmpty() && texts.back() == QStringLiteral("Misure..."), qPrintable(texts.join('|')));
        QVERIFY(entry);
        // Triggered after the menu has closed, so the action must outlive the menu that showed it.
        entry->trigger();
        bool found = false;
        // topLevelWidgets() returns a list of its own, so deleting a window does not disturb the
        // loop.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* measurements = qobject_cast<rlc::MeasurementsWindow*>(top)) {
                found = true;
                delete measurements;
            }
        QVERIFY(found);
        curve->close();
        rlc::testing_support::ProcessDeferredDeletes();
    }

    void aFittedWaveformIsDrawnOverTheSteadyStateGraphAligned()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        form.show();
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
        rlc::PlotWindow* plot = rlc::PlotWindow::Instance();
        QVERIFY(plot);
        rlc::PlotArea* area = plot->plotArea();
        QVERIFY(!area->measuredShown());
        // Two periods of the default circuit's current, read with the time origin 1 ms after a period's start.
        const rlc::CircuitParameters circuit = rlc::ReadCircuitParameters(rlc::DefaultTexts());
        const rlc::ExactSolution exact(circuit);
        QByteArray text = "t [s]\tI [A]\n";
        // 200 samples over two periods are 1/(100·f) apart, about 63 µs at 159 Hz. Each value is
        // taken 1 ms later than the time written beside it, so the fit has to find a shift of 1e-3
        // s, well within the period of 6.3 ms.
        for (int k = 0; k < 200; ++k) {
            const double t = 2.0 * k / (200.0 * circuit.f);
            text += QByteArray::number(t, 'g', 17) + '\t' + QByteArray::number(exact.SteadyStateAt(t + 1e-3).iserie, 'g', 17) +
                    '\n';
        }
        auto* window = rlc::MeasurementsWindow::Open(form);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(window->LoadText(text, false));
        Fit(*window);
        QVERIFY(window->result() && window->result()->shift);
        QVERIFY(std::abs(window->result()->shift->value - 1e-3) < 1e-9);
        QVERIFY(area->measuredShown());
        QCOMPARE(area->measuredPoints().size(), std::size_t{200});
        // The first sample, at t = 0, stands 1 ms into the first slot: the time the graph's own scale reads there.
        const rlc::PlotScale scale{circuit.N, circuit.NP, circuit.f};
        // The stored points are pixels of the whole view, so they go through that view's geometry
        // to graph units and then through the scale to seconds.
        const double x = rlc::PixelToUser(area->measuredPoints().front(), area->plotGeometry()).x();
        QVERIFY2(std::abs(scale.Seconds(x) - 1e-3) < 1e-6, qPrintable(QString::number(scale.Seconds(x))));
        QVERIFY2(area->measuredLegend().contains(QStringLiteral("spostata di 1.0000E-03 s")),
                 qPrintable(area->measuredLegend()));
        // Zoomed, the view is drawn anew and the samples over it, where their times fall: the green of a sample stands
        // where the zoomed view puts the time 1 ms, not where the whole view did.
        const auto greenColumns = [area] {
            const QImage image = area->ShownImage().convertToFormat(QImage::Format_RGB32);
            std::vector<int> columns;
            for (int column = 0; column < image.width(); ++column)
                for (int y = 0; y < image.height(); ++y)
                    if (image.pixel(column, y) == rlc::kMeasuredColour.rgb()) {
                        columns.push_back(column);
                        break;
                    }
            return columns;
        };
        const std::vector<int> whole = greenColumns();
        QVERIFY(!whole.empty());
        // The first fifth of the width: the two periods the samples stand in.
        rlc::PlotView zoom = plot->view();
        // The graph shows NP = 10 periods, and a fifth of them is the two that were sampled.
        zoom.window.right = zoom.window.left + (zoom.window.right - zoom.window.left) / 5.0;
        plot->SetView(zoom);
        QVERIFY(area->decoration().replacesImage);
        const std::vector<int> zoomed = greenColumns();
        QVERIFY(!zoomed.empty());
        QVERIFY(zoomed != whole);
        const rlc::PlotGeometry view = area->viewGeometry();
        // Goes from whole-view pixels to graph units and from there to pixels of the zoomed view,
        // which gives the column where the first sample should now be.
        const double first = rlc::UserToPixel(rlc::PixelToUser(area->measuredPoints().front(), area->plotGeometry()), view).x();
        // The position is checked only if the sample falls inside the visible width. Two pixels of
        // tolerance allow for rounding and for the size of the mark.
        if (first >= 0.0 && first < area->plotGeometry().size.width())
            QVERIFY(std::find_if(zoomed.begin(), zoomed.end(), [first](int column) { return std::abs(column - first) <= 2.0; }) !=
                    zoomed.end());
        delete window;
        QVERIFY(!area->measuredShown());
        plot->close();
        rlc::testing_support::ProcessDeferredDeletes();
    }

    void theMainWindowOpensItWithCtrlM()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::keyClick(&form, Qt::Key_M, Qt::ControlModifier);
        auto* window = qobject_cast<rlc::MeasurementsWindow*>(QApplication::activeWindow());
        // Which window is active depends on the platform, so none at all is accepted here. The
        // real check is the search through the top-level windows below.
        QVERIFY(window == nullptr || window->objectName() == QStringLiteral("MeasurementsWindow"));
        bool found = false;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* measurements = qobject_cast<rlc::MeasurementsWindow*>(top)) {
                found = true;
                // This window keeps its delete-on-close setting, so closing is enough and the
                // deferred deletes below destroy it.
                measurements->close();
            }
        QVERIFY(found);
        rlc::testing_support::ProcessDeferredDeletes();
    }
};

QTEST_MAIN(MeasurementsWindowTest)
#include "measurements_window_test.moc"
