/*
 * Drives the main window and the COMM2 window through requests for station address, baud rate,
 * stop bits, parity, ID, restart and reset, with m_lib in place of a real port. A typical test
 * opens the port, clicks a button, compares the bytes gathered in m_lib.written, puts a reply into
 * m_lib.toRead and waits until replyTaken reports it used. DataCase holds the code of the awaited
 * reply, by which a reply finds its field and its window. Both windows go through one request
 * cycle, so the port must be opened in the main window first, and a second request waits for the
 * first reply.
 */
#include "rtu/codec.h"
#include "settings/settings.h"
#include "virtualtry.h"
#include "windowfixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>

// The communication parameters, restart and reset, in the main window and in the second-port
// window, which shares its request cycle.
class TstCommFrames : public QObject, WindowFixture
{
    Q_OBJECT
private slots:
    // Qt Test looks for these three names: initTestCase runs once, init and cleanup around every
    // single row, so setUp and tearDown run for each row and not just for each test function.
    void initTestCase() { setUpCase(); }
    void init() { setUp({1, 3, 4}); }
    void cleanup() { tearDown(); }

    void commControls_data();
    void commControls();
    void commWireFrames_data();
    void commWireFrames();
    void commReplies_data();
    void commReplies();
    void baudListLeaves43000_data();
    void baudListLeaves43000();
    void commRefusals_data();
    void commRefusals();
    void resetConfirmedByItsEcho_data();
    void resetConfirmedByItsEcho();
    void guardValuesFromTheSettings();
    void secondPortSharesTheRequestCycle();
    void replyAfterSecondPortClosedIsDropped();
    void secondPortReopensRightAfterClosing();
};

void TstCommFrames::commControls_data()
{
    QTest::addColumn<bool>("secondPort");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QStringList>("entries"); // lists only
    // The position in this list is the number on the wire: 9600 stands at 5 and goes out as 0005,
    // 115200 at 11 as 000B. The two unsupported entries must stay, as they keep 1200 at position
    // 2. Only 43000 in the main window departs from this.
    const QStringList baud = {"不支持", "不支持", "1200",  "2400",  "4800",  "9600",
                              "19200",  "38400",  "43000", "56000", "57600", "115200"};
    const QStringList stop = {"1.0", "1.5", "2.0"};
    const QStringList parity = {"NONE", "ODD", "EVEN"};
    const QString baudTip = "PC不支持43000";
    const QString stopTip = "PC端不支持1.5，可使用2.0停止位测试";
    auto row = [](const char *tag, bool second, const char *name, const char *parent, QRect r,
                  const QString &tip = QString(), const QStringList &entries = {}) {
        QTest::newRow(tag) << second << QString(name) << QString(parent) << r << tip << entries;
    };
    row("Command21", false, "Command21", "Frame5", {5, 24, 57, 25});
    row("fhGPRSaddr", false, "fhGPRSaddr", "Frame5", {69, 24, 57, 25});
    row("Command20", false, "Command20", "Frame5", {129, 24, 57, 25});
    row("Command6", false, "Command6", "Frame7", {8, 24, 49, 25});
    row("bt", false, "bt", "Frame7", {64, 24, 81, 22}, baudTip, baud);
    row("Command7", false, "Command7", "Frame7", {152, 24, 49, 25});
    row("random_ID", false, "random_ID", "Frame11", {7, 21, 113, 25}, "随机ID，会重复");
    row("Command58", false, "Command58", "Frame11", {128, 21, 57, 25});
    row("Command64", false, "Command64", "Frame24", {8, 24, 49, 25});
    row("usart_stop", false, "usart_stop", "Frame24", {64, 24, 81, 22}, stopTip, stop);
    row("Command65", false, "Command65", "Frame24", {152, 24, 49, 25});
    row("Command60", false, "Command60", "Frame23", {8, 16, 49, 25});
    row("usart_PS", false, "usart_PS", "Frame23", {64, 16, 73, 22}, QString(), parity);
    row("Command57", false, "Command57", "Frame23", {152, 16, 49, 25});
    row("Command32", false, "Command32", "frmMain", {384, 88, 89, 33},
        "在模块上电2秒内发送指令可进行波特率，校验，停止位，站地址复位成9600，8 N 1 1");
    // The second port's window reuses object names such as Frame7 and Command7, hence the flag
    // that says which window to search.
    row("COMM2 Frame7", true, "Frame7", "COMM2", {8, 8, 209, 57});
    row("COMM2 Frame24", true, "Frame24", "COMM2", {8, 72, 209, 57});
    row("COMM2 Frame23", true, "Frame23", "COMM2", {8, 136, 209, 53});
    row("COMM2 Command6", true, "Command6", "Frame7", {8, 24, 49, 25});
    row("COMM2 list", true, "COMM2", "Frame7", {64, 24, 81, 22}, baudTip, baud);
    row("COMM2 Command7", true, "Command7", "Frame7", {152, 24, 49, 25});
    row("COMM2 usart2_stop", true, "usart2_stop", "Frame24", {64, 24, 81, 22}, stopTip, stop);
    row("COMM2 Command60", true, "Command60", "Frame23", {8, 16, 49, 25});
    row("COMM2 usart2_PS", true, "usart2_PS", "Frame23", {64, 16, 73, 22}, QString(), parity);
    row("COMM2 Command57", true, "Command57", "Frame23", {152, 16, 49, 25});
}

void TstCommFrames::commControls()
{
    QFETCH(bool, secondPort);
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, tooltip);
    QFETCH(QStringList, entries);
    auto w = makeWindow();
    QWidget *c =
        secondPort ? second<QWidget>(*w, name.toLatin1().constData()) : w->findChild<QWidget *>(name);
    QVERIFY(c);
    QCOMPARE(c->parentWidget()->objectName(), parent);
    // The expected top edge counts from below the menu bar, while Qt counts from the window's own;
    // with a bar 20 pixels high, Command32's 88 becomes 108.
    if (parent == "frmMain") geometry.translate(0, w->findChild<QMenuBar *>("mnuMain")->height());
    QCOMPARE(c->geometry(), geometry);
    QCOMPARE(c->toolTip(), tooltip);
    if (auto *combo = qobject_cast<QComboBox *>(c)) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        QCOMPARE(items, entries);
        QVERIFY(!combo->isEditable()); // a choice among the entries only
        // Nothing is chosen at the start, which the write buttons rely on to refuse a request made
        // before a choice; see commRefusals.
        QCOMPARE(combo->currentIndex(), -1);
        // At 96 dots per inch 10.5 points are 10.5 × 96 / 72 = 14 pixels.
        QCOMPARE(combo->font().pixelSize(), 14); // 10.5 pt
    } else if (auto *box = qobject_cast<QLineEdit *>(c)) {
        QCOMPARE(box->text(), QString());
        QCOMPARE(box->alignment(), Qt::AlignCenter);
    } else if (auto *button = qobject_cast<QPushButton *>(c); button && parent.startsWith("Frame")) {
        // Buttons directly on frmMain, Command32 here, skip this check. Inside a frame these four
        // names are the writers, and every other button listed reads.
        const bool write = QStringList{"Command21", "Command6", "Command64", "Command60"}.contains(name);
        QCOMPARE(button->text(), QString(write ? "设置" : "读取"));
    }
}

// The wire frames of the examples, CRC included; the second port's always go to station 00.
void TstCommFrames::commWireFrames_data()
{
    QTest::addColumn<bool>("secondPort");
    // COMM2 rows put 5 here yet expect frames starting with 00, so the main window's address must
    // not leak into them.
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("control"); // set before the click; empty: none
    QTest::addColumn<QString>("value");   // a text, or a list position
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("code");
    auto row = [](const char *tag, bool second, const char *station, const char *control, const char *value,
                  const char *button, const QByteArray &frame, int code) {
        QTest::newRow(tag) << second << QString(station) << QString(control) << QString(value)
                           << QString(button) << frame << code;
    };
    // A frame is one byte each for station and function (03 read, 06 write), two each for the
    // register and for the count or value, high byte first, then the CRC with its low byte first.
    // 0106001E012CE981 writes 012C, that is 300, to register 001E of station 1.
    auto hex = [](const char *h) { return QByteArray::fromHex(h); };
    row("read station", false, "1", "", "", "Command20", hex("0103001E0001E40C"), 9);
    row("write station 300", false, "1", "fhGPRSaddr", "300", "Command21", hex("0106001E012CE981"), 0);
    row("write station 255", false, "1", "fhGPRSaddr", "255", "Command21", hex("0106001E00FFA98C"), 0);
    row("read baud", false, "1", "", "", "Command7", hex("0103001F0001B5CC"), 10);
    // The list is set to 8 but the frame carries 5, the position of 9600: the main window does not
    // send 43000. COMM2 below sends its 8 unchanged.
    row("write 43000 goes as 9600", false, "1", "bt", "8", "Command6", hex("0106001F0005780F"), 0);
    row("write 115200", false, "1", "bt", "11", "Command6", hex("0106001F000BF9CB"), 0);
    row("read stop bits", false, "1", "", "", "Command65", hex("0103002200012400"), 50);
    row("write stop 2.0", false, "1", "usart_stop", "2", "Command64", hex("010600220002A801"), 0);
    row("read parity", false, "1", "", "", "Command57", hex("01030023000175C0"), 51);
    row("write EVEN", false, "1", "usart_PS", "2", "Command60", hex("010600230002F9C1"), 0);
    row("read ID", false, "1", "", "", "Command58", hex("010300210001D400"), 15);
    row("restart", false, "1", "", "", "Command59", hex("0106002555AA272E"), 0);
    // Reset is a write that still awaits a code of its own, 17, because its echo is reported to
    // the user; the other writes leave 0.
    row("reset", false, "1", "", "", "Command32", hex("01060109A55AA35F"), 17);
    row("reset at start text 0", false, "0", "", "", "Command32", hex("00060109A55AA28E"), 17);
    row("COMM2 read baud", true, "5", "", "", "Command7", hex("0003010B0001F5E5"), 22);
    row("COMM2 write 9600", true, "5", "COMM2", "5", "Command6", hex("0006010B00053826"), 0);
    row("COMM2 write 43000", true, "5", "COMM2", "8", "Command6", hex("0006010B0008F9E3"), 0);
    row("COMM2 read stop bits", true, "5", "", "", "Command65", hex("0003010C00014424"), 23);
    row("COMM2 write stop 2.0", true, "5", "usart2_stop", "2", "Command64", hex("0006010C0002C825"), 0);
    row("COMM2 read parity", true, "5", "", "", "Command57", hex("0003010D000115E4"), 24);
    row("COMM2 write ODD", true, "5", "usart2_PS", "1", "Command60", hex("0006010D0001D9E4"), 0);
}

void TstCommFrames::commWireFrames()
{
    QFETCH(bool, secondPort);
    QFETCH(QString, station);
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QString, button);
    QFETCH(QByteArray, frame);
    QFETCH(int, code);
    auto w = makeWindow();
    click(*w, "cmdOpenPort");
    get<QLineEdit>(*w, "Slaveaddr")->setText(station);
    auto find = [&](const QString &name) -> QWidget * {
        return secondPort ? second<QWidget>(*w, name.toLatin1().constData()) : w->findChild<QWidget *>(name);
    };
    // A list takes the value as a position, a text box as the text: 8 selects the ninth entry of
    // bt, 300 is typed into fhGPRSaddr.
    if (auto *combo = qobject_cast<QComboBox *>(find(control)))
        combo->setCurrentIndex(value.toInt());
    else if (auto *box = qobject_cast<QLineEdit *>(find(control)))
        box->setText(value);
    // A code that no row expects, so that the 0 of a write is seen to be set by the click and not
    // left over.
    w->DataCase = -5;
    QTest::mouseClick(qobject_cast<QPushButton *>(find(button)), Qt::LeftButton);
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(m_lib.written.toHex(' '), frame.toHex(' '));
    QCOMPARE(w->DataCase, code);
    QCOMPARE(get<QLineEdit>(*w, "Slaveaddr")->text(), station);
    QVERIFY(monitor(*w).endsWith("发送: \n" + GetHEXString(frame) + "\n"));
}

// Replies of the examples as the module sends them, decoded into either window.
void TstCommFrames::commReplies_data()
{
    QTest::addColumn<bool>("secondPort");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("index"); // lists: -1 no choice
    auto row = [](const char *tag, bool second, const char *button, const char *reply, const char *field,
                  const char *shown, int index) {
        QTest::newRow(tag) << second << QString(button) << QByteArray::fromHex(reply) << QString(field)
                           << QString::fromUtf8(shown) << index;
    };
    // A normal reply is station, function, byte count 02, value, CRC. The ID row carries A1B2: 161
    // × 256 + 178 = 41394, above 32767, so the value has to be taken as unsigned.
    row("station 5", false, "Command20", "01030200057847", "fhGPRSaddr", "5", 0);
    row("ID 41394", false, "Command58", "010302A1B241A1", "random_ID", "41394", 0);
    row("baud 9600", false, "Command7", "01030200057847", "bt", "9600", 5);
    // The module may report 8, but the main list moves on from 43000 to 9600 at position 5; the
    // COMM2 row with the same bytes stays at 8.
    row("baud 43000 shows 9600", false, "Command7", "0103020008B982", "bt", "9600", 5);
    // 000C is 12, one past the last position 11, and leaves the list without a choice.
    row("baud beyond the list", false, "Command7", "010302000CB841", "bt", "", -1);
    row("stop bits 2.0", false, "Command65", "01030200023985", "usart_stop", "2.0", 2);
    row("parity ODD", false, "Command57", "01030200017984", "usart_PS", "ODD", 1);
    // 83 is function 03 with the top bit set, an exception, and 02 its code; no value arrives.
    row("exception keeps the list cleared", false, "Command57", "018302C0F1", "usart_PS", "", -1);
    row("COMM2 baud 9600", true, "Command7", "01030200057847", "COMM2", "9600", 5);
    row("COMM2 baud 43000 stays", true, "Command7", "0103020008B982", "COMM2", "43000", 8);
    row("COMM2 stop bits 2.0", true, "Command65", "01030200023985", "usart2_stop", "2.0", 2);
    row("COMM2 stop bits beyond the list", true, "Command65", "0103020003F845", "usart2_stop", "", -1);
    row("COMM2 parity ODD", true, "Command57", "01030200017984", "usart2_PS", "ODD", 1);
}

void TstCommFrames::commReplies()
{
    QFETCH(bool, secondPort);
    QFETCH(QString, button);
    QFETCH(QByteArray, reply);
    QFETCH(QString, field);
    QFETCH(QString, shown);
    QFETCH(int, index);
    // Guards the table itself: a mistyped CRC in a row would otherwise look like a decoding fault
    // in the window.
    QVERIFY(CheckCRC(reply, int(reply.size())));
    auto w = makeWindow();
    click(*w, "cmdOpenPort");
    get<QLineEdit>(*w, "Slaveaddr")->setText("1");
    auto find = [&](const QString &name) -> QWidget * {
        return secondPort ? second<QWidget>(*w, name.toLatin1().constData()) : w->findChild<QWidget *>(name);
    };
    QWidget *target = find(field);
    // The lists start at -1, so position 2 is set first; a row that expects -1 then proves that
    // the choice was cleared and not merely never made.
    if (auto *combo = qobject_cast<QComboBox *>(target)) combo->setCurrentIndex(2);
    QTest::mouseClick(qobject_cast<QPushButton *>(find(button)), Qt::LeftButton);
    m_lib.toRead = reply;
    // The reply is taken after its idle gap, not at once, so the fields must not be read before
    // this wait ends.
    VTRY_VERIFY(replyTaken(*w));
    if (auto *combo = qobject_cast<QComboBox *>(target)) {
        QCOMPARE(combo->currentIndex(), index);
        QCOMPARE(combo->currentText(), shown);
    } else {
        QCOMPARE(qobject_cast<QLineEdit *>(target)->text(), shown);
    }
    // For the exception row the monitor tells of the exception, so its text need not end with the
    // echoed bytes.
    QVERIFY(monitor(*w).endsWith("接收: \n" + GetHEXString(reply) + "\n") ||
            monitor(*w).contains("从站返回异常"));
    if (!secondPort) return;
    // The main window's list of the same object name is left alone.
    QCOMPARE(get<QComboBox>(*w, field == "COMM2"         ? "bt"
                                : field == "usart2_stop" ? "usart_stop"
                                                         : "usart_PS")
                 ->currentIndex(),
             -1);
}

// However the list comes to 43000 it moves on to 9600; COMM2's list keeps it.
void TstCommFrames::baudListLeaves43000_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("chosen from the list") << "activated";
    QTest::newRow("text changed") << "text";
    QTest::newRow("focus lost") << "focus";
}

void TstCommFrames::baudListLeaves43000()
{
    QFETCH(QString, how);
    auto w = makeWindow();
    for (QComboBox *combo : {get<QComboBox>(*w, "bt"), second<QComboBox>(*w, "COMM2")}) {
        if (how == "text") {
            combo->setCurrentIndex(8);
        } else {
            // The blocker keeps the list's change signals quiet, so the 43000 stays unnoticed
            // until the step under test. It ends with this block; were it still alive, the
            // activated signal below would be swallowed too.
            const QSignalBlocker quiet(combo);
            combo->setCurrentIndex(8);
        }
        // setCurrentIndex never emits activated, which Qt keeps for a user's choice, so it is
        // emitted by hand.
        if (how == "activated") emit combo->activated(8);
        if (how == "focus") {
            QFocusEvent out(QEvent::FocusOut);
            QCoreApplication::sendEvent(combo, &out);
        }
        const bool mainList = combo->objectName() == "bt";
        QCOMPARE(combo->currentText(), QString(mainList ? "9600" : "43000"));
    }
}

// Refusals show a box without icon and send nothing.
void TstCommFrames::commRefusals_data()
{
    QTest::addColumn<bool>("secondPort");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("station"); // fhGPRSaddr text for Command21
    QTest::addColumn<QString>("message");
    // Each list button is refused because its list still stands at -1 in a new window.
    const QString choose = "请先选择\r\n";
    QTest::newRow("baud") << false << "Command6"
                          << "" << choose;
    QTest::newRow("stop bits") << false << "Command64"
                               << "" << choose;
    QTest::newRow("parity") << false << "Command60"
                            << "" << choose;
    QTest::newRow("COMM2 baud") << true << "Command6"
                                << "" << choose;
    QTest::newRow("COMM2 stop bits") << true << "Command64"
                                     << "" << choose;
    QTest::newRow("COMM2 parity") << true << "Command60"
                                  << "" << choose;
    QTest::newRow("station blank") << false << "Command21"
                                   << " "
                                   << "新站地址必须是数字";
    // 65541 is 65536 + 5 and would turn into station 5 if cut to 16 bits; it must be refused
    // before that happens.
    QTest::newRow("station 65541") << false << "Command21"
                                   << "65541"
                                   << "新站地址超出范围(0~65535)";
    QTest::newRow("station -1") << false << "Command21"
                                << "-1"
                                << "新站地址超出范围(0~65535)";
}

void TstCommFrames::commRefusals()
{
    QFETCH(bool, secondPort);
    QFETCH(QString, button);
    QFETCH(QString, station);
    QFETCH(QString, message);
    auto w = makeWindow();
    click(*w, "cmdOpenPort");
    get<QLineEdit>(*w, "Slaveaddr")->setText("1");
    get<QLineEdit>(*w, "fhGPRSaddr")->setText(station);
    // Stands for a request still being awaited: a refusal sends nothing, so it has to leave this
    // code as it was.
    w->DataCase = 33;
    auto *b = secondPort ? second<QPushButton>(*w, button.toLatin1().constData())
                         : get<QPushButton>(*w, button.toLatin1().constData());
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, message);
    QCOMPARE(m_messages[0].icon, MsgIcon::NoIcon);
    QVERIFY(m_lib.written.isEmpty());
    QCOMPARE(w->DataCase, 33); // the awaited code stays
}

void TstCommFrames::resetConfirmedByItsEcho_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("message"); // empty: none
    // Only the first row repeats the written register and guard value. The next is a valid frame
    // with another value, the third an exception with code 03, and the last loses one of its eight
    // bytes.
    QTest::newRow("echo") << WithCRC(QByteArray::fromHex("01060109A55A")) << "复位成功";
    QTest::newRow("other data") << WithCRC(QByteArray::fromHex("0106010955AA")) << "";
    QTest::newRow("exception") << WithCRC(QByteArray::fromHex("018603")) << "复位通信参数失败: 非法数据值";
    QTest::newRow("garbled echo") << WithCRC(QByteArray::fromHex("01060109A55A")).left(7) << "";
}

void TstCommFrames::resetConfirmedByItsEcho()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, message);
    auto w = makeWindow();
    click(*w, "cmdOpenPort");
    get<QLineEdit>(*w, "Slaveaddr")->setText("1");
    click(*w, "Command32");
    m_lib.toRead = reply;
    VTRY_VERIFY(replyTaken(*w));
    if (message.isEmpty()) {
        QVERIFY(m_messages.isEmpty());
        return;
    }
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, message);
    QCOMPARE(m_messages[0].icon, MsgIcon::NoIcon);
}

void TstCommFrames::guardValuesFromTheSettings()
{
    {
        // The inner block lets go of the store before the window is made, so the values are
        // written out by the time they are read. One is given in hex with 0x, the other as
        // decimal; both forms have to be understood.
        const auto store = Settings::Open();
        store->setValue("Module/RestartGuard", "0x1234");
        store->setValue("Module/CommResetGuard", "48879"); // 0xBEEF
    }
    auto w = makeWindow();
    click(*w, "cmdOpenPort");
    get<QLineEdit>(*w, "Slaveaddr")->setText("1");
    click(*w, "Command59");
    QCOMPARE(m_lib.written.toHex(' '), WithCRC(QByteArray::fromHex("010600251234")).toHex(' '));
    m_lib.toRead = m_lib.written; // the module's answer repeats the write
    m_lib.written.clear();
    // The restart has to be answered first, since a request waits while another is under way.
    VTRY_VERIFY(replyTaken(*w));
    click(*w, "Command32");
    QCOMPARE(m_lib.written.toHex(' '), WithCRC(QByteArray::fromHex("01060109BEEF")).toHex(' '));
    // The default value no longer confirms; the configured one does.
    m_lib.toRead = WithCRC(QByteArray::fromHex("01060109A55A"));
    VTRY_VERIFY(replyTaken(*w));
    QVERIFY(m_messages.isEmpty());
    // No new click comes before this: the wrong echo did not end the wait for the confirmation, so
    // a later matching one still counts.
    m_lib.toRead = WithCRC(QByteArray::fromHex("01060109BEEF"));
    VTRY_COMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, QString("复位成功"));
}

// COMM2 sends through the main window's transaction: a closed port is reported as there, and a
// request of either window waits for the other's reply, each reply going to its own window.
void TstCommFrames::secondPortSharesTheRequestCycle()
{
    auto w = makeWindow();
    second<QPushButton>(*w, "Command7")->click();
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, QString("串口未打开!"));
    m_messages.clear();

    click(*w, "cmdOpenPort");
    get<QLineEdit>(*w, "Slaveaddr")->setText("1");
    second<QPushButton>(*w, "Command65")->click();
    // 23 is COMM2's code for its stop bits; that it stays after the next click shows the ID
    // request is held back and not sent over the first.
    QCOMPARE(w->DataCase, 23);
    click(*w, "Command58"); // waits for COMM2's reply
    QCOMPARE(w->DataCase, 23);
    QCOMPARE(m_lib.written.toHex(' '), WithCRC(QByteArray::fromHex("0003010C0001")).toHex(' '));
    // The held request goes out once the first reply is dealt with, so the record is emptied
    // before that reply is supplied.
    m_lib.written.clear();
    // Station 00's read is answered under the module's own address.
    m_lib.toRead = WithCRC(QByteArray::fromHex("0103020001"));
    // The value 1 would fit random_ID as well; it must appear in COMM2's list only, as the awaited
    // code decides the target.
    VTRY_COMPARE(second<QComboBox>(*w, "usart2_stop")->currentIndex(), 1);
    QCOMPARE(get<QLineEdit>(*w, "random_ID")->text().trimmed(), QString());
    QCOMPARE(m_lib.written.toHex(' '), WithCRC(QByteArray::fromHex("010300210001")).toHex(' '));
    QCOMPARE(w->DataCase, 15);
    m_lib.toRead = WithCRC(QByteArray::fromHex("0103020002"));
    VTRY_COMPARE(get<QLineEdit>(*w, "random_ID")->text(), QString("2"));
    QCOMPARE(second<QComboBox>(*w, "usart2_stop")->currentIndex(), 1);
}

void TstCommFrames::replyAfterSecondPortClosedIsDropped()
{
    auto w = makeWindow();
    click(*w, "cmdOpenPort");
    second<QPushButton>(*w, "Command7")->click();
    // A QPointer turns null when its object is deleted, so it tells a deleted window from one
    // merely closed.
    QPointer<COMM2> comm2 = w->comm2();
    QCOMPARE(w->DataCase, 22);
    comm2->close();
    VTRY_VERIFY(!comm2); // gone before the reply completes
    // 0005 is position 5, which fits the baud lists of both windows, so a reply decoded into the
    // wrong one would show.
    const QByteArray reply = WithCRC(QByteArray::fromHex("0103020005"));
    m_lib.toRead = reply;
    VTRY_VERIFY(replyTaken(*w));
    QVERIFY(monitor(*w).endsWith("接收: \n" + GetHEXString(reply) + "\n")); // echoed, not decoded
    QCOMPARE(second<QComboBox>(*w, "COMM2")->currentIndex(), -1);           // not kept for the next window
    QCOMPARE(get<QComboBox>(*w, "bt")->currentIndex(), -1);
}

void TstCommFrames::secondPortReopensRightAfterClosing()
{
    auto w = makeWindow();
    click(*w, "cmdOpenPort");
    click(*w, "Command33");
    QPointer<COMM2> first = w->comm2();
    QVERIFY(first);
    // The closed window is deleted only later, from the event loop, so the old and the new one
    // exist side by side for a moment.
    first->close();
    click(*w, "Command33"); // before the closed window is deleted
    QVERIFY(w->comm2() != first.data());
    QVERIFY(w->comm2()->isVisible());
    second<QPushButton>(*w, "Command57")->click();
    m_lib.toRead = WithCRC(QByteArray::fromHex("0103020002"));
    // The reply must reach the new window even though the old one may be deleted while it is
    // awaited, so that deletion must not clear the reference to its successor.
    VTRY_COMPARE(second<QComboBox>(*w, "usart2_PS")->currentText(), QString("EVEN"));
    VTRY_VERIFY(!first);
}

// The window's timers run in virtual time: a reply's idle gap and Timer1 cost no real wait.

VIRTUAL_QTEST_MAIN(TstCommFrames)

#include "tst_commframes.moc"
