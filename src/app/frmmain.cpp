#include "app/frmmain.h"

#include "app/bustools.h"
#include "app/comm2.h"
#include "app/formbuilder.h"
#include "app/keyboard.h"
#include "app/mainmenu.h"
#include "app/monitor.h"
#include "app/msgbox.h"
#include "app/portinfo.h"
#include "app/portline.h"
#include "app/portlist.h"
#include "app/scrollfit.h"
#include "app/sendrequest.h"
#include "app/taborder.h"
#include "app/timing.h"
#include "app/windowlink.h"
#include "module/groups.h"
#include "regmap/regmap.h"
#include "rtu/codec.h"
#include "rtu/numtext.h"
#include "serial/ccomm.h"
#include "serial/pcomm.h"
#include "serial/portlock.h"
#include "settings/settings.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTextCursor>
#include <array>

namespace {

constexpr double kWindowFontPt = 14.25;
constexpr std::uint32_t Blue = 0x0000FF;

// clang-format off
const ControlRow kLayout[] = {
    {Kind::Label, "Label5", nullptr, QT_TRANSLATE_NOOP("Form", "KV7310 调试软件"), 225, 120, 9840, 615, 27.75, Look::Bold | Look::Center, nullptr, nullptr, Blue},
    {Kind::Frame, "Frame1", nullptr, QT_TRANSLATE_NOOP("Form", "通迅口"), 240, 840, 3810, 1095, 9},
    {Kind::Frame, "Frame15", nullptr, QT_TRANSLATE_NOOP("Form", "站地址"), 7320, 960, 975, 810, 10.5},
    {Kind::Button, "Command33", nullptr, QT_TRANSLATE_NOOP("Form", "通迅口2"), 8520, 1920, 1335, 615},
    {Kind::Button, "Command23", nullptr, "CLR", 8640, 11520, 825, 330},
    {Kind::MultiText, "txtMonitor", nullptr, "", 240, 11640, 9630, 1605, 9, Look::VScroll},

    // Port panel.
    {Kind::Combo, "ComboPort", "Frame1", "", 120, 240, 975, 300, 9},
    {Kind::Combo, "Combt", "Frame1", "", 1200, 240, 1215, 330, 10.5, Look::None, QT_TRANSLATE_NOOP("Form", "PC不支持43000"),
     PanelBaudRates()},
    {Kind::Combo, "StopBit", "Frame1", "", 2520, 240, 1215, 330, 10.5, Look::None, QT_TRANSLATE_NOOP("Form", "PC端停止位不支持1.5位"), "1|2"},
    {Kind::Combo, "Parity", "Frame1", "", 2520, 600, 1215, 330, 10.5, Look::None, QT_TRANSLATE_NOOP("Form", "校验"), "None|Odd|Even"},
    {Kind::Button, "cmdClosePort", "Frame1", QT_TRANSLATE_NOOP("Form", "关闭"), 480, 600, 555, 345, 9},
    {Kind::Button, "cmdOpenPort", "Frame1", QT_TRANSLATE_NOOP("Form", "打开"), 1440, 585, 585, 345, 9},
    {Kind::Button, "Command1", "Frame1", QT_TRANSLATE_NOOP("Form", "自动查找"), 4200, 225, 1335, 735, 0, Look::Hidden, QT_TRANSLATE_NOOP("Form", "请先关闭串口")},

    // Station address.
    {Kind::TextBox, "Slaveaddr", "Frame15", "0", 105, 315, 735, 375, 0, Look::Center, QT_TRANSLATE_NOOP("Form", "需要配置的设备的站地址，广播请用0")},
};
// clang-format on

const char *const kMonitorIntro =
    QT_TRANSLATE_NOOP("App", "本软件不支持43000波特率,PC端不支持1.5停止位，用2停止位代用\r\n"
                             "PT100/PT1000/NTC/8种热电偶类型可选择，\r\n"
                             "正负温测量，温度精确到一位小数点\r\n");

// The monitor keeps the texts' CR LF line ends as plain line breaks.
QString forMonitor(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

frmMain::frmMain(PComm &lib, TickSource &tick, MainOptions options, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      WidgetHost(this, kWindowFontPt), m_tick(tick), m_lib(lib), m_options(std::move(options))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QCoreApplication::translate("App", "KV7310 混合型模块 调试软件 ") +
                   Settings::MakerUrl().toUpper() + QStringLiteral(" V" KV_VERSION));
    setWindowIcon(QIcon(QStringLiteral(":/assets/kv7310.png")));
    // The form keeps its twips, measured from the menu bar's foot; the window grows by the bar.
    buildMenu();
    setFixedSize(FormBuilder::px(10260), FormBuilder::px(13440) + form().origin().y());

    m_transaction.setParent(this);
    m_transaction.setObjectName(QStringLiteral("transaction"));
    m_decoders.attach(m_transaction);
    form().build(kLayout);
    for (const ModuleGroup *group : AllGroups()) {
        attach(*group);
        m_decoders.bind(*group, *this);
    }

    // CLR overlaps the monitor's top edge and stays clickable above it.
    ctl<QPushButton>("Command23")->raise();
    if (m_options.autoDetect) showAutoDetect();
    auto *monitor = ctl<QPlainTextEdit>("txtMonitor");
    monitor->setPlainText(forMonitor(QCoreApplication::translate("App", kMonitorIntro)));
    monitor->moveCursor(QTextCursor::End);
    m_monitor = new Monitor(monitor);
    m_monitor->addMenuAction(m_menu->decode());

    // Children by name, like the window's other controls; as members they go before the window does.
    m_timerPCComm.setParent(this);
    m_timerPCComm.setObjectName(QStringLiteral("timerPCComm"));
    connect(&m_transaction, &Transaction::monitorLine, this, [this](const QString &line) {
        if (!AllowMonitor) return;
        AppendMonitor(line);
        const QString decoding = m_bus->decodingOf(line);
        if (m_menu->decode()->isChecked() && !decoding.isEmpty()) AppendMonitor(decoding);
    });

    connect(ctl<QPushButton>("cmdOpenPort"), &QPushButton::clicked, this, &frmMain::cmdOpenPort_Click);
    connect(ctl<QPushButton>("cmdClosePort"), &QPushButton::clicked, this, &frmMain::cmdClosePort_Click);
    connect(ctl<QPushButton>("Command23"), &QPushButton::clicked, this, &frmMain::Command23_Click);
    connect(ctl<QPushButton>("Command33"), &QPushButton::clicked, this, &frmMain::Command33_Click);
    connect(ctl<QPushButton>("Command1"), &QPushButton::clicked, this, &frmMain::Command1_Click);
    connectMenu();

    // Centred, and scrolled inside a smaller window on a screen too small for it.
    new ScrollFit(this, size(), ScrollFit::Frame::Fixed);
    SetUpKeyboard(this, MainWindowReading(), "Slaveaddr");
    StepOverRefusedEntries(ctl<QComboBox>("bt"));

    Form_Load();
}

frmMain::~frmMain()
{
    Form_Unload();
    // Hidden while still whole: hiding takes the focus from a list, whose focus-loss rule would
    // otherwise run once the window's controls are half gone.
    hide();
}

cComm *frmMain::oComm() const
{
    return m_line ? &m_line->serial() : nullptr;
}

QWidget *frmMain::control(const QString &name) const
{
    return form().find(name);
}

void frmMain::Form_Load()
{
    AllowMonitor = true;
    newAutoComm();
    m_line = std::make_unique<PortLine>(m_lib, m_tick, m_options.ports, m_transaction);
    cComm &serial = m_line->serial();
    m_bus->attach(serial);
    connect(&serial, &cComm::PortLost, this, &frmMain::oComm_PortLost);
    connect(m_line.get(), &PortLine::channelChanged, this,
            [this](Channel &channel) { m_bus->attach(channel); });
    connect(m_line.get(), &PortLine::notice, this, &frmMain::AppendMonitor);
    connect(m_line.get(), &PortLine::openFailed, this, &frmMain::lineOpenFailed);
    ctl<QComboBox>("StopBit")->setCurrentIndex(0);
    ctl<QComboBox>("Parity")->setCurrentIndex(0);
    serial.InitObject(&m_timerPCComm);
    SetButtonState();

    std::array<int, 100> ports{};
    QElapsedTimer probe;
    probe.start();
    const int n = m_line->GetComPortList(ports);
    qCInfo(lcTiming, "port probe: %d of 100 ports opened in %.1f ms", n, double(probe.nsecsElapsed()) / 1e6);
    const std::unique_ptr<QSettings> store = Settings::Open();
    m_restartGuard = Settings::RestartGuard(*store);
    m_commResetGuard = Settings::CommResetGuard(*store);
    auto *comboPort = ctl<QComboBox>("ComboPort");
    if (n == 0) {
        ShowMessage(this, QCoreApplication::translate("App", "未发现串口!"), MsgIcon::Information,
                    QCoreApplication::translate("App", "警告"));
    } else {
        PortList::Fill(comboPort, std::span(ports.data(), size_t(n)), m_options.ports);
        const int p = Settings::ReadPosition(*store, QStringLiteral("ComPort"));
        comboPort->setCurrentIndex(p >= 0 && p < comboPort->count() ? p : -1);
    }
    // The closed list shows the chosen entry's device too.
    const auto showDevice = [comboPort] {
        comboPort->setToolTip(comboPort->currentData(Qt::ToolTipRole).toString());
    };
    showDevice();
    connect(comboPort, &QComboBox::currentIndexChanged, comboPort, showDevice);
    // An adapter plugged in later is found when the list is opened; a scan keeps the ports to itself.
    PortList::ReprobeOnOpen(
        comboPort,
        [this]() -> std::optional<std::vector<int>> {
            if (!m_line || scanRunning()) return std::nullopt;
            std::array<int, 100> found{};
            const int count = m_line->GetComPortList(found);
            return std::vector<int>(found.begin(), found.begin() + count);
        },
        m_options.ports);
    // A baud position that this window never writes (out of range, not a number) falls back to the first.
    auto *combt = ctl<QComboBox>("Combt");
    // Nothing remembered: the list's first rate, or the one the command line names (the demo's).
    const int first = std::max(0, combt->findText(QString::number(m_options.firstBaud)));
    const int b = Settings::ReadPosition(*store, QStringLiteral("Baudrate"), first);
    combt->setCurrentIndex(b >= 0 && b < combt->count() ? b : 0);
}

void frmMain::Form_Unload()
{
    if (m_unloaded) return;
    m_unloaded = true;
    releaseAutoComm();
    stopLineJobs();
    m_transaction.cancel();
    m_transaction.Timer1().stop();
    if (m_line) m_line->close();
    m_line.reset(); // stops the poll timer and closes the port once more
    // The second-port window works only through this one: it goes with it.
    if (m_comm2) m_comm2->close();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    event->accept();
}

void frmMain::SetButtonState()
{
    const bool open = m_line && m_line->portOpen();
    ctl<QComboBox>("ComboPort")->setEnabled(!open);
    ctl<QPushButton>("cmdOpenPort")->setEnabled(!open);
    ctl<QPushButton>("cmdClosePort")->setEnabled(open);
}

void frmMain::setLineSettingsEnabled(bool enabled)
{
    for (const char *name : {"Combt", "StopBit", "Parity", "Command1"})
        control(QString::fromLatin1(name))->setEnabled(enabled);
}

// Command1's place lies beyond the port panel's right edge, which would clip it away: shown, it
// sits on the window itself at the same spot.
void frmMain::showAutoDetect()
{
    auto *button = ctl<QPushButton>("Command1");
    const QPoint at = button->mapTo(this, QPoint(0, 0));
    button->setParent(this);
    button->move(at);
    button->raise();
    button->show();
}

void frmMain::cmdOpenPort_Click()
{
    auto *comboPort = ctl<QComboBox>("ComboPort");
    const QString item = comboPort->currentText();
    if (item.isEmpty() || !m_line || refuseWhileScanning()) return;
    const int port = item.mid(3).toInt();
    const int baud = ctl<QComboBox>("Combt")->currentText().toInt();
    const int stopBit = ctl<QComboBox>("StopBit")->currentIndex();
    const int parity = ctl<QComboBox>("Parity")->currentIndex();
    QString why;
    const int result = m_line->open(port, baud, stopBit, parity, &why);
    SetButtonState();
    const std::unique_ptr<QSettings> store = Settings::Open();
    Settings::WritePosition(*store, QStringLiteral("ComPort"), comboPort->currentIndex());
    Settings::WritePosition(*store, QStringLiteral("Baudrate"), ctl<QComboBox>("Combt")->currentIndex());
    if (m_line->portOpen()) {
        setLineSettingsEnabled(false);
        showOpenedDevice(port);
        tellRs485(port);
    }
    // Any other failure stays silent; these two the user can mend.
    if (result == cComm::NoAccess)
        ShowMessage(this, NoAccessMessage(port, m_options.ports.devicePath(port)), MsgIcon::Warning,
                    QCoreApplication::translate("App", "警告"));
    if (result == cComm::InUse)
        ShowMessage(this,
                    PortInUseMessage(QStringLiteral("COM%1").arg(port),
                                     PortHolderOf(m_options.ports.devicePath(port))),
                    MsgIcon::Warning, QCoreApplication::translate("App", "警告"));
    if (!why.isEmpty()) ShowMessage(this, why, MsgIcon::Warning, QCoreApplication::translate("App", "警告"));
}

void frmMain::showOpenedDevice(int port)
{
    const QString device = m_lib.sio_device(port);
    if (device.isEmpty()) return;
    auto *comboPort = ctl<QComboBox>("ComboPort");
    const QString tip = PortToolTip(device);
    comboPort->setItemData(comboPort->currentIndex(), tip, Qt::ToolTipRole);
    comboPort->setToolTip(tip);
}

void frmMain::cmdClosePort_Click()
{
    m_transaction.cancel();
    if (m_line) m_line->close();
    SetButtonState();
    setLineSettingsEnabled(true);
}

void frmMain::lineOpenFailed(const QString &reason)
{
    SetButtonState();
    setLineSettingsEnabled(true);
    ShowMessage(this, reason, MsgIcon::Warning, QCoreApplication::translate("App", "警告"));
}

void frmMain::oComm_PortLost()
{
    if (scanRunning()) return; // to a scan a lost port is an attempt without answer
    m_link->dropAll(QCoreApplication::translate("App", "串口已断开"));
    // The channel has closed the port already; the panel follows, and the user hears it once.
    SetButtonState();
    setLineSettingsEnabled(true);
    ShowMessage(this, QCoreApplication::translate("App", "串口已断开，请检查连接后重新打开"),
                MsgIcon::Warning, QCoreApplication::translate("App", "警告"));
}

void frmMain::Command23_Click()
{
    ctl<QPlainTextEdit>("txtMonitor")->setPlainText(QStringLiteral(" "));
}

void frmMain::Command33_Click()
{
    // A window closed a moment ago is hidden and waits for its deletion: it does not count.
    if (!m_comm2 || !m_comm2->isVisible())
        m_comm2 = new COMM2(m_transaction, m_decoders, m_restartGuard, m_commResetGuard);
    m_comm2->show();
    m_comm2->raise();
    m_comm2->activateWindow();
}

void frmMain::AppendMonitor(const QString &text)
{
    m_monitor->append(text);
}

QString frmMain::stationPrefix()
{
    const QString box = ctl<QLineEdit>("Slaveaddr")->text();
    const std::optional<QString> prefix = StationPrefix(box);
    if (!prefix) {
        tell(ParseDecimal(box) ? QCoreApplication::translate("App", "站地址超出范围(-2147483647~2147483647)!")
                               : QCoreApplication::translate("App", "站地址必须是数字!"));
        return QString();
    }
    return *prefix;
}

// A write of the module's line settings (or their reset) over a network port changes the line
// behind the gateway, which the gateway does not follow by itself.
static bool changesGatewayLine(const QByteArray &request)
{
    if (request.size() < 4 || (std::uint8_t(request[1]) != 0x06 && std::uint8_t(request[1]) != 0x10))
        return false;
    const int reg = (std::uint8_t(request[2]) << 8) | std::uint8_t(request[3]);
    for (const RegMap::Row *row :
         {&RegMap::Reg::Baud, &RegMap::Reg::StopBits, &RegMap::Reg::Parity, &RegMap::Reg::CommReset})
        if (reg == row->address) return true;
    return false;
}

void frmMain::SendCmd(const QByteArray &request)
{
    const int code = m_clickCode;
    m_clickCode = 0;
    if (m_line && m_line->network() && changesGatewayLine(request) &&
        !Confirm(this,
                 QCoreApplication::translate(
                     "App", "%1 经网关连接: 模块改用新的通讯参数后, 网关的串口须随之改为相同设置, "
                            "否则无法再与模块通讯。\r\n是否继续?")
                     .arg(m_line->channel().name()),
                 QCoreApplication::translate("App", "确认")))
        return;
    SendRequest(this, m_transaction, m_decoders, code, request);
}
