#include "session.h"

#include "net/netaddress.h"
#include "serial/access.h"
#include "services/buswatch.h"

#include <QCoreApplication>
#include <QSettings>

QSettings &ToolSettings()
{
    static QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("kv7310tool"),
                           QStringLiteral("kv7310tool"));
    return store;
}

bool NamedLine(const Options &opt, LineSettings &line)
{
    QString error;
    line = opt.line;
    line.device = ResolvePort(opt, error);
    if (line.device.isEmpty()) Err(error);
    return !line.device.isEmpty();
}

int OpenLink(const Options &opt, Link &link)
{
    LineSettings line;
    if (!NamedLine(opt, line)) return Exit::Usage;
    // A port named by its COM number takes the window's RS-485 setting unless --rs485 is given.
    if (!opt.rs485Given) line.rs485 = opt.map.rs485(PortMap::parsePortName(opt.port));
    if (!opt.byIdDir.isEmpty()) link.setFinder(DeviceFinder(opt.byIdDir));
    link.setNotice([](const QString &text) { Err(text); });
    // A network channel exists only once opened; the serial one is watched from its opening on.
    const bool network = NetAddress::IsNetwork(line.device);
    if (opt.watch && !network) opt.watch->attach(link.master(), link.channel(), opt.port, link.charUs());
    if (!link.open(line)) {
        Err(link.error());
        if (!link.network() && AccessDenied(line.device))
            Err(NoAccessMessage(opt.port, line.device)); // as the window says it
        return Exit::Module;
    }
    if (opt.watch && network) opt.watch->attach(link.master(), link.channel(), opt.port, link.charUs());
    if (link.rs485Refused())
        Err(QCoreApplication::translate("Ctl", "%1 的驱动不支持 RS-485 收发控制: 适配器须自行切换收发方向")
                .arg(line.device));
    return Exit::Done;
}

int LinkFailed(const Link &link)
{
    const LineSettings &l = link.line();
    // A port that cannot be opened or a connection lost is the line's, named in the text: the
    // rate and the station have no part in it.
    if (link.errorNamesLine()) {
        Err(link.error());
        return Exit::Module;
    }
    if (link.network()) {
        Err(QCoreApplication::translate("Ctl", "%1 (%2, 站 %3)").arg(link.error(), l.device).arg(l.station));
        return Exit::Module;
    }
    Err(QCoreApplication::translate("Ctl", "%1 (%2, %3 %4%5%6, 站 %7)")
            .arg(link.error(), l.device)
            .arg(l.baud)
            .arg(8)
            .arg(QChar::fromLatin1(l.parity))
            .arg(l.stopBits)
            .arg(l.station));
    return Exit::Module;
}

bool SelectLive(const Options &opt, LiveValues &live)
{
    QString error;
    if (live.select(opt.names, error)) return true;
    Err(error);
    return false;
}
