/*
 * Turns a COM number into the device path or network address it stands for, looking first in a
 * table of overrides and otherwise computing a default. The settings section and the command line
 * both write through setOverride, so for the same port whichever is read later wins. RS-485 modes
 * sit in a second table under the same numbers and do not affect the path. Port 0 means
 * "unreadable" between the parsing functions and their callers.
 */
#include "serial/portmap.h"
#include "net/netaddress.h"
#include "serial/pcomm.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

bool inRange(int port)
{
    return port >= sio::MinPort && port <= sio::MaxPort;
}

// "COMn=PATH" -> (n, PATH); n is 0 when the text cannot be read.
std::pair<int, QString> splitAssignment(const QString &text)
{
    // The first '=' divides the text, so a path may contain more of them: "COM3=/dev/a=b" gives 3
    // and "/dev/a=b".
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0) return {0, {}};
    const QString path = text.mid(eq + 1);
    if (path.isEmpty()) return {0, {}};
    if (NetAddress::IsNetwork(path) && !NetAddress::Parse(path)) return {0, {}};
    return {PortMap::parsePortName(text.left(eq)), path};
}

} // namespace

QString PortMap::devicePath(int port) const
{
    if (!inRange(port)) return {};
    const auto it = m_overrides.constFind(port);
    return it != m_overrides.constEnd() ? *it : defaultPath(port);
}

bool PortMap::isNetwork(int port) const
{
    return NetAddress::IsNetwork(devicePath(port));
}

QString PortMap::defaultPath(int port)
{
    if (!inRange(port)) return {};
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(port);
#else
    // Each range restarts its device numbers at 0: COM16 is ttyUSB15, COM17 is ttyACM0, COM33 is
    // ttyS0. From COM65 on only an override gives a path.
    if (port <= 16) return QStringLiteral("/dev/ttyUSB%1").arg(port - 1);
    if (port <= 32) return QStringLiteral("/dev/ttyACM%1").arg(port - 17);
    if (port <= 64) return QStringLiteral("/dev/ttyS%1").arg(port - 33);
    return {};
#endif
}

// An empty path drops the override, so the number falls back to its default device.
void PortMap::setOverride(int port, const QString &path)
{
    if (!inRange(port)) return;
    if (path.isEmpty())
        m_overrides.remove(port);
    else
        m_overrides.insert(port, path);
}

void PortMap::loadOverrides(QSettings &settings)
{
    settings.beginGroup(QStringLiteral("Ports"));
    const QStringList keys = settings.childKeys();
    static const QString rs485Suffix = QStringLiteral("_RS485");
    for (const QString &key : keys) {
        // Tested before the plain form, since parsePortName refuses "COM5_RS485"; with the suffix
        // cut off it reads "COM5" as 5.
        if (key.endsWith(rs485Suffix, Qt::CaseInsensitive)) {
            const int port = parsePortName(key.chopped(rs485Suffix.size()));
            // A value it cannot read asks nothing: the port stays as the driver has it.
            if (port != 0) setRs485(port, ParseRs485(settings.value(key).toString()));
            continue;
        }
        const int port = parsePortName(key);
        const QString path = settings.value(key).toString();
        // An empty value is skipped here because setOverride would take it as a request to remove
        // an override already set.
        if (port != 0 && !path.isEmpty()) setOverride(port, path);
    }
    settings.endGroup();
}

std::optional<Rs485Mode> PortMap::rs485(int port) const
{
    const auto it = m_rs485.constFind(port);
    if (it == m_rs485.constEnd()) return std::nullopt;
    return *it;
}

void PortMap::setRs485(int port, std::optional<Rs485Mode> mode)
{
    if (!inRange(port)) return;
    if (mode)
        m_rs485.insert(port, *mode);
    else
        m_rs485.remove(port);
}

QString PortMap::rs485Key(int port)
{
    return QStringLiteral("COM%1_RS485").arg(port);
}

QStringList PortMap::takeArguments(const QStringList &args)
{
    static const QString option = QStringLiteral("--port");
    static const QString joined = QStringLiteral("--port=");
    QStringList bad;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        QString value;
        QString asWritten;
        if (arg == option) {
            if (i + 1 >= args.size()) {
                bad << arg;
                break;
            }
            // Stepping the index consumes the value, so the loop does not examine it again as an
            // argument of its own.
            value = args.at(++i);
            asWritten = arg + u' ' + value;
        } else if (arg.startsWith(joined)) {
            value = arg.mid(joined.size());
            asWritten = arg;
        } else {
            continue;
        }
        const auto [port, path] = splitAssignment(value);
        if (port == 0)
            bad << asWritten;
        else
            setOverride(port, path);
    }
    return bad;
}

// Only the plain form "COMn" with n written in digits; Windows spells the names in any case.
int PortMap::parsePortName(const QString &name)
{
    if (!name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) return 0;
    const QStringView digits = QStringView(name).mid(3);
    // At most three digits keeps n below 1000, so it cannot overflow. Leading zeros pass: "COM007"
    // gives 7, while "COM0007" gives 0.
    if (digits.isEmpty() || digits.size() > 3) return 0;
    int n = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') return 0;
        n = n * 10 + (c.unicode() - u'0');
    }
    return inRange(n) ? n : 0;
}

QString PortMap::byIdLink(const QString &path, const QString &byIdDir)
{
    const QString device = QFileInfo(path).canonicalFilePath();
    if (device.isEmpty()) return {};
    // System is needed for links that lead to device nodes, which Files alone leaves out. Sorting
    // by name makes the choice repeatable when several links lead to one device.
    const QFileInfoList links =
        QDir(byIdDir).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &link : links)
        if (link.isSymLink() && link.canonicalFilePath() == device) return link.absoluteFilePath();
    return {};
}
