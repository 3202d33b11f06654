/*
 * Qt Test cases for the menu bars of the main, plot and resonance windows: entries, shortcuts,
 * mnemonics, shared tools, and the area left below the bar. Window() turns a name from a data row
 * into a shown window, first building the main window that the other two start from. Entries and
 * Entry read the bar through WindowMenus and name an entry "Menu/Entry" without ampersands, so the
 * rows don't depend on which letter is the mnemonic. The main window is a member shared by the
 * steps of one test; cleanup closes the others and then destroys it, so each row starts with new
 * windows.
 */
#include "adjust/adjustments_window.h"
#include "windows/main_window.h"
#include "windows/plot_window.h"
#include "resonance/resonance_window.h"
#include "widgets/scrolling_client.h"
#include "widgets/window_menus.h"
#include "simulation/simulation_state.h"
#include "window_test_support.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <memory>

using rlc::testing_support::ProcessDeferredDeletes;

namespace {

// The entries of a window's bar as "Menu/Entry", with the mnemonics' ampersands taken out.
QStringList Entries(const QWidget& window)
{
    QStringList entries;
    const rlc::WindowMenus* menus = rlc::WindowMenus::Of(window);
    if (!menus)
        return entries;
    // Each action on the bar must carry a menu, since top->menu() is followed directly. Separators
    // have no text to name and are left out.
    for (const QAction* top : menus->bar()->actions())
        for (const QAction* entry : top->menu()->actions())
            if (!entry->isSeparator())
                entries << QString(top->text()).remove(QLatin1Char('&')) + QLatin1Char('/') +
                               QString(entry->text()).remove(QLatin1Char('&'));
    return entries;
}

// The entry of `window`'s bar with the text `path` ("Strumenti/Regolazioni..."), or null.
QAction* Entry(const QWidget& window, const QString& path)
{
    // The window must have menus, as the bar is used at once; Entries instead returns an empty
    // list for a window without them.
    const rlc::WindowMenus* menus = rlc::WindowMenus::Of(window);
    for (QAction* top : menus->bar()->actions())
        for (QAction* entry : top->menu()->actions())
            if (QString(top->text()).remove(QLatin1Char('&')) + QLatin1Char('/') +
                    QString(entry->text()).remove(QLatin1Char('&')) ==
                path)
                return entry;
    return nullptr;
}

} // namespace

class MenusTest : public QObject {
    Q_OBJECT

private:
    // Declared before m_form, so that it is destroyed after the window that works on it. Unlike
    // the window it is not renewed between tests.
    rlc::SimulationState m_state;
    std::unique_ptr<rlc::MainWindow> m_form;

    // Any name other than "main" and "plot" gives the resonance window. The pointer returned stays
    // owned elsewhere, and is valid only until cleanup.
    QWidget* Window(const QString& name)
    {
        // cleanup empties m_form, so the first call in each test builds a new main window, and
        // further calls in the same test use that one.
        if (!m_form) {
            m_form = std::make_unique<rlc::MainWindow>(m_state);
            m_form->show();
        }
        if (name == QLatin1String("main"))
            return m_form.get();
        if (name == QLatin1String("plot")) {
            // The plot opens with the texts of the main window's fields, here the defaults, and is
            // then fetched through its static accessor.
            rlc::PlotSteadyState(m_state, m_form->Texts(), m_form.get());
            return rlc::PlotWindow::Instance();
        }
        return rlc::ResonanceWindow::Open(*m_form);
    }

private slots:
    void cleanup()
    {
        // The other windows are closed while the main window they were opened from still exists.
        // topLevelWidgets returns a list of its own, so closing windows inside the loop doesn't
        // disturb it.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != m_form.get() && window->isVisible())
                window->close();
        // Destroyed before the deferred deletes are flushed, so that deletions posted while it
        // goes away are carried out too and don't reach the next test.
        m_form.reset();
        ProcessDeferredDeletes();
    }

    // An empty shortcut means that the entry must have none, not that it goes unchecked. Several
    // shortcuts of one entry are separated by "; " in the order the action lists them.
    void entriesAndShortcuts_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("shortcut"); // as Qt writes it portably
        QTest::newRow("main: open a study") << "main" << "File/Apri studio..." << "Ctrl+O";
        QTest::newRow("main: save the study") << "main" << "File/Salva studio" << "Ctrl+S";
        QTest::newRow("main: save it as") << "main" << "File/Salva studio con nome..." << "Ctrl+Shift+S";
        QTest::newRow("main: title and notes") << "main" << "File/Titolo e note..." << "";
        QTest::newRow("main: close") << "main" << "File/Chiudi" << "Ctrl+W";
        QTest::newRow("main: resonance curve") << "main" << "Strumenti/Curva di risonanza..." << "Ctrl+R";
        QTest::newRow("main: adjustments") << "main" << "Strumenti/Regolazioni..." << "Ctrl+G";
        QTest::newRow("main: automatic update") << "main" << "Strumenti/Aggiornamento automatico" << "";
        QTest::newRow("main: measurements") << "main" << "Strumenti/Misure..." << "Ctrl+M";
        QTest::newRow("main: guide") << "main" << "Aiuto/Guida rapida" << "F1";
        QTest::newRow("main: about") << "main" << "Aiuto/Informazioni" << "";
        QTest::newRow("plot: copy") << "plot" << "File/Copia immagine" << "Ctrl+C";
        // The same key may stand for different entries in different windows: Ctrl+S saves the
        // study in the main window and the image here.
        QTest::newRow("plot: save") << "plot" << "File/Salva immagine..." << "Ctrl+S";
        QTest::newRow("plot: samples") << "plot" << "File/Esporta campioni..." << "";
        QTest::newRow("plot: print") << "plot" << "File/Stampa..." << "Ctrl+P";
        QTest::newRow("plot: close") << "plot" << "File/Chiudi" << "Ctrl+W";
        QTest::newRow("plot: exact") << "plot" << "Visualizza/Soluzione esatta" << "";
        QTest::newRow("plot: vC") << "plot" << "Visualizza/Traccia vC" << "V";
        QTest::newRow("plot: vL") << "plot" << "Visualizza/Traccia vL" << "L";
        QTest::newRow("plot: e(t)") << "plot" << "Visualizza/Traccia e(t)" << "E";
        QTest::newRow("plot: common scale") << "plot" << "Visualizza/Scala comune" << "";
        QTest::newRow("plot: numbered axes") << "plot" << "Visualizza/Assi numerati" << "";
        QTest::newRow("plot: zoom in") << "plot" << "Visualizza/Ingrandisci il tempo" << "+; =";
        QTest::newRow("plot: zoom out") << "plot" << "Visualizza/Riduci il tempo" << "-";
        QTest::newRow("plot: whole view") << "plot" << "Visualizza/Vista intera" << "0";
        // Return is the key of the main block and Enter that of the keypad. Qt tells them apart,
        // so both have to be listed.
        QTest::newRow("plot: cursor A") << "plot" << "Visualizza/Cursore A qui" << "Return; Enter";
        QTest::newRow("plot: cursor B") << "plot" << "Visualizza/Cursore B qui" << "Shift+Return; Shift+Enter";
        QTest::newRow("plot: clear cursors") << "plot" << "Visualizza/Togli i cursori" << "Del";
        QTest::newRow("plot: docked adjustments") << "plot" << "Visualizza/Regolazioni nel grafico" << "";
        // The rows marked shared are tools that the main window's bar has too.
        QTest::newRow("plot: resonance curve, shared") << "plot" << "Strumenti/Curva di risonanza..." << "Ctrl+R";
        QTest::newRow("plot: adjustments, shared") << "plot" << "Strumenti/Regolazioni..." << "Ctrl+G";
        QTest::newRow("plot: automatic update, shared") << "plot" << "Strumenti/Aggiornamento automatico" << "";
        QTest::newRow("plot: measurements, shared") << "plot" << "Strumenti/Misure..." << "Ctrl+M";
        QTest::newRow("plot: guide") << "plot" << "Aiuto/Guida rapida" << "F1";
        QTest::newRow("resonance: copy") << "resonance" << "File/Copia immagine" << "Ctrl+C";
        QTest::newRow("resonance: save") << "resonance" << "File/Salva immagine..." << "Ctrl+S";
        QTest::newRow("resonance: samples") << "resonance" << "File/Esporta campioni..." << "";
        QTest::newRow("resonance: print") << "resonance" << "File/Stampa..." << "Ctrl+P";
        QTest::newRow("resonance: close") << "resonance" << "File/Chiudi" << "Ctrl+W";
        QTest::newRow("resonance: range") << "resonance" << "Visualizza/Intervallo e punti..." << "";
        QTest::newRow("resonance: use the frequency") << "resonance" << "Strumenti/Usa questa frequenza" << "";
        QTest::newRow("resonance: adjustments, shared") << "resonance" << "Strumenti/Regolazioni..." << "Ctrl+G";
        QTest::newRow("resonance: about") << "resonance" << "Aiuto/Informazioni" << "";
    }

    void entriesAndShortcuts()
    {
        QFETCH(QString, window);
        QFETCH(QString, entry);
        QFETCH(QString, shortcut);
        QWidget* shown = Window(window);
        QVERIFY(shown);
        QAction* action = Entry(*shown, entry);
        // When the entry is missing, the failure text lists all the entries the window does have,
        // which shows a renamed or moved one at once.
        QVERIFY2(action, qPrintable(Entries(*shown).join(QStringLiteral(" | "))));
        // The portable form is independent of the translations: Delete is "Del" here, while a menu
        // in Italian shows "Canc".
        QCOMPARE(QKeySequence::listToString(action->shortcuts(), QKeySequence::PortableText), shortcut);
        // Every entry has a mnemonic, and no two in one menu share it.
        QVERIFY(action->text().contains(QLatin1Char('&')));
    }

    void menusInOrderWithMnemonics_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("menus");
        QTest::newRow("main") << "main" << QStringList{"&File", "&Strumenti", "&Aiuto"};
        QTest::newRow("plot") << "plot" << QStringList{"&File", "&Visualizza", "&Strumenti", "&Aiuto"};
        QTest::newRow("resonance") << "resonance" << QStringList{"&File", "&Visualizza", "&Strumenti", "&Aiuto"};
    }

    // Compares the titles with their ampersands, so the order of the menus and their mnemonics are
    // checked together, and looks for letters used twice.
    void menusInOrderWithMnemonics()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, menus);
        QWidget* shown = Window(window);
        QStringList titles;
        for (const QAction* top : rlc::WindowMenus::Of(*shown)->bar()->actions()) {
            titles << top->text();
            // Starts empty for each menu, because mnemonics must differ only among entries that
            // are open together; two menus may use the same letter.
            QString used;
            for (const QAction* entry : top->menu()->actions()) {
                const qsizetype at = entry->text().indexOf(QLatin1Char('&'));
                if (entry->isSeparator() || at < 0)
                    continue;
                // The character after the ampersand is the mnemonic. It is put in lower case
                // because the key pressed doesn't tell "S" from "s".
                const QChar key = entry->text().at(at + 1).toLower();
                QVERIFY2(!used.contains(key), qPrintable(top->text() + QLatin1Char('/') + entry->text()));
                used += key;
            }
        }
        QCOMPARE(titles, menus);
    }

    void contextMenuActionsAreInTheBar_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("main") << "main";
        QTest::newRow("plot") << "plot";
        QTest::newRow("resonance") << "resonance";
    }

    void contextMenuActionsAreInTheBar()
    {
        QFETCH(QString, window);
        QWidget* shown = Window(window);
        QList<QAction*> inBar;
        for (QAction* top : rlc::WindowMenus::Of(*shown)->bar()->actions())
            inBar << top->menu()->actions();
        // The window's actions, which its context menus list, and the plot's own.
        QList<QAction*> offered = shown->actions();
        // The cast is null for the other windows, so each window adds only the actions that belong
        // to it.
        if (auto* plot = qobject_cast<rlc::PlotWindow*>(shown))
            offered << plot->findChild<QAction*>(QStringLiteral("ExactSolution"));
        if (auto* resonance = qobject_cast<rlc::ResonanceWindow*>(shown))
            offered << resonance->findChild<QAction*>(QStringLiteral("AskRange"))
                    << resonance->findChild<QAction*>(QStringLiteral("UseFrequency"));
        // The pointers are compared, so the bar must hold the very same action. A copy with the
        // same text would have its own checked and enabled state and could drift from the context
        // menu's.
        for (QAction* action : offered)
            QVERIFY2(inBar.contains(action), qPrintable(action->objectName()));
        // No two of a window's entries answer to one key.
        QList<QKeySequence> keys;
        for (const QAction* action : inBar)
            for (const QKeySequence& key : action->shortcuts()) {
                // Qt treats a key claimed by two active shortcuts as ambiguous and triggers
                // neither in the normal way, so a repeated key would leave both entries without a
                // working shortcut.
                QVERIFY2(!keys.contains(key), qPrintable(key.toString()));
                keys << key;
            }
        // "Spettro..." answers to Ctrl+K in every window, from Strumenti.
        QVERIFY(keys.contains(QKeySequence(Qt::CTRL | Qt::Key_K)));
    }

    // Below its menu bar (and above the plot window's status bar) each window looks as it did without them.
    void areaBelowTheBarIsTheWindowWithoutIt_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QSize>("design"); // the client area; empty where a layout sizes the window
        QTest::newRow("main") << "main" << QSize(937, 571);
        QTest::newRow("plot") << "plot" << QSize(1090, 639);
        // A default QSize is invalid, which the test reads as no fixed design: the size checks are
        // then left out.
        QTest::newRow("resonance") << "resonance" << QSize();
    }

    // Takes a picture of the window with its bar, hides the bar and any status bar, takes another,
    // and requires the area between the bars to be the same pixel for pixel.
    void areaBelowTheBarIsTheWindowWithoutIt()
    {
        QFETCH(QString, window);
        QFETCH(QSize, design);
        QWidget* shown = Window(window);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        QMenuBar* bar = rlc::WindowMenus::Of(*shown)->bar();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->geometry().topLeft(), QPoint(0, 0));
        // Null in a window without a status bar; its height then counts as 0 in the sums below.
        auto* status = shown->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
        const int below = status ? status->height() : 0;
        if (design.isValid()) {
            auto* client = shown->findChild<rlc::ScrollingClient*>();
            // The client area starts right under the bar at its full design size, so the bar adds
            // to the window's height and takes nothing from the drawing.
            QCOMPARE(client->geometry(), QRect(QPoint(0, bar->height()), design));
            QCOMPARE(shown->size(), design + QSize(0, bar->height() + below));
        }
        if (status) {
            QCOMPARE(status->geometry().top(), bar->height() + design.height());
            const QString hint = status->findChild<QLabel*>(QStringLiteral("StatusHint"))->text();
            for (const char* told : {"clic", "Maiusc+clic", "rotella", "frecce"})
                QVERIFY2(hint.contains(QLatin1String(told)), told);
        }
        // Must be taken before anything is hidden, as it is the reference for the comparison at
        // the end.
        const QImage with = shown->grab().toImage();
        // RLC_MENU_SHOTS=DIR keeps each window as it opened, to look at.
        if (const QString shots = qEnvironmentVariable("RLC_MENU_SHOTS"); !shots.isEmpty())
            with.save(shots + QLatin1Char('/') + window + QStringLiteral(".png"));
        const QRect area(0, bar->height(), with.width(), with.height() - bar->height() - below);

        bar->hide();
        if (status)
            status->hide();
        // A window of fixed design is given the size it would have without bars; one sized by its
        // layout is left to shrink by itself.
        if (design.isValid())
            shown->resize(design);
        // The new size may need some rounds of events, so it is awaited. Without this the second
        // picture could have the old height and differ for that reason alone.
        QTRY_COMPARE(shown->size(), area.size());
        QCoreApplication::processEvents();
        const QImage without = shown->grab().toImage();
        QCOMPARE(with.copy(area), without);
    }

    void closeOnCtrlW_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("plot") << "plot";
        QTest::newRow("resonance") << "resonance";
    }

    void closeOnCtrlW()
    {
        QFETCH(QString, window);
        QWidget* shown = Window(window);
        // Shortcuts answer only in the active window, so the test must wait for activation before
        // it sends the key.
        shown->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown));
        QTest::keyClick(shown, Qt::Key_W, Qt::ControlModifier);
        QVERIFY(!shown->isVisible());
    }

    void sharedToolWorksFromAnotherWindow()
    {
        QWidget* plot = Window(QStringLiteral("plot"));
        plot->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(plot));
        QAction* automatic = Entry(*plot, QStringLiteral("Strumenti/Aggiornamento automatico"));
        // It is the same action object as the main window's, so switching it in either window
        // shows in both.
        QCOMPARE(automatic, m_form->findChild<QAction*>(QStringLiteral("AutoUpdate")));
        QTest::keyClick(plot, Qt::Key_G, Qt::ControlModifier);
        // The adjustments window may take a moment to appear. It stays open at the end of the test
        // and cleanup closes it.
        QTRY_VERIFY(rlc::AdjustmentsWindow::Instance() && rlc::AdjustmentsWindow::Instance()->isVisible());
    }

    void quickGuideOnF1()
    {
        QWidget* shown = Window(QStringLiteral("main"));
        shown->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown));
        QTest::keyClick(shown, Qt::Key_F1);
        QDialog* guide = nullptr;
        // The assignment inside the condition is repeated at each try, so guide is set as soon as
        // a dialog becomes the active window.
        QTRY_VERIFY((guide = qobject_cast<QDialog*>(QApplication::activeWindow())) != nullptr);
        QCOMPARE(guide->windowTitle(), QStringLiteral("Guida rapida"));
        // The plain text is searched, so markup within a phrase can't hide it.
        const QString text = guide->findChild<QTextBrowser*>()->toPlainText();
        for (const char* told : {"Finestra principale", "Grafico della corrente", "Curva di risonanza", "Regolazioni",
                                 "Maiusc+clic", "Rotella", "Ctrl+R", "Ctrl+G", "Esc", "Regolazioni nel grafico"})
            QVERIFY2(text.contains(QString::fromUtf8(told)), told);
        // The key click returned while the guide was open, so the guide doesn't block and is
        // closed by hand, unlike the box in the next test.
        guide->close();
    }

    void aboutTellsVersionAndLicence()
    {
        QWidget* shown = Window(QStringLiteral("main"));
        QString told;
        // trigger() doesn't return while the modal box is open, so the code that reads and closes
        // it has to be queued beforehand; the box's own event loop then runs it. Capturing told by
        // reference works because the function is still waiting in trigger() at that time.
        QTimer::singleShot(0, this, [&told] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            told = box->text();
            box->accept();
        });
        // Returns only after accept() has closed the box, so told is filled in by the next line.
        Entry(*shown, QStringLiteral("Aiuto/Informazioni"))->trigger();
        QVERIFY(told.contains(QStringLiteral("versione 1.")));
        QVERIFY(told.contains(QStringLiteral("licenza MIT")));
    }

    // taken holds the texts of the other entries with their marks. The rows follow the order of
    // choice: first letter, start of a later word, any other letter, and no mark when nothing is
    // free.
    void mnemonics_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("marked");
        QTest::newRow("the first letter") << "Copia immagine" << QStringList{} << "&Copia immagine";
        QTest::newRow("a later word's first letter") << "Copia immagine" << QStringList{"&Chiudi"}
                                                     << "Copia &immagine";
        // V is taken by "&Vai" and i by "&Indietro", which rules out both word starts and the
        // second letter, so the mark goes to the s of "Vista".
        QTest::newRow("any letter once word starts are taken")
            << "Vista intera" << QStringList{"&Vai", "&Indietro"} << "Vi&sta intera";
        // A mark already in the text wins even over a taken letter: the l stays although "&Lista"
        // has it.
        QTest::newRow("one of its own is kept") << "Sa&lva" << QStringList{"&Lista"} << "Sa&lva";
        // Case is ignored: "&a" also takes the capital A. With b taken too, the text comes back
        // without a mark.
        QTest::newRow("none free") << "Ab" << QStringList{"&a", "&b"} << "Ab";
    }

    void mnemonics()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, taken);
        QFETCH(QString, marked);
        QCOMPARE(rlc::WithMnemonic(text, taken), marked);
    }
};

QTEST_MAIN(MenusTest)
#include "menus_test.moc"
