#include "app/bustools.h"

#include "app/busstatswindow.h"
#include "app/msgbox.h"
#include "channel/channel.h"
#include "rtu/adu.h"
#include "rtu/mbap.h"
#include "rtu/pdu.h"
#include "services/busdecode.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

BusTools::BusTools(Transaction &master, QWidget *window) : m_master(master), m_window(window)
{
    connect(&m_watch, &BusWatch::traceStopped, this, [this](const QString &error) {
        ShowMessage(m_window, error + u'\n' + tr("通讯记录已停止, 通讯继续"), MsgIcon::Warning,
                    tr("记录通讯"));
        emit traceStopped();
    });
}

void BusTools::attach(Channel &channel)
{
    // The polled line tells bytes at its 50 ms polls: no character time makes its silences finer.
    m_watch.attach(m_master, channel, QString(), 0);
}

BusStatsWindow *BusTools::showStats()
{
    if (!m_stats) m_stats = new BusStatsWindow(m_watch, m_window);
    m_stats->show();
    m_stats->raise();
    m_stats->activateWindow();
    return m_stats;
}

bool BusTools::startTrace(const QString &folder, std::int64_t splitBytes)
{
    QString error;
    if (m_watch.trace().startFolder(folder, splitBytes, &error)) return true;
    ShowMessage(m_window, error, MsgIcon::Warning, tr("记录通讯"));
    return false;
}

QString BusTools::decodingOf(const QString &monitorLine)
{
    // The heads the master writes its records with, in the language in use ("发送: ", "Sent: ").
    const QString sentHead = QCoreApplication::translate("Transaction", "发送: \r\n").section(u'\r', 0, 0);
    const QString receivedHead =
        QCoreApplication::translate("Transaction", "接收: \r\n").section(u'\r', 0, 0);
    const bool sent = monitorLine.startsWith(sentHead);
    if (!sent && !monitorLine.startsWith(receivedHead)) return {};
    const QByteArray frame = QByteArray::fromHex(monitorLine.section(u'\n', 1).toLatin1());
    // A Modbus TCP line shows its frames with their header, ahead of the PDU.
    const Channel *line = m_master.channel();
    const bool mbap = line && line->adu() == Channel::Adu::Mbap;
    const QByteArray pdu = mbap ? frame.mid(Mbap::HeaderSize) : Rtu::Split(frame).pdu;
    QString text;
    if (sent) {
        m_request = pdu;
        text = BusDecode::RequestText(pdu);
    } else if (Pdu::Judge(m_request, pdu) == Pdu::Fit::Good) {
        // An exception has a line of its own already.
        text = BusDecode::ReplyText(m_request, pdu);
    }
    return text.isEmpty() ? QString() : tr("解析: ") + text;
}
