/*
 * Drives the calibration buttons and reply decoders through FakeHost, a window made of plain
 * tables. A click ends in a request in `sent` or a complaint in `told`, and `dataCase` holds the
 * code that later selects the decoder for the reply. Reads store their own code and blank their
 * boxes, while writes store 0 and leave the boxes alone. Expected requests are written as hex
 * without a CRC, the form in which SendCmd() receives them.
 */
#include "fakehost.h"

#include <QTest>

// Offsets, full-scale corrections and the B value: what each button sends, what each reply shows,
// and which box texts a write refuses.
class TstCalibration : public QObject
{
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void writes_data();
    void writes();
    void badInputSendsNothing_data();
    void badInputSendsNothing();
    void decoders_data();
    void decoders();
    void resetSetsOffsetsToZero();
    void shortReplyKeepsBlank();
};

void TstCalibration::reads_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("blanked");
    // The request reads station 05, function 03, register 02F8, one register. Codes 31 to 34
    // belong to the single offsets and 39 to all four at once.
    QTest::newRow("offset 1") << "Command2"
                              << "05 03 02 F8 00 01" << 31 << QStringList{"just1"};
    QTest::newRow("offset 2") << "Command14"
                              << "05 03 02 F9 00 01" << 32 << QStringList{"just2"};
    QTest::newRow("offset 3") << "Command16"
                              << "05 03 02 FA 00 01" << 33 << QStringList{"just3"};
    // The test sets station 05, yet this button must still send 00.
    QTest::newRow("offset 4 always station 00") << "Command18"
                                                << "00 03 02 FB 00 01" << 34 << QStringList{"just4"};
    QTest::newRow("all offsets") << "Command22"
                                 << "05 03 02 F8 00 04" << 39
                                 << QStringList{"just1", "just2", "just3", "just4"};
    QTest::newRow("correction 1") << "Command74"
                                  << "05 03 01 7C 00 01" << 35 << QStringList{"ADC_Full1"};
    QTest::newRow("correction 2") << "Command72"
                                  << "05 03 01 7D 00 01" << 36 << QStringList{"ADC_Full2"};
    QTest::newRow("correction 3") << "Command70"
                                  << "05 03 01 7E 00 01" << 37 << QStringList{"ADC_Full3"};
    QTest::newRow("correction 4") << "Command66"
                                  << "05 03 01 7F 00 01" << 38 << QStringList{"ADC_Full4"};
    // Eight registers are asked for but four boxes blanked: the reply's second half is not shown.
    QTest::newRow("all corrections: eight registers")
        << "Command67"
        << "05 03 01 7C 00 08" << 40 << QStringList{"ADC_Full1", "ADC_Full2", "ADC_Full3", "ADC_Full4"};
    QTest::newRow("B value") << "B_read"
                             << "05 03 05 F0 00 01" << 7 << QStringList{"Array_Bx"};
}

void TstCalibration::reads()
{
    QFETCH(QString, button);
    QFETCH(QString, request);
    QFETCH(int, code);
    QFETCH(QStringList, blanked);
    FakeHost host;
    // Differs from FakeHost's default of 01, so a request that ignores the window's station stands
    // out.
    host.station = "05";
    // The boxes start with a digit, so the single blank found afterwards must come from the click.
    for (const QString &f : blanked)
        host.texts[f] = "7";
    QVERIFY(host.click(button));
    QCOMPARE(host.sent, QStringList{request});
    QCOMPARE(host.dataCase, code);
    for (const QString &f : blanked)
        QCOMPARE(host.texts[f], QString(" "));
}

void TstCalibration::writes_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("boxes"); // field=text
    QTest::addColumn<QString>("request");
    // Offsets travel as tenths in a signed 16-bit word: -0.5 becomes -5, which is FFFB.
    QTest::newRow("offset 1 -0.5") << "Command3" << QStringList{"just1=-0.5"} << "01 06 02 F8 FF FB";
    QTest::newRow("offset 2, blanks around")
        << "Command13" << QStringList{"just2= 1.2 "} << "01 06 02 F9 00 0C";
    // 20 becomes 200, or 00C8. The word's range decides what is accepted, not the range in the
    // tooltip.
    QTest::newRow("offset 3 beyond the tooltip")
        << "Command15" << QStringList{"just3=20"} << "01 06 02 FA 00 C8";
    // Ties go to the even neighbour: 127.5 tenths become 128, which is 0080.
    QTest::newRow("offset 4 12.75 to even")
        << "Command17" << QStringList{"just4=12.75"} << "01 06 02 FB 00 80";
    // 2.5 tenths round down to 2, and 12.5 in the next row to 12. Rounding halves away from zero
    // would give 3 and 13.
    QTest::newRow("offset 0.25 to even") << "Command3" << QStringList{"just1=0.25"} << "01 06 02 F8 00 02";
    QTest::newRow("offset 1.25 to even") << "Command3" << QStringList{"just1=1.25"} << "01 06 02 F8 00 0C";
    QTest::newRow("offset -0.25 to even") << "Command3" << QStringList{"just1=-0.25"} << "01 06 02 F8 FF FE";
    QTest::newRow("offset largest") << "Command3" << QStringList{"just1=3276.7"} << "01 06 02 F8 7F FF";
    QTest::newRow("offset smallest") << "Command3" << QStringList{"just1=-3276.8"} << "01 06 02 F8 80 00";
    // Function 10 writes a block: first register 02F8, four registers, eight data bytes, then the
    // words for 5, -5, 0 and 127 tenths.
    QTest::newRow("all offsets") << "Command19"
                                 << QStringList{"just1=0.5", "just2=-0.5", "just3=0", "just4=12.7"}
                                 << "01 10 02 F8 00 04 08 00 05 FF FB 00 00 00 7F";
    // Corrections are sent without the factor of ten: -128 is FF80.
    QTest::newRow("correction 1 -128") << "Command73" << QStringList{"ADC_Full1=-128"} << "01 06 01 7C FF 80";
    QTest::newRow("correction 2 2.5 to even")
        << "Command71" << QStringList{"ADC_Full2=2.5"} << "01 06 01 7D 00 02";
    QTest::newRow("correction 3 3.5 to even")
        << "Command69" << QStringList{"ADC_Full3=3.5"} << "01 06 01 7E 00 04";
    QTest::newRow("correction 4 -1") << "Command63" << QStringList{"ADC_Full4=-1"} << "01 06 01 7F FF FF";
    // Four registers are written, although the matching read-all asks for eight.
    QTest::newRow("all corrections") << "Command68"
                                     << QStringList{"ADC_Full1=127", "ADC_Full2=-128", "ADC_Full3=0",
                                                    "ADC_Full4=3950"}
                                     << "01 10 01 7C 00 04 08 00 7F FF 80 00 00 0F 6E";
    // B is accepted as signed or unsigned, -32768 to 65535, so two texts can give one word: -1 and
    // 65535 are both FFFF, 32768 and -32768 both 8000.
    QTest::newRow("B 3950") << "B_set" << QStringList{"Array_Bx=3950"} << "01 06 05 F0 0F 6E";
    QTest::newRow("B -1") << "B_set" << QStringList{"Array_Bx=-1"} << "01 06 05 F0 FF FF";
    QTest::newRow("B 65535 as the tooltip offers")
        << "B_set" << QStringList{"Array_Bx=65535"} << "01 06 05 F0 FF FF";
    QTest::newRow("B 32768") << "B_set" << QStringList{"Array_Bx=32768"} << "01 06 05 F0 80 00";
    QTest::newRow("B -32768") << "B_set" << QStringList{"Array_Bx=-32768"} << "01 06 05 F0 80 00";
}

void TstCalibration::writes()
{
    QFETCH(QString, button);
    QFETCH(QStringList, boxes);
    QFETCH(QString, request);
    FakeHost host;
    // A code left by an earlier read. The write must clear it, or the write's reply would be
    // decoded as offset 1.
    host.dataCase = 31;
    // Everything after the first '=' is the box text, so blanks around a number reach the code
    // under test.
    for (const QString &b : boxes)
        host.texts[b.section('=', 0, 0)] = b.section('=', 1);
    const auto before = host.texts;
    QVERIFY(host.click(button));
    QCOMPARE(host.sent, QStringList{request});
    QCOMPARE(host.dataCase, 0);
    QVERIFY(host.told.isEmpty());
    QCOMPARE(host.texts, before); // a write changes no box
}

void TstCalibration::badInputSendsNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("message");
    // A read leaves a blank in the box until its reply arrives; writing in that gap must be
    // refused, not sent as 0.
    QTest::newRow("blank left by a read") << "Command3" << QStringList{"just1= "} << "偏移值1必须是数字";
    QTest::newRow("empty") << "Command73" << QStringList{"ADC_Full1="} << "满量程修正值1必须是数字";
    QTest::newRow("not a number") << "Command13" << QStringList{"just2=1,5"} << "偏移值2必须是数字";
    QTest::newRow("hex is no decimal")
        << "Command69" << QStringList{"ADC_Full3=0x10"} << "满量程修正值3必须是数字";
    QTest::newRow("exponent is no decimal")
        << "Command69" << QStringList{"ADC_Full3=1e3"} << "满量程修正值3必须是数字";
    // 3276.75 lies between the limits as many would read them, but 32767.5 tenths round to 32768,
    // one more than a signed word holds. The range is therefore tested after rounding.
    QTest::newRow("offset tenfold rounds past the word")
        << "Command17" << QStringList{"just4=3276.75"} << "偏移值4超出范围(-3276.8~3276.7)";
    // -32769 tenths, one step below the smallest signed word.
    QTest::newRow("offset below") << "Command15" << QStringList{"just3=-3276.9"}
                                  << "偏移值3超出范围(-3276.8~3276.7)";
    QTest::newRow("correction above")
        << "Command63" << QStringList{"ADC_Full4=32768"} << "满量程修正值4超出范围(-32768~32767)";
    QTest::newRow("B above 65535") << "B_set" << QStringList{"Array_Bx=65536"} << "B值超出范围(-32768~65535)";
    QTest::newRow("B empty at start") << "B_set" << QStringList{"Array_Bx="} << "B值必须是数字";
    // The message names the third box, and the valid values before it are held back as well.
    QTest::newRow("write-all with one blank box")
        << "Command19" << QStringList{"just1=1", "just2=2", "just3= ", "just4=4"} << "偏移值3必须是数字";
    QTest::newRow("write-all with one box out of range")
        << "Command68" << QStringList{"ADC_Full1=1", "ADC_Full2=99999", "ADC_Full3=3", "ADC_Full4=4"}
        << "满量程修正值2超出范围(-32768~32767)";
}

void TstCalibration::badInputSendsNothing()
{
    QFETCH(QString, button);
    QFETCH(QStringList, boxes);
    QFETCH(QString, message);
    FakeHost host;
    host.dataCase = 31; // an earlier read's code: the write stores 0 before it checks the boxes
    for (const QString &b : boxes)
        host.texts[b.section('=', 0, 0)] = b.section('=', 1);
    // click() answers true because the button exists; the refusal itself shows in `told`.
    QVERIFY(host.click(button));
    QVERIFY(host.sent.isEmpty()); // not even the other values of a write-all
    QCOMPARE(host.told, QStringList{message});
    QCOMPARE(host.dataCase, 0);
}

void TstCalibration::decoders_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("shown"); // field=text
    const auto r = [](const char *hex) { return Reply03(hex); };
    // A complete reply: station, function, byte count 02, the word FFFB, then two CRC bytes. -5
    // tenths are shown as -0.5.
    QTest::newRow("offset 1 -0.5") << 31 << QByteArray::fromHex("010302FFFBB837")
                                   << QStringList{"just1=-0.5"};
    QTest::newRow("offset 2 -32768") << 32 << r("8000") << QStringList{"just2=-3276.8"};
    QTest::newRow("offset 3 -128") << 33 << r("FF80") << QStringList{"just3=-12.8"};
    // 0078 is 120 tenths and appears as "12", without a trailing ".0".
    QTest::newRow("offset 4 120") << 34 << r("0078") << QStringList{"just4=12"};
    QTest::newRow("offset 1 1234") << 31 << r("04D2") << QStringList{"just1=123.4"};
    // The words 0005, FFFB, 0000 and 007F fill the four boxes in register order.
    QTest::newRow("all offsets") << 39
                                 << QByteArray::fromHex("01030800"
                                                        "05FFFB0000007F70EC")
                                 << QStringList{"just1=0.5", "just2=-0.5", "just3=0", "just4=12.7"};
    QTest::newRow("correction 1 -32768") << 35 << r("8000") << QStringList{"ADC_Full1=-32768"};
    QTest::newRow("correction 2 -5") << 36 << r("FFFB") << QStringList{"ADC_Full2=-5"};
    QTest::newRow("correction 3 127") << 37 << r("007F") << QStringList{"ADC_Full3=127"};
    QTest::newRow("correction 4 1234") << 38 << r("04D2") << QStringList{"ADC_Full4=1234"};
    // Byte count 10 is hex for sixteen, that is eight registers; the boxes take the first four.
    QTest::newRow("all corrections, last eight bytes ignored")
        << 40 << QByteArray::fromHex("010310FFFF0001007FFF80123456789ABCDEF0793A")
        << QStringList{"ADC_Full1=-1", "ADC_Full2=1", "ADC_Full3=127", "ADC_Full4=-128"};
    // B is shown unsigned: F6C9 is 63177, not a negative number. A B written as -1 therefore reads
    // back as 65535.
    QTest::newRow("B unsigned") << 7 << QByteArray::fromHex("010302F6C93FB2")
                                << QStringList{"Array_Bx=63177"};
    QTest::newRow("B FFFF") << 7 << r("FFFF") << QStringList{"Array_Bx=65535"};
    QTest::newRow("B 3950") << 7 << r("0F6E") << QStringList{"Array_Bx=3950"};
}

void TstCalibration::decoders()
{
    QFETCH(int, code);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, shown);
    FakeHost host;
    // The code of the outstanding read, not anything in the reply, selects the decoder.
    host.dataCase = code;
    QVERIFY(host.decode(reply));
    // Has to come before the loop, because looking up a missing box with [] would add it and
    // change the count.
    QCOMPARE(host.texts.size(), shown.size()); // nothing else is touched
    for (const QString &s : shown)
        QCOMPARE(host.texts[s.section('=', 0, 0)], s.section('=', 1));
}

// The button works on the window alone: it puts "0" into the offset boxes whatever they held, and
// the device learns nothing until a write follows.
void TstCalibration::resetSetsOffsetsToZero()
{
    FakeHost host;
    host.dataCase = 40;
    // A number, a blank, a non-number and a negative value, so the reset cannot depend on the old
    // text being valid. The correction box is there to show that it is left alone.
    host.texts = {{"just1", "1"}, {"just2", " "}, {"just3", "x"}, {"just4", "-3"}, {"ADC_Full1", "5"}};
    QVERIFY(host.click("Command24"));
    for (const char *f : {"just1", "just2", "just3", "just4"})
        QCOMPARE(host.texts[f], QString("0"));
    QCOMPARE(host.texts["ADC_Full1"], QString("5"));
    QVERIFY(host.sent.isEmpty());
    QCOMPARE(host.dataCase, 40); // untouched
}

void TstCalibration::shortReplyKeepsBlank()
{
    // An all-offsets reply that carries only two registers: the other two boxes keep their blank.
    FakeHost host;
    host.dataCase = 39;
    for (const char *f : {"just1", "just2", "just3", "just4"})
        host.texts[f] = " ";
    // Byte count 04 gives two words, 5 and 6 tenths. The decoder still succeeds and must not read
    // on into the CRC bytes for the third box.
    QVERIFY(host.decode(QByteArray::fromHex("010304000500060000")));
    QCOMPARE(host.texts["just1"], QString("0.5"));
    QCOMPARE(host.texts["just2"], QString("0.6"));
    QCOMPARE(host.texts["just3"], QString(" "));
    QCOMPARE(host.texts["just4"], QString(" "));
}

// Runs without a QCoreApplication; a test added here that needs an event loop or installed
// translations would need QTEST_GUILESS_MAIN.
QTEST_APPLESS_MAIN(TstCalibration)
#include "tst_calibration.moc"
