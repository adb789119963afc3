#pragma once
#include "serial/rs485.h"

#include <QMap>
#include <QString>
#include <QStringList>

class QSettings;

// Which device a COM number stands for. Linux default: COM1-16 /dev/ttyUSB0-15, COM17-32
// /dev/ttyACM0-15, COM33-64 /dev/ttyS0-31; on Windows COMn itself. Overrides come from the
// settings section "Ports" (value "COMn" = path) and from `--port COMn=PATH` on the command line.
// A path may also be a network address (tcp://HOST[:PORT], rtu+tcp://HOST:PORT): a module behind
// a gateway, reached under the COM number like any other.
class PortMap
{
public:
    // The device of port 1..100, or an empty text for a number without one.
    QString devicePath(int port) const;
    static QString defaultPath(int port);

    void setOverride(int port, const QString &path);
    // Reads section "Ports" of `settings`; unknown names and empty paths are ignored.
    void loadOverrides(QSettings &settings);
    // The RS-485 direction control asked for port 1..100 (settings "COMn_RS485" = "BEFORE,AFTER"
    // in ms); nullopt: none, the default.
    std::optional<Rs485Mode> rs485(int port) const;
    void setRs485(int port, std::optional<Rs485Mode> mode);
    // The settings key of a port's RS-485 mode in section "Ports".
    static QString rs485Key(int port);
    // Takes every `--port COMn=PATH` (or `--port=COMn=PATH`) from `args`; returns the texts it
    // could not read (a network address among them that does not parse), so the caller can tell
    // the user.
    QStringList takeArguments(const QStringList &args);
    // The port is mapped to a network address rather than a device.
    bool isNetwork(int port) const;
    // "COMn" -> n for 1..100, else 0.
    static int parsePortName(const QString &name);
    // The link in `byIdDir` that names the same device as `path` (which may itself be a link),
    // or an empty text when there is none. Udev makes one per USB serial adapter.
    static QString byIdLink(const QString &path,
                            const QString &byIdDir = QStringLiteral("/dev/serial/by-id"));

private:
    QMap<int, QString> m_overrides;
    QMap<int, Rs485Mode> m_rs485;
};
