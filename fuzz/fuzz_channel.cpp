// The channel's poll against a serial library that lies: counts beyond what was asked, failures
// of every kind, a port that vanishes, a clock that jumps and wraps.
#include "check.h"
#include "serial/ccomm.h"
#include "serial/pcomm.h"
#include "serial/tick.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>

namespace {

// Draws its answers from the fuzz input, yet keeps an honest record of which port is open, so a
// read on a closed one can be told apart.
class LyingPComm : public PComm
{
public:
    explicit LyingPComm(FuzzedDataProvider &in) : m_in(in) {}

    int readsWhileClosed = 0;
    // Set by the fuzz loop; only a successful open clears it, a close does not.
    bool lost = false;

    int sio_open(int port) override
    {
        // A second open is refused without drawing input. Once the input runs out ConsumeBool
        // gives false, so opening fails.
        if (m_open || !m_in.ConsumeBool()) return sio::OpenFail;
        m_open = true;
        m_port = port;
        lost = false;
        return sio::Ok;
    }
    int sio_close(int port) override
    {
        if (!m_open || port != m_port) return sio::BadPort;
        m_open = false;
        return sio::Ok;
    }
    int sio_ioctl(int, int, int) override { return result(); }
    int sio_flowctrl(int, int) override { return result(); }
    int sio_DTR(int, int) override { return result(); }
    int sio_RTS(int, int) override { return result(); }
    int sio_read(int port, char *buf, int len) override
    {
        if (!m_open || port != m_port) {
            ++readsWhileClosed;
            return sio::BadPort;
        }
        if (lost) return sio::PortLost;
        // The bytes really copied never pass `len`; the count told may say anything.
        const std::string bytes =
            m_in.ConsumeBytesAsString(m_in.ConsumeIntegralInRange<size_t>(0, size_t(len)));
        std::memcpy(buf, bytes.data(), bytes.size());
        // With `len` 100 and 10 bytes copied, the count told may be 10, 101 or more, any int at
        // all, -1 to -6, 100, or 0.
        switch (m_in.ConsumeIntegralInRange(0, 5)) {
        case 0:
            return int(bytes.size());
        case 1:
            return len + m_in.ConsumeIntegralInRange(1, 1 << 20);
        case 2:
            return m_in.ConsumeIntegral<int>();
        case 3:
            return -m_in.ConsumeIntegralInRange(1, 6);
        case 4:
            return len;
        default:
            return 0;
        }
    }
    int sio_write(int, const char *, int len) override { return m_in.ConsumeBool() ? len : result(); }
    long sio_getbaud(int) override
    {
        const long rates[] = {0, -1, 1, 50, 9600, 115200, 921600, 2147483647L};
        return m_in.PickValueInArray(rates);
    }
    int sio_SetWriteTimeouts(int, std::uint32_t) override { return result(); }
    int sio_GetWriteTimeouts(int, std::uint32_t &ms) override
    {
        // Filled in even when the result then reports a failure.
        ms = m_in.ConsumeIntegral<std::uint32_t>();
        return result();
    }
    int sio_SetReadQueue(int, int bytes) override
    {
        // The driver's queue must be asked for at exactly the channel's own buffer size.
        KV_FUZZ_CHECK(bytes == cComm::RecvBufferSize);
        return result();
    }

private:
    // With the input used up this settles on -1.
    int result() { return m_in.ConsumeBool() ? sio::Ok : -m_in.ConsumeIntegralInRange(1, 6); }

    FuzzedDataProvider &m_in;
    bool m_open = false;
    int m_port = 0;
};

// Time moves only when the fuzz loop changes `now`, so a run depends on its input and not on the
// real clock.
class JumpingTick : public TickSource
{
public:
    std::uint32_t now = 0;
    std::uint32_t GetTickCount() override { return now; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Static, so one application object serves every input; it keeps a reference to argc, which
    // therefore has to outlive it.
    static QCoreApplication app(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kv.*=false"));
    return 0;
}

// Turns the input into a sequence of channel calls and polls, checking after each step what must
// hold however the library answered.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    LyingPComm lib(in);
    JumpingTick tick;
    tick.now = in.ConsumeIntegral<std::uint32_t>();
    QTimer timer;
    // Declared after the library, clock and timer, so it is destroyed before them.
    cComm comm(lib, tick);
    comm.InitObject(&timer);
    int bursts = 0, lostSignals = 0;
    QObject::connect(&comm, &cComm::OnComm, [&] { ++bursts; });
    QObject::connect(&comm, &cComm::PortLost, [&] { ++lostSignals; });

    // Each pass draws at least one byte to choose its action, so the loop ends.
    while (in.remaining_bytes() > 0) {
        const bool wasOpen = comm.PortOpen();
        const int lostBefore = lostSignals;
        switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0: {
            const int bauds[] = {9600, 19200, 115200, 43000, 0, -1};
            const int r = comm.OpenComm(in.ConsumeIntegralInRange(0, 101), in.PickValueInArray(bauds),
                                        in.ConsumeIntegralInRange(-1, 2), in.ConsumeIntegralInRange(-1, 3));
            // Opening an open port must say so and leave it open.
            KV_FUZZ_CHECK(!wasOpen || (r == cComm::AlreadyOpen && comm.PortOpen()));
            // Opened is returned exactly when the port went from closed to open.
            KV_FUZZ_CHECK((r == cComm::Opened) == (comm.PortOpen() && !wasOpen));
            break;
        }
        case 1:
            comm.CloseComm();
            KV_FUZZ_CHECK(!comm.PortOpen());
            break;
        case 2: {
            // Taking the data must hand over everything counted and leave the buffer empty.
            const int before = comm.DataLen();
            const QByteArray got = comm.GetData();
            KV_FUZZ_CHECK(got.size() == before && comm.DataLen() == 0);
            break;
        }
        case 3:
            comm.SendData(
                QByteArray::fromStdString(in.ConsumeBytesAsString(in.ConsumeIntegralInRange(0, 300))));
            break;
        case 4:
            // The channel can notice this only at a later call; on a closed port the next
            // successful open undoes it.
            lib.lost = true;
            break;
        case 5: {
            std::array<int, 100> list{};
            const int n = comm.GetComPortList(list);
            KV_FUZZ_CHECK(n >= 0 && n <= 100);
            break;
        }
        // Choices 6 and 7 both land here. The sum wraps at 32 bits: 4294967290 plus 10 gives 4.
        default: {
            // One poll, some time after the previous one; now and then the clock leaps.
            tick.now += in.ConsumeBool() ? in.ConsumeIntegralInRange<std::uint32_t>(0, 300)
                                         : in.ConsumeIntegral<std::uint32_t>();
            const int burstsBefore = bursts;
            // No event loop is run here, so the timer's signal is raised by name, once per step.
            QMetaObject::invokeMethod(&timer, "timeout");
            // However much a read claims to have brought, one poll announces data at most once.
            KV_FUZZ_CHECK(bursts - burstsBefore <= 1);
            // A lost port is closed and told once, and never read again.
            if (wasOpen && lib.lost) KV_FUZZ_CHECK(!comm.PortOpen() && lostSignals == lostBefore + 1);
            KV_FUZZ_CHECK(lostSignals - lostBefore <= 1);
            break;
        }
        }
        // Holds after every action, so an inflated or negative count from sio_read must not reach
        // the stored length.
        KV_FUZZ_CHECK(comm.DataLen() >= 0 && comm.DataLen() <= cComm::RecvBufferSize);
        // The counter is not reset between steps, so a single read on a closed port ends the run.
        KV_FUZZ_CHECK(lib.readsWhileClosed == 0);
    }
    return 0;
}
