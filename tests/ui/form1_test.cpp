/*
 * Checks the main input window of the series RLC program from the outside: its look, its tab order
 * and what a click on Command1 does. Each test builds a Module1 and a Form1 on top of it, finds
 * controls by object name, types into the line edits and then reads the result labels, the state
 * and the messages caught by a FaultRecorder. Slots ending in _data supply the rows for the slot
 * of the same name. Two expectations run through the calculation tests: a good run fills labels
 * and state together, and a refused or cancelled one leaves both as they were.
 */
#include "form1.h"
#include "form2.h"
#include "module1.h"
#include "window_test_support.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <clocale>
#include <QTest>

using rlc::testing_support::FaultRecorder;

// The tests keep no members, so nothing passes from one to the next except process-wide things
// such as the plot window, the installed translator and the memory probe. In each test the state
// is declared before the form, because the form writes into it and must be destroyed first.
class Form1Test : public QObject {
    Q_OBJECT

private:
    // Looks a control up by type and object name. A missing one ends the whole run through qFatal
    // instead of returning null, so callers use the result without a check. With the default T, a
    // control of any widget class is found.
    template <class T = QWidget>
    T* Control(rlc::Form1& form, const char* name)
    {
        T* widget = form.findChild<T*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }

    QString LabelText(rlc::Form1& form, const char* name) { return Control<QLabel>(form, name)->text(); }

private slots:
    // Qt Test calls this after each test function and each data row, also after a failed one. A
    // plot window left open would still be returned by Form2::Instance() in the next test.
    void cleanup()
    {
        if (rlc::Form2* plot = rlc::Form2::Instance())
            plot->close();
        // Widgets released with deleteLater are destroyed only when deferred deletes are
        // processed, so this is done here and not left to a later test.
        rlc::testing_support::ProcessDeferredDeletes();
    }

    void runsInTheLocaleAsked()
    {
        // QApplication takes the locale from the environment; a run asked for Italian must really get it.
        const QByteArray asked = qgetenv("LC_ALL");
        if (asked.isEmpty())
            QSKIP("no locale asked for");
        // With a null second argument setlocale changes nothing and returns the name in force. The
        // comparison is by exact name, so LC_ALL must be spelled the way the C library reports it.
        QCOMPARE(QByteArray(std::setlocale(LC_NUMERIC, nullptr)), asked);
    }

    void qtsOwnTextsAreItalian()
    {
        // Must come before the lookup below: translate() returns the source text unchanged when no
        // installed translator knows it.
        QVERIFY(rlc::InstallItalianQtTranslations());
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Paste"), QStringLiteral("&Incolla"));
    }

    void window()
    {
        rlc::Module1 state;
        rlc::Form1 form(state);
        QCOMPARE(form.windowTitle(), QStringLiteral("Circuito RLC serie"));
        QCOMPARE(form.size(), QSize(937, 571));
        QVERIFY(!form.windowIcon().isNull());
        QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::Midlight));
        // The three result labels stay blank until the first successful calculation, and other
        // tests rely on that to see that nothing was computed.
        for (const char* result : {"Label5", "Label9", "Label12"})
            QVERIFY(LabelText(form, result).isEmpty());
        // No button may take the Enter key typed in a field, and no caption may hold an ampersand,
        // which Qt would turn into an Alt shortcut.
        for (QPushButton* button : form.findChildren<QPushButton*>()) {
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
            QVERIFY(!button->text().contains(QLatin1Char('&')));
        }
    }

    // One row per control, with the object name as the row's tag, which controls() uses for its
    // lookup. Positions and sizes are in twips at 15 to the pixel: Text1 at 1470, 945 with size
    // 1800 by 435 must stand at pixel 98, 63 and measure 120 by 29.
    void controls_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("twips");

        // Takes the numbers in the order left, top, width, height. The caption is decoded as UTF-8
        // because Label23 contains an accented letter.
        const auto row = [](const char* name, const char* kind, int left, int top, int width, int height,
                            const char* text) {
            QTest::newRow(name) << QString::fromLatin1(kind) << QString::fromUtf8(text)
                                << QRect(left, top, width, height);
        };
        row("Label23", "QLabel", 315, 105, 13350, 645,
            "Circuito risonante serie con Q non molto elevato, sottoposto ad un'onda quadra con DC = 50 % di ampiezza E. "
            "Se la frequenza dell'onda quadra è prossima a quella di risonanza la corrente nel circuito risulta con "
            "buona approssimazione sinusoidale e di ampiezza di picco circa uguale alla fondamentale di e(t)  diviso R ");
        row("Label1", "QLabel", 945, 1050, 435, 225, "E");
        row("Text1", "QLineEdit", 1470, 945, 1800, 435, "10");
        row("Label14", "QLabel", 3465, 1050, 330, 225, "[V]");
        row("Label2", "QLabel", 945, 1575, 330, 225, "R");
        row("Text2", "QLineEdit", 1470, 1470, 1800, 435, "25");
        row("Label15", "QLabel", 3465, 1575, 645, 225, "[ohm]");
        row("Label3", "QLabel", 945, 1995, 225, 225, "C");
        row("Text3", "QLineEdit", 1470, 1995, 1800, 330, "1e-5");
        row("Label16", "QLabel", 3360, 1995, 330, 225, "[F]");
        row("Label6", "QLabel", 945, 2415, 225, 225, "L");
        row("Text6", "QLineEdit", 1470, 2415, 1800, 330, "0.1");
        row("Label17", "QLabel", 3360, 2415, 330, 225, "[H]");
        row("Label7", "QLabel", 945, 2835, 120, 225, "f");
        row("Text7", "QLineEdit", 1470, 2835, 1800, 330, "159");
        row("Label18", "QLabel", 3360, 2835, 435, 225, "[Hz]");
        row("Label4", "QLabel", 1155, 3360, 225, 225, "N");
        row("Text4", "QLineEdit", 1470, 3255, 1800, 330, "1000");
        row("Label19", "QLabel", 3465, 3360, 1485, 225, "Numero campioni");
        row("Label11", "QLabel", 945, 3780, 330, 225, "NP");
        row("Text8", "QLineEdit", 1470, 3780, 1800, 330, "10");
        row("Label20", "QLabel", 3465, 3780, 2745, 225, "Numero periodi visualizzati");
        row("Command1", "rlc::WrappingButton", 5145, 1155, 1905, 855, "calcola valori ");
        row("Label13", "QLabel", 7140, 1260, 1275, 225, "iserie di picco");
        row("Label12", "QLabel", 8610, 1155, 2115, 330, "");
        row("Label22", "QLabel", 10815, 1155, 330, 225, "[A]");
        row("Label10", "QLabel", 8085, 1680, 330, 225, "fris");
        row("Label9", "QLabel", 8610, 1680, 2115, 330, "");
        row("Label21", "QLabel", 10815, 1785, 435, 225, "[Hz]");
        row("Label8", "QLabel", 7980, 2100, 435, 225, "Qris");
        row("Label5", "QLabel", 8610, 2100, 2115, 330, "");
        row("Label24", "QLabel", 4305, 2520, 9465, 225,
            "fris = frequenza di risonanza del circuito RLC ;  Qris = fattore di merito del circuito alla frequenza di "
            "risonanza");
        row("Picture3", "rlc::PictureBox", 11550, 1050, 2010, 645, "");
        row("Picture1", "rlc::PictureBox", 6405, 3675, 7050, 4635, "");
        row("Picture2", "rlc::PictureBox", 4305, 4200, 1485, 690, "");
        row("Picture4", "rlc::PictureBox", 4305, 5145, 1695, 690, "");
        row("Command3", "rlc::WrappingButton", 1470, 5355, 1905, 750, "grafico \"iserie \" con transitorio iniziale");
        row("Command2", "rlc::WrappingButton", 1470, 6510, 1905, 750, "grafico di \"iserie\" a regime");
    }

    void controls()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QRect, twips);
        rlc::Module1 state;
        rlc::Form1 form(state);
        QWidget* widget = Control(form, QTest::currentDataTag());
        // className() gives the most derived class with its namespace, so a plain QPushButton in
        // place of a WrappingButton fails here although the casts below would accept it.
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
        QCOMPARE(widget->geometry(), QRect(twips.left() / 15, twips.top() / 15, twips.width() / 15, twips.height() / 15));
        // The casts choose which text is compared. A control that is neither label, line edit nor
        // push button is checked only for class, place and font.
        if (auto* label = qobject_cast<QLabel*>(widget))
            QCOMPARE(label->text(), text);
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            QCOMPARE(edit->text(), text);
            // The mask drops the vertical flags, which a line edit also carries and which would
            // make the comparison fail.
            QCOMPARE(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        }
        if (auto* button = qobject_cast<QPushButton*>(widget))
            QCOMPARE(button->text(), text);
        QVERIFY(widget->font().bold());
        QCOMPARE(widget->font().pointSizeF(), 8.25);
    }

    void captionsFit()
    {
        rlc::Module1 state;
        rlc::Form1 form(state);
        for (QLabel* label : form.findChildren<QLabel*>()) {
            const QRect box = label->contentsRect();
            // With word wrap the text is laid out in the width of the box but may come out taller,
            // or wider if a single word is too long. Both sizes are therefore compared.
            const QRect needed =
                QFontMetrics(label->font()).boundingRect(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, label->text());
            QVERIFY2(needed.width() <= box.width() && needed.height() <= box.height(),
                     qPrintable(label->objectName() + QStringLiteral(" needs ") + QString::number(needed.width()) +
                                QLatin1Char('x') + QString::number(needed.height())));
        }
        for (QPushButton* button : form.findChildren<QPushButton*>()) {
            // Leaves 4 pixels on each side for the button's frame. Command1, 127 by 57 pixels, has
            // 119 by 49 for its caption. Centred text can spill over on opposite sides, so the
            // whole rectangle must lie inside.
            const QRect box = button->rect().adjusted(4, 4, -4, -4);
            const QRect needed = QFontMetrics(button->font()).boundingRect(box, Qt::AlignCenter | Qt::TextWordWrap, button->text());
            QVERIFY2(box.contains(needed), qPrintable(button->objectName()));
        }
    }

    void tabOrderAndFirstFocus()
    {
        rlc::Module1 state;
        rlc::Form1 form(state);
        form.show();
        form.activateWindow();
        // focusWidget() is tied to the active window, so the test has to wait for activation
        // before it asks for the focus or sends keys.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(QApplication::focusWidget(), Control(form, "Text4"));
        // The list starts after Text4, which has the first focus, and ends with it, so fourteen
        // presses of Tab go round the cycle exactly once.
        const QStringList expected = {"Text2",  "Text1",    "Command2", "Command1", "Text3",    "Text6",   "Text7",
                                      "Text8",  "Picture1", "Command3", "Picture2", "Picture3", "Picture4", "Text4"};
        QStringList visited;
        for (int k = 0; k < expected.size(); ++k) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.append(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(visited, expected);
    }

    void defaultCompute()
    {
        rlc::Module1 state;
        rlc::Form1 form(state);
        FaultRecorder faults;
        QTest::mouseClick(Control(form, "Command1"), Qt::LeftButton);
        // With R = 25, L = 0.1 and C = 1e-5, Qris is sqrt(L/C)/R = 100/25 = 4, and fris is
        // 1/(2π·sqrt(LC)) = 1/(2π·0.001) = 159.15 Hz.
        QCOMPARE(LabelText(form, "Label5"), QStringLiteral("4.00E+00"));
        QCOMPARE(LabelText(form, "Label9"), QStringLiteral("1.5915E+02"));
        QCOMPARE(LabelText(form, "Label12"), QStringLiteral("2.61E-01"));
        QVERIFY(faults.messages().isEmpty());
        QCOMPARE(state.parameters.N, 1000);
        // The buffers hold two elements more than N.
        QCOMPARE(state.buffers.size(), std::size_t{1002});
        // The stored peak must be the one found again in the buffers that were kept, so that
        // number and curve belong to the same run.
        QCOMPARE(state.iseriePicco, rlc::FindPeakCurrent(state.buffers, 1000));
    }

    void edgeResults_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("peak");
        QTest::newRow("no period simulated when NP is 0") << "Text8" << "0" << "0.00E+00";
        QTest::newRow("circuit stays at rest when N is 2") << "Text4" << "2" << "0.00E+00";
        // 10u is 1e-5, the default C, so the peak must equal that of defaultCompute.
        QTest::newRow("SI prefixes read as numbers") << "Text3" << "10u" << "2.61E-01";
    }

    void edgeResults()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, peak);
        rlc::Module1 state;
        rlc::Form1 form(state);
        FaultRecorder faults;
        Control<QLineEdit>(form, qPrintable(field))->setText(text);
        QTest::mouseClick(Control(form, "Command1"), Qt::LeftButton);
        QVERIFY2(faults.messages().isEmpty(), qPrintable(faults.messages().join('\n')));
        QCOMPARE(LabelText(form, "Label12"), peak);
    }

    // Each message is compared as a beginning only, which leaves the end free, such as the number
    // of the period in which the overflow occurs.
    void faultChangesNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("f zero divides dt by zero")
            << "Text7" << "0" << "Divisione per zero nel calcolo di dt = (1/f)/N.";
        QTest::newRow("decimal comma in L is refused")
            << "Text6" << "0,1" << "Numero non valido nel campo L: \"0,1\"";
        QTest::newRow("zero R divides Qris by zero") << "Text2" << "0" << "Divisione per zero nel calcolo di Qris";
        QTest::newRow("N three diverges") << "Text4" << "3" << "Overflow nel periodo ";
    }

    void faultChangesNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        rlc::Module1 state;
        rlc::Form1 form(state);
        form.show();
        FaultRecorder faults;
        // The good run uses NP = 5 and not the default 10, so a fault that put the defaults back
        // would be noticed as well as one that stored the refused values.
        Control<QLineEdit>(form, "Text8")->setText(QStringLiteral("5"));
        QTest::mouseClick(Control(form, "Command1"), Qt::LeftButton);
        QVERIFY(faults.messages().isEmpty());
        const QStringList labels = {LabelText(form, "Label5"), LabelText(form, "Label9"), LabelText(form, "Label12")};
        const rlc::CircuitParameters before = state.parameters;
        const double peakBefore = state.iseriePicco;
        // A copy, because the buffers themselves are what the second click might overwrite.
        const std::vector<double> currentBefore(state.buffers.iserie().begin(), state.buffers.iserie().end());

        Control<QLineEdit>(form, qPrintable(field))->setText(text);
        QTest::mouseClick(Control(form, "Command1"), Qt::LeftButton);

        QCOMPARE(faults.messages().size(), 1);
        QVERIFY2(faults.messages().front().startsWith(message), qPrintable(faults.messages().front()));
        QCOMPARE((QStringList{LabelText(form, "Label5"), LabelText(form, "Label9"), LabelText(form, "Label12")}), labels);
        QCOMPARE(state.parameters.NP, before.NP);
        QCOMPARE(state.parameters.f, before.f);
        QCOMPARE(state.parameters.L, before.L);
        QCOMPARE(state.parameters.N, before.N);
        QCOMPARE(state.iseriePicco, peakBefore);
        // The form of std::equal with both ends also fails when the lengths differ.
        QVERIFY(std::equal(currentBefore.begin(), currentBefore.end(), state.buffers.iserie().begin(),
                           state.buffers.iserie().end()));
        QVERIFY(form.isVisible());
        // The refused text stays in the field, where the user can correct it.
        QCOMPARE(Control<QLineEdit>(form, qPrintable(field))->text(), text);
    }

    void cancelStopsALongRunAndChangesNothing()
    {
        rlc::Module1 state;
        rlc::Form1 form(state);
        form.show();
        FaultRecorder faults;
        QTest::mouseClick(Control(form, "Command1"), Qt::LeftButton);
        const QString peak = LabelText(form, "Label12");

        Control<QLineEdit>(form, "Text2")->setText(QStringLiteral("0.6")); // grows for seconds and never repeats a period
        Control<QLineEdit>(form, "Text8")->setText(QStringLiteral("100000")); // 1e10 steps: minutes of work
        // A QPointer turns null when its object is destroyed. It shows first that a dialog
        // appeared and at the end that it was released.
        QPointer<QProgressDialog> seen;
        QString label, button;
        QTimer poll;
        // The click on Command1 returns only when the run is over, so the dialog has to be handled
        // from a timer, which fires while the run lets events through.
        connect(&poll, &QTimer::timeout, this, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QProgressDialog*>(widget); dialog && dialog->isVisible()) {
                    seen = dialog;
                    label = dialog->findChild<QLabel*>()->text();
                    button = dialog->findChild<QPushButton*>()->text();
                    QVERIFY(QApplication::activeModalWidget() == dialog || dialog->isModal());
                    QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
                }
        });
        poll.start(20);
        QTest::mouseClick(Control(form, "Command1"), Qt::LeftButton);
        poll.stop();

        QVERIFY(seen);
        QCOMPARE(label, QStringLiteral("Simulazione in corso..."));
        QCOMPARE(button, QStringLiteral("Annulla"));
        QVERIFY(faults.messages().isEmpty());
        QCOMPARE(LabelText(form, "Label12"), peak);
        // Still the value of the first run, although the field now says 100000: parameters are
        // stored only when a run completes.
        QCOMPARE(state.parameters.NP, 10);
        QCOMPARE(state.buffers.size(), std::size_t{1002});
        rlc::testing_support::ProcessDeferredDeletes();
        QVERIFY(!seen);
    }

    void buffersThatDoNotFitAreAFault()
    {
        // Pretends that 64 MiB are free. 4meg samples need 123 MiB, about 32 bytes for each, so
        // the request is refused on any machine.
        const rlc::AvailableMemoryProbe previous =
            rlc::SetAvailableMemoryProbe([] { return std::optional<std::uint64_t>(std::uint64_t{64} << 20); });
        rlc::Module1 state;
        rlc::Form1 form(state);
        FaultRecorder faults;
        Control<QLineEdit>(form, "Text4")->setText(QStringLiteral("4meg"));
        QTest::mouseClick(Control(form, "Command1"), Qt::LeftButton);
        // Put back before the checks, since a failing check leaves the function at once and the
        // false figure would remain for later tests.
        rlc::SetAvailableMemoryProbe(previous);
        QCOMPARE(faults.messages().size(), 1);
        QVERIFY2(faults.messages().front().startsWith(
                     QStringLiteral("Memoria insufficiente per i vettori dei campioni: servono 123 MiB")),
                 qPrintable(faults.messages().front()));
        QVERIFY(LabelText(form, "Label12").isEmpty());
    }
};

// Supplies main() with a QApplication and runs the private slots. The moc file is included below
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(Form1Test)
#include "form1_test.moc"
