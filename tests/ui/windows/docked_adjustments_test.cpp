#include "adjust/adjustments_window.h"
#include "adjust/auto_update.h"
#include "commands/stale_results.h"
#include "plot/plot_area.h"
#include "simulation/simulation_state.h"
#include "widgets/field_slider.h"
#include "widgets/scrolling_client.h"
#include "widgets/window_menus.h"
#include "windows/main_window.h"
#include "windows/plot_window.h"
#include "window_test_support.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <memory>

using rlc::testing_support::Control;
using rlc::testing_support::FaultRecorder;
using rlc::testing_support::ProcessDeferredDeletes;

namespace {

// Every "Regolazioni" panel alive, shown or not, docked or not.
int PanelCount()
{
    int count = 0;
    for (QWidget* widget : QApplication::allWidgets())
        if (qobject_cast<rlc::AdjustmentsWindow*>(widget))
            ++count;
    return count;
}

// The entry "Visualizza/Regolazioni nel grafico" of the plot window's bar, or null.
QAction* ViewEntry(const QWidget& window, const QString& text)
{
    for (QAction* top : rlc::WindowMenus::Of(window)->bar()->actions())
        if (QString(top->text()).remove(QLatin1Char('&')) == QLatin1String("Visualizza"))
            for (QAction* entry : top->menu()->actions())
                if (QString(entry->text()).remove(QLatin1Char('&')) == text)
                    return entry;
    return nullptr;
}

} // namespace

// "Regolazioni nel grafico": the main window's one "Regolazioni" panel docked at the plot window's right.
class DockedAdjustmentsTest : public QObject {
    Q_OBJECT

private:
    rlc::SimulationState m_state;
    std::unique_ptr<rlc::MainWindow> m_form;

    rlc::PlotWindow& Plot()
    {
        if (!m_form) {
            m_form = std::make_unique<rlc::MainWindow>(m_state);
            m_form->show();
        }
        rlc::PlotSteadyState(m_state, m_form->Texts(), m_form.get());
        rlc::PlotWindow* plot = rlc::PlotWindow::Instance();
        if (!plot)
            qFatal("no plot window");
        return *plot;
    }

    static QAction& Dock(rlc::PlotWindow& plot)
    {
        QAction* entry = ViewEntry(plot, QStringLiteral("Regolazioni nel grafico"));
        if (!entry)
            qFatal("no Regolazioni nel grafico");
        return *entry;
    }

    static rlc::ScrollingClient& Client(rlc::PlotWindow& plot) { return *plot.findChild<rlc::ScrollingClient*>(); }

private slots:
    void cleanup()
    {
        // The choice is kept for the run: each test starts with it off.
        if (rlc::PlotWindow* plot = rlc::PlotWindow::Instance()) {
            Dock(*plot).setChecked(false);
            plot->close();
        }
        m_form.reset();
        ProcessDeferredDeletes();
    }

    void offByDefaultWithNoKey()
    {
        rlc::PlotWindow& plot = Plot();
        QAction& dock = Dock(plot);
        QVERIFY(dock.isCheckable());
        QVERIFY(!dock.isChecked());
        QVERIFY(dock.shortcuts().isEmpty());
        QVERIFY(!plot.findChild<rlc::AdjustmentsWindow*>());
        QCOMPARE(Client(plot).sidePanel(), nullptr);
    }

    void togglingDocksAndUndocks_data()
    {
        QTest::addColumn<bool>("openFirst"); // "Regolazioni" is open in its own window before it is docked
        QTest::newRow("Regolazioni open") << true;
        QTest::newRow("Regolazioni closed") << false;
    }

    void togglingDocksAndUndocks()
    {
        QFETCH(bool, openFirst);
        rlc::PlotWindow& plot = Plot();
        QVERIFY(QTest::qWaitForWindowExposed(&plot));
        if (openFirst)
            Control<QAction>(*m_form, "OpenAdjustments")->trigger();
        rlc::AdjustmentsWindow* before = rlc::AdjustmentsWindow::Instance();
        QCOMPARE(before != nullptr, openFirst);
        const QSize alone = plot.size();
        const QRect client = Client(plot).geometry();
        const QImage look = plot.grab().toImage();

        Dock(plot).trigger();
        rlc::AdjustmentsWindow* panel = rlc::AdjustmentsWindow::Instance();
        QVERIFY(panel);
        if (openFirst)
            QCOMPARE(panel, before); // the same panel, moved: one set of sliders
        QCOMPARE(PanelCount(), 1);
        QVERIFY(panel->docked());
        QVERIFY(!panel->isWindow());
        QCOMPARE(panel->window(), &plot);
        // Read as a pane of the plot window, not as a window inside it.
        QCOMPARE(QAccessible::queryAccessibleInterface(panel)->role(), QAccessible::Client);
        QVERIFY(panel->isVisible());
        QTRY_COMPARE(Client(plot).geometry(), client); // the client area as it was, the panel beside it
        QCOMPARE(panel->geometry().left(), client.right() + 1);
        QCOMPARE(panel->geometry().top(), client.top());
        QCOMPARE(plot.size(), alone + QSize(panel->width(), 0));
        // Its rows stacked: about a slider's width, where side by side they took some 500 pixels.
        QVERIFY2(panel->width() >= 280 && panel->width() <= 340, qPrintable(QString::number(panel->width())));
        // "Regolazioni..." brings the docked panel forward rather than a second window.
        Control<QAction>(*m_form, "OpenAdjustments")->trigger();
        QCOMPARE(rlc::AdjustmentsWindow::Instance(), panel);
        QVERIFY(panel->docked());
        QCOMPARE(PanelCount(), 1);

        Dock(plot).trigger();
        QVERIFY(!panel->docked());
        QVERIFY(panel->isWindow());
        QCOMPARE(panel->parentWidget(), m_form.get());
        QCOMPARE(QAccessible::queryAccessibleInterface(panel)->role(), QAccessible::Window);
        QVERIFY(panel->isVisible()); // the same sliders, in their own window again
        QCOMPARE(panel->windowTitle(), QStringLiteral("Regolazioni"));
        QCOMPARE(plot.size(), alone);
        QVERIFY(panel->width() >= 480); // its rows side by side again
        QCOMPARE(Client(plot).sidePanel(), nullptr);
        QTRY_COMPARE(Client(plot).geometry(), client);
        QCoreApplication::processEvents();
        QCOMPARE(plot.grab().toImage(), look);
    }

    void aDockedSliderMovesItsFieldAndTheGraph()
    {
        FaultRecorder faults;
        rlc::PlotWindow& plot = Plot();
        Dock(plot).trigger();
        m_form->autoUpdate().SetEnabled(true);
        const QImage drawn = plot.plotArea()->image();
        auto* slider = Control<rlc::FieldSlider>(plot, "SliderR");
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(slider);
        QVERIFY(spoken);
        QCOMPARE(spoken->text(QAccessible::Name), QStringLiteral("R [ohm]"));
        QCOMPARE(spoken->role(), QAccessible::Slider);
        QTest::keyClick(slider, Qt::Key_PageUp);
        const QString written = Control<QLineEdit>(*m_form, "Text2")->text();
        QVERIFY2(written != QLatin1String("25"), qPrintable(written));
        QTRY_VERIFY_WITH_TIMEOUT(plot.plotArea()->image() != drawn, 20000);
        QVERIFY(faults.messages().isEmpty());
    }

    // Docked, the panel repeats the results of the main window the plot window covers, stale mark included.
    void theDockedPanelShowsTheResults()
    {
        FaultRecorder faults;
        Control<QAction>(*(m_form = std::make_unique<rlc::MainWindow>(m_state)), "OpenAdjustments")->trigger();
        m_form->show();
        auto* results = Control<QLabel>(*rlc::AdjustmentsWindow::Instance(), "DockedResults");
        QVERIFY(!results->isVisible()); // in its own window, the panel is as it always was
        rlc::PlotWindow& plot = Plot();
        Dock(plot).trigger();
        QVERIFY(results->isVisible());
        QTest::mouseClick(Control(*m_form, "Command1"), Qt::LeftButton);
        QCOMPARE(results->text(), QStringLiteral("iserie di picco [A] = 2.61E-01\nfris [Hz] = 1.5915E+02\nQris = 4.00E+00"));
        QCOMPARE(results->accessibleName(), QStringLiteral("Risultati"));
        const QColor current = results->palette().color(QPalette::WindowText);
        QVERIFY(current != rlc::StaleResults::kStaleText);
        Control<QLineEdit>(*m_form, "Text2")->setText(QStringLiteral("50"));
        QCOMPARE(results->palette().color(QPalette::WindowText), rlc::StaleResults::kStaleText);
        QVERIFY2(results->toolTip().startsWith(QStringLiteral("Calcolato per ")), qPrintable(results->toolTip()));
        QTest::mouseClick(Control(*m_form, "Command1"), Qt::LeftButton);
        QCOMPARE(results->text(), QStringLiteral("iserie di picco [A] = 1.29E-01\nfris [Hz] = 1.5915E+02\nQris = 2.00E+00"));
        QCOMPARE(results->palette().color(QPalette::WindowText), current);
        QVERIFY(plot.rect().contains(results->geometry().translated(results->parentWidget()->pos())));
        QVERIFY(faults.messages().isEmpty());
    }

    void aFaultWrapsInsideTheDockedPanel()
    {
        FaultRecorder faults;
        rlc::PlotWindow& plot = Plot();
        QVERIFY(QTest::qWaitForWindowExposed(&plot));
        Dock(plot).trigger();
        rlc::AdjustmentsWindow* panel = rlc::AdjustmentsWindow::Instance();
        rlc::AutoUpdate& update = m_form->autoUpdate();
        update.SetEnabled(true);
        std::vector<rlc::CommandResult> results;
        connect(&update, &rlc::AutoUpdate::runEnded, this,
                [&results](int, rlc::CommandResult result) { results.push_back(result); });
        const int width = panel->width();
        Control<QLineEdit>(*m_form, "Text4")->setText(QStringLiteral("20"));
        QTRY_COMPARE(results.size(), std::size_t{1});
        QCOMPARE(results.back(), rlc::CommandResult::Faulted);
        QVERIFY(faults.messages().isEmpty());
        auto* status = Control<QLabel>(*panel, "UpdateStatus");
        QVERIFY2(status->text().contains(QStringLiteral("usare N ≥ 26")), qPrintable(status->text()));
        // Every line shown, within the panel's width: the panel does not widen the window.
        QTRY_VERIFY(status->height() >= status->heightForWidth(status->width()));
        QVERIFY(status->geometry().right() < panel->width());
        QCOMPARE(panel->width(), width);
        QVERIFY(panel->geometry().bottom() < plot.height());
        update.SetEnabled(false);
    }

    void escInTheDockedPanelCancelsAnUpdateAndLeavesTheWindowOpen()
    {
        FaultRecorder faults;
        rlc::PlotWindow& plot = Plot();
        QVERIFY(QTest::qWaitForWindowExposed(&plot));
        Dock(plot).trigger();
        rlc::AutoUpdate& update = m_form->autoUpdate();
        update.SetEnabled(true);
        std::vector<rlc::CommandResult> results;
        connect(&update, &rlc::AutoUpdate::runEnded, this,
                [&results](int, rlc::CommandResult result) { results.push_back(result); });
        auto* slider = Control<rlc::FieldSlider>(plot, "SliderR");
        connect(&update, &rlc::AutoUpdate::runStarted, this, [slider] {
            QTimer::singleShot(300, slider, [slider] { QTest::keyClick(slider, Qt::Key_Escape); });
        });
        // A circuit that settles so slowly that the update runs for minutes unless cancelled.
        Control<QLineEdit>(*m_form, "Text2")->setText(QStringLiteral("0.63"));
        Control<QLineEdit>(*m_form, "Text8")->setText(QStringLiteral("100000"));
        QTRY_VERIFY_WITH_TIMEOUT(!results.empty(), 20000);
        QCOMPARE(results, (std::vector<rlc::CommandResult>{rlc::CommandResult::Cancelled}));
        QVERIFY(rlc::PlotWindow::Instance());
        QVERIFY(plot.isVisible()); // the plot window's own Esc waited while the update ran
        update.SetEnabled(false);
    }

    void theChoiceOutlivesThePlotWindow()
    {
        rlc::PlotWindow* plot = &Plot();
        Dock(*plot).trigger();
        plot->close();
        ProcessDeferredDeletes();
        // Closed with the window it stood in, the panel does not show up on its own.
        QCOMPARE(rlc::AdjustmentsWindow::Instance(), nullptr);
        QCOMPARE(PanelCount(), 0);

        plot = &Plot();
        QVERIFY(Dock(*plot).isChecked());
        rlc::AdjustmentsWindow* panel = rlc::AdjustmentsWindow::Instance();
        QVERIFY(panel);
        QCOMPARE(panel->window(), plot);
        QCOMPARE(Client(*plot).sidePanel(), panel);
    }

    void aDockedPanelGoesWithItsMainWindow()
    {
        rlc::PlotWindow& plot = Plot();
        QVERIFY(QTest::qWaitForWindowExposed(&plot));
        const QSize alone = plot.size();
        Dock(plot).trigger();
        QVERIFY(plot.size() != alone);
        m_form.reset(); // the fields the sliders move are gone
        ProcessDeferredDeletes();
        QCOMPARE(PanelCount(), 0);
        QCOMPARE(plot.size(), alone);
        QCOMPARE(Client(plot).sidePanel(), nullptr);
    }
};

QTEST_MAIN(DockedAdjustmentsTest)
#include "docked_adjustments_test.moc"
