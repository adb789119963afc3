#pragma once
#include "serial/identity.h"
#include "serial/pcomm.h"
#include "serial/portmap.h"

#include <QObject>
#include <QSerialPort>
#include <array>
#include <memory>

// PComm over QSerialPort: port numbers are resolved through a PortMap.
class QtPComm final : public QObject, public PComm
{
    Q_OBJECT
public:
    explicit QtPComm(PortMap map = {}, QObject *parent = nullptr);
    ~QtPComm() override;

    int sio_open(int port) override;
    int sio_close(int port) override;
    int sio_ioctl(int port, int baud, int mode) override;
    int sio_flowctrl(int port, int mode) override;
    int sio_DTR(int port, int mode) override;
    int sio_RTS(int port, int mode) override;
    int sio_read(int port, char *buf, int len) override;
    int sio_write(int port, const char *buf, int len) override;
    long sio_getbaud(int port) override;
    int sio_SetWriteTimeouts(int port, std::uint32_t timeoutMs) override;
    int sio_GetWriteTimeouts(int port, std::uint32_t &timeoutMs) override;
    int sio_SetReadQueue(int port, int bytes) override;
    QString sio_device(int port) override;
    void sio_setRs485(int port, std::optional<Rs485Mode> mode) override;
    Rs485Result sio_rs485(int port) override;
    // Where a replugged adapter is looked for (a test's folders).
    void setFinder(const DeviceFinder &finder) { m_finder = finder; }

private:
    struct Slot
    {
        std::unique_ptr<QSerialPort> port;
        std::uint32_t writeTimeoutMs = 500;
        bool lost = false;
        qint64 readQueue = 0; // 0: no bound
        bool overrun = false; // dropping since the backlog last fitted
    };
    Slot *openSlot(int port);
    // The open slot of a port whose device is still there; else null, with the result to give.
    Slot *liveSlot(int port, int &error);
    void dropOldest(Slot &slot, int port);

    // The device to open for `port`: its map's, or where the adapter last opened there went.
    QString deviceFor(int port);

    PortMap m_map;
    std::array<Slot, sio::MaxPort + 1> m_slots; // index 0 unused
    DeviceFinder m_finder;
    // Per port, the adapter it last opened and where: a replug under another name is followed.
    struct Seen
    {
        PortIdentity identity;
        QString device;
    };
    std::array<Seen, sio::MaxPort + 1> m_seen;
    std::array<Rs485Result, sio::MaxPort + 1> m_rs485{};
};
