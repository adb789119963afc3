/*
 * Runs the main window against a fake serial library, m_lib, and checks geometry, fonts, the port
 * panel and what is stored between sessions. The fixture sets up each test with three ports, and
 * makeWindow() then builds a window that probes them and reads Settings. A test therefore changes
 * the ports or the stored values before it makes the window, and afterwards works the controls by
 * name. Results are read from three places: the controls themselves, m_lib for what reached the
 * serial library, and m_messages for what the user was told.
 */
#include "settings/settings.h"
#include "virtualtry.h"
#include "windowfixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>

// The main window: its frame, layout and fonts, the port panel, the settings it remembers and the
// second-port window it opens.
class TstFrmMain : public QObject, WindowFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { setUpCase(); }
    // The gap after 1 keeps list position and port number apart: COM4 stands at position 2, so
    // code that mixes up the two fails in the tests below.
    void init() { setUp({1, 3, 4}); }
    void cleanup() { tearDown(); }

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

    void secondPortWindow();
};

void TstFrmMain::windowFrame()
{
    auto w = makeWindow();
    QCOMPARE(w->objectName(), QString("frmMain"));
    QCOMPARE(w->windowTitle(), QString("KV7310 混合型模块 调试软件 WWW.EXAMPLE.COM V1.1"));
    // 10260 x 13440 twips below the menu bar.
    auto *bar = w->findChild<QMenuBar *>("mnuMain");
    QVERIFY(bar);
    // 10260 / 15 = 684 and 13440 / 15 = 896. The menu bar's height depends on style and font, so
    // it is taken from the size hint and added to the window's height instead of being a fixed
    // number.
    QCOMPARE(bar->geometry(), QRect(0, 0, 684, bar->sizeHint().height()));
    QCOMPARE(w->size(), QSize(684, 896 + bar->height()));
    // Equal limits are what makes the window impossible to resize.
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
    // The timer exists from the start but must not run before something starts it.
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
        // A null caption stays a null QString here, which tells layout() to compare the geometry
        // alone. An empty but non-null caption would still be compared.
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
    // Each kind of control keeps its caption under another property. A row that gives a caption
    // for a kind not listed here fails, so that it can't pass without being compared.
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
    // 14 points give 14 * 4 / 3 = 18.67, rounded to 19 pixels; 9 points give exactly 12.
    QTest::newRow("window") << "frmMain" << 19 << false;
    QTest::newRow("title") << "Label5" << 37 << true;
    QTest::newRow("port frame") << "Frame1" << 12 << false;
    QTest::newRow("port list") << "ComboPort" << 12 << false;
    QTest::newRow("baud list") << "Combt" << 14 << false;
    QTest::newRow("open") << "cmdOpenPort" << 12 << false;
    QTest::newRow("restart") << "Command59" << 19 << false;
    QTest::newRow("station box") << "Slaveaddr" << 19 << false;
    // The frame's 10.5 points would be 14 pixels. The button has to show 19, the window's size, so
    // a frame's font must not pass down to the controls inside it, as Qt would do by default.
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
    // findChild() searches only below the window, so the window itself has to be picked
    // separately.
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
    // The ports are taken away before the window exists because it looks for them while it is
    // being made.
    m_lib.present.clear();
    auto w = makeWindow();
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, QString("未发现串口!"));
    QCOMPARE(m_messages[0].title, QString("警告"));
    QCOMPARE(m_messages[0].icon, MsgIcon::Information);
    QCOMPARE(get<QComboBox>(*w, "ComboPort")->count(), 0);
    // With an empty list there is no port to open, and the click must leave no port position in
    // the settings either.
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
    // All three choices are made before the click, since opening the port is what reads them and
    // then locks the lists.
    get<QComboBox>(*w, "Combt")->setCurrentText("9600");
    get<QComboBox>(*w, "StopBit")->setCurrentIndex(1);
    get<QComboBox>(*w, "Parity")->setCurrentIndex(2);
    click(*w, "cmdOpenPort");
    QVERIFY(w->oComm()->PortOpen());
    // This code is the library's own and differs from the list position: 9600 stands at position 5
    // in Combt, which is the number the settings keep.
    QCOMPARE(m_lib.lastBaudCode, 12);       // 9600 in the serial library's table
    // 0x18 comes from parity entry 2, 3 is the data bits and 4 comes from stop bit entry 1.
    // Together they make 0x1F, so a wrong entry in either list changes the mode.
    QCOMPARE(m_lib.lastMode, 0x18 | 3 | 4); // even parity, 8 data bits, 2 stop bits
    QVERIFY(!enabled("ComboPort") && !enabled("cmdOpenPort") && enabled("cmdClosePort"));
    for (const char *name : lineSettings)
        QVERIFY2(!enabled(name), name);

    // Closing has to undo every lock that opening set, or the user could not choose other line
    // settings for the next try.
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
    // The choice is stored although the port did not open. 8 is the position of 43000 in the list,
    // not a rate or a library code.
    QCOMPARE(Settings::Open()->value("Config/Baudrate").toString(), QString("8"));

    // A failed open must leave nothing behind that blocks the next one, so the same window opens
    // at once with a usable rate.
    combt->setCurrentText("9600");
    click(*w, "cmdOpenPort");
    QVERIFY(w->oComm()->PortOpen());
}

void TstFrmMain::openWithNoPortSelectedStoresNothing()
{
    // Three ports fill positions 0 to 2, so a stored 7 points past the end and the list starts
    // with no choice.
    Settings::Open()->setValue("Config/ComPort", "7");
    auto w = makeWindow();
    QCOMPARE(get<QComboBox>(*w, "ComboPort")->currentIndex(), -1);
    click(*w, "cmdOpenPort");
    QVERIFY(!w->oComm()->PortOpen());
    // The click stops before it writes anything: the old position survives, to be used again when
    // more ports are present, and no baud rate is added.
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
    // The first window stored position 2, but two ports fill only positions 0 and 1. The list
    // stays without a choice instead of falling back to COM1.
    QTest::newRow("fewer ports: none chosen") << QList<int>{1, 3} << QString() << QString() << "" << "9600";
    QTest::newRow("port position negative") << same << "-1" << QString() << "" << "9600";
    // Text that is no number counts as no stored value, so the first port is chosen as on a first
    // start. A number without a matching entry, such as -1 in the row above, leaves the list empty
    // instead.
    QTest::newRow("port not a number: as absent") << same << "x2" << QString() << "COM1" << "9600";
    // The baud list follows another rule than the port list: a position out of range, text or a
    // negative number all lead to the default of 300, so a rate is chosen in each case.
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
        // The inner block destroys the first window before the second is made. The two share only
        // the settings and m_lib, so what the second shows can only come from there.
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
        // Both values are list positions kept as text: COM4 is third of the three ports, hence 2,
        // and 9600 is at 5.
        QCOMPARE(store->value("Config/ComPort").toString(), QString("2"));
        QCOMPARE(store->value("Config/Baudrate").toString(), QString("5"));
        // Damaged values are written only after the check of what the first window stored, so each
        // row also proves the normal saving.
        if (!storedPort.isEmpty()) store->setValue("Config/ComPort", storedPort);
        if (!storedBaud.isEmpty()) store->setValue("Config/Baudrate", storedBaud);
    }
    // The ports change between the windows, as if an adapter had been unplugged while the program
    // was closed.
    m_lib.present = QSet<int>(portsLater.begin(), portsLater.end());
    auto second = makeWindow();
    QCOMPARE(get<QComboBox>(*second, "ComboPort")->currentText(), portShown);
    QCOMPARE(get<QComboBox>(*second, "Combt")->currentText(), baudShown);
}

void TstFrmMain::portNumberFromItem()
{
    // The numbers have two and three digits and stand at positions 0 and 1. The port number must
    // therefore come from the whole item text: neither the position nor a single digit would give
    // 10 or 100.
    m_lib.present = {10, 100};
    auto w = makeWindow();
    auto *port = get<QComboBox>(*w, "ComboPort");
    for (int number : {10, 100}) {
        port->setCurrentText(QString("COM%1").arg(number));
        click(*w, "cmdOpenPort");
        QCOMPARE(w->oComm()->PortNumber(), number);
        QVERIFY(m_lib.open.contains(number));
        // The port is closed again in each round because the open button is disabled while a port
        // is open, and the second click would do nothing.
        click(*w, "cmdClosePort");
    }
}

void TstFrmMain::secondPortWindow()
{
    auto w = makeWindow();
    click(*w, "Command33");
    // A QPointer turns null when its object is deleted, which the last check relies on. A plain
    // pointer would keep the old address.
    QPointer<COMM2> comm2 = w->comm2();
    QVERIFY(comm2);
    QVERIFY(comm2->isVisible());
    QCOMPARE(comm2->windowTitle(), QString("Form1"));
    QCOMPARE(comm2->size(), QSize(227, 204)); // 3405 x 3060 twips inside the frame
    click(*w, "Command33");
    QCOMPARE(w->comm2(), comm2.data()); // brought to the front, not a second one
    w->close();
    // The deletion need not be finished when close() returns, so the check is repeated for a while
    // instead of being made once.
    VTRY_VERIFY(!comm2);
}

VIRTUAL_QTEST_MAIN(TstFrmMain)

#include "tst_frmmain.moc"
