/*
 * Checks three small conversions: a float to the text shown for it, the text of a station box to
 * two hex digits, and rounding with ties to the even neighbour. Each has a table of inputs and
 * expected results, and the test function runs once per row. The station rows include 2.5 and 3.5,
 * which must round the same way as in the rounding table.
 */
#include "rtu/numtext.h"

#include <QTest>

// Number texts, the station byte and rounding.
class TstNumText : public QObject
{
    Q_OBJECT
private slots:
    void numberText_data();
    void numberText();
    void stationPrefix_data();
    void stationPrefix();
    void roundHalfEven_data();
    void roundHalfEven();
};

void TstNumText::numberText_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    // The float nearest to 25.3 is slightly less than that, so the text has to be rounded to the
    // digits a float can carry.
    QTest::newRow("tenths") << 25.3f << "25.3";
    QTest::newRow("whole") << 25.0f << "25";
    QTest::newRow("below one") << 0.5f << "0.5";
    QTest::newRow("small negative") << -0.5f << "-0.5";
    QTest::newRow("negative") << -204.7f << "-204.7";
    QTest::newRow("largest tenths") << 3276.7f << "3276.7";
    QTest::newRow("zero") << 0.0f << "0";
    // The sign of a negative zero must not show.
    QTest::newRow("negative zero") << -0.0f << "0";
    QTest::newRow("seven digits") << 1234567.0f << "1234567";
    // The float holds 123456792. Rounded to seven significant digits it becomes 123456800, with
    // zeros filling the places after them.
    QTest::newRow("beyond seven digits") << 123456789.0f << "123456800";
    // Small values are written out in full, never as 1.5e-06.
    QTest::newRow("tiny, no exponent") << 1.5e-6f << "0.0000015";
}

void TstNumText::numberText()
{
    QFETCH(float, value);
    QFETCH(QString, text);
    QCOMPARE(NumberText(value), text);
}

void TstNumText::stationPrefix_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("prefix"); // empty: not a number
    QTest::newRow("1") << "1"
                       << "01";
    QTest::newRow("10") << "10"
                        << "0A";
    QTest::newRow("255") << "255"
                         << "FF";
    // 256 is 0x100, whose low byte is 00, so it gives the same prefix as station 0. By the same
    // rule -1 becomes FF.
    QTest::newRow("256 keeps the low byte") << "256"
                                            << "00";
    QTest::newRow("broadcast") << "0"
                               << "00";
    // A fraction is accepted and rounded. Ties go to the even neighbour, so 2.5 gives 02 and 3.5
    // gives 04.
    QTest::newRow("half to even down") << "2.5"
                                       << "02";
    QTest::newRow("half to even up") << "3.5"
                                     << "04";
    QTest::newRow("blanks around") << " 7 "
                                   << "07";
    QTest::newRow("negative") << "-1"
                              << "FF";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blank") << " "
                           << "";
    QTest::newRow("letters") << "abc"
                             << "";
    // Only decimal text counts as a number; a 0x prefix makes it invalid.
    QTest::newRow("hex looking") << "0x10"
                                 << "";
    // This does read as a number, but it is far beyond the integer range and is refused instead of
    // being cut to a low byte.
    QTest::newRow("huge") << "1e30"
                          << "";
    QTest::newRow("two numbers") << "1 2"
                                 << "";
}

void TstNumText::stationPrefix()
{
    QFETCH(QString, box);
    QFETCH(QString, prefix);
    const std::optional<QString> got = StationPrefix(box);
    // No result turns into an empty string here, which is how the table marks text that is not a
    // number.
    QCOMPARE(got.value_or(QString()), prefix);
}

void TstNumText::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");
    // The first three rows are ties and the even neighbour wins on both sides of zero: 2.5 gives
    // 2, 3.5 gives 4, -2.5 gives -2. 2.6 is no tie and goes to the nearest, 3.
    QTest::newRow("2.5") << 2.5 << 2.0;
    QTest::newRow("3.5") << 3.5 << 4.0;
    QTest::newRow("-2.5") << -2.5 << -2.0;
    QTest::newRow("2.6") << 2.6 << 3.0;
}

void TstNumText::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(double, rounded);
    QCOMPARE(RoundHalfEven(value), rounded);
}

QTEST_APPLESS_MAIN(TstNumText)
#include "tst_numtext.moc"
