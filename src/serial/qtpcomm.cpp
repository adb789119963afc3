#include "serial/qtpcomm.h"

#include "serial/global.h"
#include "serial/portlock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif
#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

Q_LOGGING_CATEGORY(lcSerial, "kv.serial", QtInfoMsg)

bool inRange(int port)
{
    return port >= sio::MinPort && port <= sio::MaxPort;
}

// What a failed QSerialPort call means to the caller; `unsupported` is the result for a control
// the device does not have. The error is cleared so that the next call starts afresh.
int failure(QSerialPort &sp, int unsupported)
{
    const QSerialPort::SerialPortError e = sp.error();
    qCDebug(lcSerial) << sp.portName() << "failed:" << e << sp.errorString();
    sp.clearError();
    return e == QSerialPort::UnsupportedOperationError ? unsupported : sio::IoError;
}

bool isPseudoTerminal(const QSerialPort &sp)
{
#ifdef Q_OS_LINUX
    struct stat st
    {
    };
    if (::fstat(int(sp.handle()), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    const unsigned int m = major(st.st_rdev);
    return m >= 136 && m <= 143; // the Unix 98 pseudo-terminal slaves
#else
    Q_UNUSED(sp);
    return false;
#endif
}

// Linux keeps no parity bit on a pseudo-terminal (it clears PARENB), and the C library then
// reports even parity as an invalid argument. A pseudo-terminal carries the bytes unframed, so
// a parity it cannot keep is no loss: that (and only that) counts as applied.
bool setParity(QSerialPort &sp, QSerialPort::Parity parity)
{
    if (sp.setParity(parity)) return true;
    if (sp.error() != QSerialPort::UnsupportedOperationError || !isPseudoTerminal(sp)) return false;
    qCDebug(lcSerial) << sp.portName() << "is a pseudo-terminal; used without parity bit";
    sp.clearError();
    return true;
}

// QSerialPort reports a device in use and a device this user may not touch alike; the file's
// permissions tell them apart (with the effective ids, as open() itself judges).
bool accessDenied(const QString &path)
{
#ifdef Q_OS_UNIX
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), R_OK | W_OK, AT_EACCESS) != 0 &&
           errno == EACCES;
#else
    Q_UNUSED(path);
    return false;
#endif
}

} // namespace

QtPComm::QtPComm(PortMap map, QObject *parent) : QObject(parent), m_map(std::move(map)) {}

QtPComm::~QtPComm() = default;

QtPComm::Slot *QtPComm::openSlot(int port)
{
    if (!inRange(port) || !m_slots[port].port) return nullptr;
    return &m_slots[port];
}

// The newest bytes are kept: once a flood ends, the backlog ahead of the next reply is short.
void QtPComm::dropOldest(Slot &slot, int port)
{
    if (slot.readQueue <= 0) return;
    const qint64 excess = slot.port->bytesAvailable() - slot.readQueue;
    if (excess <= 0) return;
    slot.port->skip(excess);
    if (!slot.overrun) qCWarning(lcSerial) << "COM" << port << "receive backlog full; oldest bytes dropped";
    slot.overrun = true;
}

QtPComm::Slot *QtPComm::liveSlot(int port, int &error)
{
    Slot *slot = openSlot(port);
    error = !slot ? sio::BadPort : slot->lost ? sio::PortLost : sio::Ok;
    return error == sio::Ok ? slot : nullptr;
}

QString QtPComm::deviceFor(int port)
{
    const Seen &seen = m_seen[port];
    if (!seen.identity.known()) return m_map.devicePath(port);
    const DeviceFinder::Found found = m_finder.find(seen.identity, seen.device);
    switch (found.outcome) {
    case DeviceFinder::Outcome::Same:
    case DeviceFinder::Outcome::Moved:
        return found.device;
    case DeviceFinder::Outcome::Ambiguous:
        qCWarning(lcSerial) << "COM" << port << "two adapters of its kind without serial number: not guessed";
        return {};
    case DeviceFinder::Outcome::Gone:
        break;
    }
    // Its map's device unless that is what the adapter left: another may have that name now.
    return QFileInfo(m_map.devicePath(port)).canonicalFilePath() == seen.device ? QString()
                                                                                : m_map.devicePath(port);
}

int QtPComm::sio_open(int port)
{
    if (!inRange(port)) return sio::BadPort;
    if (m_map.devicePath(port).isEmpty()) return sio::BadPort;
    const QString path = deviceFor(port);
    if (path.isEmpty()) return sio::OpenFail;
    Slot &slot = m_slots[port];
    if (slot.port) return sio::OpenFail;

#ifndef Q_OS_WIN
    // Most of the hundred numbers have no device at all: say so without building a port for it.
    if (!QFileInfo::exists(path)) return sio::OpenFail;
#endif
    ClearStaleLocks(path);
    auto sp = std::make_unique<QSerialPort>(path);
    if (!sp->open(QIODevice::ReadWrite)) {
        qCDebug(lcSerial) << "COM" << port << path << "did not open:" << sp->errorString();
#ifdef Q_OS_WIN
        // Windows gives a COM port to one process at a time and refuses every other open.
        if (sp->error() == QSerialPort::PermissionError) return sio::InUse;
#endif
        if (accessDenied(path)) return sio::NoAccess;
        return PortHolderOf(path) ? sio::InUse : sio::OpenFail;
    }
#ifdef Q_OS_UNIX
    // The lock file goes by the name the device was opened under; the flock holds for the device
    // itself, whichever name another program took it by.
    if (QString why; !LockOpenDevice(static_cast<int>(sp->handle()), path, why)) {
        qCDebug(lcSerial) << "COM" << port << path << why;
        return sio::InUse;
    }
#endif
    // A vanished device reports ResourceError (read fails with EIO) or, on a pseudo-terminal whose
    // far end has closed, ReadError (read returns end-of-file), and then again on every turn of
    // the event loop. Note the loss once and release the descriptor, which stops that storm; the
    // slot stays until the channel's own sio_close.
    QSerialPort *raw = sp.get();
    connect(raw, &QSerialPort::errorOccurred, raw, [this, port, raw](QSerialPort::SerialPortError e) {
        if (e != QSerialPort::ResourceError && e != QSerialPort::ReadError) return;
        Slot &s = m_slots[port];
        if (s.port.get() != raw || s.lost) return;
        s.lost = true;
        qCWarning(lcSerial) << "COM" << port << raw->portName() << "lost:" << e << raw->errorString();
        QMetaObject::invokeMethod(
            raw, [raw] { raw->close(); }, Qt::QueuedConnection);
    });
    // QSerialPort reads everything the device has into memory without limit; the channel takes
    // at most a poll's worth, so a peer sending faster would build up an endless backlog.
    connect(raw, &QSerialPort::readyRead, raw, [this, port, raw] {
        Slot &s = m_slots[port];
        if (s.port.get() == raw) dropOldest(s, port);
    });
    qCDebug(lcSerial) << "COM" << port << path << "open";
#ifdef Q_OS_UNIX
    m_rs485[port] = ApplyRs485(int(raw->handle()), m_map.rs485(port));
#endif
    // The adapter behind it, to be found again should it come back under another name.
    if (const PortIdentity id = m_finder.identify(path); id.known() || !m_seen[port].identity.known())
        m_seen[port] = {id, QFileInfo(path).canonicalFilePath()};
    slot = Slot{};
    slot.port = std::move(sp);
    return sio::Ok;
}

int QtPComm::sio_close(int port)
{
    Slot *slot = openSlot(port);
    if (!slot) return sio::BadPort;
    qCDebug(lcSerial) << "COM" << port << "close";
    *slot = Slot{};
    return sio::Ok;
}

int QtPComm::sio_ioctl(int port, int baud, int mode)
{
    int error = sio::Ok;
    Slot *slot = liveSlot(port, error);
    if (!slot) return error;

    const int rate = Global::CodeToBaud(baud);
    QSerialPort::Parity parity = QSerialPort::NoParity;
    switch (mode & 0x38) {
    case 0x00:
        parity = QSerialPort::NoParity;
        break;
    case 0x08:
        parity = QSerialPort::OddParity;
        break;
    case 0x18:
        parity = QSerialPort::EvenParity;
        break;
    case 0x28:
        parity = QSerialPort::MarkParity;
        break;
    case 0x38:
        parity = QSerialPort::SpaceParity;
        break;
    default:
        return sio::BadParam;
    }
    if (rate < 0 || (mode & ~0x3F) != 0) return sio::BadParam;
    const auto dataBits = QSerialPort::DataBits(QSerialPort::Data5 + (mode & 0x03));
    const auto stopBits = (mode & 0x04) ? QSerialPort::TwoStop : QSerialPort::OneStop;

    QSerialPort &sp = *slot->port;
    qCDebug(lcSerial) << "COM" << port << rate << dataBits << parity << stopBits;
    if (!sp.setBaudRate(rate) || !sp.setDataBits(dataBits) || !setParity(sp, parity) ||
        !sp.setStopBits(stopBits))
        return failure(sp, sio::BadParam);
    return sio::Ok;
}

int QtPComm::sio_flowctrl(int port, int mode)
{
    int error = sio::Ok;
    Slot *slot = liveSlot(port, error);
    if (!slot) return error;
    QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
    if (mode == Global::FlowHardware)
        flow = QSerialPort::HardwareControl;
    else if (mode == Global::FlowSoftware)
        flow = QSerialPort::SoftwareControl;
    else if (mode != 0)
        return sio::BadParam; // the port knows one kind of flow control at a time
    return slot->port->setFlowControl(flow) ? sio::Ok : failure(*slot->port, sio::BadParam);
}

int QtPComm::sio_DTR(int port, int mode)
{
    int error = sio::Ok;
    Slot *slot = liveSlot(port, error);
    if (!slot) return error;
    // A pseudo-terminal has no modem lines: the ioctl fails with ENOTTY, which Qt reports as
    // UnsupportedOperationError.
    return slot->port->setDataTerminalReady(mode != 0) ? sio::Ok : failure(*slot->port, sio::Unsupported);
}

int QtPComm::sio_RTS(int port, int mode)
{
    int error = sio::Ok;
    Slot *slot = liveSlot(port, error);
    if (!slot) return error;
    return slot->port->setRequestToSend(mode != 0) ? sio::Ok : failure(*slot->port, sio::Unsupported);
}

int QtPComm::sio_read(int port, char *buf, int len)
{
    int error = sio::Ok;
    Slot *slot = liveSlot(port, error);
    if (!slot) return error;
    if (len <= 0) return 0;
    dropOldest(*slot, port);
    // Only what the event loop has already buffered: the channel polls and must never wait here.
    const qint64 n = slot->port->read(buf, len);
    if (slot->port->bytesAvailable() == 0) slot->overrun = false;
    return n < 0 ? sio::IoError : int(n);
}

int QtPComm::sio_write(int port, const char *buf, int len)
{
    int error = sio::Ok;
    Slot *slot = liveSlot(port, error);
    if (!slot) return error;
    if (len <= 0) return 0;
    QSerialPort &sp = *slot->port;
    if (sp.write(buf, len) < 0) return failure(sp, sio::IoError);
    const QDeadlineTimer deadline(qint64(slot->writeTimeoutMs));
    do {
        if (!sp.waitForBytesWritten(int(deadline.remainingTime()))) break;
    } while (sp.bytesToWrite() > 0 && !slot->lost && !deadline.hasExpired());

    // Like a serial driver's write time-out: what has not gone out by now is dropped, so that the
    // tail of a late frame cannot trail after it onto the line.
    const qint64 left = sp.bytesToWrite();
    if (left > 0) {
        qCWarning(lcSerial) << "COM" << port << "write time-out," << left << "of" << len << "bytes dropped";
        sp.clear(QSerialPort::Output);
    }
    sp.clearError();
    return int(len - left);
}

long QtPComm::sio_getbaud(int port)
{
    int error = sio::Ok;
    Slot *slot = liveSlot(port, error);
    if (!slot) return error;
    return slot->port->baudRate(QSerialPort::Output);
}

int QtPComm::sio_SetWriteTimeouts(int port, std::uint32_t timeoutMs)
{
    Slot *slot = openSlot(port);
    if (!slot) return sio::BadPort;
    slot->writeTimeoutMs = timeoutMs;
    return sio::Ok;
}

int QtPComm::sio_GetWriteTimeouts(int port, std::uint32_t &timeoutMs)
{
    Slot *slot = openSlot(port);
    if (!slot) return sio::BadPort;
    timeoutMs = slot->writeTimeoutMs;
    return sio::Ok;
}

int QtPComm::sio_SetReadQueue(int port, int bytes)
{
    Slot *slot = openSlot(port);
    if (!slot) return sio::BadPort;
    if (bytes < 0) return sio::BadParam;
    slot->readQueue = bytes;
    dropOldest(*slot, port);
    return sio::Ok;
}

QString QtPComm::sio_device(int port)
{
    if (!inRange(port)) return {};
    return m_seen[port].device.isEmpty() ? m_map.devicePath(port) : m_seen[port].device;
}

void QtPComm::sio_setRs485(int port, std::optional<Rs485Mode> mode)
{
    if (!inRange(port)) return;
    m_map.setRs485(port, mode);
    const Slot &slot = m_slots[port];
    if (!slot.port || !slot.port->isOpen()) return;
#ifdef Q_OS_UNIX
    // Switched off on an open port: the driver is told to stop switching too.
    m_rs485[port] = mode ? ApplyRs485(int(slot.port->handle()), mode) : Rs485Result::NotAsked;
    if (!mode) ApplyRs485Off(int(slot.port->handle()));
#endif
}

Rs485Result QtPComm::sio_rs485(int port)
{
    return inRange(port) ? m_rs485[port] : Rs485Result::NotAsked;
}
