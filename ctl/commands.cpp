#include "commands.h"

#include "document/document.h"
#include "files.h"
#include "session.h"
#include "settings/settings.h"
#include "table.h"

#include <QDateTime>
#include <cstdio>

using namespace RegMap;

namespace Commands {

int Read(const Options &opt)
{
    LiveValues live;
    if (!SelectLive(opt, live)) return Exit::Usage;
    Link link;
    if (const int rc = OpenLink(opt, link)) return rc;
    if (!live.read(link)) return LinkFailed(link);
    if (opt.json) {
        const QStringList keys = live.unitKeys();
        QList<QJsonValue> values;
        for (int i = 0; i < keys.size(); ++i)
            values << live.json(i);
        // As in a log: what made a value null.
        const QStringList faults = live.faults();
        values << (faults.isEmpty() ? Document::StatusOk() : Document::FaultStatus(faults));
        OutBytes(Document::ObjectText(keys + QStringList{QStringLiteral("status")}, values));
    } else if (opt.csv) {
        OutBytes(Document::CsvHeader(live.unitKeys()));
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
    if (opt.names.size() > 1) {
        Err(QStringLiteral("dump 只接受一个文件名"));
        return Exit::Usage;
    }
    const QString path = opt.names.isEmpty() ? QStringLiteral("-") : opt.names.front();
    Link link;
    if (const int rc = OpenLink(opt, link)) return rc;
    Snapshot snapshot;
    if (!ReadAll(link, Document::DumpElements(), snapshot)) return LinkFailed(link);
    QString error;
    if (!WriteOutputFile(path, Document::Write(snapshot), error)) {
        Err(error);
        Err(QStringLiteral("备份未完成"));
        return Exit::Module;
    }
    if (path != QLatin1String("-"))
        Err(QStringLiteral("已备份到 %1 (%2 次读取)").arg(path).arg(link.transactions()));
    return Exit::Done;
}

int Get(const Options &opt)
{
    if (opt.names.isEmpty()) {
        Err(QStringLiteral("get 需要名称"));
        return Exit::Usage;
    }
    std::vector<Element> elements;
    for (const QString &name : opt.names) {
        const std::optional<Element> e = Document::FindKey(name);
        if (!e || e->row->readFunction == 0) {
            Err(name + QStringLiteral(": 未知的名称"));
            return Exit::Usage;
        }
        elements.push_back(*e);
    }
    Link link;
    if (const int rc = OpenLink(opt, link)) return rc;
    Snapshot snapshot;
    if (!ReadAll(link, elements, snapshot)) return LinkFailed(link);
    for (const Element &e : elements)
        Out(KeyText(e) + u'=' + ValueText(e, snapshot.words(e).value()));
    return Exit::Done;
}

int Restart(const Options &opt)
{
    if (!opt.names.isEmpty()) {
        Err(QStringLiteral("restart 不接受参数"));
        return Exit::Usage;
    }
    const std::uint16_t guard = Settings::RestartGuard(ToolSettings());
    Link link;
    if (const int rc = OpenLink(opt, link)) return rc;
    const std::uint16_t value[] = {guard};
    if (!link.write(Find("restart")->address, value)) return LinkFailed(link);
    Out(QStringLiteral("已发送重启命令"));
    return Exit::Done;
}

} // namespace Commands

namespace {
constexpr unsigned Bus = Opt::Port | Opt::Line;
} // namespace

// clang-format off
const Command kCommands[] = {
    {"ports", "kv7310ctl ports",
     "列出 COM 编号、对应的设备以及 /dev/serial/by-id 名称。",
     Opt::Port, Commands::Ports},
    {"read", "kv7310ctl read [名称...] [--json | --csv]",
     "读取实时值: CH1~CH8、模块温度、各通道电阻、原始 AD 值及按模拟量类型换算的模拟量。",
     Bus | Opt::Json | Opt::CsvOut, Commands::Read},
    {"watch", "kv7310ctl watch [名称...] [--interval 秒] [--count N] [--csv 文件 [--append | --force]]",
     "按间隔记录实时值 (默认 CH1~CH8) 为 CSV: ISO 时间戳、数值、状态列; 故障或无应答时数值为空，退出码为 1。"
     "Ctrl-C 结束 (退出码 130)，文件保持完整。",
     Bus | Opt::Interval | Opt::Count | Opt::CsvFile | Opt::Append | Opt::Force, Commands::Watch},
    {"dump", "kv7310ctl dump [文件 | -]",
     "把全部设置与校准值连同模块 ID 写成 JSON 文档 (不给文件或给 - 则输出到标准输出)。"
     "写入失败时原有文件保持不变。",
     Bus, Commands::Dump},
    {"load", "kv7310ctl load 文件 [--dry-run] [--include-comm] [--include-station]",
     "先检查整个文件，只写入与模块不同的值并逐一回读核对。通信参数仅在 --include-comm 时最后写入，"
     "重启模块后生效; 站地址保持目标模块的，除非加 --include-station。",
     Bus | Opt::DryRun | Opt::IncludeComm | Opt::IncludeStation, Commands::Load},
    {"set", "kv7310ctl set 名称=值...",
     "写入设置或校准值并回读核对，例如 set offset1=0.5 sensor_type=PT1000 sensor_enable2=off。",
     Bus, Commands::Set},
    {"get", "kv7310ctl get 名称...",
     "读取指定寄存器，每行输出 名称=值。",
     Bus, Commands::Get},
    {"restart", "kv7310ctl restart",
     "重启模块 (保护值取自与调试软件相同的设置 [Module] RestartGuard)。",
     Bus, Commands::Restart},
    {"scan", "kv7310ctl scan [--ports 列表] [--rates 列表] [--stations 列表]",
     "按串口、波特率查找模块，站地址取自模块的站地址寄存器，例如 --ports COM1-COM4 --rates 9600,115200。"
     "先问站 0，无应答时问 --station 给定的站；--stations 1-247 逐站询问，列出总线上的每个模块。",
     Bus | Opt::ScanPorts | Opt::ScanRates | Opt::ScanStations, Commands::Scan},
};
// clang-format on

std::span<const Command> CommandTable()
{
    return kCommands;
}
