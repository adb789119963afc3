#include "app/frmmain.h"

#include "app/msgbox.h"
#include "app/portline.h"
#include "app/portlist.h"
#include "rtu/adu.h"
#include "rtu/pdu.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <utility>

// "自动查找": the scan's start and the main window's listeners of cAutoComm.

void frmMain::Command1_Click()
{
    for (const char *name : {"CH1", "just1", "fhGPRSaddr"})
        setText(name, QStringLiteral(" "));
    setListIndex("bt", 0);
    // Five registers from 0000, asked of station 00: any module answers.
    const QByteArray probe = Rtu::Frame(0, Pdu::Read(Pdu::Fn::ReadHolding, 0x0000, 5));
    ctl<QPushButton>("Command1")->setEnabled(false);
    newAutoComm();
    m_transaction.pause();
    m_oAC->InitComm(&m_line->serial(), &m_transaction.Timer1(), probe);
    m_oAC->StartAutoDetect();
}

void frmMain::newAutoComm()
{
    releaseAutoComm();
    m_oAC = new cAutoComm(*this, this);
    connect(m_oAC, &cAutoComm::StartDetect, this, &frmMain::oAC_StartDetect);
    connect(m_oAC, &cAutoComm::EndDetect, this, &frmMain::oAC_EndDetect);
    connect(m_oAC, &cAutoComm::RecvData, this, &frmMain::oAC_RecvData);
    connect(m_oAC, &cAutoComm::AllOK, this, &frmMain::oAC_AllOK);
    connect(m_oAC, &cAutoComm::NetworkNote, this, &frmMain::AppendMonitor);
}

void frmMain::releaseAutoComm()
{
    if (!m_oAC) return;
    m_oAC->StopAutoDetect();
    // Its own handler may be what called us: it goes once that has returned.
    m_oAC->deleteLater();
    m_oAC = nullptr;
    m_transaction.resume();
}

bool frmMain::refuseWhileScanning()
{
    if (!scanRunning()) return false;
    ShowMessage(this, QCoreApplication::translate("App", "正在自动查找，请稍候!"), MsgIcon::Information);
    return true;
}

void frmMain::DoEvents()
{
    QCoreApplication::processEvents();
}

std::optional<NetAddress> frmMain::NetworkPort(int port) const
{
    return m_options.ports.isNetwork(port) ? NetAddress::Parse(m_options.ports.devicePath(port))
                                           : std::nullopt;
}

// A network port's attempt has no rate of its own (0): it is named by its address instead.
void frmMain::oAC_StartDetect(int CurCommPort, int CurBaudrate)
{
    if (CurBaudrate == 0) {
        AppendMonitor(QCoreApplication::translate("App", "开始检测: COM-%1 (%2)")
                          .arg(CurCommPort)
                          .arg(m_options.ports.devicePath(CurCommPort)));
        return;
    }
    AppendMonitor(QCoreApplication::translate("App", "开始检测: COM-%1, 波特率 = %2")
                      .arg(CurCommPort)
                      .arg(CurBaudrate));
}

void frmMain::oAC_EndDetect(int CurCommPort, int CurBaudrate, bool isOK)
{
    const QString attempt = CurBaudrate == 0
                                ? QCoreApplication::translate("App", "完成检测: COM-%1 (%2), ")
                                      .arg(CurCommPort)
                                      .arg(m_options.ports.devicePath(CurCommPort))
                                : QCoreApplication::translate("App", "完成检测: COM-%1, 波特率 = %2, ")
                                      .arg(CurCommPort)
                                      .arg(CurBaudrate);
    AppendMonitor(attempt + (isOK ? QCoreApplication::translate("App", "通讯正常")
                                  : QCoreApplication::translate("App", "通讯超时")));
}

void frmMain::oAC_RecvData(QByteArray &outData, bool &isContinue)
{
    AppendMonitor(QCoreApplication::translate("App", "收到: \r\n    ") + cAutoComm::GetHEXString(outData));
    isContinue = false;
    // A port that was not there when the list was filled goes in at its place in the order.
    auto *comboPort = ctl<QComboBox>("ComboPort");
    const int port = m_oAC->ComPort();
    comboPort->setCurrentIndex(PortList::Insert(comboPort, port, m_options.ports));
    // Behind a gateway the panel's line settings stay the user's: the probe did not choose them.
    if (m_oAC->Baudrate() == 0) {
        m_scanFind = QCoreApplication::translate("App", " 已选择 COM-%1 (%2)")
                         .arg(port)
                         .arg(m_options.ports.devicePath(port));
        return;
    }
    auto *combt = ctl<QComboBox>("Combt");
    for (int i = 0; i < combt->count(); ++i) {
        if (combt->itemText(i).toInt() == m_oAC->Baudrate()) {
            combt->setCurrentIndex(i);
            break;
        }
    }
    // The probe ran at 8 N 1: the panel takes that line whole, so "打开" talks as the probe did.
    auto *stopBit = ctl<QComboBox>("StopBit");
    auto *parity = ctl<QComboBox>("Parity");
    stopBit->setCurrentIndex(0);
    parity->setCurrentIndex(0);
    m_scanFind = QCoreApplication::translate("App", " 已选择 COM-%1, 波特率 = %2, 停止位 = %3, 校验 = %4")
                     .arg(port)
                     .arg(m_oAC->Baudrate())
                     .arg(stopBit->currentText(), parity->currentText());
}

void frmMain::oAC_AllOK()
{
    AppendMonitor(QCoreApplication::translate("App", "检测完成!") + std::exchange(m_scanFind, QString()));
    releaseAutoComm();
    ctl<QPushButton>("Command1")->setEnabled(true);
}
