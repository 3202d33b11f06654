/*
 * Checks how a number becomes the text of a line edit and how that text gets there. A data table
 * drives FieldNumberText, ParseNumber and WrittenFieldValue over the same values, so that writing,
 * reading back and writing again agree. The two tests after it use a real QLineEdit to check that
 * WriteFieldText leaves an undo step when the text changes and none when it doesn't.
 */
#include "widgets/field_write.h"
#include "core/number_text.h"

#include <QLineEdit>
#include <QTest>

#include <cmath>

class FieldWriteTest : public QObject {
    Q_OBJECT

private slots:
    void numberTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("readBack"); // what a command reading the field computes with
        QTest::newRow("an integer") << 159.0 << "159" << 159.0;
        QTest::newRow("a tenth") << 0.1 << "100m" << 0.1;
        QTest::newRow("fris / 10, cut to six digits") << 15.91549430918955 << "15.9155" << 15.9155;
        // Scaled by 1000 the value is 1.5915494..., which six significant digits round to 1.59155,
        // so 1591.55 comes back instead of the value passed in.
        QTest::newRow("10 fris, with its prefix") << 1591.5494309189548 << "1.59155k" << 1591.55;
        QTest::newRow("a frequency of the curve") << 54.2604571259603 << "54.2605" << 54.2605;
        QTest::newRow("a capacitance") << 1e-5 << "10u" << 1e-5;
        QTest::newRow("a resistor's value") << 4700.0 << "4.7k" << 4700.0;
        // Mega is spelt "meg" because a bare "m" means milli, as in "100m" for 0.1.
        QTest::newRow("mega") << 2.5e6 << "2.5meg" << 2.5e6;
        QTest::newRow("negative") << -0.0123456789 << "-12.3457m" << -0.0123457;
        QTest::newRow("zero") << 0.0 << "0" << 0.0;
    }

    void numberTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QFETCH(double, readBack);
        QCOMPARE(rlc::FieldNumberText(value), text);
        const double read = rlc::ParseNumber(text.toStdString());
        // The tolerance is relative to the expected value, so in the zero row it shrinks to 0 and
        // the text must read back as exactly 0.
        QVERIFY2(std::abs(read - readBack) <= 1e-12 * std::abs(readBack), qPrintable(QString::number(read, 'g', 17)));
        QCOMPARE(rlc::WrittenFieldValue(value), read);
        // Written again from what it reads back, the text stays.
        QCOMPARE(rlc::FieldNumberText(read), text);
    }

    void aWriteIsUndone()
    {
        QLineEdit field(QStringLiteral("159"));
        field.setText(QStringLiteral("159")); // a text set at first is no edit to undo
        rlc::WriteFieldText(field, QStringLiteral("54.2605"));
        QCOMPARE(field.text(), QStringLiteral("54.2605"));
        QVERIFY(field.isUndoAvailable());
        // A second write makes two undo steps: the first Ctrl+Z returns from 60 to 54.2605, the
        // next to 159.
        rlc::WriteFieldText(field, QStringLiteral("60"));
        QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(field.text(), QStringLiteral("54.2605"));
        QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(field.text(), QStringLiteral("159"));
        field.redo();
        QCOMPARE(field.text(), QStringLiteral("54.2605"));
    }

    void aWriteOfTheSameTextIsNoEdit()
    {
        QLineEdit field(QStringLiteral("159"));
        rlc::WriteFieldText(field, QStringLiteral("159"));
        QVERIFY(!field.isUndoAvailable());
    }
};

QTEST_MAIN(FieldWriteTest)
#include "field_write_test.moc"
