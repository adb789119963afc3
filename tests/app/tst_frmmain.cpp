#include "app/comm2.h"
#include "app/formbuilder.h"
#include "app/frmmain.h"
#include "app/msgbox.h"
#include "fakepcomm.h"
#include "rtu/codec.h"
#include "serial/ccomm.h"
#include "settings/settings.h"
#include "virtualtry.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// A serial library whose open port can vanish under the channel.
class LosingPComm : public FakePComm
{
public:
    bool lost = false;
    int sio_read(int port, char *buf, int len) override
    {
        if (lost && open.contains(port)) return sio::PortLost;
        return FakePComm::sio_read(port, buf, len);
    }
};

// The main window: layout, port panel, remembered settings, monitor and the request/reply cycle,
// driven by clicks against a serial library that exists only in the test.
class TstFrmMain : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowFrame();
    void layout_data();
    void layout();
    void fonts_data();
    void fonts();

    void firstStart();
    void noPortFound();
    void portPanelStates();
    void unsupportedBaudLeavesPanelClosed();
    void openWithNoPortSelectedStoresNothing();
    void rememberedSettings_data();
    void rememberedSettings();
    void portNumberFromItem();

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
    void secondPortWindow();

    // Communication parameters, restart, reset and the second-port window.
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

private:
    std::unique_ptr<frmMain> makeWindow();
    template <class T> T *get(frmMain &w, const char *name)
    {
        return w.findChild<T *>(QString::fromLatin1(name));
    }
    void click(frmMain &w, const char *name);
    QString monitor(frmMain &w) { return get<QPlainTextEdit>(w, "txtMonitor")->toPlainText(); }
    // A control of the second-port window, which opens it first.
    template <class T> T *second(frmMain &w, const char *name)
    {
        if (!w.comm2() || !w.comm2()->isVisible()) click(w, "Command33");
        return w.comm2()->findChild<T *>(QString::fromLatin1(name));
    }
    // Waits until the reply handed to the channel has been taken and judged.
    bool replyTaken(frmMain &w)
    {
        return m_lib.toRead.isEmpty() && w.oComm()->DataLen() == 0 && !w.Timer1().isActive();
    }

    LosingPComm m_lib;
    FakeTick m_tick; // read off the virtual clock
    QList<ShownMessage> m_messages;
};

void TstFrmMain::initTestCase()
{
    InstallFontSubstitutes(); // as the start-up does: which faces draw the texts decides their sizes
}

void TstFrmMain::init()
{
    m_lib = LosingPComm();
    m_lib.present = {1, 3, 4};
    m_messages.clear();
    SetMessageHook([this](const ShownMessage &m) { m_messages << m; });
    Settings::Open()->clear();
    VirtualClock::instance()->setTick(&m_tick);
}

void TstFrmMain::cleanup()
{
    SetMessageHook({});
    VirtualClock::instance()->setTick(nullptr);
}

std::unique_ptr<frmMain> TstFrmMain::makeWindow()
{
    auto w = std::make_unique<frmMain>(m_lib, m_tick);
    w->show();
    return w;
}

void TstFrmMain::click(frmMain &w, const char *name)
{
    auto *button = get<QPushButton>(w, name);
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

void TstFrmMain::windowFrame()
{
    auto w = makeWindow();
    QCOMPARE(w->objectName(), QString("frmMain"));
    QCOMPARE(w->windowTitle(), QString("KV7310 混合型模块 调试软件 WWW.EXAMPLE.COM V1.1"));
    // 10260 x 13440 twips below the menu bar.
    auto *bar = w->findChild<QMenuBar *>("mnuMain");
    QVERIFY(bar);
    QCOMPARE(bar->geometry(), QRect(0, 0, 684, bar->sizeHint().height()));
    QCOMPARE(w->size(), QSize(684, 896 + bar->height()));
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QVERIFY(!(w->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!w->windowIcon().isNull());
    QCOMPARE(w->AllowMonitor, true);

    auto *command1 = get<QPushButton>(*w, "Command1");
    QVERIFY(command1);
    QCOMPARE(command1->text(), QString("自动查找"));
    QCOMPARE(command1->toolTip(), QString("请先关闭串口"));
    QVERIFY(!command1->isVisible());

    auto *timer1 = w->findChild<QTimer *>("Timer1");
    QVERIFY(timer1);
    QCOMPARE(timer1->interval(), 300);
    QVERIFY(!timer1->isActive());
    QVERIFY(w->findChild<QTimer *>("timerPCComm"));
}

// Pixels are twips / 15, rounded; every row was worked out by hand from the layout tables.
void TstFrmMain::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("geometry");
    auto row = [](const char *name, const char *parent, const char *caption, int x, int y, int w, int h) {
        QTest::newRow(name) << QString(name) << QString(parent) << QString::fromUtf8(caption)
                            << QRect(x, y, w, h);
    };
    row("Label5", "frmMain", "KV7310 调试软件", 15, 8, 656, 41);
    row("Frame1", "frmMain", "通迅口", 16, 56, 254, 73);
    row("Frame15", "frmMain", "站地址", 488, 64, 65, 54);
    row("Command59", "frmMain", "重启模块", 568, 72, 89, 41);
    row("Command32", "frmMain", "复位通信参数", 384, 88, 89, 33);
    row("Command33", "frmMain", "通迅口2", 568, 128, 89, 41);
    row("Frame10", "frmMain", "通道选择", 448, 128, 105, 54);
    row("Frame3", "frmMain", "实时温度", 16, 135, 193, 300);
    row("Frame2", "frmMain", "偏移值设置", 224, 135, 209, 180);
    row("Frame4", "frmMain", "模拟量输入类型设置", 448, 192, 225, 55);
    row("Frame9", "frmMain", "物理量上下限设置", 448, 256, 225, 89);
    row("Frame18", "frmMain", "模拟量满量程修正", 224, 320, 209, 185);
    row("Frame12", "frmMain", "模拟量输入使能", 448, 352, 225, 55);
    row("Frame13", "frmMain", "传感器输入使能", 448, 416, 225, 55);
    row("Frame5", "frmMain", "站地址设置", 16, 448, 194, 57);
    row("Frame14", "frmMain", "实时AD值（16Bit)协议1", 448, 480, 225, 54);
    row("Frame8", "frmMain", "传感器输入类型", 16, 520, 193, 57);
    row("Frame7", "frmMain", "波特率", 224, 520, 209, 57);
    row("Frame17", "frmMain", "实时AD值（16Bit)协议2", 448, 544, 225, 54);
    row("Frame11", "frmMain", "ID", 16, 584, 193, 54);
    row("Frame24", "frmMain", "停止位", 224, 584, 209, 57);
    row("MAV", "frmMain", "0", 448, 600, 209, 41);
    row("Frame19", "frmMain", "实时AD值（16Bit)QORVEN协议", 448, 640, 209, 62);
    row("Frame6", "frmMain", "模块温度", 16, 648, 193, 57);
    row("Frame23", "frmMain", "校验", 224, 648, 209, 53);
    row("B_setmain", "frmMain", "B值设置", 16, 712, 193, 57);
    row("Frame_res", "frmMain", "实时电阻值", 448, 712, 209, 54);
    row("Command23", "frmMain", "CLR", 576, 768, 55, 22);
    row("txtMonitor", "frmMain", nullptr, 16, 776, 642, 107);
    // Port panel and station box.
    row("ComboPort", "Frame1", nullptr, 8, 16, 65, 20);
    row("Combt", "Frame1", nullptr, 80, 16, 81, 22);
    row("StopBit", "Frame1", nullptr, 168, 16, 81, 22);
    row("Parity", "Frame1", nullptr, 168, 40, 81, 22);
    row("cmdClosePort", "Frame1", "关闭", 32, 40, 37, 23);
    row("cmdOpenPort", "Frame1", "打开", 96, 39, 39, 23);
    row("Command1", "Frame1", "自动查找", 280, 15, 89, 49);
    row("Slaveaddr", "Frame15", "0", 7, 21, 49, 25);
    // Measurements.
    row("CH1", "Frame3", nullptr, 8, 21, 65, 25);
    row("Command8", "Frame3", "读取CH1", 81, 21, 89, 25);
    row("CH8", "Frame3", nullptr, 6, 231, 65, 25);
    row("Command28", "Frame3", "读取CH8", 80, 232, 89, 25);
    row("Command12", "Frame3", "读取所有", 27, 264, 111, 25);
    row("Label1", "Frame3", "/物理量", 64, 0, 57, 17);
    row("NtcTemp", "Frame6", nullptr, 8, 24, 113, 25);
    row("Command25", "Frame6", "读取", 128, 24, 57, 25);
    row("RES_value", "Frame_res", nullptr, 7, 24, 113, 25);
    row("RES_read", "Frame_res", "读取", 144, 16, 57, 27);
    row("CH_data16Bit", "Frame14", nullptr, 7, 21, 113, 25);
    row("Command47", "Frame14", "读取", 160, 21, 57, 25);
    row("CH_data16BitQORVEN", "Frame19", nullptr, 7, 24, 113, 25);
    row("Command52", "Frame19", "读取", 144, 24, 57, 27);
    row("CHx", "Frame10", nullptr, 8, 24, 81, 22);
}

void TstFrmMain::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);
    auto w = makeWindow();
    QWidget *c = w->findChild<QWidget *>(name);
    QVERIFY(c);
    QCOMPARE(c->parentWidget()->objectName(), parent);
    // The window's own controls are measured from the menu bar's foot.
    if (parent == "frmMain") geometry.translate(0, w->findChild<QMenuBar *>("mnuMain")->height());
    QCOMPARE(c->geometry(), geometry);
    if (caption.isNull()) return;
    if (auto *box = qobject_cast<QGroupBox *>(c))
        QCOMPARE(box->title(), caption);
    else if (auto *button = qobject_cast<QPushButton *>(c))
        QCOMPARE(button->text(), caption);
    else if (auto *label = qobject_cast<QLabel *>(c))
        QCOMPARE(label->text(), caption);
    else if (auto *edit = qobject_cast<QLineEdit *>(c))
        QCOMPARE(edit->text(), caption);
    else
        QFAIL("no caption to compare");
}

// Font sizes in pixels at 96 dpi (points * 4 / 3); a control without a font of its own has the window's.
void TstFrmMain::fonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::newRow("window") << "frmMain" << 19 << false;
    QTest::newRow("title") << "Label5" << 37 << true;
    QTest::newRow("port frame") << "Frame1" << 12 << false;
    QTest::newRow("port list") << "ComboPort" << 12 << false;
    QTest::newRow("baud list") << "Combt" << 14 << false;
    QTest::newRow("open") << "cmdOpenPort" << 12 << false;
    QTest::newRow("restart") << "Command59" << 19 << false;
    QTest::newRow("station box") << "Slaveaddr" << 19 << false;
    QTest::newRow("read CH1 in 10.5 pt frame") << "Command8" << 19 << false;
    QTest::newRow("MAV") << "MAV" << 24 << false;
    QTest::newRow("monitor") << "txtMonitor" << 12 << false;
}

void TstFrmMain::fonts()
{
    QFETCH(QString, name);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    auto w = makeWindow();
    QWidget *c = name == "frmMain" ? w.get() : w->findChild<QWidget *>(name);
    QVERIFY(c);
    QCOMPARE(c->font().pixelSize(), pixels);
    QCOMPARE(c->font().bold(), bold);
    QCOMPARE(c->font().family(), QString("SimSun"));
}

void TstFrmMain::firstStart()
{
    auto w = makeWindow();
    auto *port = get<QComboBox>(*w, "ComboPort");
    QCOMPARE(port->count(), 3);
    QCOMPARE(port->itemText(0), QString("COM1"));
    QCOMPARE(port->itemText(2), QString("COM4"));
    QCOMPARE(port->currentText(), QString("COM1"));
    QCOMPARE(get<QComboBox>(*w, "Combt")->currentText(), QString("300"));
    QCOMPARE(get<QComboBox>(*w, "StopBit")->currentText(), QString("1"));
    QCOMPARE(get<QComboBox>(*w, "Parity")->currentText(), QString("None"));
    QVERIFY(m_lib.open.isEmpty()); // the probe closed every port again
    QVERIFY(m_messages.isEmpty());
}

void TstFrmMain::noPortFound()
{
    m_lib.present.clear();
    auto w = makeWindow();
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, QString("未发现串口!"));
    QCOMPARE(m_messages[0].title, QString("警告"));
    QCOMPARE(m_messages[0].icon, MsgIcon::Information);
    QCOMPARE(get<QComboBox>(*w, "ComboPort")->count(), 0);
    click(*w, "cmdOpenPort");
    QVERIFY(!w->oComm()->PortOpen());
    QVERIFY(!Settings::Open()->contains("Config/ComPort"));
}

void TstFrmMain::portPanelStates()
{
    auto w = makeWindow();
    auto enabled = [&](const char *name) { return get<QWidget>(*w, name)->isEnabled(); };
    const char *lineSettings[] = {"Combt", "StopBit", "Parity", "Command1"};

    QVERIFY(enabled("ComboPort") && enabled("cmdOpenPort") && !enabled("cmdClosePort"));
    get<QComboBox>(*w, "Combt")->setCurrentText("9600");
    get<QComboBox>(*w, "StopBit")->setCurrentIndex(1);
    get<QComboBox>(*w, "Parity")->setCurrentIndex(2);
    click(*w, "cmdOpenPort");
    QVERIFY(w->oComm()->PortOpen());
    QCOMPARE(m_lib.lastBaudCode, 12);       // 9600 in the serial library's table
    QCOMPARE(m_lib.lastMode, 0x18 | 3 | 4); // even parity, 8 data bits, 2 stop bits
    QVERIFY(!enabled("ComboPort") && !enabled("cmdOpenPort") && enabled("cmdClosePort"));
    for (const char *name : lineSettings)
        QVERIFY2(!enabled(name), name);

    click(*w, "cmdClosePort");
    QVERIFY(!w->oComm()->PortOpen());
    QVERIFY(m_lib.open.isEmpty());
    QVERIFY(enabled("ComboPort") && enabled("cmdOpenPort") && !enabled("cmdClosePort"));
    for (const char *name : lineSettings)
        QVERIFY2(enabled(name), name);
}

void TstFrmMain::unsupportedBaudLeavesPanelClosed()
{
    auto w = makeWindow();
    auto *combt = get<QComboBox>(*w, "Combt");
    combt->setCurrentText("43000");
    click(*w, "cmdOpenPort");
    QVERIFY(!w->oComm()->PortOpen());
    QVERIFY(m_lib.open.isEmpty());
    QVERIFY(get<QWidget>(*w, "cmdOpenPort")->isEnabled());
    QVERIFY(combt->isEnabled());
    QVERIFY(m_messages.isEmpty()); // the result is not shown
    QCOMPARE(Settings::Open()->value("Config/Baudrate").toString(), QString("8"));

    combt->setCurrentText("9600");
    click(*w, "cmdOpenPort");
    QVERIFY(w->oComm()->PortOpen());
}

void TstFrmMain::openWithNoPortSelectedStoresNothing()
{
    Settings::Open()->setValue("Config/ComPort", "7");
    auto w = makeWindow();
    QCOMPARE(get<QComboBox>(*w, "ComboPort")->currentIndex(), -1);
    click(*w, "cmdOpenPort");
    QVERIFY(!w->oComm()->PortOpen());
    QCOMPARE(Settings::Open()->value("Config/ComPort").toString(), QString("7"));
    QVERIFY(!Settings::Open()->contains("Config/Baudrate"));
}

// A first window chooses and opens; the next window, on the ports then present, restores.
void TstFrmMain::rememberedSettings_data()
{
    QTest::addColumn<QList<int>>("portsLater");
    QTest::addColumn<QString>("storedPort"); // empty: as the first window stored it
    QTest::addColumn<QString>("storedBaud");
    QTest::addColumn<QString>("portShown");
    QTest::addColumn<QString>("baudShown");
    // clang-format off
    const QList<int> same{1, 3, 4};
    QTest::newRow("same ports") << same << QString() << QString() << "COM4" << "9600";
    QTest::newRow("fewer ports: none chosen") << QList<int>{1, 3} << QString() << QString() << "" << "9600";
    QTest::newRow("port position negative") << same << "-1" << QString() << "" << "9600";
    QTest::newRow("port not a number: as absent") << same << "x2" << QString() << "COM1" << "9600";
    QTest::newRow("baud position out of range") << same << QString() << "12" << "COM4" << "300";
    QTest::newRow("baud not a number") << same << QString() << "abc" << "COM4" << "300";
    QTest::newRow("baud negative") << same << QString() << "-1" << "COM4" << "300";
    // clang-format on
}

void TstFrmMain::rememberedSettings()
{
    QFETCH(QList<int>, portsLater);
    QFETCH(QString, storedPort);
    QFETCH(QString, storedBaud);
    QFETCH(QString, portShown);
    QFETCH(QString, baudShown);
    {
        auto first = makeWindow();
        get<QComboBox>(*first, "ComboPort")->setCurrentText("COM4");
        get<QComboBox>(*first, "Combt")->setCurrentText("9600");
        click(*first, "cmdOpenPort");
        QVERIFY(first->oComm()->PortOpen());
        first->close();
    }
    QVERIFY(m_lib.open.isEmpty()); // closing the window closed the port
    {
        const auto store = Settings::Open();
        QCOMPARE(store->value("Config/ComPort").toString(), QString("2"));
        QCOMPARE(store->value("Config/Baudrate").toString(), QString("5"));
        if (!storedPort.isEmpty()) store->setValue("Config/ComPort", storedPort);
        if (!storedBaud.isEmpty()) store->setValue("Config/Baudrate", storedBaud);
    }
    m_lib.present = QSet<int>(portsLater.begin(), portsLater.end());
    auto second = makeWindow();
    QCOMPARE(get<QComboBox>(*second, "ComboPort")->currentText(), portShown);
    QCOMPARE(get<QComboBox>(*second, "Combt")->currentText(), baudShown);
}

void TstFrmMain::portNumberFromItem()
{
    m_lib.present = {10, 100};
    auto w = makeWindow();
    auto *port = get<QComboBox>(*w, "ComboPort");
    for (int number : {10, 100}) {
        port->setCurrentText(QString("COM%1").arg(number));
        click(*w, "cmdOpenPort");
        QCOMPARE(w->oComm()->PortNumber(), number);
        QVERIFY(m_lib.open.contains(number));
        click(*w, "cmdClosePort");
    }
}

void TstFrmMain::monitorIntroAndClear()
{
    auto w = makeWindow();
    QCOMPARE(monitor(*w), QString("本软件不支持43000波特率,PC端不支持1.5停止位，用2停止位代用\n"
                                  "PT100/PT1000/NTC/8种热电偶类型可选择，\n"
                                  "正负温测量，温度精确到一位小数点\n"));
    click(*w, "Command23");
    QCOMPARE(monitor(*w), QString(" "));

    click(*w, "cmdOpenPort");
    get<QLineEdit>(*w, "Slaveaddr")->setText("1");
    click(*w, "Command8");
    QCOMPARE(monitor(*w), QString(" 发送: \n01 03 00 28 00 01 04 02\n"));
    // The box shows its last line.
    auto *box = get<QPlainTextEdit>(*w, "txtMonitor");
    QCOMPARE(box->textCursor().position(), box->document()->characterCount() - 1);
}

void TstFrmMain::closedPortRefusesRequest()
{
    auto w = makeWindow();
    const QString before = monitor(*w);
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

void TstFrmMain::badStationRefusesRequest_data()
{
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("message");
    const QString notNumber = "站地址必须是数字!";
    const QString outOfRange = "站地址超出范围(-2147483647~2147483647)!";
    QTest::newRow("empty") << "" << notNumber;
    QTest::newRow("letters") << "abc" << notNumber;
    QTest::newRow("hex") << "0x10" << notNumber;
    QTest::newRow("two numbers") << "1 2" << notNumber;
    // A number, but none the box can take: it is told so, not that it is no number.
    QTest::newRow("eleven digits") << "99999999999" << outOfRange;
    QTest::newRow("below the range") << "-2147483648" << outOfRange;
    QTest::newRow("with a fraction") << " 3000000000.5 " << outOfRange;
}

void TstFrmMain::badStationRefusesRequest()
{
    QFETCH(QString, station);
    QFETCH(QString, message);
    auto w = makeWindow();
    click(*w, "cmdOpenPort");
    get<QLineEdit>(*w, "Slaveaddr")->setText(station);
    click(*w, "Command8");
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, message);
    QCOMPARE(m_messages[0].icon, MsgIcon::NoIcon);
    QVERIFY(m_lib.written.isEmpty());
    // The station-00 read does not need the box.
    click(*w, "Command12");
    QCOMPARE(m_lib.written, WithCRC(QByteArray::fromHex("000300280008")));
}

// Every read of the measurement frames as it goes on the wire, CRC included.
void TstFrmMain::wireFrames_data()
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
    row("CH1", "Command8", "1", -1, "010300280001", 2);
    row("CH2", "Command9", "1", -1, "010300290001", 3);
    row("CH3", "Command10", "1", -1, "0103002A0001", 4);
    row("CH4", "Command11", "1", -1, "0103002B0001", 5);
    row("CH5", "Command31", "1", -1, "0103002C0001", 11);
    row("CH6", "Command30", "1", -1, "0103002D0001", 12);
    row("CH7", "Command29", "1", -1, "0103002E0001", 13);
    row("CH8", "Command28", "1", -1, "0103002F0001", 14);
    row("CH1 at station 10", "Command8", "10", -1, "0A0300280001", 2);
    row("CH1 at station 255", "Command8", "255", -1, "FF0300280001", 2);
    row("CH1 at station 256: low byte", "Command8", "256", -1, "000300280001", 2);
    row("CH1 at station 2.5: half to even", "Command8", "2.5", -1, "020300280001", 2);
    row("read all: always station 00", "Command12", "7", -1, "000300280008", 6);
    row("module temperature", "Command25", "1", -1, "010300200001", 8);
    row("resistance CH1", "RES_read", "1", 0, "0103067C0002", 16);
    row("resistance CH3", "RES_read", "1", 2, "010306800002", 16);
    row("AD layout 1 CH4", "Command47", "1", 3, "010300030001", 60);
    row("AD layout 2 CH2", "Command46", "1", 1, "010400010001", 61);
    row("AD layout 3 CH1", "Command52", "1", 0, "010301900001", 62);
    row("AD layout 3 CH4", "Command52", "3", 3, "030301930001", 62);
}

void TstFrmMain::wireFrames()
{
    QFETCH(QString, button);
    QFETCH(QString, station);
    QFETCH(int, channel);
    QFETCH(QByteArray, request);
    QFETCH(int, code);
    auto w = makeWindow();
    click(*w, "cmdOpenPort");
    get<QLineEdit>(*w, "Slaveaddr")->setText(station);
    get<QComboBox>(*w, "CHx")->setCurrentIndex(channel);
    click(*w, button.toLatin1().constData());
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(m_lib.written.toHex(' '), WithCRC(request).toHex(' '));
    QCOMPARE(w->DataCase, code);
    QVERIFY(monitor(*w).endsWith("发送: \n" + GetHEXString(WithCRC(request)) + "\n"));
}

// The per-channel reads refuse without a channel: the field is cleared, MAV keeps its text.
void TstFrmMain::channelRefusals_data()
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

void TstFrmMain::channelRefusals()
{
    QFETCH(QString, button);
    QFETCH(QString, field);
    auto w = makeWindow();
    click(*w, "cmdOpenPort");
    w->DataCase = 33;
    get<QLineEdit>(*w, field.toLatin1().constData())->setText("123");
    click(*w, button.toLatin1().constData());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, QString("请先选择通道"));
    QCOMPARE(m_messages[0].icon, MsgIcon::NoIcon);
    QVERIFY(m_lib.written.isEmpty());
    QVERIFY(get<QLineEdit>(*w, field.toLatin1().constData())->text().trimmed().isEmpty());
    QCOMPARE(get<QLabel>(*w, "MAV")->text(), QString("0"));
    QCOMPARE(w->DataCase, 33); // nothing sent, nothing stored
}

void TstFrmMain::readSendsFrameAndDecodesReply()
{
    auto w = makeWindow();
    click(*w, "cmdOpenPort");
    get<QLineEdit>(*w, "Slaveaddr")->setText("1");
    click(*w, "Command8");
    QCOMPARE(m_lib.written, QByteArray::fromHex("0103002800010402"));
    QCOMPARE(w->DataCase, 2);
    QCOMPARE(get<QLineEdit>(*w, "CH1")->text(), QString(" "));

    m_lib.toRead = WithCRC(QByteArray::fromHex("01030200FA"));
    VTRY_COMPARE(get<QLineEdit>(*w, "CH1")->text(), QString("25"));
    QVERIFY(
        monitor(*w).endsWith("接收: \n" + GetHEXString(WithCRC(QByteArray::fromHex("01030200FA"))) + "\n"));
}

// What the window makes of a reply to "读取CH1": decoded, dropped, or echoed with an exception line.
void TstFrmMain::replyHandling_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("echoed");
    QTest::addColumn<QString>("extraLine");
    const QByteArray good = WithCRC(QByteArray::fromHex("010302FF38"));
    QByteArray garbled = good;
    garbled[4] = char(0x39);
    QTest::newRow("good") << good << "-20" << true << "";
    QTest::newRow("failed measurement") << WithCRC(QByteArray::fromHex("010302F800")) << "错误" << true << "";
    QTest::newRow("garbled") << garbled << " " << false << "";
    QTest::newRow("one byte") << QByteArray::fromHex("01") << " " << false << "";
    QTest::newRow("two replies together") << good + good << " " << false << "";
    QTest::newRow("exception 02") << WithCRC(QByteArray::fromHex("018302")) << " " << true
                                  << "从站返回异常: 02 非法数据地址";
    QTest::newRow("exception 04") << WithCRC(QByteArray::fromHex("018304")) << " " << true
                                  << "从站返回异常: 04 从站设备故障";
    QTest::newRow("exception 0B") << WithCRC(QByteArray::fromHex("01830B")) << " " << true
                                  << "从站返回异常: 0B 网关目标设备响应失败";
    QTest::newRow("exception 0C, no name")
        << WithCRC(QByteArray::fromHex("01830C")) << " " << true << "从站返回异常: 0C";
}

void TstFrmMain::replyHandling()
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
    VTRY_VERIFY(m_lib.toRead.isEmpty() && w->oComm()->DataLen() == 0 && !w->Timer1().isActive());
    QCOMPARE(get<QLineEdit>(*w, "CH1")->text(), shown);
    QString expected = sent;
    if (echoed) expected += "接收: \n" + GetHEXString(reply) + "\n";
    if (!extraLine.isEmpty()) expected += extraLine + "\n";
    QCOMPARE(monitor(*w), expected);
}

void TstFrmMain::analogValueFollowsTypeList()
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
    QCOMPARE(get<QLabel>(*w, "MAV")->text(), QString("---"));
    m_lib.toRead = WithCRC(QByteArray::fromHex("0103024E20")); // 20000
    VTRY_COMPARE(get<QLabel>(*w, "MAV")->text(), QString("20.000mA"));
    QCOMPARE(get<QLineEdit>(*w, "CH_data16BitQORVEN")->text(), QString("20000"));
}

// A click while a reply is awaited waits its turn: each reply goes to the box of its own request.
void TstFrmMain::secondClickWaitsForTheFirstReply()
{
    auto w = makeWindow();
    click(*w, "cmdOpenPort");
    get<QLineEdit>(*w, "Slaveaddr")->setText("1");
    click(*w, "Command8");
    click(*w, "Command9");
    QCOMPARE(m_lib.written.toHex(' '), WithCRC(QByteArray::fromHex("010300280001")).toHex(' '));
    QCOMPARE(w->DataCase, 2);
    m_lib.written.clear();
    m_lib.toRead = WithCRC(QByteArray::fromHex("0103020105"));
    VTRY_COMPARE(get<QLineEdit>(*w, "CH1")->text(), QString("26.1"));
    QCOMPARE(get<QLineEdit>(*w, "CH2")->text(), QString(" "));
    // Then, and only then, the second request goes.
    QCOMPARE(m_lib.written.toHex(' '), WithCRC(QByteArray::fromHex("010300290001")).toHex(' '));
    QCOMPARE(w->DataCase, 3);
    m_lib.toRead = WithCRC(QByteArray::fromHex("01030200FA"));
    VTRY_COMPARE(get<QLineEdit>(*w, "CH2")->text(), QString("25"));
    QCOMPARE(get<QLineEdit>(*w, "CH1")->text(), QString("26.1"));
}

// While a reply is awaited a refused click leaves it alone, and clicks beyond the queue's bound
// are refused with a message; the awaited reply still goes to its own box.
void TstFrmMain::clicksWhileAReplyIsAwaited()
{
    auto w = makeWindow();
    click(*w, "cmdOpenPort");
    get<QLineEdit>(*w, "Slaveaddr")->setText("1");
    click(*w, "Command8");
    click(*w, "RES_read"); // no channel chosen
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, QString("请先选择通道"));
    QCOMPARE(w->DataCase, 2);
    m_messages.clear();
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
    QCOMPARE(w->DataCase, 3); // the first queued read is on the wire
    // Closing the port drops what waits: nothing more goes out, nothing is told.
    click(*w, "cmdClosePort");
    const QByteArray written = m_lib.written;
    QCOMPARE(w->transaction().queued(), 0);
    QVERIFY(!w->transaction().busy());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_lib.written, written);
}

void TstFrmMain::vanishedPortClosesOnceAndTells()
{
    auto w = makeWindow();
    click(*w, "cmdOpenPort");
    QVERIFY(w->oComm()->PortOpen());
    m_lib.lost = true;
    VTRY_VERIFY(!w->oComm()->PortOpen());
    QVERIFY(m_lib.open.isEmpty());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, QString("串口已断开，请检查连接后重新打开"));
    QCOMPARE(m_messages[0].icon, MsgIcon::Warning);
    QVERIFY(get<QWidget>(*w, "cmdOpenPort")->isEnabled());
    QVERIFY(!get<QWidget>(*w, "cmdClosePort")->isEnabled());
    QVERIFY(get<QWidget>(*w, "Combt")->isEnabled());
    // Later polls of the closed port do not tell the user again.
    QSignalSpy polls(w->findChild<QTimer *>("timerPCComm"), &QTimer::timeout);
    VTRY_VERIFY(polls.count() >= 3);
    QCOMPARE(m_messages.size(), 1);
}

void TstFrmMain::secondPortWindow()
{
    auto w = makeWindow();
    click(*w, "Command33");
    QPointer<COMM2> comm2 = w->comm2();
    QVERIFY(comm2);
    QVERIFY(comm2->isVisible());
    QCOMPARE(comm2->windowTitle(), QString("Form1"));
    QCOMPARE(comm2->size(), QSize(227, 204)); // 3405 x 3060 twips inside the frame
    click(*w, "Command33");
    QCOMPARE(w->comm2(), comm2.data()); // brought to the front, not a second one
    w->close();
    VTRY_VERIFY(!comm2);
}

// The frames of the communication parameters in the main window and in COMM2 (pixels from twips).
void TstFrmMain::commControls_data()
{
    QTest::addColumn<bool>("secondPort");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QStringList>("entries"); // lists only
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

void TstFrmMain::commControls()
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
    if (parent == "frmMain") geometry.translate(0, w->findChild<QMenuBar *>("mnuMain")->height());
    QCOMPARE(c->geometry(), geometry);
    QCOMPARE(c->toolTip(), tooltip);
    if (auto *combo = qobject_cast<QComboBox *>(c)) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        QCOMPARE(items, entries);
        QVERIFY(!combo->isEditable()); // a choice among the entries only
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(combo->font().pixelSize(), 14); // 10.5 pt
    } else if (auto *box = qobject_cast<QLineEdit *>(c)) {
        QCOMPARE(box->text(), QString());
        QCOMPARE(box->alignment(), Qt::AlignCenter);
    } else if (auto *button = qobject_cast<QPushButton *>(c); button && parent.startsWith("Frame")) {
        const bool write = QStringList{"Command21", "Command6", "Command64", "Command60"}.contains(name);
        QCOMPARE(button->text(), QString(write ? "设置" : "读取"));
    }
}

// The wire frames of the examples, CRC included; the second port's always go to station 00.
void TstFrmMain::commWireFrames_data()
{
    QTest::addColumn<bool>("secondPort");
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
    auto hex = [](const char *h) { return QByteArray::fromHex(h); };
    row("read station", false, "1", "", "", "Command20", hex("0103001E0001E40C"), 9);
    row("write station 300", false, "1", "fhGPRSaddr", "300", "Command21", hex("0106001E012CE981"), 0);
    row("write station 255", false, "1", "fhGPRSaddr", "255", "Command21", hex("0106001E00FFA98C"), 0);
    row("read baud", false, "1", "", "", "Command7", hex("0103001F0001B5CC"), 10);
    row("write 43000 goes as 9600", false, "1", "bt", "8", "Command6", hex("0106001F0005780F"), 0);
    row("write 115200", false, "1", "bt", "11", "Command6", hex("0106001F000BF9CB"), 0);
    row("read stop bits", false, "1", "", "", "Command65", hex("0103002200012400"), 50);
    row("write stop 2.0", false, "1", "usart_stop", "2", "Command64", hex("010600220002A801"), 0);
    row("read parity", false, "1", "", "", "Command57", hex("01030023000175C0"), 51);
    row("write EVEN", false, "1", "usart_PS", "2", "Command60", hex("010600230002F9C1"), 0);
    row("read ID", false, "1", "", "", "Command58", hex("010300210001D400"), 15);
    row("restart", false, "1", "", "", "Command59", hex("0106002555AA272E"), 0);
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

void TstFrmMain::commWireFrames()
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
    if (auto *combo = qobject_cast<QComboBox *>(find(control)))
        combo->setCurrentIndex(value.toInt());
    else if (auto *box = qobject_cast<QLineEdit *>(find(control)))
        box->setText(value);
    w->DataCase = -5;
    QTest::mouseClick(qobject_cast<QPushButton *>(find(button)), Qt::LeftButton);
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(m_lib.written.toHex(' '), frame.toHex(' '));
    QCOMPARE(w->DataCase, code);
    QCOMPARE(get<QLineEdit>(*w, "Slaveaddr")->text(), station);
    QVERIFY(monitor(*w).endsWith("发送: \n" + GetHEXString(frame) + "\n"));
}

// Replies of the examples as the module sends them, decoded into either window.
void TstFrmMain::commReplies_data()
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
    row("station 5", false, "Command20", "01030200057847", "fhGPRSaddr", "5", 0);
    row("ID 41394", false, "Command58", "010302A1B241A1", "random_ID", "41394", 0);
    row("baud 9600", false, "Command7", "01030200057847", "bt", "9600", 5);
    row("baud 43000 shows 9600", false, "Command7", "0103020008B982", "bt", "9600", 5);
    row("baud beyond the list", false, "Command7", "010302000CB841", "bt", "", -1);
    row("stop bits 2.0", false, "Command65", "01030200023985", "usart_stop", "2.0", 2);
    row("parity ODD", false, "Command57", "01030200017984", "usart_PS", "ODD", 1);
    row("exception keeps the list cleared", false, "Command57", "018302C0F1", "usart_PS", "", -1);
    row("COMM2 baud 9600", true, "Command7", "01030200057847", "COMM2", "9600", 5);
    row("COMM2 baud 43000 stays", true, "Command7", "0103020008B982", "COMM2", "43000", 8);
    row("COMM2 stop bits 2.0", true, "Command65", "01030200023985", "usart2_stop", "2.0", 2);
    row("COMM2 stop bits beyond the list", true, "Command65", "0103020003F845", "usart2_stop", "", -1);
    row("COMM2 parity ODD", true, "Command57", "01030200017984", "usart2_PS", "ODD", 1);
}

void TstFrmMain::commReplies()
{
    QFETCH(bool, secondPort);
    QFETCH(QString, button);
    QFETCH(QByteArray, reply);
    QFETCH(QString, field);
    QFETCH(QString, shown);
    QFETCH(int, index);
    QVERIFY(CheckCRC(reply, int(reply.size())));
    auto w = makeWindow();
    click(*w, "cmdOpenPort");
    get<QLineEdit>(*w, "Slaveaddr")->setText("1");
    auto find = [&](const QString &name) -> QWidget * {
        return secondPort ? second<QWidget>(*w, name.toLatin1().constData()) : w->findChild<QWidget *>(name);
    };
    QWidget *target = find(field);
    if (auto *combo = qobject_cast<QComboBox *>(target)) combo->setCurrentIndex(2);
    QTest::mouseClick(qobject_cast<QPushButton *>(find(button)), Qt::LeftButton);
    m_lib.toRead = reply;
    VTRY_VERIFY(replyTaken(*w));
    if (auto *combo = qobject_cast<QComboBox *>(target)) {
        QCOMPARE(combo->currentIndex(), index);
        QCOMPARE(combo->currentText(), shown);
    } else {
        QCOMPARE(qobject_cast<QLineEdit *>(target)->text(), shown);
    }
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
void TstFrmMain::baudListLeaves43000_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("chosen from the list") << "activated";
    QTest::newRow("text changed") << "text";
    QTest::newRow("focus lost") << "focus";
}

void TstFrmMain::baudListLeaves43000()
{
    QFETCH(QString, how);
    auto w = makeWindow();
    for (QComboBox *combo : {get<QComboBox>(*w, "bt"), second<QComboBox>(*w, "COMM2")}) {
        if (how == "text") {
            combo->setCurrentIndex(8);
        } else {
            const QSignalBlocker quiet(combo);
            combo->setCurrentIndex(8);
        }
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
void TstFrmMain::commRefusals_data()
{
    QTest::addColumn<bool>("secondPort");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("station"); // fhGPRSaddr text for Command21
    QTest::addColumn<QString>("message");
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
    QTest::newRow("station 65541") << false << "Command21"
                                   << "65541"
                                   << "新站地址超出范围(0~65535)";
    QTest::newRow("station -1") << false << "Command21"
                                << "-1"
                                << "新站地址超出范围(0~65535)";
}

void TstFrmMain::commRefusals()
{
    QFETCH(bool, secondPort);
    QFETCH(QString, button);
    QFETCH(QString, station);
    QFETCH(QString, message);
    auto w = makeWindow();
    click(*w, "cmdOpenPort");
    get<QLineEdit>(*w, "Slaveaddr")->setText("1");
    get<QLineEdit>(*w, "fhGPRSaddr")->setText(station);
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

void TstFrmMain::resetConfirmedByItsEcho_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::newRow("echo") << WithCRC(QByteArray::fromHex("01060109A55A")) << "复位成功";
    QTest::newRow("other data") << WithCRC(QByteArray::fromHex("0106010955AA")) << "";
    QTest::newRow("exception") << WithCRC(QByteArray::fromHex("018603")) << "复位通信参数失败: 非法数据值";
    QTest::newRow("garbled echo") << WithCRC(QByteArray::fromHex("01060109A55A")).left(7) << "";
}

void TstFrmMain::resetConfirmedByItsEcho()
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

void TstFrmMain::guardValuesFromTheSettings()
{
    {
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
    VTRY_VERIFY(replyTaken(*w));
    click(*w, "Command32");
    QCOMPARE(m_lib.written.toHex(' '), WithCRC(QByteArray::fromHex("01060109BEEF")).toHex(' '));
    // The default value no longer confirms; the configured one does.
    m_lib.toRead = WithCRC(QByteArray::fromHex("01060109A55A"));
    VTRY_VERIFY(replyTaken(*w));
    QVERIFY(m_messages.isEmpty());
    m_lib.toRead = WithCRC(QByteArray::fromHex("01060109BEEF"));
    VTRY_COMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, QString("复位成功"));
}

// COMM2 sends through the main window's transaction: a closed port is reported as there, and a
// request of either window waits for the other's reply, each reply going to its own window.
void TstFrmMain::secondPortSharesTheRequestCycle()
{
    auto w = makeWindow();
    second<QPushButton>(*w, "Command7")->click();
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, QString("串口未打开!"));
    m_messages.clear();

    click(*w, "cmdOpenPort");
    get<QLineEdit>(*w, "Slaveaddr")->setText("1");
    second<QPushButton>(*w, "Command65")->click();
    QCOMPARE(w->DataCase, 23);
    click(*w, "Command58"); // waits for COMM2's reply
    QCOMPARE(w->DataCase, 23);
    QCOMPARE(m_lib.written.toHex(' '), WithCRC(QByteArray::fromHex("0003010C0001")).toHex(' '));
    m_lib.written.clear();
    // Station 00's read is answered under the module's own address.
    m_lib.toRead = WithCRC(QByteArray::fromHex("0103020001"));
    VTRY_COMPARE(second<QComboBox>(*w, "usart2_stop")->currentIndex(), 1);
    QCOMPARE(get<QLineEdit>(*w, "random_ID")->text().trimmed(), QString());
    QCOMPARE(m_lib.written.toHex(' '), WithCRC(QByteArray::fromHex("010300210001")).toHex(' '));
    QCOMPARE(w->DataCase, 15);
    m_lib.toRead = WithCRC(QByteArray::fromHex("0103020002"));
    VTRY_COMPARE(get<QLineEdit>(*w, "random_ID")->text(), QString("2"));
    QCOMPARE(second<QComboBox>(*w, "usart2_stop")->currentIndex(), 1);
}

void TstFrmMain::replyAfterSecondPortClosedIsDropped()
{
    auto w = makeWindow();
    click(*w, "cmdOpenPort");
    second<QPushButton>(*w, "Command7")->click();
    QPointer<COMM2> comm2 = w->comm2();
    QCOMPARE(w->DataCase, 22);
    comm2->close();
    VTRY_VERIFY(!comm2); // gone before the reply completes
    const QByteArray reply = WithCRC(QByteArray::fromHex("0103020005"));
    m_lib.toRead = reply;
    VTRY_VERIFY(replyTaken(*w));
    QVERIFY(monitor(*w).endsWith("接收: \n" + GetHEXString(reply) + "\n")); // echoed, not decoded
    QCOMPARE(second<QComboBox>(*w, "COMM2")->currentIndex(), -1);           // not kept for the next window
    QCOMPARE(get<QComboBox>(*w, "bt")->currentIndex(), -1);
}

void TstFrmMain::secondPortReopensRightAfterClosing()
{
    auto w = makeWindow();
    click(*w, "cmdOpenPort");
    click(*w, "Command33");
    QPointer<COMM2> first = w->comm2();
    QVERIFY(first);
    first->close();
    click(*w, "Command33"); // before the closed window is deleted
    QVERIFY(w->comm2() != first.data());
    QVERIFY(w->comm2()->isVisible());
    second<QPushButton>(*w, "Command57")->click();
    m_lib.toRead = WithCRC(QByteArray::fromHex("0103020002"));
    VTRY_COMPARE(second<QComboBox>(*w, "usart2_PS")->currentText(), QString("EVEN"));
    VTRY_VERIFY(!first);
}

// The window's timers run in virtual time: a reply's idle gap and Timer1 cost no real wait.
VIRTUAL_QTEST_MAIN(TstFrmMain)

#include "tst_frmmain.moc"
