#include "commands.h"
#include "net/netaddress.h"
#include "regmap/regmap.h"
#include "table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

struct Port
{
    QString name; // COMn, or the path when given as one
    QString device;
};

// COM numbers whose device exists, or that are mapped to a gateway, by the window's map.
QList<Port> existingPorts(const PortMap &map)
{
    QList<Port> ports;
    for (int n = 1; n <= 100; ++n) {
        const QString device = map.devicePath(n);
        if (!device.isEmpty() && (QFileInfo::exists(device) || map.isNetwork(n)))
            ports.append({QStringLiteral("COM%1").arg(n), device});
    }
    return ports;
}

// "COM1-COM4,COM7,/dev/ttyUSB0"; false on a piece it cannot read.
bool parsePorts(const QString &text, const PortMap &map, QList<Port> &out)
{
    for (const QString &piece : text.split(u',', Qt::SkipEmptyParts)) {
        if (NetAddress::IsNetwork(piece)) {
            out.append({piece, piece});
            continue;
        }
        if (piece.contains(u'/')) {
            const QString target = QFileInfo(piece).canonicalFilePath();
            out.append({piece, target.isEmpty() ? piece : target});
            continue;
        }
        const QStringList ends = piece.split(u'-');
        const int first = PortMap::parsePortName(ends.front());
        const int last = ends.size() == 2 ? PortMap::parsePortName(ends.back()) : first;
        if (first == 0 || last < first || ends.size() > 2) return false;
        for (int n = first; n <= last; ++n)
            if (!map.devicePath(n).isEmpty()) out.append({QStringLiteral("COM%1").arg(n), map.devicePath(n)});
    }
    return true;
}

bool parseRates(const QString &text, QList<int> &out)
{
    for (const QString &piece : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int rate = piece.trimmed().toInt(&ok);
        if (!ok || !SupportedRates().contains(rate)) return false;
        out.append(rate);
    }
    return !out.isEmpty();
}

struct Found
{
    int station;
    int id;
};

// The module behind `station` (0: whoever answers): its station from the station register's data,
// since a reply to station 0 may carry any address; its ID from a read at that station.
std::optional<Found> ask(Link &link, int station)
{
    const int stationReg = RegMap::Find("station")->address;
    const int idReg = RegMap::Find("id")->address;
    std::vector<std::uint16_t> words;
    if (!link.readAt(station, stationReg, 1, words)) return std::nullopt;
    const int named = words.front();
    if (named < 1 || named > 247 || (station != 0 && named != station)) return std::nullopt;
    if (!link.readAt(named, idReg, 1, words)) return std::nullopt;
    return Found{named, words.front()};
}

// One line that rewrites itself on a terminal; nothing when stderr is a file or a pipe.
class Progress
{
public:
    Progress() : m_tty(::isatty(STDERR_FILENO) != 0) {}
    ~Progress() { clear(); }
    void show(const QString &text)
    {
        if (!m_tty) return;
        clear();
        std::fputs(text.toUtf8().constData(), stderr);
        std::fflush(stderr);
        m_width = DisplayWidth(text);
    }
    void clear()
    {
        if (!m_tty || m_width == 0) return;
        std::fprintf(stderr, "\r%*s\r", m_width, "");
        m_width = 0;
    }

private:
    bool m_tty;
    int m_width = 0;
};

} // namespace

namespace Commands {

int Ports(const Options &opt)
{
    Table table;
    for (const Port &p : existingPorts(opt.map))
        table.add({p.name, p.device, QFileInfo(PortMap::byIdLink(p.device)).fileName()});
    const QString text = table.text();
    if (text.isEmpty())
        Err(QCoreApplication::translate("Ctl", "未发现串口!"));
    else
        Out(text);
    return Exit::Done;
}

namespace {

// The module's factory rate first, then the faster ones a commissioning usually picks, then the
// slower ones from the fastest down.
QList<int> ScanOrder(QList<int> rates)
{
    constexpr int Factory = 9600;
    std::stable_sort(rates.begin(), rates.end(), [](int a, int b) {
        const auto rank = [](int r) { return r == Factory ? 0 : r > Factory ? 1 : 2; };
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        return rank(a) == 1 ? a < b : a > b;
    });
    return rates;
}

} // namespace

int Scan(const Options &opt)
{
    QList<Port> ports;
    if (opt.scanPorts.isEmpty())
        ports = existingPorts(opt.map);
    else if (!parsePorts(opt.scanPorts, opt.map, ports)) {
        Err(QCoreApplication::translate("Ctl", "--ports 的参数无效: %1").arg(opt.scanPorts));
        return Exit::Usage;
    }
    // The module's factory rate first, then the faster ones a commissioning usually picks.
    QList<int> rates = ScanOrder(SupportedRates());
    if (!opt.scanRates.isEmpty()) {
        rates.clear();
        if (!parseRates(opt.scanRates, rates)) {
            Err(QCoreApplication::translate("Ctl", "--rates 的参数无效: %1").arg(opt.scanRates));
            return Exit::Usage;
        }
    }
    const QList<int> &stations = opt.stations;
    Table found;
    int modules = 0;
    int asked = 0; // addresses asked, for the time report
    QElapsedTimer clock;
    clock.start();
    {
        Progress progress;
        for (const Port &port : ports) {
            // Behind a gateway the rate is the gateway's business: only the stations are swept.
            const bool network = NetAddress::IsNetwork(port.device);
            for (const int rate : network ? QList<int>{opt.line.baud} : rates) {
                progress.show(
                    QCoreApplication::translate("Ctl", "正在查找 %1 %2 ...").arg(port.name).arg(rate));
                LineSettings line = opt.line;
                line.device = port.device;
                line.baud = rate;
                Link link;
                if (!link.open(line)) break; // no such device, or busy: the next port
                const auto add = [&](const Found &f) {
                    found.add({port.name, port.device, network ? QStringLiteral("-") : QString::number(rate),
                               QCoreApplication::translate("Ctl", "站 %1").arg(f.station),
                               QStringLiteral("ID %1").arg(f.id)});
                    ++modules;
                };
                bool any = false;
                if (!stations.isEmpty()) {
                    // Every station of the list in turn: on a bus of several, station 0 gets them all at
                    // once.
                    for (const int s : stations) {
                        progress.show(QCoreApplication::translate("Ctl", "正在查找 %1 %2 站 %3 ...")
                                          .arg(port.name)
                                          .arg(rate)
                                          .arg(s));
                        ++asked;
                        if (const auto f = ask(link, s)) {
                            add(*f);
                            any = true;
                        }
                    }
                } else if (auto f = ask(link, 0); f || (f = ask(link, opt.line.station))) {
                    // A module that ignores station 0 still answers its own.
                    add(*f);
                    any = true;
                }
                if (any) break;
            }
        }
    }
    // What the sweep cost, to hold against what the line needs.
    const auto took = [&] {
        if (!stations.isEmpty())
            Err(QCoreApplication::translate("Ctl", "查找用时 %1 秒 (%2 个站地址)")
                    .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 2)
                    .arg(asked));
    };
    if (modules == 0) {
        took();
        Err(QCoreApplication::translate("Ctl", "未找到模块"));
        return Exit::Module;
    }
    Out(found.text());
    took();
    return Exit::Done;
}

} // namespace Commands
