#include "serial/identity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <algorithm>

namespace {

QString firstLine(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readLine(256)).trimmed();
}

} // namespace

DeviceFinder::DeviceFinder(QString byIdDir, QString sysTtyDir, QString devDir)
    : m_byIdDir(std::move(byIdDir)), m_sysTtyDir(std::move(sysTtyDir)), m_devDir(std::move(devDir))
{
}

// The USB device above the tty's interface holds idVendor, idProduct and, when it has one, serial:
// one level up for ttyACM, two for ttyUSB.
void DeviceFinder::describe(const QString &device, QString &serial, QString &model) const
{
    QString dir = QFileInfo(m_sysTtyDir + u'/' + QFileInfo(device).fileName() + QStringLiteral("/device"))
                      .canonicalFilePath();
    for (int up = 0; up < 4 && !dir.isEmpty(); ++up) {
        const QString vendor = firstLine(dir + QStringLiteral("/idVendor"));
        if (!vendor.isEmpty()) {
            model = vendor + u':' + firstLine(dir + QStringLiteral("/idProduct"));
            serial = firstLine(dir + QStringLiteral("/serial"));
            return;
        }
        dir = QFileInfo(dir).path();
    }
}

PortIdentity DeviceFinder::identify(const QString &device) const
{
    PortIdentity id;
    const QString canonical = QFileInfo(device).canonicalFilePath();
    if (canonical.isEmpty()) return id;
    for (const Candidate &c : candidates())
        if (c.device == canonical) {
            id.byIdName = c.byIdName;
            break;
        }
    describe(canonical, id.serial, id.model);
    return id;
}

QList<DeviceFinder::Candidate> DeviceFinder::candidates() const
{
    QList<Candidate> out;
    const QFileInfoList links =
        QDir(m_byIdDir).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &link : links) {
        const QString device = link.canonicalFilePath();
        if (!link.isSymLink() || device.isEmpty()) continue;
        Candidate c{device, link.fileName(), {}, {}};
        describe(device, c.serial, c.model);
        out << c;
    }
    // Without udev's links the kernel's own list of USB serial ports still names every adapter.
    const QStringList ttys = QDir(m_sysTtyDir)
                                 .entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")},
                                            QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : ttys) {
        const QString device = QFileInfo(m_devDir + u'/' + name).canonicalFilePath();
        if (device.isEmpty() ||
            std::any_of(out.begin(), out.end(), [&](const Candidate &c) { return c.device == device; }))
            continue;
        Candidate c{device, {}, {}, {}};
        describe(device, c.serial, c.model);
        out << c;
    }
    return out;
}

DeviceFinder::Found DeviceFinder::find(const PortIdentity &identity, const QString &lastDevice) const
{
    const QString last = QFileInfo(lastDevice).canonicalFilePath();
    const auto at = [&](const QString &device) {
        return Found{device == last ? Outcome::Same : Outcome::Moved, device};
    };
    if (!identity.known()) return {Outcome::Gone, {}};
    const QList<Candidate> all = candidates();
    if (!identity.serial.isEmpty()) {
        for (const Candidate &c : all)
            if (c.serial == identity.serial && (identity.model.isEmpty() || c.model == identity.model))
                return at(c.device);
        for (const Candidate &c : all)
            if (!identity.byIdName.isEmpty() && c.byIdName == identity.byIdName) return at(c.device);
        return {Outcome::Gone, {}};
    }
    if (!identity.model.isEmpty()) {
        // An adapter without a serial number: its by-id name is its kind's, shared by every one of
        // them, so it is found again only while it is the one of its kind.
        QList<Candidate> same;
        for (const Candidate &c : all)
            if (c.model == identity.model && c.serial.isEmpty()) same << c;
        if (same.size() > 1) return {Outcome::Ambiguous, {}};
        if (same.size() == 1) return at(same.front().device);
        return {Outcome::Gone, {}};
    }
    // The system says nothing of the device: its by-id link is all there is to follow.
    for (const Candidate &c : all)
        if (c.byIdName == identity.byIdName) return at(c.device);
    return {Outcome::Gone, {}};
}
