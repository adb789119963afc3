#pragma once
#include "fakepcomm.h"
#include "rtu/codec.h"
#include "serial/global.h"

#include <cmath>
#include <deque>

// A module on one port of the fake library. It understands the probe only at its own rate; its
// answer reaches the channel byte by byte at that rate, after its turnaround.
class ModulePComm : public FakePComm
{
public:
    explicit ModulePComm(TickSource &tick) : m_tick(tick) {}

    // The answer to the probe 00 03 00 00 00 05 from station 1: five registers.
    static QByteArray ProbeAnswer() { return WithCRC(QByteArray::fromHex("01030A01010202030304040505")); }

    int port = 0; // 0: no module anywhere
    int rate = 9600;
    int turnaroundMs = 1;
    QByteArray answer = ProbeAnswer(); // at the module's rate
    QByteArray otherRates;             // what a wrong rate gets; empty is silence

    int sio_write(int p, const char *buf, int len) override
    {
        const int n = FakePComm::sio_write(p, buf, len);
        if (p != port || !open.contains(p)) return n;
        const int toolRate = Global::CodeToBaud(lastBaudCode);
        const QByteArray &out = toolRate == rate ? answer : otherRates;
        double t = m_tick.GetTickCount() + len * 10000.0 / toolRate + turnaroundMs;
        for (char c : out) {
            t += 10000.0 / rate;
            m_pending.push_back({std::uint32_t(std::ceil(t)), c});
        }
        return n;
    }
    int sio_read(int p, char *buf, int len) override
    {
        while (!m_pending.empty() && m_pending.front().at <= m_tick.GetTickCount()) {
            toRead.append(m_pending.front().byte);
            m_pending.pop_front();
        }
        return FakePComm::sio_read(p, buf, len);
    }
    int sio_close(int p) override
    {
        if (p == port) { // what was still on its way is lost with the line
            m_pending.clear();
            toRead.clear();
        }
        return FakePComm::sio_close(p);
    }

private:
    struct Byte
    {
        std::uint32_t at;
        char byte;
    };
    TickSource &m_tick;
    std::deque<Byte> m_pending;
};
