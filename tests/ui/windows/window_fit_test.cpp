/*
 * Opens the main window and the plot window on the real screen and checks how they fit it. Window
 * builds a fresh main window over the shared simulation state and, for the plot window, plots from
 * it first; cleanup closes both after each row. The data-driven fittingSize checks the size
 * arithmetic alone, without a window. The other tests take the scrolling client found inside a
 * window and compare its size, scroll bars and content with the design size, the available screen
 * area or the docked panel. What a window test expects at opening depends on the screen it runs
 * on.
 */
#include "adjust/adjustments_window.h"
#include "windows/main_window.h"
#include "plot/plot_area.h"
#include "windows/plot_window.h"
#include "widgets/scrolling_client.h"
#include "widgets/window_menus.h"
#include "simulation/simulation_state.h"
#include "window_test_support.h"

#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <memory>

// Run once on a desktop's screen, where both windows open at their design size and look as if nothing scrolled,
// and once on a laptop's screen at 1.25 (RLC_TEST_SCREEN gives its size), where they open smaller and scroll.
class WindowFitTest : public QObject {
    Q_OBJECT

private:
    rlc::SimulationState m_state;
    // Declared after m_state, so it is destroyed first, while the state it was built on still
    // exists. It holds the main window even when a test works on the plot window.
    std::unique_ptr<rlc::MainWindow> m_form;

    // The window named by the row, shown, with the control the row names inside it.
    QWidget* Window(const QString& name)
    {
        m_form = std::make_unique<rlc::MainWindow>(m_state);
        m_form->show();
        if (name == QLatin1String("Form1"))
            return m_form.get();
        // The plot window is not built here: plotting brings it up, and Instance then hands it
        // over. Any name other than Form1 takes this path.
        rlc::PlotSteadyState(m_state, m_form->Texts(), m_form.get());
        return rlc::PlotWindow::Instance();
    }

    static QSize Design(const QString& name)
    {
        // Sizes of the client area alone, without menu bar, status bar or frame; callers add those
        // heights themselves.
        return name == QLatin1String("Form1") ? QSize(937, 571) : QSize(1090, 639);
    }

    static rlc::ScrollingClient* Client(QWidget* window) { return window->findChild<rlc::ScrollingClient*>(); }

    static bool Fits(QSize design, QWidget* window)
    {
        // The 16 and 48 are the allowance for a window frame, the same sums as the margins 8 + 8
        // and 40 + 8 in fittingSize. A 937 x 571 design needs 953 x 619, so an available area of
        // 1093 x 614 is wide enough but too short, and the answer is false.
        const QRect available = window->screen()->availableGeometry();
        return design.width() + 16 <= available.width() && design.height() + 48 <= available.height();
    }

private slots:
    void cleanup()
    {
        // The plot window goes first, while the main window passed to it at plotting is still
        // alive. Deletions queued with deleteLater wait for the event loop, so they are flushed
        // last and cannot fall into the next row.
        if (rlc::PlotWindow* plot = rlc::PlotWindow::Instance())
            plot->close();
        m_form.reset();
        rlc::testing_support::ProcessDeferredDeletes();
    }

    void screenIsTheOneAsked()
    {
        const QByteArray asked = qgetenv("RLC_TEST_SCREEN");
        if (asked.isEmpty())
            QSKIP("no screen size asked for");
        // Qt reports the screen in scaled units, so the ratio turns it back into device pixels.
        // QSize rounds the product: 1093 x 614 at 1.25 gives 1366.25 and 767.5, which become 1366
        // x 768.
        const QSize device = QGuiApplication::primaryScreen()->geometry().size() *
                             QGuiApplication::primaryScreen()->devicePixelRatio();
        QCOMPARE(QString::number(device.width()) + QLatin1Char('x') + QString::number(device.height()),
                 QString::fromLatin1(asked));
    }

    void fittingSize_data()
    {
        QTest::addColumn<QSize>("design");
        QTest::addColumn<QRect>("available");
        // The expected client is what remains of the available area after the frame, 16 across and
        // 48 down, but no more than the design needs. At 1093 x 614 that leaves 1077 x 566, less
        // than 1090 x 639 both ways.
        QTest::addColumn<QSize>("client");
        // With a frame of 8, 40, 8, 8 and scroll bars 15 wide.
        QTest::newRow("a large screen leaves the design size") << QSize(1090, 639) << QRect(0, 0, 1920, 1170)
                                                               << QSize(1090, 639);
        QTest::newRow("exactly the frame and the design") << QSize(1090, 639) << QRect(0, 0, 1106, 687)
                                                           << QSize(1090, 639);
        QTest::newRow("1366 x 768 at 1.25 cuts both sides") << QSize(1090, 639) << QRect(0, 0, 1093, 614)
                                                            << QSize(1077, 566);
        // The room is 1077 x 512. The height is cut, so a vertical bar appears and takes 15 from
        // the width; the client grows to 937 + 15 = 952 to keep the whole design width in view.
        QTest::newRow("a short screen widens by the vertical bar") << QSize(937, 571) << QRect(0, 27, 1093, 560)
                                                                   << QSize(952, 512);
        QTest::newRow("a narrow screen heightens by the horizontal bar") << QSize(937, 571)
                                                                         << QRect(0, 0, 800, 1000)
                                                                         << QSize(784, 586);
        // The width is cut to 784, so the height would like 571 + 15 = 586, but only 625 - 48 =
        // 577 is there.
        QTest::newRow("the bar's room is taken only where there is some") << QSize(937, 571)
                                                                          << QRect(0, 0, 800, 625)
                                                                          << QSize(784, 577);
        // The room would be 84 x 32, so the lower limit of 120 each way wins, even though the
        // window is then larger than the screen.
        QTest::newRow("a tiny screen keeps a usable window") << QSize(937, 571) << QRect(0, 0, 100, 80)
                                                             << QSize(120, 120);
    }

    void fittingSize()
    {
        QFETCH(QSize, design);
        QFETCH(QRect, available);
        QFETCH(QSize, client);
        QCOMPARE(rlc::FittingClientSize(design, available, QMargins(8, 40, 8, 8), 15), client);
    }

    void windows_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("farControl"); // a control by the bottom right corner
        QTest::newRow("main window") << "Form1" << "Picture1";
        QTest::newRow("plot window") << "Form2" << "Picture1";
    }

    void windows()
    {
        QFETCH(QString, window);
        QFETCH(QString, farControl);
        QWidget* form = Window(window);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        rlc::ScrollingClient* client = Client(form);
        QVERIFY(client);
        const QSize design = Design(window);
        QCOMPARE(client->content()->size(), design);
        QCOMPARE(client->frameShape(), QFrame::NoFrame);
        QCOMPARE(client->focusPolicy(), Qt::NoFocus);
        QCOMPARE(client->content()->palette().color(QPalette::Window), form->palette().color(QPalette::Window));
        const QRect available = form->screen()->availableGeometry();
        QVERIFY2(form->frameGeometry().width() <= available.width() &&
                     form->frameGeometry().height() <= available.height(),
                 qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                .arg(form->frameGeometry().width())
                                .arg(form->frameGeometry().height())
                                .arg(available.width())
                                .arg(available.height())));
        QWidget* far = form->findChild<QWidget*>(farControl);
        QVERIFY(far);
        // A copy taken before any resizing, to compare with after the window has shrunk.
        const QRect farGeometry = far->geometry();
        // The menu bar above the area, and the plot window's status bar below it, add their heights.
        const int bars = form->height() - client->height();
        QVERIFY(bars > 0);
        QCOMPARE(client->y(), rlc::WindowMenus::Of(*form)->bar()->height());
        if (Fits(design + QSize(0, bars), form)) {
            // At its design size the area draws exactly its controls on its background, nothing of the area.
            QCOMPARE(client->size(), design);
            QCOMPARE(form->size(), design + QSize(0, bars));
            QVERIFY(!client->horizontalScrollBar()->isVisible());
            QVERIFY(!client->verticalScrollBar()->isVisible());
            QCOMPARE(form->grab(client->geometry()).toImage(), client->content()->grab().toImage());
        } else {
            // One cut side is enough: a short screen can leave the full width, and then only the
            // vertical bar need show.
            QVERIFY(client->height() < design.height() || client->width() < design.width());
            QVERIFY(client->horizontalScrollBar()->isVisible() || client->verticalScrollBar()->isVisible());
        }

        // Shrunk by hand, the window scrolls: every control keeps its place and size, and the far one is reached.
        form->resize(400, 300);
        // The layout follows the resize through events, so the bars are waited for. 400 x 300 is
        // below both designs in both directions, which is why both bars must appear.
        QTRY_VERIFY(client->horizontalScrollBar()->isVisible() && client->verticalScrollBar()->isVisible());
        QCOMPARE(client->content()->size(), design);
        QCOMPARE(far->geometry(), farGeometry);
        client->horizontalScrollBar()->setValue(client->horizontalScrollBar()->maximum());
        client->verticalScrollBar()->setValue(client->verticalScrollBar()->maximum());
        QCOMPARE(client->content()->geometry().bottomRight(), client->viewport()->rect().bottomRight());
        // The control may sit inside nested parents, so its corner is mapped to the viewport
        // before comparing. Some overlap suffices, since a control can be larger than the shrunken
        // viewport.
        QVERIFY(client->viewport()->rect().intersects(QRect(far->mapTo(client->viewport(), QPoint(0, 0)), far->size())));

        // Enlarged again, it looks as it did.
        form->resize(design + QSize(0, bars));
        // The bars were left at their maximum, so this also checks that the content returns to the
        // origin once everything fits.
        QTRY_VERIFY(!client->horizontalScrollBar()->isVisible() && !client->verticalScrollBar()->isVisible());
        QCOMPARE(client->content()->pos(), QPoint(0, 0));
    }

    void aWindowPlacedPartlyOffTheScreenIsMovedInside_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QPoint>("placed"); // where the window system put it, as a fraction of the free area
        QTest::newRow("main window past the bottom") << "Form1" << QPoint(10, 90);
        QTest::newRow("plot window past the right") << "Form2" << QPoint(90, 10);
        QTest::newRow("plot window above and left") << "Form2" << QPoint(-20, -20);
    }

    void aWindowPlacedPartlyOffTheScreenIsMovedInside()
    {
        QFETCH(QString, window);
        QFETCH(QPoint, placed);
        QWidget* form = Window(window);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        const QRect free = form->screen()->availableGeometry();
        const QSize size = form->size();
        form->hide();
        // The row gives percentages, multiplied before the integer division so they do not drop to
        // zero. On a free width of 1920, 90 puts the left edge 1728 in, leaving 192 for a window
        // over 1000 wide; -20 puts it 384 outside.
        form->move(free.left() + free.width() * placed.x() / 100, free.top() + free.height() * placed.y() / 100);
        // Checked while the window is still hidden, to prove the row really starts off the screen;
        // otherwise the wait after showing would pass without any correction.
        QVERIFY(!free.contains(form->frameGeometry()));
        form->show();
        QTRY_VERIFY2(free.contains(form->frameGeometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(form->frameGeometry().x())
                                    .arg(form->frameGeometry().y())
                                    .arg(form->frameGeometry().width())
                                    .arg(form->frameGeometry().height())));
        // Moved, never resized.
        QCOMPARE(form->size(), size);
    }

    // Docked, the sliders stand whole on the screen beside the graph: the window grows as far as the screen allows
    // and its client area scrolls, never the panel.
    void dockedAdjustmentsStayOnTheScreenBesideTheGraph()
    {
        // The cast holds because Window returns the plot window's instance for this name.
        auto* plot = static_cast<rlc::PlotWindow*>(Window(QStringLiteral("Form2")));
        QVERIFY(QTest::qWaitForWindowExposed(plot));
        rlc::ScrollingClient* client = Client(plot);
        auto* dock = plot->findChild<QAction*>(QStringLiteral("DockAdjustments"));
        QVERIFY(dock);
        dock->trigger();
        rlc::AdjustmentsWindow* panel = rlc::AdjustmentsWindow::Instance();
        QVERIFY(panel && panel->docked());
        const QRect free = plot->screen()->availableGeometry();
        QTRY_VERIFY(free.contains(plot->frameGeometry()));
        // At its size hint the panel has not been squeezed to make room; the client gives way
        // instead.
        QCOMPARE(panel->size(), panel->sizeHint());
        QVERIFY(plot->rect().contains(panel->geometry()));
        QTest::mouseClick(m_form->findChild<QWidget*>(QStringLiteral("Command1")), Qt::LeftButton);
        for (const char* name :
             {"SliderE", "SliderR", "SliderC", "SliderL", "Sliderf", "AutoUpdateCheck", "DockedResults"}) {
            QWidget* control = panel->findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(control, name);
            // Global coordinates, because the free area is given in them and the control's own
            // geometry is relative to its parent.
            const QRect shown(control->mapToGlobal(QPoint(0, 0)), control->size());
            QVERIFY2(free.contains(shown), name);
        }
        // Most of the graph beside it: the panel is narrower than a third of the window.
        QVERIFY2(3 * panel->width() < plot->width(), qPrintable(QString::number(panel->width())));
        // More than half the content's width must stay visible without scrolling.
        QVERIFY(2 * client->viewport()->width() > client->content()->width());
        // The panel's width and the bars' height count towards the room needed. Only the case that
        // does not fit is checked, where the client must scroll sideways.
        if (!Fits(Design(QStringLiteral("Form2")) + QSize(panel->width(), plot->height() - client->height()), plot))
            QVERIFY(client->horizontalScrollBar()->isVisible());
        // RLC_DOCK_SHOTS=DIR keeps the screen with the docked panel, to look at.
        if (const QString shots = qEnvironmentVariable("RLC_DOCK_SHOTS"); !shots.isEmpty()) {
            // Lets pending layout and paint events run, so the pictures show the settled window.
            QCoreApplication::processEvents();
            plot->screen()->grabWindow(0).save(shots + QStringLiteral("/docked-screen.png"));
            plot->grab().save(shots + QStringLiteral("/docked-window.png"));
        }
        dock->setChecked(false);
    }

    void tabBringsTheFocusIntoView()
    {
        QWidget* plot = Window(QStringLiteral("Form2"));
        QVERIFY(QTest::qWaitForWindowExposed(plot));
        // Smaller than the design both ways, so part of the content starts outside the viewport.
        plot->resize(500, 300);
        rlc::ScrollingClient* client = Client(plot);
        auto* exit = plot->findChild<QPushButton*>(QStringLiteral("Command1"));
        auto* area = static_cast<rlc::PlotWindow*>(plot)->plotArea();
        area->setFocus();
        // Focus arrives only once the window is active, so it is awaited; the Tab key must start
        // from the plot area to land on the button.
        QTRY_VERIFY(area->hasFocus());
        QTest::keyClick(area, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), exit);
        const QRect shown(exit->mapTo(client->viewport(), QPoint(0, 0)), exit->size());
        // The whole button must be inside, not merely overlap: moving the focus has to scroll it
        // fully into view.
        QVERIFY(client->viewport()->rect().contains(shown));
    }
};

// Supplies a main function with a QApplication, which widgets need, and runs the private slots as
// tests. The moc output is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_MAIN(WindowFitTest)
#include "window_fit_test.moc"
