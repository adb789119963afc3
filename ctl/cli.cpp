#include "cli.h"

#include <QFileInfo>
#include <cstdio>

namespace {

struct CommandHelp
{
    const char *name;
    const char *usage;
    const char *text;
};

// clang-format off
const CommandHelp kCommands[] = {
    {"ports", "kv7310ctl ports",
     "列出 COM 编号、对应的设备以及 /dev/serial/by-id 名称。"},
    {"read", "kv7310ctl read [名称...] [--json | --csv]",
     "读取实时值: CH1~CH8、模块温度、各通道电阻、原始 AD 值及按模拟量类型换算的模拟量。"},
    {"watch", "kv7310ctl watch [名称...] --interval 秒 [--count N] [--csv 文件]",
     "按间隔记录实时值 (CSV)，每行带 ISO 时间戳；Ctrl-C 结束，文件保持完整。读取失败的行只有时间，退出码为 1。"},
    {"dump", "kv7310ctl dump [文件]",
     "把全部设置与校准值连同模块 ID 写成 JSON 文档 (不给文件则输出到标准输出)。"},
    {"load", "kv7310ctl load 文件 [--dry-run] [--include-comm]",
     "先检查整个文件，只写入与模块不同的值并逐一回读核对。通信参数仅在 --include-comm 时最后写入，重启模块后生效。"},
    {"set", "kv7310ctl set 名称=值...",
     "写入设置或校准值并回读核对，例如 set offset1=0.5 sensor_type=PT1000。"},
    {"get", "kv7310ctl get 名称...",
     "读取指定寄存器，每行输出 名称=值。"},
    {"restart", "kv7310ctl restart",
     "重启模块 (保护值取自与调试软件相同的设置 [Module] RestartGuard)。"},
    {"scan", "kv7310ctl scan [--ports 列表] [--rates 列表]",
     "按串口、波特率查找模块及其站地址，例如 --ports COM1-COM4 --rates 9600,115200。"},
};
// clang-format on

const char kCommon[] = "通用选项:\n"
                       "  --port COMn|路径        串口 (COMn 按调试软件的映射; --port COMn=路径 更改映射)\n"
                       "  --baud N                波特率 (默认 9600)\n"
                       "  --parity none|odd|even  校验 (默认 none)\n"
                       "  --stop 1|2              停止位 (默认 1)\n"
                       "  --station N             站地址 1~247 (默认 1)\n"
                       "  --timeout 毫秒          应答超时 (默认 1000; scan 按波特率确定)\n"
                       "  --help                  帮助\n"
                       "退出码: 0 完成, 1 模块或线路错误, 2 用法或文件错误。\n";

bool takesValue(const QString &name)
{
    static const QStringList names = {"--port",    "--baud",     "--parity", "--stop",  "--station",
                                      "--timeout", "--interval", "--count",  "--ports", "--rates"};
    return names.contains(name);
}

bool parseInt(const QString &text, int lo, int hi, int &out)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < lo || v > hi) return false;
    out = v;
    return true;
}

} // namespace

const QList<int> &SupportedRates()
{
    static const QList<int> rates = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    return rates;
}

bool IsCommand(const QString &command)
{
    for (const CommandHelp &c : kCommands)
        if (command == QLatin1String(c.name)) return true;
    return false;
}

QString HelpText(const QString &command)
{
    for (const CommandHelp &c : kCommands)
        if (command == QLatin1String(c.name))
            return QStringLiteral("用法: %1\n\n%2\n\n%3")
                .arg(QString::fromUtf8(c.usage), QString::fromUtf8(c.text), QString::fromUtf8(kCommon));
    QString text =
        QStringLiteral("kv7310ctl: 在命令行上读取、记录、备份、克隆和查找 KV7310 模块。\n\n子命令:\n");
    for (const CommandHelp &c : kCommands)
        text += QStringLiteral("  %1\n").arg(QString::fromUtf8(c.usage));
    text += QStringLiteral("\n各子命令的说明: kv7310ctl 子命令 --help\n\n") + QString::fromUtf8(kCommon);
    return text;
}

bool ParseArguments(const QStringList &args, Options &opt, QString &error)
{
    opt.line.timeoutMs = 1000;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString arg = args.at(i);
        QString value;
        bool hasValue = false;
        if (arg.startsWith(QLatin1String("--")) && arg.contains(u'=')) {
            value = arg.mid(arg.indexOf(u'=') + 1);
            arg = arg.left(arg.indexOf(u'='));
            hasValue = true;
        }
        // --csv takes a file only under watch; elsewhere it selects the output form.
        const bool csvFile = arg == QLatin1String("--csv") && opt.command == QLatin1String("watch");
        if (takesValue(arg) || csvFile) {
            if (!hasValue) {
                if (i + 1 >= args.size()) {
                    error = QStringLiteral("%1 缺少参数").arg(arg);
                    return false;
                }
                value = args.at(++i);
            }
        } else if (hasValue || (arg.startsWith(QLatin1String("-")) && arg.size() > 1)) {
            static const QStringList flags = {"--help", "-h",        "--json",
                                              "--csv",  "--dry-run", "--include-comm"};
            if (!flags.contains(arg) || hasValue) {
                error = QStringLiteral("未知的选项 %1").arg(args.at(i));
                return false;
            }
        }

        const QString bad = QStringLiteral("%1 的参数无效: %2").arg(arg, value);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            opt.help = true;
        } else if (arg == QLatin1String("--json")) {
            opt.json = true;
        } else if (arg == QLatin1String("--dry-run")) {
            opt.dryRun = true;
        } else if (arg == QLatin1String("--include-comm")) {
            opt.includeComm = true;
        } else if (csvFile) {
            opt.csvFile = value;
        } else if (arg == QLatin1String("--csv")) {
            opt.csv = true;
        } else if (arg == QLatin1String("--port")) {
            const qsizetype eq = value.indexOf(u'=');
            if (eq >= 0) {
                // The window's form: a map entry, which also picks that port unless another is given.
                if (!opt.map.takeArguments({arg, value}).isEmpty()) {
                    error = bad;
                    return false;
                }
                if (opt.port.isEmpty()) opt.port = value.left(eq);
            } else {
                opt.port = value;
            }
        } else if (arg == QLatin1String("--baud")) {
            int baud = 0;
            if (!parseInt(value, 1, 1000000, baud) || !SupportedRates().contains(baud)) {
                error = QStringLiteral("不支持的波特率: %1").arg(value);
                return false;
            }
            opt.line.baud = baud;
        } else if (arg == QLatin1String("--parity")) {
            const QString p = value.toLower();
            if (p == QLatin1String("none") || p == QLatin1String("n"))
                opt.line.parity = 'N';
            else if (p == QLatin1String("odd") || p == QLatin1String("o"))
                opt.line.parity = 'O';
            else if (p == QLatin1String("even") || p == QLatin1String("e"))
                opt.line.parity = 'E';
            else {
                error = bad;
                return false;
            }
        } else if (arg == QLatin1String("--stop")) {
            if (!parseInt(value, 1, 2, opt.line.stopBits)) {
                error = bad;
                return false;
            }
        } else if (arg == QLatin1String("--station")) {
            if (!parseInt(value, 1, 247, opt.line.station)) {
                error = bad;
                return false;
            }
        } else if (arg == QLatin1String("--timeout")) {
            if (!parseInt(value, 1, 60000, opt.line.timeoutMs)) {
                error = bad;
                return false;
            }
            opt.timeoutGiven = true;
        } else if (arg == QLatin1String("--interval")) {
            bool ok = false;
            opt.intervalS = value.toDouble(&ok);
            if (!ok || !(opt.intervalS >= 0.01 && opt.intervalS <= 86400)) {
                error = bad;
                return false;
            }
        } else if (arg == QLatin1String("--count")) {
            if (!parseInt(value, 1, 100000000, opt.count)) {
                error = bad;
                return false;
            }
        } else if (arg == QLatin1String("--ports")) {
            opt.scanPorts = value;
        } else if (arg == QLatin1String("--rates")) {
            opt.scanRates = value;
        } else if (opt.command.isEmpty()) {
            opt.command = arg;
        } else {
            opt.names << arg;
        }
    }
    if (!opt.command.isEmpty() && !IsCommand(opt.command)) {
        error = QStringLiteral("未知的子命令 %1").arg(opt.command);
        return false;
    }
    return true;
}

QString ResolvePort(const Options &opt, QString &error)
{
    if (opt.port.isEmpty()) {
        error = QStringLiteral("请用 --port 指定串口 (COMn 或设备路径)");
        return {};
    }
    const int n = PortMap::parsePortName(opt.port);
    if (n != 0) {
        const QString path = opt.map.devicePath(n);
        if (path.isEmpty()) error = QStringLiteral("%1 没有对应的设备").arg(opt.port);
        return path;
    }
    if (!opt.port.contains(u'/')) {
        error = QStringLiteral("串口应为 COMn 或设备路径: %1").arg(opt.port);
        return {};
    }
    return opt.port;
}

void Out(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

void Err(const QString &text)
{
    std::fflush(stdout);
    std::fputs(("kv7310ctl: " + text).toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}
