#include "commands.h"

#include "document/document.h"
#include "session.h"
#include "settings/settings.h"
#include "table.h"

#include <QSaveFile>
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
    const QStringList keys = live.keys();
    const QStringList texts = live.texts();
    if (opt.json) {
        QList<QJsonValue> values;
        for (int i = 0; i < keys.size(); ++i)
            values << live.json(i);
        std::fputs(Document::ObjectText(keys, values).constData(), stdout);
    } else if (opt.csv) {
        Out(CsvLine(keys));
        Out(CsvLine(texts));
    } else {
        Table table;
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
    Link link;
    if (const int rc = OpenLink(opt, link)) return rc;
    Snapshot snapshot;
    if (!ReadAll(link, Document::DumpElements(), snapshot)) return LinkFailed(link);
    const QByteArray doc = Document::Write(snapshot);
    if (opt.names.isEmpty()) {
        std::fwrite(doc.constData(), 1, static_cast<size_t>(doc.size()), stdout);
        return Exit::Done;
    }
    QSaveFile file(opt.names.front());
    if (!file.open(QIODevice::WriteOnly) || file.write(doc) != doc.size() || !file.commit()) {
        Err(QStringLiteral("无法写入文件 %1: %2").arg(opt.names.front(), file.errorString()));
        return Exit::Usage;
    }
    Err(QStringLiteral("已备份到 %1 (%2 次读取)").arg(opt.names.front()).arg(link.transactions()));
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
        const std::optional<Element> e = Find(name.toStdString());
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
