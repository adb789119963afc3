#pragma once
#include "serial/rs485.h"

#include <QString>
#include <cstdint>
#include <optional>

// The sio_* routines the channel needs, keyed by port number 1..100. One implementation drives
// QSerialPort (QtPComm); tests supply their own.
namespace sio {
// Results. 0 is success everywhere; the negative values are ours.
constexpr int Ok = 0;
constexpr int BadPort = -1;     // port number outside 1..100 or not open
constexpr int OpenFail = -2;    // the device could not be opened
constexpr int BadParam = -3;    // a line code the device does not accept
constexpr int Unsupported = -4; // the device has no such control (a pseudo-terminal's modem lines)
constexpr int IoError = -5;     // any other failure of the device
constexpr int PortLost = -6;    // the device vanished while open (adapter pulled, peer gone)
constexpr int NoAccess = -7;    // the device is there, but this user may not open it
constexpr int InUse = -8;       // another program holds the device

constexpr int MinPort = 1;
constexpr int MaxPort = 100;
} // namespace sio

class PComm
{
public:
    virtual ~PComm() = default;
    virtual int sio_open(int port) = 0;
    virtual int sio_close(int port) = 0;
    // baud: code of the baud table (0..19); mode: parity | data bits | stop bits codes.
    virtual int sio_ioctl(int port, int baud, int mode) = 0;
    // mode: 3 hardware (RTS/CTS), 12 software (XON/XOFF), or'ed; 0 none.
    virtual int sio_flowctrl(int port, int mode) = 0;
    virtual int sio_DTR(int port, int mode) = 0;
    virtual int sio_RTS(int port, int mode) = 0;
    // Never blocks: returns the number of bytes copied (0 when none) or a negative result.
    virtual int sio_read(int port, char *buf, int len) = 0;
    // Blocks until every byte is written or the write time-out has passed; returns bytes written.
    virtual int sio_write(int port, const char *buf, int len) = 0;
    // The port's baud rate in bits per second, or a negative result.
    virtual long sio_getbaud(int port) = 0;
    virtual int sio_SetWriteTimeouts(int port, std::uint32_t timeoutMs) = 0;
    virtual int sio_GetWriteTimeouts(int port, std::uint32_t &timeoutMs) = 0;
    // The most received bytes the library holds for the port; past that the oldest are dropped,
    // as a driver's input queue overruns. A library without such a bound keeps everything.
    virtual int sio_SetReadQueue(int port, int bytes)
    {
        (void)port;
        (void)bytes;
        return sio::Unsupported;
    }
    // The device the port was last opened at: after a replug perhaps another than its map names.
    // Empty when the library does not say.
    virtual QString sio_device(int port)
    {
        (void)port;
        return {};
    }
    // RS-485 direction control for the port (nullopt: none asked), at once when it is open and at
    // every later open; what the driver said to it last.
    virtual void sio_setRs485(int port, std::optional<Rs485Mode> mode)
    {
        (void)port;
        (void)mode;
    }
    virtual Rs485Result sio_rs485(int port)
    {
        (void)port;
        return Rs485Result::NotAsked;
    }
};
