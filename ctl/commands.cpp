/*
 * Holds the table of subcommands and the handlers for read, dump, get and restart. A handler
 * checks its arguments before OpenLink, so a usage error never opens the port, and then returns an
 * exit code from the Exit namespace. Results go to standard output and messages to standard error,
 * so the output can be piped. With several stations one Link is reused and pointed at each address
 * in turn; a station that fails is recorded as an outcome and the others are still read, and
 * StationSummary turns the outcomes into the exit code.
 */
#include "commands.h"

#include "document/document.h"
#include "files.h"
#include "folder.h"
#include "session.h"
#include "settings/settings.h"
#include "stations.h"
#include "table.h"

#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>

using namespace RegMap;

namespace {

// JSON of one reading: the keys with their units, and what made a value null.
QByteArray readingJson(const LiveValues &live, std::optional<int> station)
{
    // Keys and values are parallel lists, so whatever is added to one must be added to the other
    // at the same end: status goes last, station first. With no station given, as for a single
    // module, the object has no station key.
    QStringList keys = live.unitKeys();
    QList<QJsonValue> values;
    for (int i = 0; i < keys.size(); ++i)
        values << live.json(i);
    const QStringList faults = live.faults();
    values << (faults.isEmpty() ? Document::StatusOk() : Document::FaultStatus(faults));
    keys << QStringLiteral("status");
    if (station) {
        keys.prepend(QStringLiteral("station"));
        values.prepend(*station);
    }
    return Document::ObjectText(keys, values);
}

// The live values of every station of --stations: one table with a column per station, one JSON
// array, or one CSV with a station column. A station that does not answer gets "-", nulls or an
// empty row with the reason.
int readStations(const Options &opt, Link &link, const LiveValues &selection)
{
    // Both vectors get one entry per station, answered or not, so index k means the same station
    // in each. The output code below depends on that.
    std::vector<LiveValues> readings;
    std::vector<StationOutcome> outcomes;
    // Taken once before the first read, so the CSV rows of all stations carry the same time and
    // can be matched.
    const QDateTime at = QDateTime::currentDateTime();
    for (const int station : opt.stations) {
        link.setStation(station);
        // Each station reads into its own copy; `selection` itself is never read into and keeps
        // serving below as the source of names and captions.
        readings.push_back(selection);
        const bool ok = readings.back().read(link);
        // The return value is dropped on purpose here: one silent station must not end the
        // command. Its reason is kept in the outcome instead.
        if (!ok) LinkFailed(link);
        outcomes.push_back({station, ok ? QString() : link.error()});
    }
    // An empty failure text is the only sign of success, so link.error() has to be non-empty after
    // a failed read.
    const auto answered = [&](size_t k) { return outcomes[k].failure.isEmpty(); };
    if (opt.json) {
        QByteArrayList objects;
        for (size_t k = 0; k < readings.size(); ++k) {
            if (answered(k)) {
                objects << readingJson(readings[k], outcomes[k].station);
                continue;
            }
            // This station was not read, so its keys are the plain ones, while an answered station
            // uses unitKeys(). Each key still gets a null, and the reason stands under status.
            const QStringList keys = selection.keys();
            QList<QJsonValue> values(keys.size(), QJsonValue(QJsonValue::Null));
            objects << Document::ObjectText(
                QStringList{QStringLiteral("station")} + keys + QStringList{QStringLiteral("status")},
                QList<QJsonValue>{outcomes[k].station} + values + QList<QJsonValue>{outcomes[k].failure});
        }
        for (QByteArray &o : objects)
            o.chop(1); // its line break goes after the comma
        OutBytes("[\n" + objects.join(",\n") + "\n]\n");
    } else if (opt.csv) {
        // Analog columns carry the unit in their name only while every station agrees on it.
        QStringList header;
        // The first station that answered sets the header, and any other that disagrees turns it
        // back to the plain keys. It cannot turn into unit names again: if station 1 has one unit,
        // station 2 another and station 3 that of station 1, the comparison at station 3 only
        // assigns the plain keys once more.
        for (size_t k = 0; k < readings.size(); ++k)
            if (answered(k)) {
                if (header.isEmpty())
                    header = readings[k].unitKeys();
                else if (header != readings[k].unitKeys())
                    header = selection.keys();
            }
        // Reached when no station answered; the rows of failures still need a header with the
        // right number of columns.
        if (header.isEmpty()) header = selection.keys();
        OutBytes(WithStation(Document::CsvHeader(header), QStringLiteral("station")));
        for (size_t k = 0; k < readings.size(); ++k) {
            // The list made from header.size() holds that many empty optionals, so the row of a
            // failed station has as many columns as the others and its status lands in the last
            // one.
            const QByteArray row =
                answered(k)
                    ? LogRow(readings[k], at)
                    : Document::CsvRow(at, QList<std::optional<double>>(header.size()), outcomes[k].failure);
            OutBytes(WithStation(row, QString::number(outcomes[k].station)));
        }
    } else {
        Table table;
        QStringList head{QCoreApplication::translate("Ctl", "名称"),
                         QCoreApplication::translate("Ctl", "说明")};
        for (const StationOutcome &o : outcomes)
            head << QCoreApplication::translate("Ctl", "站 %1").arg(o.station);
        table.add(head);
        const QStringList keys = selection.keys();
        const QStringList captions = selection.captions();
        for (int i = 0; i < keys.size(); ++i) {
            // One row per value and one column per station, in the order of `outcomes`, which also
            // made the heading.
            QStringList row{keys[i], captions[i]};
            for (size_t k = 0; k < readings.size(); ++k)
                row << (answered(k) ? readings[k].texts().value(i) : QStringLiteral("-"));
            table.add(row);
        }
        Out(table.text());
    }
    return StationSummary(outcomes);
}

} // namespace

QByteArray WithStation(const QByteArray &line, const QString &station)
{
    // The time, first, never holds a comma.
    const qsizetype comma = line.indexOf(',');
    return line.left(comma + 1) + Document::CsvField(station).toUtf8() + ',' + line.mid(comma + 1);
}

namespace Commands {

int Read(const Options &opt)
{
    // The names are checked by SelectLive before the port is opened. The link is then used for one
    // station or handed to readStations, which does its own reading and output.
    LiveValues live;
    if (!SelectLive(opt, live)) return Exit::Usage;
    Link link;
    if (const int rc = OpenLink(opt, link)) return rc;
    if (SeveralStations(opt)) return readStations(opt, link, live);
    if (!live.read(link)) return LinkFailed(link);
    if (opt.json) {
        OutBytes(readingJson(live, std::nullopt));
    } else if (opt.csv) {
        OutBytes(Document::CsvHeader(live.unitKeys()));
        // Here the time is taken after the read, since there is only one row to stamp.
        OutBytes(LogRow(live, QDateTime::currentDateTime()));
    } else {
        Table table;
        const QStringList keys = live.keys();
        const QStringList texts = live.texts();
        const QStringList captions = live.captions();
        for (int i = 0; i < keys.size(); ++i)
            table.add({keys[i], captions[i], texts[i]});
        Out(table.text());
    }
    return Exit::Done;
}

int Dump(const Options &opt)
{
    // Backs up either one station to a file or standard output, or several to a folder. Both paths
    // read everything before writing anything, so a module that fails halfway leaves no partial
    // document behind.
    if (opt.names.size() > 1) {
        Err(QCoreApplication::translate("Ctl", "dump 只接受一个文件名"));
        return Exit::Usage;
    }
    // Several documents cannot share one stream, so standard output, named or by default, is
    // refused before the port is opened.
    if (SeveralStations(opt) && (opt.names.isEmpty() || opt.names.front() == QLatin1String("-"))) {
        Err(QCoreApplication::translate("Ctl", "dump --stations 需要一个文件夹名"));
        return Exit::Usage;
    }
    const QString path = opt.names.isEmpty() ? QStringLiteral("-") : opt.names.front();
    Link link;
    if (const int rc = OpenLink(opt, link)) return rc;
    if (!SeveralStations(opt)) {
        Snapshot snapshot;
        if (!ReadAll(link, Document::DumpElements(), snapshot)) return LinkFailed(link);
        QString error;
        if (!WriteOutputFile(path, Document::Write(snapshot), error)) {
            Err(error);
            Err(QCoreApplication::translate("Ctl", "备份未完成"));
            // A failed write counts as a module error, code 1, not as a usage error, although the
            // module itself answered.
            return Exit::Module;
        }
        // Nothing is reported when the document went to standard output.
        if (path != QLatin1String("-"))
            Err(QCoreApplication::translate("Ctl", "已备份到 %1 (%2 次读取)")
                    .arg(path)
                    .arg(link.transactions()));
        return Exit::Done;
    }
    // Every station read first; the folder then gets the documents of those that answered at once.
    std::vector<FolderFile> files;
    std::vector<StationOutcome> outcomes;
    for (const int station : opt.stations) {
        link.setStation(station);
        Snapshot snapshot;
        if (!ReadAll(link, Document::DumpElements(), snapshot)) {
            // The failed station gets an outcome but no file, so `files` may be shorter than
            // `outcomes`; the two must not be indexed together.
            LinkFailed(link);
            outcomes.push_back({station, link.error()});
            continue;
        }
        files.push_back({StationFileName(station), Document::Write(snapshot)});
        outcomes.push_back({station, QString()});
    }
    // When no station answered, the folder is not touched and no success is reported. The summary
    // below still runs.
    if (!files.empty()) {
        QString error;
        if (!WriteFolder(path, files, error)) {
            Err(error);
            Err(QCoreApplication::translate("Ctl", "备份未完成, 文件夹 %1 未改动").arg(path));
            // Returns without the station summary: with the folder not written, listing stations
            // as done would mislead.
            return Exit::Module;
        }
        Err(QCoreApplication::translate("Ctl", "已备份 %1 个站到 %2 (%3 次读取)")
                .arg(files.size())
                .arg(path)
                .arg(link.transactions()));
    }
    return StationSummary(outcomes);
}

int Get(const Options &opt)
{
    if (opt.names.isEmpty()) {
        Err(QCoreApplication::translate("Ctl", "get 需要名称"));
        return Exit::Usage;
    }
    std::vector<Element> elements;
    for (const QString &name : opt.names) {
        const std::optional<Element> e = Document::FindKey(name);
        // An element whose row has no read function cannot be fetched, and is reported just like a
        // name that does not exist. One bad name refuses the whole command, before anything is
        // read.
        if (!e || e->row->readFunction == 0) {
            Err(name + QCoreApplication::translate("Ctl", ": 未知的名称"));
            return Exit::Usage;
        }
        elements.push_back(*e);
    }
    Link link;
    if (const int rc = OpenLink(opt, link)) return rc;
    // The handler body runs once per station and returns an exit code for it; ForEachStation makes
    // the command's result from these.
    return ForEachStation(opt, link, [&](int station, QString &) {
        Snapshot snapshot;
        if (!ReadAll(link, elements, snapshot)) return LinkFailed(link);
        // Over several stations each line begins with its station: "2:ch1=25.3".
        const QString prefix = SeveralStations(opt) ? QStringLiteral("%1:").arg(station) : QString();
        // Lines come out in the order the names were typed. value() is called without a test, so
        // this relies on a successful ReadAll having stored the words of each element asked for.
        for (const Element &e : elements)
            Out(prefix + KeyText(e) + u'=' + ValueText(e, snapshot.words(e).value()));
        return Exit::Done;
    });
}

int Restart(const Options &opt)
{
    if (!opt.names.isEmpty()) {
        Err(QCoreApplication::translate("Ctl", "restart 不接受参数"));
        return Exit::Usage;
    }
    // The guard is the word that is written to the restart register, not a test made here. It is
    // read from the settings before the port is opened.
    const std::uint16_t guard = Settings::RestartGuard(ToolSettings());
    Link link;
    if (const int rc = OpenLink(opt, link)) return rc;
    const std::uint16_t value[] = {guard};
    // The lookup is used without a null test, so the register map must keep an entry named
    // "restart". Success means only that the write succeeded; nothing is read back to see whether
    // the module came up again.
    if (!link.write(Find("restart")->address, value)) return LinkFailed(link);
    Out(QCoreApplication::translate("Ctl", "已发送重启命令"));
    return Exit::Done;
}

} // namespace Commands

namespace {
// The option groups shared by the commands that talk to a module. Opt::Stations is left out, so
// each command has to add it: restart does not, and --stations is refused there. sniff does not
// use this set, as it takes a serial line only and no station, --rs485 or --stats.
constexpr unsigned Bus = Opt::Port | Opt::Line | Opt::Rs485 | Opt::Station | Opt::Stats | Opt::Trace;
} // namespace

// clang-format off
const Command kCommands[] = {
    {"ports", "kv7310ctl ports",
     QT_TRANSLATE_NOOP("Ctl", "列出 COM 编号、对应的设备以及 /dev/serial/by-id 名称。"),
     Opt::Port, Commands::Ports},
    {"read", QT_TRANSLATE_NOOP("Ctl", "kv7310ctl read [名称...] [--json | --csv]"),
     QT_TRANSLATE_NOOP("Ctl", "读取实时值: CH1~CH8、模块温度、各通道电阻、原始 AD 值及按模拟量类型换算的模拟量。"),
     Bus | Opt::Stations | Opt::Json | Opt::CsvOut, Commands::Read},
    {"watch", QT_TRANSLATE_NOOP("Ctl", "kv7310ctl watch [名称...] [--interval 秒] [--count N] [--csv 文件 [--append | --force]]"),
     QT_TRANSLATE_NOOP("Ctl", "按间隔记录实时值 (默认 CH1~CH8) 为 CSV: ISO 时间戳、数值、状态列; 故障或无应答时数值为空，退出码为 1。"
     "Ctrl-C 结束 (退出码 130)，文件保持完整。"),
     Bus | Opt::Stations | Opt::Interval | Opt::Count | Opt::CsvFile | Opt::Append | Opt::Force,
     Commands::Watch},
    {"dump", QT_TRANSLATE_NOOP("Ctl", "kv7310ctl dump [文件 | -]"),
     QT_TRANSLATE_NOOP("Ctl", "把全部设置与校准值连同模块 ID 写成 JSON 文档 (不给文件或给 - 则输出到标准输出)。"
     "写入失败时原有文件保持不变。"),
     Bus | Opt::Stations, Commands::Dump},
    {"load", QT_TRANSLATE_NOOP("Ctl", "kv7310ctl load 文件 [--dry-run] [--include-comm] [--include-station]"),
     QT_TRANSLATE_NOOP("Ctl", "先检查整个文件，只写入与模块不同的值并逐一回读核对。通信参数仅在 --include-comm 时最后写入，"
     "重启模块后生效; 站地址保持目标模块的，除非加 --include-station。"),
     Bus | Opt::Stations | Opt::DryRun | Opt::IncludeComm | Opt::IncludeStation, Commands::Load},
    {"set", QT_TRANSLATE_NOOP("Ctl", "kv7310ctl set 名称=值..."),
     QT_TRANSLATE_NOOP("Ctl", "写入设置或校准值并回读核对，例如 set offset1=0.5 sensor_type=PT1000 sensor_enable2=off。"),
     Bus | Opt::Stations, Commands::Set},
    {"get", QT_TRANSLATE_NOOP("Ctl", "kv7310ctl get 名称..."),
     QT_TRANSLATE_NOOP("Ctl", "读取指定寄存器，每行输出 名称=值。"),
     Bus | Opt::Stations, Commands::Get},
    {"restart", "kv7310ctl restart",
     QT_TRANSLATE_NOOP("Ctl", "重启模块 (保护值取自与调试软件相同的设置 [Module] RestartGuard)。"),
     Bus, Commands::Restart},
    {"scan", QT_TRANSLATE_NOOP("Ctl", "kv7310ctl scan [--ports 列表] [--rates 列表] [--stations 列表]"),
     QT_TRANSLATE_NOOP("Ctl", "按串口、波特率查找模块，站地址取自模块的站地址寄存器，例如 --ports COM1-COM4 --rates 9600,115200。"
     "先问站 0，无应答时问 --station 给定的站；--stations 1-247 逐站询问，列出总线上的每个模块。"),
     Bus | Opt::ScanPorts | Opt::ScanRates | Opt::Stations, Commands::Scan},
    {"sniff", "kv7310ctl sniff [--json] [--raw]",
     QT_TRANSLATE_NOOP("Ctl", "只听不发: 监听线路上任一主站 (PLC、SCADA、调试软件) 的通信，按寄存器名称逐条输出请求与应答: "
     "时间、站、功能码、寄存器与数值、应答时间及问题 (无应答、CRC错误、异常、应答站号不符、帧前静默不足)。"
     "串口以只读方式打开，绝不发送; --timeout 为判定无应答的时长。Ctrl-C 结束，统计输出到标准错误。"),
     Opt::SerialPort | Opt::Line | Opt::Json | Opt::Raw | Opt::Trace, Commands::Sniff},
};
// clang-format on

std::span<const Command> CommandTable()
{
    // The order of the table is the order of the general help. The array is static, so the
    // pointers FindCommand takes from this span stay valid.
    return kCommands;
}
