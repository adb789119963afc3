/*
 * Turns the arguments of kv7310ctl into an Options value, driven by one table of option rows that
 * serves both the parser and the help text. ParseArguments picks a row for each option, calls its
 * apply function at once and remembers the row, because an option may stand before the subcommand
 * and can only be checked against it at the end. The apply functions write straight into Options,
 * so after a false return it may be half filled and only the error text is of use. ResolvePort
 * belongs after parsing, since a later --port COMn=path can still change the map it looks in.
 */
#include "cli.h"

#include "commands.h"
#include "table.h"

#include "net/netaddress.h"
#include "rtu/linetiming.h"
#include "serial/termiosspeed.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace {

bool parseInt(const QString &text, int lo, int hi, int &out)
{
    // Both bounds are inclusive and the text is read as decimal, so "0x10" is refused. On failure
    // `out` keeps its old value, which lets callers pass a field of Options directly without
    // losing its default.
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < lo || v > hi) return false;
    out = v;
    return true;
}

QString badValue(const char *name, const QString &value)
{
    // Both arguments go into a single arg() call, which replaces the markers in one pass: a "%1"
    // typed by the user inside the value is left as it is.
    return QCoreApplication::translate("Ctl", "%1 的参数无效: %2").arg(QLatin1String(name), value);
}

bool applyPort(Options &opt, const QString &value, QString &error)
{
    const qsizetype eq = value.indexOf(u'=');
    QString why;
    const QString target = value.mid(eq + 1);
    if (NetAddress::IsNetwork(target) && !NetAddress::Parse(target, &why)) {
        error = badValue("--port", value) + QStringLiteral(" (%1)").arg(why);
        return false;
    }
    // The second test keeps an address that itself contains "=" from being taken for a map entry.
    if (eq < 0 || NetAddress::IsNetwork(value)) {
        opt.port = value;
        return true;
    }
    // The window's form: a map entry, which also picks that port unless another is given.
    if (!opt.map.takeArguments({QStringLiteral("--port"), value}).isEmpty()) {
        error = badValue("--port", value);
        return false;
    }
    // "--port COM5=/dev/ttyS1" alone selects COM5. After "--port COM3" it only changes the map,
    // and a plain --port that follows it replaces the selection.
    if (opt.port.isEmpty()) opt.port = value.left(eq);
    return true;
}

bool applyBaud(Options &opt, const QString &value, QString &error)
{
    // The number must be in the shared list, not just in range: 9601 passes parseInt and is
    // refused by contains(). Both failures give the same message.
    int baud = 0;
    if (!parseInt(value, 1, 1000000, baud) || !SupportedRates().contains(baud)) {
        error = QCoreApplication::translate("Ctl", "不支持的波特率: %1").arg(value);
        return false;
    }
    opt.line.baud = baud;
    return true;
}

bool applyParity(Options &opt, const QString &value, QString &error)
{
    // Case does not matter: "Even", "EVEN" and "e" all store 'E'. An unknown word leaves the
    // parity as it was.
    const QString p = value.toLower();
    if (p == QLatin1String("none") || p == QLatin1String("n"))
        opt.line.parity = 'N';
    else if (p == QLatin1String("odd") || p == QLatin1String("o"))
        opt.line.parity = 'O';
    else if (p == QLatin1String("even") || p == QLatin1String("e"))
        opt.line.parity = 'E';
    else {
        error = badValue("--parity", value);
        return false;
    }
    return true;
}

bool applyStop(Options &opt, const QString &value, QString &error)
{
    if (parseInt(value, 1, 2, opt.line.stopBits)) return true;
    error = badValue("--stop", value);
    return false;
}

bool applyStation(Options &opt, const QString &value, QString &error)
{
    // Noted apart from the number, because an address typed as 1 looks the same as the default.
    // ParseArguments needs the difference to refuse --station together with --stations.
    opt.stationGiven = true;
    if (parseInt(value, 1, 247, opt.line.station)) return true;
    error = badValue("--station", value);
    return false;
}

bool applyTimeout(Options &opt, const QString &value, QString &error)
{
    if (!parseInt(value, 1, 60000, opt.line.timeoutMs)) {
        error = badValue("--timeout", value);
        return false;
    }
    return true;
}

bool applyStations(Options &opt, const QString &value, QString &error)
{
    // ParseStations appends to its list, so a repeated --stations would otherwise add to the
    // earlier one; cleared first, the last one given wins.
    opt.stations.clear();
    if (ParseStations(value, opt.stations)) return true;
    error = badValue("--stations", value);
    return false;
}

bool applyRs485(Options &opt, const QString &value, QString &error)
{
    // Written as a bare flag, the option arrives here with an empty value. The result of
    // ParseRs485 is stored before it is tested, so a bad value also overwrites an earlier good
    // one; parsing ends there anyway.
    opt.rs485Given = true;
    opt.line.rs485 = ParseRs485(value);
    if (opt.line.rs485) return true;
    error = badValue("--rs485", value);
    return false;
}

bool applyInterval(Options &opt, const QString &value, QString &error)
{
    // The value is stored before the check. The test asks for a number inside the range rather
    // than outside it, so "nan", which Qt reads as a number, fails both comparisons and is
    // refused.
    bool ok = false;
    opt.intervalS = value.toDouble(&ok);
    if (ok && opt.intervalS >= 0.01 && opt.intervalS <= 86400) return true;
    error = badValue("--interval", value);
    return false;
}

bool applyCount(Options &opt, const QString &value, QString &error)
{
    if (parseInt(value, 1, 100000000, opt.count)) return true;
    error = badValue("--count", value);
    return false;
}

// clang-format off
const OptionRow kOptions[] = {
    {"--port", QT_TRANSLATE_NOOP("Ctl", "COMn|路径|网络地址"), Opt::Port,
     QT_TRANSLATE_NOOP("Ctl", "串口 (COMn 按调试软件的映射; --port COMn=路径 更改映射), 或网关: tcp://主机[:端口] (Modbus TCP), "
     "rtu+tcp://主机:端口 (透传 RTU)"),
     applyPort},
    // The same option where only a serial line will do: its help names no gateway.
    {"--port", QT_TRANSLATE_NOOP("Ctl", "COMn|路径"), Opt::SerialPort,
     QT_TRANSLATE_NOOP("Ctl", "串口 (COMn 按调试软件的映射; --port COMn=路径 更改映射); 不能是网络地址"),
     applyPort},
    {"--baud", "N", Opt::Line, QT_TRANSLATE_NOOP("Ctl", "波特率 (默认 9600)"), applyBaud},
    {"--parity", "none|odd|even", Opt::Line, QT_TRANSLATE_NOOP("Ctl", "校验 (默认 none)"), applyParity},
    {"--stop", "1|2", Opt::Line, QT_TRANSLATE_NOOP("Ctl", "停止位 (默认 1)"), applyStop},
    {"--station", "N", Opt::Station, QT_TRANSLATE_NOOP("Ctl", "站地址 1~247 (默认 1)"), applyStation},
    {"--timeout", QT_TRANSLATE_NOOP("Ctl", "毫秒"), Opt::Line, QT_TRANSLATE_NOOP("Ctl", "应答超时 (默认 1000)"), applyTimeout},
    {"--rs485", QT_TRANSLATE_NOOP("Ctl", "[=前,后毫秒]"), Opt::Rs485,
     QT_TRANSLATE_NOOP("Ctl", "请驱动做 RS-485 收发控制 (RTS), 可给发送前、后的延时 (默认取设置 [Ports] COMn_RS485, 否则不请求)"),
     applyRs485},
    {"--json", nullptr, Opt::Json, QT_TRANSLATE_NOOP("Ctl", "输出 JSON"),
     [](Options &o, const QString &, QString &) { return o.json = true; }},
    {"--stats", nullptr, Opt::Stats, QT_TRANSLATE_NOOP("Ctl", "结束时 (也在 Ctrl-C 时) 把通讯统计输出到标准错误; watch 另加统计列"),
     [](Options &o, const QString &, QString &) { return o.stats = true; }},
    {"--trace", QT_TRANSLATE_NOOP("Ctl", "文件"), Opt::Trace, QT_TRANSLATE_NOOP("Ctl", "把每一帧记录到文件 (追加): 时间、方向、帧前静默、字节与解析"),
     [](Options &o, const QString &v, QString &) { o.traceFile = v; return true; }},
    {"--raw", nullptr, Opt::Raw, QT_TRANSLATE_NOOP("Ctl", "也输出帧的字节 (十六进制)"),
     [](Options &o, const QString &, QString &) { return o.raw = true; }},
    // Listed before the log file's --csv: before the subcommand is known, --csv is this flag.
    {"--csv", nullptr, Opt::CsvOut, QT_TRANSLATE_NOOP("Ctl", "输出 CSV (表头一行, 数值一行)"),
     [](Options &o, const QString &, QString &) { return o.csv = true; }},
    {"--csv", QT_TRANSLATE_NOOP("Ctl", "文件"), Opt::CsvFile, QT_TRANSLATE_NOOP("Ctl", "记录到 CSV 文件 (已存在时需 --append 或 --force)"),
     [](Options &o, const QString &v, QString &) { o.csvFile = v; return true; }},
    {"--interval", QT_TRANSLATE_NOOP("Ctl", "秒"), Opt::Interval, QT_TRANSLATE_NOOP("Ctl", "采样间隔 0.01~86400 秒 (默认 1)"), applyInterval},
    {"--count", "N", Opt::Count, QT_TRANSLATE_NOOP("Ctl", "采样 N 次后结束 (默认直到 Ctrl-C)"), applyCount},
    {"--append", nullptr, Opt::Append, QT_TRANSLATE_NOOP("Ctl", "追加到已有的 CSV 文件 (表头只写一次)"),
     [](Options &o, const QString &, QString &) { return o.append = true; }},
    {"--force", nullptr, Opt::Force, QT_TRANSLATE_NOOP("Ctl", "覆盖已有的 CSV 文件"),
     [](Options &o, const QString &, QString &) { return o.force = true; }},
    {"--dry-run", nullptr, Opt::DryRun, QT_TRANSLATE_NOOP("Ctl", "只列出将写入的值, 不写入"),
     [](Options &o, const QString &, QString &) { return o.dryRun = true; }},
    {"--include-comm", nullptr, Opt::IncludeComm, QT_TRANSLATE_NOOP("Ctl", "也写入两个通信口的波特率、停止位、校验 (不含站地址)"),
     [](Options &o, const QString &, QString &) { return o.includeComm = true; }},
    {"--include-station", nullptr, Opt::IncludeStation, QT_TRANSLATE_NOOP("Ctl", "也写入文件中的站地址 (克隆时通常不要)"),
     [](Options &o, const QString &, QString &) { return o.includeStation = true; }},
    {"--ports", QT_TRANSLATE_NOOP("Ctl", "列表"), Opt::ScanPorts, QT_TRANSLATE_NOOP("Ctl", "要查找的串口, 例如 COM1-COM4,/dev/ttyS0 (默认所有存在的串口)"),
     [](Options &o, const QString &v, QString &) { o.scanPorts = v; return true; }},
    {"--rates", QT_TRANSLATE_NOOP("Ctl", "列表"), Opt::ScanRates, QT_TRANSLATE_NOOP("Ctl", "要尝试的波特率, 例如 9600,115200"),
     [](Options &o, const QString &v, QString &) { o.scanRates = v; return true; }},
    {"--stations", QT_TRANSLATE_NOOP("Ctl", "列表"), Opt::Stations,
     QT_TRANSLATE_NOOP("Ctl", "同一线路上的多个站地址, 例如 1-8,12: 逐站执行, 最后列出各站结果 (scan: 逐站询问, 例如 1-247)"),
     applyStations},
};
// clang-format on

const char kExitCodes[] = QT_TRANSLATE_NOOP(
    "Ctl", "退出码: 0 完成, 1 模块、线路或写文件错误, 2 用法或输入文件错误, 130 被中断。\n");

QString optionLine(const OptionRow &o)
{
    // Lays out one help line: two spaces, the option with its placeholder, then the help text from
    // column 26 on. "--baud N" is 8 wide and gets 16 spaces of padding; a head of 23 or more still
    // gets 2, so its help starts further right instead of touching it. A placeholder in "["
    // follows the name without a space, as it must be typed.
    QString head = QString::fromUtf8(o.name);
    if (o.value)
        head += (o.value[0] == '[' ? QString() : QStringLiteral(" ")) +
                QCoreApplication::translate("Ctl", o.value);
    const int pad = std::max(2, 24 - DisplayWidth(head));
    return QStringLiteral("  ") + head + QString(pad, u' ') + QCoreApplication::translate("Ctl", o.help) +
           u'\n';
}

// An option given before its command, read by the first row of its name: the command takes it
// when it takes that row or another of the same name that reads it alike.
bool takes(const Command &command, const OptionRow &row)
{
    // "--port X sniff" shows the second case: the option was read by the Opt::Port row, sniff
    // takes only Opt::SerialPort, but both rows share a name and applyPort, so it stands. "--csv
    // watch" is refused: it was read as the output flag, while watch takes the row with a file
    // name, which has another apply function.
    for (const OptionRow &o : kOptions)
        if ((command.options & o.group) &&
            (&o == &row || (o.apply == row.apply && !std::strcmp(o.name, row.name))))
            return true;
    return false;
}

} // namespace

std::span<const OptionRow> OptionTable()
{
    // The span views the static table and owns nothing. Row order matters: where two rows share a
    // name, the parser uses the first one that fits.
    return kOptions;
}

const Command *FindCommand(const QString &name)
{
    // The match is exact and case counts. An empty name matches no command, which HelpText and
    // ParseArguments use to tell that none was given.
    for (const Command &c : CommandTable())
        if (name == QLatin1String(c.name)) return &c;
    return nullptr;
}

const QList<int> &SupportedRates()
{
    // The module's rates that a PC port opens through termios.
    static const QList<int> rates = [] {
        // Built on the first call and kept, in the order of PcRates(). TermiosSpeed answers B0 for
        // a rate it has no constant for, and such rates are left out.
        QList<int> r;
        for (const int rate : LineTiming::PcRates())
            if (TermiosSpeed(rate) != B0) r.append(rate);
        return r;
    }();
    return rates;
}

QString VersionText()
{
    return QStringLiteral("kv7310ctl " KV_VERSION);
}

QString HelpText(const QString &command)
{
    if (const Command *c = FindCommand(command)) {
        QString text = QCoreApplication::translate("Ctl", "用法: %1\n\n%2\n\n选项:\n")
                           .arg(QCoreApplication::translate("Ctl", c->synopsis),
                                QCoreApplication::translate("Ctl", c->help));
        // The same group test as in the parser, so the help shows the rows the command reads: read
        // lists --csv as a flag, watch lists --csv with a file.
        for (const OptionRow &o : kOptions)
            if (c->options & o.group) text += optionLine(o);
        // --help is handled outside the table, so its line is padded by hand to the column
        // optionLine uses. A change of that width must be made here too.
        text += QCoreApplication::translate("Ctl", "  --help                  本帮助\n");
        return text + u'\n' + QCoreApplication::translate("Ctl", kExitCodes);
    }
    QString text = QCoreApplication::translate(
        "Ctl", "kv7310ctl: 在命令行上读取、记录、备份、克隆和查找 KV7310 模块。\n\n子命令:\n");
    for (const Command &c : CommandTable())
        text += QStringLiteral("  %1\n").arg(QCoreApplication::translate("Ctl", c.synopsis));
    text +=
        QCoreApplication::translate("Ctl", "\n各子命令的说明和选项: kv7310ctl 子命令 --help\n"
                                           "  --version               版本\n"
                                           "  --lang zh|en            语言: 中文或英文 (默认按系统语言)\n\n");
    return text + QCoreApplication::translate("Ctl", kExitCodes);
}

bool ParseArguments(const QStringList &args, Options &opt, QString &error)
{
    // Set before the loop so that --timeout can still replace it.
    opt.line.timeoutMs = 1000;
    std::vector<std::pair<const OptionRow *, QString>>
        given; // row and option as typed, checked once the command is known
    bool positionalOnly = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString arg = args.at(i);
        // A lone "-" has size 1 and counts as a name, which is how dump is told to write to
        // standard output.
        const bool option = !positionalOnly && arg.startsWith(u'-') && arg.size() > 1;
        if (!option) {
            if (opt.command.isEmpty()) {
                opt.command = arg;
                // An unknown command stops the parse at once, so from here on a non-empty
                // opt.command has an entry in the table.
                if (!FindCommand(arg)) {
                    error = QCoreApplication::translate("Ctl", "未知的子命令 %1").arg(arg);
                    return false;
                }
            } else {
                opt.names << arg;
            }
            continue;
        }
        if (arg == QLatin1String("--")) { // what follows are names, even "-x"
            positionalOnly = true;
            continue;
        }
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            opt.help = true;
            continue;
        }
        if (arg == QLatin1String("--version")) {
            opt.version = true;
            continue;
        }
        QString value;
        bool hasValue = false;
        // Split at the first "=" only: "--port=COM3=/dev/ttyS0" becomes --port with the value
        // "COM3=/dev/ttyS0".
        if (arg.startsWith(QLatin1String("--")) && arg.contains(u'=')) {
            value = arg.mid(arg.indexOf(u'=') + 1);
            arg = arg.left(arg.indexOf(u'='));
            hasValue = true;
        }
        const Command *command = FindCommand(opt.command);
        const OptionRow *row = nullptr;
        bool known = false;
        // While no command is known, the first row of the name is taken. Afterwards it is the
        // first row whose group the command accepts. `known` is kept apart from `row` so that an
        // option that does not exist and one this command does not take get different messages.
        for (const OptionRow &o : kOptions) {
            if (arg != QLatin1String(o.name)) continue;
            known = true;
            if (!row && (!command || (command->options & o.group))) row = &o;
        }
        if (!known) {
            error = QCoreApplication::translate("Ctl", "未知的选项 %1").arg(args.at(i));
            return false;
        }
        if (!row) {
            error = QCoreApplication::translate("Ctl", "%1 不接受选项 %2").arg(opt.command, arg);
            return false;
        }
        const bool optionalValue = row->value && row->value[0] == '[';
        if (optionalValue && !hasValue) {
            // Given as a flag: its value only ever follows "=".
        } else if (row->value && !hasValue) {
            if (i + 1 >= args.size()) {
                error = QCoreApplication::translate("Ctl", "%1 缺少参数").arg(arg);
                return false;
            }
            // The next argument is taken whatever it looks like, even with a leading "-"; the
            // increment keeps the loop from reading it again.
            value = args.at(++i);
        } else if (!row->value && hasValue) {
            error = QCoreApplication::translate("Ctl", "%1 不带参数").arg(arg);
            return false;
        }
        // Applied in the order typed, so for a plain field the last use of an option wins.
        if (!row->apply(opt, value, error)) return false;
        given.emplace_back(row, arg);
    }
    // With no command, as in "--version" alone, there is nothing to check against and the parse
    // succeeds. Options typed after the command pass takes() trivially; the check is for those
    // typed before it.
    if (const Command *command = FindCommand(opt.command)) {
        for (const auto &[row, name] : given)
            if (!takes(*command, *row)) {
                error = QCoreApplication::translate("Ctl", "%1 不接受选项 %2").arg(opt.command, name);
                return false;
            }
        // scan takes --station as the address to try when station 0 goes unanswered.
        if (command->handler != Commands::Scan && opt.stationGiven && !opt.stations.isEmpty()) {
            error = QCoreApplication::translate("Ctl", "--station 与 --stations 只能选一个");
            return false;
        }
    }
    return true;
}

bool ParseStations(const QString &text, QList<int> &out)
{
    // One flag per address makes duplicates and order harmless: "12,1-3,2" gives 1, 2, 3, 12. The
    // size is 248 so that the address itself is the index; slot 0 stays unused.
    QList<bool> wanted(248, false);
    for (const QString &piece : text.split(u',', Qt::SkipEmptyParts)) {
        // "5" splits into one end and is a range of itself; "1-8" into two; "-5" has an empty
        // first end, which toInt refuses.
        const QStringList ends = piece.trimmed().split(u'-');
        bool ok1 = false, ok2 = true;
        const int first = ends.front().trimmed().toInt(&ok1);
        const int last = ends.size() == 2 ? ends.back().trimmed().toInt(&ok2) : first;
        // With last not below first, testing first against 1 and last against 247 bounds both, so
        // the loop below cannot leave the list. A bad piece returns before `out` is touched.
        if (!ok1 || !ok2 || ends.size() > 2 || first < 1 || last > 247 || last < first) return false;
        for (int s = first; s <= last; ++s)
            wanted[s] = true;
    }
    for (int s = 1; s <= 247; ++s)
        if (wanted[s]) out.append(s);
    // An input of nothing but commas or spaces between none of them selects no station and counts
    // as an error. The test looks at `out` itself, so it must be empty on entry.
    return !out.isEmpty();
}

QString ResolvePort(const Options &opt, QString &error)
{
    if (opt.port.isEmpty()) {
        error = QCoreApplication::translate("Ctl", "请用 --port 指定串口 (COMn 或设备路径)");
        return {};
    }
    // Zero means the text is not a COMn name. For COMn the map decides, and an empty path is
    // returned together with its error, so callers can test the path alone.
    const int n = PortMap::parsePortName(opt.port);
    if (n != 0) {
        const QString path = opt.map.devicePath(n);
        if (path.isEmpty()) error = QCoreApplication::translate("Ctl", "%1 没有对应的设备").arg(opt.port);
        return path;
    }
    if (!opt.port.contains(u'/')) {
        error = QCoreApplication::translate("Ctl", "串口应为 COMn 或设备路径: %1").arg(opt.port);
        return {};
    }
    return opt.port;
}
