/*
 * Plays the far end of the serial line by hand around a real main window. A click on a read button
 * puts a frame into m_lib.written and its code into DataCase; the case then places reply bytes in
 * m_lib.toRead, and the window's own polling fetches and decodes them. Replies are therefore
 * loaded after the click that asks for them, and the VTRY_ macros wait until the window has dealt
 * with them. Most checks look at the same four places: the bytes written, DataCase, the target box
 * and the monitor text.
 */
#include "rtu/codec.h"
#include "virtualtry.h"
#include "windowfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

// The main window's request/reply cycle: the monitor, refused clicks, frames on the wire, replies
// decoded or dropped, clicks that wait their turn and a port that vanishes.
class TstRequestCycle : public QObject, WindowFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { setUpCase(); }
    void init() { setUp({1, 3, 4}); }
    void cleanup() { tearDown(); }

    void monitorIntroAndClear();
    void closedPortRefusesRequest();
    void badStationRefusesRequest_data();
    void badStationRefusesRequest();
    void wireFrames_data();
    void wireFrames();
    void channelRefusals_data();
    void channelRefusals();
    void readSendsFrameAndDecodesReply();
    void replyHandling_data();
    void replyHandling();
    void analogValueFollowsTypeList();
    void secondClickWaitsForTheFirstReply();
    void clicksWhileAReplyIsAwaited();
    void vanishedPortClosesOnceAndTells();
};

void TstRequestCycle::monitorIntroAndClear()
{
    auto w = makeWindow();
    QCOMPARE(monitor(*w), QString("本软件不支持43000波特率,PC端不支持1.5停止位，用2停止位代用\n"
                                  "PT100/PT1000/NTC/8种热电偶类型可选择，\n"
                                  "正负温测量，温度精确到一位小数点\n"));
    // Clearing leaves one space and not an empty text, which is why the next expected monitor text
    // starts with a space.
    click(*w, "Command23");
    QCOMPARE(monitor(*w), QString(" "));

    click(*w, "cmdOpenPort");
    get<QLineEdit>(*w, "Slaveaddr")->setText("1");
    click(*w, "Command8");
    // The last two bytes, 04 02, are the CRC, low byte first.
    QCOMPARE(monitor(*w), QString(" 发送: \n01 03 00 28 00 01 04 02\n"));
    // The box shows its last line.
    auto *box = get<QPlainTextEdit>(*w, "txtMonitor");
    // characterCount() includes the final paragraph separator, so the last cursor position is one
    // less.
    QCOMPARE(box->textCursor().position(), box->document()->characterCount() - 1);
}

void TstRequestCycle::closedPortRefusesRequest()
{
    auto w = makeWindow();
    const QString before = monitor(*w);
    // A marker for a code already awaited; an accepted Command8 would replace it with 2.
    w->DataCase = 33;
    click(*w, "Command8");
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, QString("串口未打开!"));
    QCOMPARE(m_messages[0].icon, MsgIcon::Information);
    QCOMPARE(m_messages[0].title, AppTitle());
    QVERIFY(m_lib.written.isEmpty());
    QCOMPARE(monitor(*w), before);
    QCOMPARE(get<QLineEdit>(*w, "CH1")->text(), QString(" "));
    QCOMPARE(w->DataCase, 33); // a refused click stores no code over the awaited one
}

void TstRequestCycle::badStationRefusesRequest_data()
{
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("message");
    const QString notNumber = "站地址必须是数字!";
    // The range is symmetric, so its lower end is one above the smallest 32-bit integer.
    const QString outOfRange = "站地址超出范围(-2147483647~2147483647)!";
    QTest::newRow("empty") << "" << notNumber;
    QTest::newRow("letters") << "abc" << notNumber;
    QTest::newRow("hex") << "0x10" << notNumber;
    QTest::newRow("two numbers") << "1 2" << notNumber;
    // A number, but none the box can take: it is told so, not that it is no number.
    QTest::newRow("eleven digits") << "99999999999" << outOfRange;
    // Fits a signed 32-bit integer, yet lies one below the permitted range and is refused.
    QTest::newRow("below the range") << "-2147483648" << outOfRange;
    // Surrounding spaces and a fraction still make a number, so this gets the range message,
    // whereas "1 2" above does not count as one.
    QTest::newRow("with a fraction") << " 3000000000.5 " << outOfRange;
}

void TstRequestCycle::badStationRefusesRequest()
{
    QFETCH(QString, station);
    QFETCH(QString, message);
    auto w = makeWindow();
    // With the port open, the refusal can come only from the station text.
    click(*w, "cmdOpenPort");
    get<QLineEdit>(*w, "Slaveaddr")->setText(station);
    click(*w, "Command8");
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, message);
    QCOMPARE(m_messages[0].icon, MsgIcon::NoIcon);
    QVERIFY(m_lib.written.isEmpty());
    // The station-00 read does not need the box.
    click(*w, "Command12");
    // The bad text is still in the box. Since the refused click wrote nothing, the buffer holds
    // this frame alone: station 00, function 03, eight registers from 0028.
    QCOMPARE(m_lib.written, WithCRC(QByteArray::fromHex("000300280008")));
}

// Every read of the measurement frames as it goes on the wire, CRC included.
void TstRequestCycle::wireFrames_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("station");
    QTest::addColumn<int>("channel");        // CHx selection, -1 none
    QTest::addColumn<QByteArray>("request"); // without CRC
    QTest::addColumn<int>("code");
    auto row = [](const char *name, const char *button, const char *station, int channel, const char *hex,
                  int code) {
        QTest::newRow(name) << QString(button) << QString(station) << channel << QByteArray::fromHex(hex)
                            << code;
    };
    // The bytes are station, function, start address and register count: 01 03 0028 0001 asks
    // station 1 for one register at 0028. The channels follow one another, so CH8 is at 002F.
    row("CH1", "Command8", "1", -1, "010300280001", 2);
    row("CH2", "Command9", "1", -1, "010300290001", 3);
    row("CH3", "Command10", "1", -1, "0103002A0001", 4);
    row("CH4", "Command11", "1", -1, "0103002B0001", 5);
    // The codes do not run on from CH4: CH1 to CH4 use 2 to 5, CH5 to CH8 use 11 to 14. The button
    // numbers of this second group run downwards.
    row("CH5", "Command31", "1", -1, "0103002C0001", 11);
    row("CH6", "Command30", "1", -1, "0103002D0001", 12);
    row("CH7", "Command29", "1", -1, "0103002E0001", 13);
    row("CH8", "Command28", "1", -1, "0103002F0001", 14);
    row("CH1 at station 10", "Command8", "10", -1, "0A0300280001", 2);
    row("CH1 at station 255", "Command8", "255", -1, "FF0300280001", 2);
    // 256 is 0x100, and only its low byte, 00, fits in the frame.
    row("CH1 at station 256: low byte", "Command8", "256", -1, "000300280001", 2);
    // A tie goes to the even neighbour, so 2.5 becomes 2 and not 3.
    row("CH1 at station 2.5: half to even", "Command8", "2.5", -1, "020300280001", 2);
    // The 7 in the station box is ignored.
    row("read all: always station 00", "Command12", "7", -1, "000300280008", 6);
    row("module temperature", "Command25", "1", -1, "010300200001", 8);
    // A resistance takes two registers, so the address moves by two per channel: selection 2 (CH3)
    // reads 067C + 2 * 2 = 0680.
    row("resistance CH1", "RES_read", "1", 0, "0103067C0002", 16);
    row("resistance CH3", "RES_read", "1", 2, "010306800002", 16);
    // The AD reads take one register per channel and add the zero-based selection to the address:
    // in layout 3, CH1 is at 0190 and CH4 at 0190 + 3 = 0193. Layout 2 differs in using function
    // 04.
    row("AD layout 1 CH4", "Command47", "1", 3, "010300030001", 60);
    row("AD layout 2 CH2", "Command46", "1", 1, "010400010001", 61);
    row("AD layout 3 CH1", "Command52", "1", 0, "010301900001", 62);
    row("AD layout 3 CH4", "Command52", "3", 3, "030301930001", 62);
}

void TstRequestCycle::wireFrames()
{
    QFETCH(QString, button);
    QFETCH(QString, station);
    QFETCH(int, channel);
    QFETCH(QByteArray, request);
    QFETCH(int, code);
    auto w = makeWindow();
    click(*w, "cmdOpenPort");
    get<QLineEdit>(*w, "Slaveaddr")->setText(station);
    // An index of -1 leaves the combo box with no selection.
    get<QComboBox>(*w, "CHx")->setCurrentIndex(channel);
    click(*w, button.toLatin1().constData());
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(m_lib.written.toHex(' '), WithCRC(request).toHex(' '));
    QCOMPARE(w->DataCase, code);
    // Only the end is compared because the introductory text still stands before it.
    QVERIFY(monitor(*w).endsWith("发送: \n" + GetHEXString(WithCRC(request)) + "\n"));
}

// The per-channel reads refuse without a channel: the field is cleared, MAV keeps its text.
void TstRequestCycle::channelRefusals_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::newRow("resistance") << "RES_read"
                                << "RES_value";
    QTest::newRow("AD layout 1") << "Command47"
                                 << "CH_data16Bit";
    QTest::newRow("AD layout 2") << "Command46"
                                 << "CH_data16BitX2";
    QTest::newRow("AD layout 3") << "Command52"
                                 << "CH_data16BitQORVEN";
}

void TstRequestCycle::channelRefusals()
{
    QFETCH(QString, button);
    QFETCH(QString, field);
    auto w = makeWindow();
    click(*w, "cmdOpenPort");
    w->DataCase = 33;
    // Filled beforehand, so that an empty field afterwards proves the refusal cleared it.
    get<QLineEdit>(*w, field.toLatin1().constData())->setText("123");
    click(*w, button.toLatin1().constData());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, QString("请先选择通道"));
    QCOMPARE(m_messages[0].icon, MsgIcon::NoIcon);
    QVERIFY(m_lib.written.isEmpty());
    // Trimmed because a blank box may hold a single space.
    QVERIFY(get<QLineEdit>(*w, field.toLatin1().constData())->text().trimmed().isEmpty());
    // A read that is really sent changes this label to "---", as analogValueFollowsTypeList shows;
    // here it keeps its first text.
    QCOMPARE(get<QLabel>(*w, "MAV")->text(), QString("0"));
    QCOMPARE(w->DataCase, 33); // nothing sent, nothing stored
}

void TstRequestCycle::readSendsFrameAndDecodesReply()
{
    auto w = makeWindow();
    click(*w, "cmdOpenPort");
    get<QLineEdit>(*w, "Slaveaddr")->setText("1");
    click(*w, "Command8");
    // Written out with its CRC, so this check does not lean on WithCRC.
    QCOMPARE(m_lib.written, QByteArray::fromHex("0103002800010402"));
    QCOMPARE(w->DataCase, 2);
    QCOMPARE(get<QLineEdit>(*w, "CH1")->text(), QString(" "));

    // The reply is station, function, byte count and data: 00FA is 250 tenths, shown as 25 without
    // a trailing ".0".
    m_lib.toRead = WithCRC(QByteArray::fromHex("01030200FA"));
    VTRY_COMPARE(get<QLineEdit>(*w, "CH1")->text(), QString("25"));
    QVERIFY(
        monitor(*w).endsWith("接收: \n" + GetHEXString(WithCRC(QByteArray::fromHex("01030200FA"))) + "\n"));
}

// What the window makes of a reply to "读取CH1": decoded, dropped, or echoed with an exception line.
void TstRequestCycle::replyHandling_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("echoed");
    QTest::addColumn<QString>("extraLine");
    // FF38 is negative in two's complement: 65336 - 65536 = -200 tenths, hence -20.
    const QByteArray good = WithCRC(QByteArray::fromHex("010302FF38"));
    QByteArray garbled = good;
    // Changes the low data byte from 38 to 39 and keeps the old CRC, so the checksum no longer
    // matches.
    garbled[4] = char(0x39);
    QTest::newRow("good") << good << "-20" << true << "";
    // F800 would be -204.8 if decoded like the others, but the box shows the error word instead.
    // The frame itself is valid, so it is still echoed.
    QTest::newRow("failed measurement") << WithCRC(QByteArray::fromHex("010302F800")) << "错误" << true << "";
    QTest::newRow("garbled") << garbled << " " << false << "";
    QTest::newRow("one byte") << QByteArray::fromHex("01") << " " << false << "";
    // Fourteen bytes where one reply has seven: the whole lot is dropped, and not even the first
    // half is decoded.
    QTest::newRow("two replies together") << good + good << " " << false << "";
    // An exception reply sets the top bit of the function code, 03 becoming 83, and carries the
    // exception code as its one data byte.
    QTest::newRow("exception 02") << WithCRC(QByteArray::fromHex("018302")) << " " << true
                                  << "从站返回异常: 02 非法数据地址";
    QTest::newRow("exception 04") << WithCRC(QByteArray::fromHex("018304")) << " " << true
                                  << "从站返回异常: 04 从站设备故障";
    // 0B comes from a gateway whose target did not respond, so the line reports a silent module
    // and not an exception from the station.
    QTest::newRow("exception 0B") << WithCRC(QByteArray::fromHex("01830B")) << " " << true
                                  << "模块无应答 (网关: 0B 网关目标设备响应失败)";
    QTest::newRow("exception 0C, no name")
        << WithCRC(QByteArray::fromHex("01830C")) << " " << true << "从站返回异常: 0C";
}

void TstRequestCycle::replyHandling()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, shown);
    QFETCH(bool, echoed);
    QFETCH(QString, extraLine);
    auto w = makeWindow();
    click(*w, "cmdOpenPort");
    get<QLineEdit>(*w, "Slaveaddr")->setText("1");
    click(*w, "Command8");
    const QString sent = monitor(*w);
    m_lib.toRead = reply;
    // A dropped reply changes nothing visible, so there is no text to wait for. Instead wait until
    // the bytes have been fetched, the receive buffer is empty and Timer1 has stopped.
    VTRY_VERIFY(m_lib.toRead.isEmpty() && w->oComm()->DataLen() == 0 && !w->Timer1().isActive());
    QCOMPARE(get<QLineEdit>(*w, "CH1")->text(), shown);
    QString expected = sent;
    if (echoed) expected += "接收: \n" + GetHEXString(reply) + "\n";
    if (!extraLine.isEmpty()) expected += extraLine + "\n";
    // Compared in full, so a dropped reply must leave the monitor exactly as it was after sending.
    QCOMPARE(monitor(*w), expected);
}

void TstRequestCycle::analogValueFollowsTypeList()
{
    auto w = makeWindow();
    click(*w, "cmdOpenPort");
    auto *types = get<QComboBox>(*w, "Analog_type1");
    QCOMPARE(types->count(), 6);
    QCOMPARE(types->itemText(5), QString("4~20mA"));
    QCOMPARE(types->currentIndex(), -1);
    types->setCurrentIndex(5);
    get<QComboBox>(*w, "CHx")->setCurrentIndex(0);
    click(*w, "Command52");
    // Sending the read blanks the old value until the reply arrives.
    QCOMPARE(get<QLabel>(*w, "MAV")->text(), QString("---"));
    // With the 4~20mA type chosen, the register counts thousandths: 20000 becomes 20.000mA, while
    // the field beside it keeps the raw number.
    m_lib.toRead = WithCRC(QByteArray::fromHex("0103024E20")); // 20000
    VTRY_COMPARE(get<QLabel>(*w, "MAV")->text(), QString("20.000mA"));
    QCOMPARE(get<QLineEdit>(*w, "CH_data16BitQORVEN")->text(), QString("20000"));
}

// A click while a reply is awaited waits its turn: each reply goes to the box of its own request.
void TstRequestCycle::secondClickWaitsForTheFirstReply()
{
    auto w = makeWindow();
    click(*w, "cmdOpenPort");
    get<QLineEdit>(*w, "Slaveaddr")->setText("1");
    click(*w, "Command8");
    click(*w, "Command9");
    // Only the first frame is on the wire, and DataCase still belongs to it; storing the second
    // code now would send the coming reply to CH2.
    QCOMPARE(m_lib.written.toHex(' '), WithCRC(QByteArray::fromHex("010300280001")).toHex(' '));
    QCOMPARE(w->DataCase, 2);
    // Emptied so that the later comparison sees the second frame alone.
    m_lib.written.clear();
    m_lib.toRead = WithCRC(QByteArray::fromHex("0103020105"));
    VTRY_COMPARE(get<QLineEdit>(*w, "CH1")->text(), QString("26.1"));
    QCOMPARE(get<QLineEdit>(*w, "CH2")->text(), QString(" "));
    // Then, and only then, the second request goes.
    QCOMPARE(m_lib.written.toHex(' '), WithCRC(QByteArray::fromHex("010300290001")).toHex(' '));
    // No retry is needed here: by the time CH1 shows its value, the next request has been sent and
    // its code stored.
    QCOMPARE(w->DataCase, 3);
    // A different value from the first, so a reply put in the wrong box would show.
    m_lib.toRead = WithCRC(QByteArray::fromHex("01030200FA"));
    VTRY_COMPARE(get<QLineEdit>(*w, "CH2")->text(), QString("25"));
    QCOMPARE(get<QLineEdit>(*w, "CH1")->text(), QString("26.1"));
}

// While a reply is awaited a refused click leaves it alone, and clicks beyond the queue's bound
// are refused with a message; the awaited reply still goes to its own box.
void TstRequestCycle::clicksWhileAReplyIsAwaited()
{
    auto w = makeWindow();
    click(*w, "cmdOpenPort");
    get<QLineEdit>(*w, "Slaveaddr")->setText("1");
    click(*w, "Command8");
    // Refused before it reaches the queue, so it takes no place there: the loop below can still
    // add QueueLimit clicks.
    click(*w, "RES_read"); // no channel chosen
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, QString("请先选择通道"));
    QCOMPARE(w->DataCase, 2);
    m_messages.clear();
    // Fills the queue exactly. The request already on the wire does not count towards the limit,
    // so the first click refused is the one after the loop.
    for (int i = 0; i < Transaction::QueueLimit; ++i)
        click(*w, "Command9");
    QVERIFY(m_messages.isEmpty());
    click(*w, "Command10");
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, QString("等待应答的请求太多，请稍候!"));
    QCOMPARE(m_messages[0].icon, MsgIcon::Information);
    QCOMPARE(w->DataCase, 2);
    QCOMPARE(m_lib.written.toHex(' '), WithCRC(QByteArray::fromHex("010300280001")).toHex(' '));
    m_lib.toRead = WithCRC(QByteArray::fromHex("0103020105"));
    VTRY_COMPARE(get<QLineEdit>(*w, "CH1")->text(), QString("26.1"));
    // The queued clicks were all Command9, whose code is 3.
    QCOMPARE(w->DataCase, 3); // the first queued read is on the wire
    // Closing the port drops what waits: nothing more goes out, nothing is told.
    click(*w, "cmdClosePort");
    const QByteArray written = m_lib.written;
    QCOMPARE(w->transaction().queued(), 0);
    QVERIFY(!w->transaction().busy());
    // Still only the message about the full queue.
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_lib.written, written);
}

void TstRequestCycle::vanishedPortClosesOnceAndTells()
{
    auto w = makeWindow();
    click(*w, "cmdOpenPort");
    QVERIFY(w->oComm()->PortOpen());
    m_lib.lost = true;
    // Nothing is clicked here: the window has to notice the loss through its own polling.
    VTRY_VERIFY(!w->oComm()->PortOpen());
    QVERIFY(m_lib.open.isEmpty());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, QString("串口已断开，请检查连接后重新打开"));
    QCOMPARE(m_messages[0].icon, MsgIcon::Warning);
    // The controls must return to their closed state, or the user could not open the port again.
    QVERIFY(get<QWidget>(*w, "cmdOpenPort")->isEnabled());
    QVERIFY(!get<QWidget>(*w, "cmdClosePort")->isEnabled());
    QVERIFY(get<QWidget>(*w, "Combt")->isEnabled());
    // Later polls of the closed port do not tell the user again.
    QSignalSpy polls(w->findChild<QTimer *>("timerPCComm"), &QTimer::timeout);
    // Waiting for three more timer ticks gives a repeated message the chance to appear before the
    // count is checked.
    VTRY_VERIFY(polls.count() >= 3);
    QCOMPARE(m_messages.size(), 1);
}

VIRTUAL_QTEST_MAIN(TstRequestCycle)

#include "tst_requestcycle.moc"
