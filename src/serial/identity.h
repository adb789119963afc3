#pragma once
#include <QString>

// What tells a USB serial adapter apart whatever name the kernel gives it after a replug: its link
// in /dev/serial/by-id, the serial number behind ttyUSBn, its kind (vendor:product).
struct PortIdentity
{
    QString byIdName; // the by-id link's name, empty when udev made none
    QString serial;   // empty: none known
    QString model;    // "0403:6001", empty when the system does not say (not a USB device)
    bool known() const { return !byIdName.isEmpty() || !serial.isEmpty(); }
};

// Finds a device again by its identity. The folders are the system's unless a test gives its own.
class DeviceFinder
{
public:
    explicit DeviceFinder(QString byIdDir = QStringLiteral("/dev/serial/by-id"),
                          QString sysTtyDir = QStringLiteral("/sys/class/tty"),
                          QString devDir = QStringLiteral("/dev"));

    // The identity of `device` (a device path or a link to one) as it stands now.
    PortIdentity identify(const QString &device) const;

    enum class Outcome {
        Same,      // still where it was
        Moved,     // there under another name: `device`
        Gone,      // nowhere to be found
        Ambiguous, // several adapters of its kind and none has a serial number: no guess
    };
    struct Found
    {
        Outcome outcome;
        QString device;
    };
    // Where the adapter of `identity`, last seen at `lastDevice`, is now.
    Found find(const PortIdentity &identity, const QString &lastDevice) const;

private:
    struct Candidate
    {
        QString device; // canonical path
        QString byIdName;
        QString serial;
        QString model;
    };
    QList<Candidate> candidates() const;
    void describe(const QString &device, QString &serial, QString &model) const;

    QString m_byIdDir;
    QString m_sysTtyDir;
    QString m_devDir;
};
