/*
 * Checks the Italian sentences that stand in for a read-out when it is spoken. The first table
 * pins SpokenReadout to fixed texts, for the "t= ... ; iserie(t) = ..." form and for the cursor
 * lines with unit prefixes. The second runs ReadoutAt and requires its own spoken text to equal
 * SpokenReadout of its shown text, so the two ways to the words can't drift apart.
 */
#include "widgets/spoken_text.h"

#include "view/readout.h"

#include <QTest>

class SpokenTextTest : public QObject {
    Q_OBJECT

private slots:
    void readoutIsSpokenInWords_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("the start of the zero axis")
            << QStringLiteral("t= 0.00usec ; iserie(t) = 0.00A")
            << QStringLiteral("t = 0.00 microsecondi; iserie(t) = 0 milliampere");
        // Below one ampere the shown number is multiplied by 1000 and said without decimals: 0.06
        // A becomes 60 milliampere.
        QTest::newRow("below one ampere in milliampere")
            << QStringLiteral("t= 62893.08usec ; iserie(t) = 0.06A")
            << QStringLiteral("t = 62893.08 microsecondi; iserie(t) = 60 milliampere");
        QTest::newRow("a negative current keeps its sign")
            << QStringLiteral("t= 1572.33usec ; iserie(t) = -0.26A")
            << QStringLiteral("t = 1572.33 microsecondi; iserie(t) = -260 milliampere");
        // A tiny negative current is shown as -0.00; once turned into milliampere its sign must
        // go, or "-0" would be spoken.
        QTest::newRow("a rounded negative zero is zero")
            << QStringLiteral("t= 3.14usec ; iserie(t) = -0.00A")
            << QStringLiteral("t = 3.14 microsecondi; iserie(t) = 0 milliampere");
        // The limit applies to the magnitude: -1.00 counts as one ampere, so it stays in ampere
        // and keeps both decimals.
        QTest::newRow("from one ampere on in ampere, digits as shown")
            << QStringLiteral("t= 12.50usec ; iserie(t) = -1.00A")
            << QStringLiteral("t = 12.50 microsecondi; iserie(t) = -1.00 ampere");
        QTest::newRow("large values") << QStringLiteral("t= 1000000000.00usec ; iserie(t) = 123456.78A")
                                      << QStringLiteral("t = 1000000000.00 microsecondi; iserie(t) = 123456.78 ampere");
        QTest::newRow("no read-out out of range") << QString() << QString();
        // Text that matches no read-out pattern must pass through unchanged.
        QTest::newRow("any other text as it is") << QStringLiteral("Label1") << QStringLiteral("Label1");
        QTest::newRow("a cursor's values with their prefixes in words")
            << QStringLiteral("A: t = 7.547 ms; iserie = 251.9 mA; vC = -3.203 V")
            << QStringLiteral("A: t = 7.547 millisecondi; iserie = 251.9 milliampere; vC = -3.203 volt");
        // The line break becomes a full stop and a space, which separates the sentences in speech.
        // "1/Δt" has to be taken as a whole; replacing "Δ" alone would leave "1/delta t".
        QTest::newRow("differences and the inverse of the time between the cursors")
            << QStringLiteral("A: t = 0 s\nΔt = 3.145 ms; 1/Δt = 318 Hz; ΔvC = 16.41 V")
            << QStringLiteral("A: t = 0 secondi. delta t = 3.145 millisecondi; inverso di delta t = 318 hertz; "
                              "delta vC = 16.41 volt");
        QTest::newRow("micro and kilo") << QStringLiteral("t = 12.5 µs; 1/Δt = 80 kHz")
                                        << QStringLiteral("t = 12.5 microsecondi; inverso di delta t = 80 kilohertz");
    }

    void readoutIsSpokenInWords()
    {
        QFETCH(QString, shown);
        QFETCH(QString, spoken);
        QCOMPARE(rlc::SpokenReadout(shown), spoken);
    }

    // The page says the read-out through the view library's words: they are the window's for the same text.
    void viewSaysWhatTheWindowSays_data()
    {
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("y");
        QTest::addColumn<double>("peak");
        QTest::newRow("zero") << 0.0F << 50.0F << 0.261;
        QTest::newRow("negative milliampere") << 37.5F << 49.0F << 2.4;
        QTest::newRow("rounds to minus zero") << 12.0F << 49.999F << 0.261;
        QTest::newRow("ampere") << 80.0F << 90.0F << 1.25;
        QTest::newRow("negative ampere") << 99.0F << 1.0F << 30.0;
        // With 40 units of y to the peak, this y gives a current of 0.005 A, halfway between 0.00
        // and 0.01 at two decimals, where two separate roundings could disagree.
        QTest::newRow("half a milliampere") << 55.0F << 50.0F + 40.0F * 0.005F / 0.261F << 0.261;
    }

    void viewSaysWhatTheWindowSays()
    {
        QFETCH(float, x);
        QFETCH(float, y);
        QFETCH(double, peak);
        const rlc::Readout r = rlc::ReadoutAt(x, y, {.N = 1000, .NP = 10, .f = 159.0}, peak);
        // Both sides come from the code under test, so this proves only that they agree; the
        // wording itself is pinned by readoutIsSpokenInWords.
        QCOMPARE(QString::fromStdString(r.spoken), rlc::SpokenReadout(QString::fromStdString(r.shown)));
    }
};

QTEST_MAIN(SpokenTextTest)
#include "spoken_text_test.moc"
