/*
 * Checks that the results a Form1 shows in its labels can be selected and copied while staying
 * read-only. Each test builds its own state and form, waits until the window is exposed, calls
 * ComputeValues to fill the labels, then drives one label by simulated keys or mouse. After each
 * test, cleanup closes the Form2 instance if there is one, so that no plot carries over to the
 * next.
 */
#include "form1.h"
#include "form2.h"
#include "module1.h"
#include "window_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>

using rlc::testing_support::FaultRecorder;
using rlc::testing_support::ProcessDeferredDeletes;

class ExportTest : public QObject {
    Q_OBJECT

private:
    // Finds a child by its object name and stops the whole run through qFatal when there is none,
    // so callers use the pointer unchecked.
    template <class T = QWidget>
    static T* Control(QWidget& window, const QString& name)
    {
        T* widget = window.findChild<T*>(name);
        if (!widget)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }

private slots:
    void cleanup()
    {
        if (rlc::Form2* plot = rlc::Form2::Instance())
            plot->close();
        ProcessDeferredDeletes();
    }

    void resultsCopyWithTheKeyboard_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::newRow("peak current") << "Label12" << "2.61E-01";
        QTest::newRow("fris") << "Label9" << "1.5915E+02";
        QTest::newRow("Qris") << "Label5" << "4.00E+00";
    }

    void resultsCopyWithTheKeyboard()
    {
        QFETCH(QString, label);
        QFETCH(QString, text);
        rlc::Module1 state;
        rlc::Form1 form(state);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        FaultRecorder faults;
        form.ComputeValues();
        auto* result = Control<QLabel>(form, label);
        // Emptied first, so that the text compared below can only come from this copy.
        QApplication::clipboard()->clear();
        QTest::mouseClick(result, Qt::LeftButton, {}, QPoint(4, result->height() / 2));
        QCOMPARE(QApplication::focusWidget(), result);
        QTest::keyClick(result, Qt::Key_Home);
        // Home put the cursor before the first character, so Shift+End selects the whole text.
        QTest::keyClick(result, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(result->selectedText(), text);
        QTest::keyClick(result, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), text);
        // Still read-only: typing changes nothing.
        QTest::keyClicks(result, QStringLiteral("9"));
        QCOMPARE(result->text(), text);
        QVERIFY(faults.messages().isEmpty());
    }

    void resultsSelectWithTheMouse()
    {
        rlc::Module1 state;
        rlc::Form1 form(state);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.ComputeValues();
        auto* result = Control<QLabel>(form, QStringLiteral("Label12"));
        const int middle = result->height() / 2;
        QTest::mousePress(result, Qt::LeftButton, {}, QPoint(2, middle));
        // Dragging from 2 pixels inside the left edge to 2 inside the right one covers the whole
        // number.
        QTest::mouseMove(result, QPoint(result->width() - 2, middle));
        QTest::mouseRelease(result, Qt::LeftButton, {}, QPoint(result->width() - 2, middle));
        QCOMPARE(result->selectedText(), QStringLiteral("2.61E-01"));
    }
};

QTEST_MAIN(ExportTest)
#include "export_test.moc"
