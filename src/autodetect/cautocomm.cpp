#include "autodetect/cautocomm.h"

#include "autodetect/netprobe.h"
#include "rtu/codec.h"
#include "rtu/linetiming.h"
#include "rtu/match.h"
#include "serial/ccomm.h"
#include "serial/global.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

// Milliseconds that `bytes` take on the line at `rate`: the probe runs at 8 N 1.
double lineMs(int bytes, int rate)
{
    return double(bytes) * LineTiming::CharBits({rate, false, 1}) / double(rate) * 1000.0;
}

} // namespace

cAutoComm::cAutoComm(AutoCommHost &host, QObject *parent)
    : QObject(parent), m_host(host), m_baudList(LineTiming::PcRates().begin(), LineTiming::PcRates().end())
{
}

cAutoComm::~cAutoComm()
{
    StopAutoDetect();
}

void cAutoComm::InitComm(cComm *oFrmComm, QTimer *oFrmTimer, const QByteArray &arrSendBuff)
{
    if (m_comm) disconnect(m_comm, nullptr, this, nullptr);
    if (m_timer) disconnect(m_timer, nullptr, this, nullptr);
    if (oFrmComm) oFrmComm->CloseComm();
    if (oFrmTimer) {
        oFrmTimer->stop();
        oFrmTimer->setInterval(ReplyTimerMs);
    }
    m_comm = oFrmComm;
    m_timer = oFrmTimer;
    if (m_comm) connect(m_comm, &cComm::OnComm, this, &cAutoComm::oComm_OnComm);
    if (m_timer) connect(m_timer, &QTimer::timeout, this, &cAutoComm::oTimer_Timer);
    m_probeFrame = arrSendBuff;
    m_detectState = 0;
    m_comPort = 0;
    m_baudIndex = -1;
    m_network = false;
}

void cAutoComm::StartAutoDetect()
{
    if (!m_comm || !m_timer) return;
    m_detectState = 1;
    m_comPort = 0;
    m_baudIndex = -1;
    m_timer->start();
}

void cAutoComm::StopAutoDetect()
{
    if (!Running()) return;
    m_detectState = 0;
    if (m_netAttempt) {
        m_netAttempt->disconnect(this);
        m_netAttempt->deleteLater();
        m_netAttempt = nullptr;
    }
    if (m_timer) {
        m_timer->stop();
        m_timer->setInterval(ReplyTimerMs);
    }
    if (m_comm) m_comm->CloseComm();
}

int cAutoComm::Baudrate() const
{
    if (m_network) return 0;
    return m_baudIndex >= 0 && m_baudIndex < int(m_baudList.size()) ? m_baudList[size_t(m_baudIndex)] : 0;
}

int cAutoComm::AttemptTimeoutMs(int rate) const
{
    if (rate <= 0) return 100;
    const double probe = std::nearbyint(lineMs(int(m_probeFrame.size()), rate) * 4.5);
    const int base = std::max(100, int(probe));
    // The answer must also cross the line, and the channel reports it only after its idle gap,
    // measured from the poll that read its last bytes.
    const int idleGap = m_comm ? m_comm->IdleGapMs() : 100;
    const int reply = int(std::ceil(lineMs(LongestReplySize(m_probeFrame), rate)));
    return base + idleGap + cComm::PollIntervalMs + reply;
}

void cAutoComm::armTimer(int ms)
{
    m_timer->setInterval(ms);
    m_timer->start();
}

bool cAutoComm::stillBound(const QPointer<cAutoComm> &self) const
{
    return self && Running() && m_comm && m_timer;
}

void cAutoComm::oComm_OnComm()
{
    // Only an attempt waiting for its answer takes a completion: one that ends after its attempt
    // was reported would be credited to the next rate or port (the first object is never bound).
    if ((m_detectState != 2 && m_detectState != 3) || !m_timer) return;
    m_timer->stop();
    armTimer(ReplyTimerMs);
    m_detectState = 3;
}

void cAutoComm::oTimer_Timer()
{
    if (!m_timer) return;
    m_timer->stop();
    if (!m_comm) return;
    switch (m_detectState) {
    case 1:
        nextAttempt();
        break;
    case 2:
        noReply();
        break;
    case 3:
        replyComplete();
        break;
    default:
        break;
    }
}

void cAutoComm::nextAttempt()
{
    const int last = int(m_baudList.size()) - 1;
    // A rate the channel has no code for (56000) cannot be tried; the port goes on with the next.
    do {
        if (m_comPort == 0 || m_baudIndex >= last || m_network) {
            m_baudIndex = -1;
            m_network = false;
            m_comPort = nextPort();
            if (m_comPort == 0) {
                finish();
                return;
            }
            if (const std::optional<NetAddress> address = m_host.NetworkPort(m_comPort)) {
                networkAttempt(*address);
                return;
            }
        }
        ++m_baudIndex;
    } while (Global::BaudToCode(Baudrate()) == -1);

    const int port = m_comPort;
    const int rate = Baudrate();
    const QPointer<cAutoComm> self(this);
    emit StartDetect(port, rate);
    if (!stillBound(self)) return;
    m_comm->CloseComm();
    m_host.DoEvents();
    if (!stillBound(self)) return;
    // Bytes left from an earlier attempt are not this one's answer.
    m_comm->GetData();
    m_comm->OpenComm(port, rate, 0, 0);
    if (m_comm->PortOpen()) {
        m_comm->SendData(m_probeFrame);
        m_host.DoEvents();
        if (!stillBound(self)) return;
        m_detectState = 2;
        armTimer(AttemptTimeoutMs(rate));
        return;
    }
    emit EndDetect(port, rate, false);
    if (!stillBound(self)) return;
    m_baudIndex = last;
    armTimer(StepMs);
    m_detectState = 1;
}

int cAutoComm::nextPort() const
{
    for (int port = m_comPort + 1; port <= LastNetworkPort; ++port)
        if (port <= LastPort || m_host.NetworkPort(port)) return port;
    return 0;
}

void cAutoComm::networkAttempt(const NetAddress &address)
{
    m_network = true;
    const int port = m_comPort;
    const QPointer<cAutoComm> self(this);
    emit NetworkNote(
        QCoreApplication::translate("AutoComm", "COM-%1 为网络端口 %2: 只探测一次, 不扫描波特率 (跳过 %3~%4)")
            .arg(port)
            .arg(address.text())
            .arg(m_baudList.front())
            .arg(m_baudList.back()));
    if (!stillBound(self)) return;
    emit StartDetect(port, 0);
    if (!stillBound(self)) return;
    // The probe goes to station 00, which any module answers: one try covers every station.
    m_netAttempt = new NetProbe(address, m_probeFrame.chopped(2), this);
    connect(m_netAttempt, &NetProbe::done, this, &cAutoComm::networkDone);
    m_detectState = 4;
    m_netAttempt->start();
}

void cAutoComm::networkDone(bool ok, const QByteArray &reply, const QString &why)
{
    // Its own signal is what brought us here.
    m_netAttempt->deleteLater();
    m_netAttempt = nullptr;
    if (m_detectState != 4) return;
    const QPointer<cAutoComm> self(this);
    if (!why.isEmpty()) {
        emit NetworkNote(why);
        if (!stillBound(self)) return;
    }
    if (ok) m_probeReply = reply;
    attemptEnded(ok);
}

void cAutoComm::noReply()
{
    m_comm->CloseComm();
    armTimer(StepMs);
    m_detectState = 1;
    emit EndDetect(m_comPort, Baudrate(), false);
}

void cAutoComm::replyComplete()
{
    m_probeReply = m_comm->GetData();
    m_comm->CloseComm();
    // At a wrong rate a real line delivers garbage, and an adapter that hears itself hands back
    // the probe: only a frame that answers the probe, after any such echo, is an answer.
    const ReplyMatch m = MatchReply(m_probeFrame, m_probeReply);
    const bool ok = m.fit == ReplyFit::Good || m.fit == ReplyFit::Exception;
    if (ok) m_probeReply = m.reply;
    attemptEnded(ok);
}

void cAutoComm::attemptEnded(bool ok)
{
    const int port = m_comPort;
    const int rate = Baudrate();
    const QPointer<cAutoComm> self(this);
    m_continueScan = false;
    if (ok) {
        emit RecvData(m_probeReply, m_continueScan);
        if (!self) return;
    }
    emit EndDetect(port, rate, ok);
    if (!stillBound(self)) return;
    if (!ok || m_continueScan) {
        armTimer(StepMs);
        m_detectState = 1;
        return;
    }
    finish();
}

void cAutoComm::finish()
{
    m_detectState = 0;
    // The window's next ordinary read decodes with its usual delay.
    m_timer->stop();
    m_timer->setInterval(ReplyTimerMs);
    emit AllOK();
}

QString cAutoComm::GetHEXString(const QByteArray &bData)
{
    return ::GetHEXString(bData);
}
