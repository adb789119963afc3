#include "app/frmmain.h"
#include "app/msgbox.h"
#include "fakepcomm.h"
#include "serial/ccomm.h"
#include "settings/settings.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <grp.h>
#include <memory>
#include <unistd.h>

// The port panel beyond its fixed layout: the auto-detection switch, which device each entry
// stands for, and what a user hears when a device refuses them.
class TstPortPanel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void autoDetectSwitch_data();
    void autoDetectSwitch();
    void entriesNameTheirDevice();
    void deniedPort_data();
    void deniedPort();
    void firstBaudWhileNoneRemembered_data();
    void firstBaudWhileNoneRemembered();
    void reprobedWhenOpened_data();
    void reprobedWhenOpened();
    void emptyAtStartFilledWhenOpened();
    void reprobeWaitsForTheScan();

private:
    std::unique_ptr<frmMain> makeWindow(MainOptions options = {})
    {
        auto w = std::make_unique<frmMain>(m_lib, m_tick, std::move(options));
        w->show();
        return w;
    }
    template <class T> T *get(frmMain &w, const char *name)
    {
        return w.findChild<T *>(QString::fromLatin1(name));
    }
    void click(frmMain &w, const char *name) { QTest::mouseClick(get<QPushButton>(w, name), Qt::LeftButton); }

    FakePComm m_lib;
    SystemTick m_tick;
    QList<ShownMessage> m_messages;
};

void TstPortPanel::init()
{
    m_lib = FakePComm();
    m_lib.present = {1, 3, 4};
    m_messages.clear();
    SetMessageHook([this](const ShownMessage &m) { m_messages << m; });
    Settings::Open()->clear();
}

void TstPortPanel::cleanup()
{
    SetMessageHook({});
}

void TstPortPanel::autoDetectSwitch_data()
{
    QTest::addColumn<bool>("autoDetect");
    QTest::newRow("default: hidden") << false;
    QTest::newRow("--autodetect: shown") << true;
}

void TstPortPanel::autoDetectSwitch()
{
    QFETCH(bool, autoDetect);
    MainOptions options;
    options.autoDetect = autoDetect;
    auto w = makeWindow(options);
    auto *button = get<QPushButton>(*w, "Command1");
    QVERIFY(button);
    QCOMPARE(button->isVisible(), autoDetect);
    if (!autoDetect) return;

    // Whole and clickable at its place in the panel (4200, 225 twips from the frame's corner),
    // not clipped by the frame's right edge.
    const int bar = w->findChild<QMenuBar *>("mnuMain")->height();
    QCOMPARE(QRect(button->mapTo(w.get(), QPoint(0, 0)), button->size()), QRect(296, 71 + bar, 89, 49));
    QCOMPARE(button->visibleRegion().boundingRect(), button->rect());
    QCOMPARE(button->text(), QString("自动查找"));
    QCOMPARE(button->toolTip(), QString("请先关闭串口"));

    // Like the line settings, it cannot be used while the port is open.
    click(*w, "cmdOpenPort");
    QVERIFY(w->oComm()->PortOpen());
    QVERIFY(!button->isEnabled());
    click(*w, "cmdClosePort");
    QVERIFY(button->isEnabled());
}

void TstPortPanel::entriesNameTheirDevice()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString device = dir.filePath("ttyFAKE0");
    const QString link = dir.filePath("adapter");
    QVERIFY(QFile(device).open(QIODevice::WriteOnly));
    QVERIFY(QFile::link(device, link));
    MainOptions options;
    options.ports.setOverride(1, device);
    options.ports.setOverride(3, link);
    options.ports.setOverride(4, dir.filePath("gone"));
    Settings::Open()->setValue("Config/ComPort", "1");
    auto w = makeWindow(options);

    auto *combo = get<QComboBox>(*w, "ComboPort");
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemData(0, Qt::ToolTipRole).toString(), device);
    QCOMPARE(combo->itemData(1, Qt::ToolTipRole).toString(), link + "\n" + device); // a link names its device
    QCOMPARE(combo->itemData(2, Qt::ToolTipRole).toString(), dir.filePath("gone"));
    // The closed list tells the chosen entry's device, from the restored choice on.
    QCOMPARE(combo->currentText(), QString("COM3"));
    QCOMPARE(combo->toolTip(), link + "\n" + device);
    combo->setCurrentIndex(0);
    QCOMPARE(combo->toolTip(), device);
}

void TstPortPanel::deniedPort_data()
{
    QTest::addColumn<bool>("denied");
    QTest::addColumn<QString>("owner");  // the device's group; empty: leave it as created
    QTest::addColumn<QString>("advice"); // the group the message tells the user to join
    // root's own group is one no one should join: the advice falls back to dialout.
    QTest::newRow("denied, device of root's group") << true << "root"
                                                    << "dialout";
    QTest::newRow("denied, device of its own group") << true << "uucp"
                                                     << "uucp";
    QTest::newRow("device fails otherwise") << false << ""
                                            << "";
}

// A device the user may not open is listed, and opening it says why and how to mend it, naming the
// group that owns the device; any other failure to open stays silent.
void TstPortPanel::deniedPort()
{
    QFETCH(bool, denied);
    QFETCH(QString, owner);
    QFETCH(QString, advice);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString device = dir.filePath("ttyUSB1");
    QVERIFY(QFile(device).open(QIODevice::WriteOnly));
    if (!owner.isEmpty()) {
        const group *g = ::getgrnam(qPrintable(owner));
        if (!g || ::chown(QFile::encodeName(device).constData(), static_cast<uid_t>(-1), g->gr_gid) != 0)
            QSKIP(qPrintable("the device file cannot be given to group " + owner));
    }
    if (denied)
        m_lib.denied = {2};
    else
        m_lib.ioctlResult = sio::IoError;
    MainOptions options;
    options.ports.setOverride(2, device);
    options.ports.setOverride(1, device);
    auto w = makeWindow(options);

    auto *combo = get<QComboBox>(*w, "ComboPort");
    const int entry = combo->findText(denied ? "COM2" : "COM1");
    QVERIFY(entry >= 0);
    combo->setCurrentIndex(entry);
    click(*w, "cmdOpenPort");
    QVERIFY(!w->oComm()->PortOpen());
    QVERIFY(get<QPushButton>(*w, "cmdOpenPort")->isEnabled());
    QVERIFY(m_lib.written.isEmpty());
    if (!denied) {
        QVERIFY(m_messages.isEmpty());
        return;
    }
    QCOMPARE(m_messages.size(), 1);
    const ShownMessage &m = m_messages.first();
    QCOMPARE(m.title, QString("警告"));
    QCOMPARE(m.icon, MsgIcon::Warning);
    QVERIFY2(m.text.startsWith(QString("没有权限打开 COM2（%1）。\n请把用户 ").arg(device)),
             qPrintable(m.text));
    QVERIFY2(m.text.contains(QString(" 加入 %1 组：\n    sudo usermod -aG %1 ").arg(advice)),
             qPrintable(m.text));
    QVERIFY2(m.text.endsWith("\n然后注销并重新登录。"), qPrintable(m.text));
}

// --first-baud (the demo's 9600) stands only for a rate not yet remembered.
void TstPortPanel::firstBaudWhileNoneRemembered_data()
{
    QTest::addColumn<int>("firstBaud");  // 0: not given
    QTest::addColumn<QString>("stored"); // "Baudrate"; empty: none
    QTest::addColumn<QString>("shown");
    QTest::newRow("installed tool, first start") << 0 << ""
                                                 << "300";
    QTest::newRow("demo, first start") << 9600 << ""
                                       << "9600";
    QTest::newRow("demo, a rate remembered") << 9600 << "2"
                                             << "1200";
    QTest::newRow("demo, 300 remembered") << 9600 << "0"
                                          << "300";
}

void TstPortPanel::firstBaudWhileNoneRemembered()
{
    QFETCH(int, firstBaud);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    if (!stored.isEmpty()) Settings::Open()->setValue("Config/Baudrate", stored);
    MainOptions options;
    options.firstBaud = firstBaud;
    auto w = makeWindow(options);
    QCOMPARE(get<QComboBox>(*w, "Combt")->currentText(), shown);
}

// Each opening of the list probes again: an adapter plugged in later appears under its number,
// one pulled out leaves, and the chosen entry stays chosen (and listed) whatever the probe finds.
void TstPortPanel::reprobedWhenOpened_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("mouse") << "mouse";
    QTest::newRow("F4") << "F4";
    QTest::newRow("Alt+Down") << "Alt+Down";
    QTest::newRow("Space") << "Space";
}

void TstPortPanel::reprobedWhenOpened()
{
    QFETCH(QString, how);
    auto w = makeWindow();
    auto *combo = get<QComboBox>(*w, "ComboPort");
    const auto entries = [combo] {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    };
    const auto open = [&] {
        if (how == "mouse") QTest::mouseClick(combo, Qt::LeftButton);
        if (how == "F4") QTest::keyClick(combo, Qt::Key_F4);
        if (how == "Alt+Down") QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
        if (how == "Space") QTest::keyClick(combo, Qt::Key_Space);
        const bool shown = QTest::qWaitFor([combo] { return combo->view()->isVisible(); });
        combo->hidePopup();
        return shown;
    };
    QCOMPARE(entries(), (QStringList{"COM1", "COM3", "COM4"}));
    combo->setCurrentIndex(1);
    QSignalSpy chosen(combo, &QComboBox::currentTextChanged);

    m_lib.present = {1, 2, 3, 4, 12};
    QVERIFY(open());
    QCOMPARE(entries(), (QStringList{"COM1", "COM2", "COM3", "COM4", "COM12"}));
    QCOMPARE(combo->currentText(), QString("COM3"));
    QCOMPARE(combo->itemData(4, Qt::ToolTipRole).toString(), QString("/dev/ttyUSB11"));
    QCOMPARE(combo->toolTip(), QString("/dev/ttyUSB2"));

    m_lib.present = {2};
    QVERIFY(open());
    QCOMPARE(entries(), (QStringList{"COM2", "COM3"}));
    QCOMPARE(combo->currentText(), QString("COM3"));
    for (const QList<QVariant> &signal : chosen) // the choice never changed
        QCOMPARE(signal.at(0).toString(), QString("COM3"));

    // The next opening of the port opens the chosen one, and the remembered position is its own.
    m_lib.present = {2, 3};
    click(*w, "cmdOpenPort");
    QVERIFY(w->oComm()->PortOpen());
    QCOMPARE(m_lib.callsOf("sio_open").last(), QString("sio_open(3)"));
    QCOMPARE(Settings::Open()->value("Config/ComPort").toString(), QString("1"));
}

// No port at the start: the list fills once one is there, and nothing is chosen for the user.
void TstPortPanel::emptyAtStartFilledWhenOpened()
{
    m_lib.present = {};
    auto w = makeWindow();
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, QString("未发现串口!"));
    auto *combo = get<QComboBox>(*w, "ComboPort");
    QCOMPARE(combo->count(), 0);
    m_lib.present = {5};
    QTest::mouseClick(combo, Qt::LeftButton);
    QTRY_VERIFY(combo->view()->isVisible());
    combo->hidePopup();
    QCOMPARE(combo->count(), 1);
    QCOMPARE(combo->itemText(0), QString("COM5"));
    QCOMPARE(combo->currentIndex(), -1);
    combo->setCurrentIndex(0);
    QCOMPARE(combo->toolTip(), QString("/dev/ttyUSB4"));
    QCOMPARE(m_messages.size(), 1);
}

// While a scan opens and closes the ports, opening the list probes nothing.
void TstPortPanel::reprobeWaitsForTheScan()
{
    MainOptions options;
    options.autoDetect = true;
    auto w = makeWindow(options);
    auto *combo = get<QComboBox>(*w, "ComboPort");
    m_lib.present = {};
    click(*w, "Command1");
    QVERIFY(w->oAC() && w->oAC()->Running());
    m_lib.present = {1, 3, 4, 9};
    const qsizetype before = m_lib.callsOf("sio_open").size();
    QTest::mouseClick(combo, Qt::LeftButton);
    combo->hidePopup();
    QCOMPARE(m_lib.callsOf("sio_open").size(), before);
    QCOMPARE(combo->count(), 3);
}

QTEST_MAIN(TstPortPanel)
#include "tst_portpanel.moc"
