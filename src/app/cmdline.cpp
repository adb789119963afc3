/*
 * Turns the program's arguments into a CommandLine, and that together with the stored settings
 * into the start-up options. ParseCommandLine() goes through the arguments once, left to right,
 * and returns at the first help, version or error, so whatever follows is not looked at. Options
 * it does not handle itself are checked against the toolkit's table and passed over. For the ports
 * it only collects the texts; MainOptionsFrom() builds the map that is used.
 */
#include "app/cmdline.h"

#include "net/netaddress.h"
#include "serial/portmap.h"
#include <QCoreApplication>

#include <array>

namespace {

struct ToolkitOption
{
    const char *name;
    // The value may be joined with = or be the next argument; a flag without one is refused when
    // written with =.
    bool takesValue;
};

// The options QGuiApplication and QApplication take themselves; they may start with - or --.
constexpr std::array kToolkitOptions{
    ToolkitOption{"platform", true},        ToolkitOption{"platformpluginpath", true},
    ToolkitOption{"platformtheme", true},   ToolkitOption{"plugin", true},
    ToolkitOption{"qwindowgeometry", true}, ToolkitOption{"qwindowicon", true},
    ToolkitOption{"qwindowtitle", true},    ToolkitOption{"display", true},
    ToolkitOption{"geometry", true},        ToolkitOption{"style", true},
    ToolkitOption{"stylesheet", true},      ToolkitOption{"session", true},
    ToolkitOption{"reverse", false},        ToolkitOption{"widgetcount", false},
    ToolkitOption{"nograb", false},         ToolkitOption{"dograb", false},
    ToolkitOption{"sync", false},
};

// Matches the whole name, case included; the caller has already taken off the dashes and any
// =value. Null for a name the table lacks.
const ToolkitOption *toolkitOption(QStringView name)
{
    for (const ToolkitOption &o : kToolkitOptions)
        if (name == QLatin1String(o.name)) return &o;
    return nullptr;
}

// Starts from a fresh CommandLine, so nothing parsed before the error reaches the caller.
CommandLine usageError(const QString &text)
{
    CommandLine cl;
    cl.action = CommandLine::Action::Error;
    cl.error = text;
    return cl;
}

} // namespace

// Expects the program's name in args[0]. Repeated --port and --open-log add up, while a later
// --first-baud replaces an earlier one.
CommandLine ParseCommandLine(const QStringList &args)
{
    CommandLine cl;
    // The branches that take a separate value move i on themselves, so that the value is not
    // parsed as an argument of its own.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            cl.action = CommandLine::Action::Help;
            return cl;
        }
        if (arg == QLatin1String("--version")) {
            cl.action = CommandLine::Action::Version;
            return cl;
        }
        if (arg == QLatin1String("--autodetect")) {
            cl.autoDetect = true;
            continue;
        }
        if (arg == QLatin1String("--port") || arg.startsWith(QLatin1String("--port="))) {
            // The mapping keeps the form it was typed in: one string for --port=COM1=/dev/x, two
            // for --port COM1=/dev/x.
            QStringList mapping{arg};
            if (arg == QLatin1String("--port")) {
                if (i + 1 >= args.size())
                    return usageError(QCoreApplication::translate("App", "选项 \"%1\" 缺少参数").arg(arg));
                mapping << args.at(++i);
            }
            // A scratch map only judges the text; the real one is built once the settings are read.
            PortMap scratch;
            const QStringList bad = scratch.takeArguments(mapping);
            const QString target = mapping.last().section(u'=', 1);
            QString why;
            if (!bad.isEmpty() && NetAddress::IsNetwork(target) && !NetAddress::Parse(target, &why))
                return usageError(QCoreApplication::translate("CommandLine", "无法识别的网络地址 \"%1\": %2")
                                      .arg(target, why));
            if (!bad.isEmpty())
                return usageError(
                    QCoreApplication::translate(
                        "App", "无法识别的串口对应 \"%1\"，应为 --port COMn=路径（n 为 1 到 100）")
                        .arg(mapping.join(u' ')));
            cl.portArgs << mapping;
            continue;
        }
        if (arg == QLatin1String("--open-log") || arg.startsWith(QLatin1String("--open-log="))) {
            // The files that follow, up to the next option: the days of one split log.
            if (arg != QLatin1String("--open-log"))
                cl.openLogs << arg.mid(QStringLiteral("--open-log=").size());
            // Stops at the first argument with a leading dash: --open-log a.csv b.csv --autodetect
            // takes two files. A file named -x.csv has to be joined, as --open-log=-x.csv, or
            // given with a path in front.
            while (i + 1 < args.size() && !args.at(i + 1).startsWith(u'-'))
                cl.openLogs << args.at(++i);
            // An --open-log= with nothing behind it leaves an empty name in the list, which counts
            // as a missing value like an empty list does.
            if (cl.openLogs.isEmpty() || cl.openLogs.contains(QString()))
                return usageError(QCoreApplication::translate("App", "选项 \"%1\" 缺少参数")
                                      .arg(QStringLiteral("--open-log")));
            continue;
        }
        if (arg == QLatin1String("--first-baud") || arg.startsWith(QLatin1String("--first-baud="))) {
            // For the bare option mid() starts past the end and gives an empty string, which the
            // next argument then replaces.
            QString rate = arg.mid(QStringLiteral("--first-baud=").size());
            if (arg == QLatin1String("--first-baud")) {
                if (i + 1 >= args.size())
                    return usageError(QCoreApplication::translate("App", "选项 \"%1\" 缺少参数").arg(arg));
                rate = args.at(++i);
            }
            // The rate must match an entry of the list character for character, so toInt() below
            // only sees text from that list.
            const QStringList rates = QString::fromLatin1(PanelBaudRates()).split(u'|');
            if (!rates.contains(rate))
                return usageError(QCoreApplication::translate("App", "无法识别的波特率 \"%1\"，应为 %2 之一")
                                      .arg(rate, rates.join(u'、')));
            cl.firstBaud = rate.toInt();
            continue;
        }
        // A lone dash counts as surplus too; whatever passes has a dash and at least one more
        // character.
        if (!arg.startsWith(u'-') || arg.size() < 2)
            return usageError(QCoreApplication::translate("App", "多余的参数 \"%1\"").arg(arg));

        // One dash or two lead to the same name: --style=fusion gives style with joined set,
        // -style fusion gives style with the value still to come. The name is a view into arg, so
        // it must not outlive it.
        QStringView name = QStringView(arg).mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype eq = name.indexOf(u'=');
        const bool joined = eq >= 0;
        if (joined) name = name.left(eq);
        const ToolkitOption *opt = toolkitOption(name);
        if (!opt || (joined && !opt->takesValue))
            return usageError(QCoreApplication::translate("App", "未知选项 \"%1\"").arg(arg));
        // The order of the conditions matters: i moves on only for an option whose value is the
        // next argument. Without that step the value would be refused as surplus in the next
        // round.
        if (opt->takesValue && !joined && ++i >= args.size())
            return usageError(QCoreApplication::translate("App", "选项 \"%1\" 缺少参数").arg(arg));
    }
    return cl;
}

QString UsageText()
{
    return QCoreApplication::translate(
        "App", "用法: kv7310tool [选项]\n"
               "KV7310 温度模拟量混合变送模块调试软件（Modbus RTU 主站）。\n"
               "\n"
               "选项:\n"
               "  --port COMn=路径   把串口号 COMn 对应到设备路径，可重复，例如\n"
               "                     --port COM1=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0\n"
               "                     或对应到网关: --port COM2=tcp://192.168.1.20:502 (Modbus TCP),\n"
               "                     --port COM3=rtu+tcp://192.168.1.21:4001 (串口服务器透传 RTU)\n"
               "  --autodetect       在串口面板显示\"自动查找\"按钮（自动查找模块的串口和波特率）\n"
               "  --first-baud 速率  还没有记住的波特率时（首次启动）选中的波特率，默认 300\n"
               "  --open-log 文件... 在单独的曲线窗口中打开记录的CSV文件（可一次打开分割的多个文件）\n"
               "  --lang zh|en       界面语言，中文或英文（默认为 帮助 > 语言 所选，否则按系统语言）\n"
               "  -h, --help         显示本帮助后退出\n"
               "  --version          显示版本后退出\n"
               "\n"
               "Linux 下串口号的默认对应: COM1-16 为 /dev/ttyUSB0-15，COM17-32 为 /dev/ttyACM0-15，\n"
               "COM33-64 为 /dev/ttyS0-31。设置文件的 [Ports] 段也可改对应，命令行优先。\n"
               "打开串口需要设备的访问权限，通常要把用户加入 dialout 组。\n");
}

// KV_VERSION has to be a string literal, as it is joined to its neighbours at compile time.
QString VersionText()
{
    return QStringLiteral("kv7310tool " KV_VERSION "\n");
}

MainOptions MainOptionsFrom(const CommandLine &cl, QSettings &settings)
{
    MainOptions options;
    options.autoDetect = cl.autoDetect;
    options.firstBaud = cl.firstBaud;
    options.openLogs = cl.openLogs;
    options.ports.loadOverrides(settings);
    // Has to come after loadOverrides() for its mappings to prevail. The list of refused arguments
    // it returns is not looked at here, since the parser has already tried each mapping on its
    // scratch map.
    options.ports.takeArguments(cl.portArgs); // the command line wins
    return options;
}
