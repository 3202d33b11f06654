/*
 * Checks that the message box built by MakeFaultBox stays on the screen whatever the length of its
 * message, and that short messages reach it unaltered. The messages are either made up by
 * repetition or taken from real faults thrown by ParseNumber and ComputeTimeStep. Each box is
 * shown without exec(), so the test can measure its frame, button and label and then close it.
 */
#include "core/circuit_parameters.h"
#include "widgets/controls.h"
#include "core/fault.h"
#include "core/number_text.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <memory>
#include <string>

namespace {

QString Repeated(const QString& piece, int times)
{
    QString s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

// Returns the message of the fault that ParseNumber throws for this text, with "E" passed as the
// field. A text that parses gives an empty string; an exception of another type is not caught
// here.
QString ParseFault(const std::string& text)
{
    try {
        rlc::ParseNumber(text, "E");
    } catch (const rlc::Fault& fault) {
        return QString::fromUtf8(fault.what());
    }
    return {};
}

} // namespace

class FaultBoxTest : public QObject {
    Q_OBJECT

private slots:
    void fitsTheScreen_data()
    {
        QTest::addColumn<QString>("message");
        // True demands the message uncut; false allows a cut ending in "…" but does not insist on
        // one.
        QTest::addColumn<bool>("whole");

        std::string abs;
        // 3334 times three characters makes 10002. The row still expects the message whole, so the
        // fault's own text has to stay short enough for the screen.
        for (int i = 0; i < 3334; ++i)
            abs += "ab ";
        QTest::newRow("a short message is shown as it is")
            << QStringLiteral("Divisione per zero nel calcolo di dt = (1/f)/N.") << true;
        QTest::newRow("ten thousand characters typed in E") << ParseFault(abs) << true;
        // A word with no spaces gives the label nowhere to wrap, so the box has to supply break
        // points itself.
        QTest::newRow("a word of five thousand letters wraps")
            << QStringLiteral("Numero non valido: ") + Repeated(QStringLiteral("a"), 5000) << false;
        QTest::newRow("thousands of words are cut")
            << QStringLiteral("Overflow ") + Repeated(QStringLiteral("ab "), 20000) << false;
        // Here the height is the limit: each line is short, but 500 of them would run off the
        // screen.
        QTest::newRow("many short lines are cut") << Repeated(QStringLiteral("riga\n"), 500) << false;
        // Each character takes four bytes in UTF-8 and a surrogate pair in a QString, so 3000 of
        // them are 6000 QChars, and a break or cut at an odd position would split one.
        QTest::newRow("wide characters wrap without splitting")
            << Repeated(QString::fromUtf8("\xF0\x9F\x98\x80"), 3000) << false;
    }

    void fitsTheScreen()
    {
        QFETCH(QString, message);
        QFETCH(bool, whole);
        std::unique_ptr<QMessageBox> box = rlc::MakeFaultBox(nullptr, message);
        QCOMPARE(box->windowTitle(), QStringLiteral("Circuito RLC serie"));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        box->show();
        // The window frame counts in frameGeometry() only once the window system has shown the
        // box, so the measurements wait for that.
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));

        const QRect available = box->screen()->availableGeometry();
        QVERIFY2(available.contains(box->frameGeometry()),
                 qPrintable(QStringLiteral("box %1×%2 at %3,%4 on a screen of %5×%6")
                                .arg(box->frameGeometry().width())
                                .arg(box->frameGeometry().height())
                                .arg(box->frameGeometry().x())
                                .arg(box->frameGeometry().y())
                                .arg(available.width())
                                .arg(available.height())));
        QPushButton* ok = qobject_cast<QPushButton*>(box->button(QMessageBox::Ok));
        QVERIFY(ok);
        // Checked in global coordinates, because a box whose Ok button is out of reach could not
        // be dismissed with the mouse.
        QVERIFY(available.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));

        // The label wraps softly: invisible break opportunities in overlong words are all the box adds to the message, or
        // to its start and "…".
        QVERIFY(box->text().count(QLatin1Char('\n')) <= message.count(QLatin1Char('\n')));
        QString shown = box->text();
        // Zero-width spaces are the invisible break points; without them the text can be compared
        // with the message.
        shown.remove(QChar(0x200B));
        const QString& expected = message;
        if (whole) {
            QCOMPARE(shown, expected);
        } else {
            QVERIFY(shown.endsWith(QChar(0x2026)) || shown == expected);
            // Drops the "…", or the last character if the message was not cut; either way the rest
            // must be the start of the message.
            shown.chop(1);
            QVERIFY(expected.startsWith(shown));
            QVERIFY(!shown.isEmpty());
        }
        // Walks the box's text with the break points still in it, since one placed between the
        // halves of a pair would show up only there.
        for (qsizetype i = 0; i < box->text().size(); ++i)
            if (box->text()[i].isHighSurrogate())
                QVERIFY(i + 1 < box->text().size() && box->text()[i + 1].isLowSurrogate());
        box->close();
    }

    void ordinaryMessageKeepsItsWords()
    {
        const QString message = ParseFault("dieci");
        std::unique_ptr<QMessageBox> box = rlc::MakeFaultBox(nullptr, message);
        QCOMPARE(box->text(), message);
        // Plain text keeps typed characters such as "<" from being taken as markup, which Qt's
        // automatic format detection could do.
        QCOMPARE(box->textFormat(), Qt::PlainText);
    }

    void longSentenceIsWrappedByTheLabel()
    {
        rlc::CircuitParameters parameters;
        parameters.f = 0.0;
        // N is not zero, so the division by f is the one that fails and the message names f.
        parameters.N = 1000;
        QString message;
        try {
            rlc::ComputeTimeStep(parameters);
        } catch (const rlc::Fault& fault) {
            message = QString::fromUtf8(fault.what());
        }
        // Had nothing been thrown, the message would still be empty and this comparison would
        // fail.
        QCOMPARE(message, QStringLiteral("Divisione per zero nel calcolo di dt = (1/f)/N. Il campo f vale 0. "
                                         "(f = 0, N = 1000)"));
        std::unique_ptr<QMessageBox> box = rlc::MakeFaultBox(nullptr, message);
        QCOMPARE(box->text(), message); // no line break of its own in mid-sentence
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        // This is the object name Qt itself gives the text label inside a QMessageBox.
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        QVERIFY(label->wordWrap());
        QVERIFY(box->screen()->availableGeometry().contains(box->frameGeometry()));
        box->close();
    }
};

QTEST_MAIN(FaultBoxTest)
#include "fault_box_test.moc"
