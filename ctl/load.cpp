#include "commands.h"

#include "document/document.h"
#include "session.h"

#include <QFile>
#include <algorithm>

using namespace RegMap;

namespace {

// What a write changes: the element's words before (if read) and after.
struct Change
{
    Document::Target target;
    std::optional<std::vector<std::uint16_t>> before;
};

QString describe(const Change &c)
{
    const QString to = ValueText(c.target.element, c.target.words);
    if (!c.before) return QStringLiteral("%1 = %2").arg(KeyText(c.target.element), to);
    return QStringLiteral("%1: %2 -> %3")
        .arg(KeyText(c.target.element), ValueText(c.target.element, *c.before), to);
}

// Writes the changes in address order, one request for neighbours that function 10 may take
// together, then reads every written register back. Exit code.
int writeAndVerify(Link &link, std::vector<Change> changes)
{
    std::sort(changes.begin(), changes.end(), [](const Change &a, const Change &b) {
        return a.target.element.address < b.target.element.address;
    });
    for (size_t i = 0; i < changes.size();) {
        const Element &first = changes[i].target.element;
        std::vector<std::uint16_t> words = changes[i].target.words;
        size_t j = i + 1;
        while ((first.row->writeFunctions & Fn::Write10) && j < changes.size() &&
               changes[j].target.element.row == first.row &&
               changes[j].target.element.address == first.address + static_cast<int>(words.size())) {
            words.insert(words.end(), changes[j].target.words.begin(), changes[j].target.words.end());
            ++j;
        }
        if (!link.write(first.address, words)) return LinkFailed(link);
        i = j;
    }
    std::vector<Element> written;
    for (const Change &c : changes)
        written.push_back(c.target.element);
    Snapshot back;
    if (!ReadAll(link, written, back)) return LinkFailed(link);
    int mismatches = 0;
    for (const Change &c : changes) {
        const std::vector<std::uint16_t> got = back.words(c.target.element).value();
        if (got == c.target.words) continue;
        ++mismatches;
        Err(QStringLiteral("回读不符 %1: 写入 %2, 读回 %3")
                .arg(KeyText(c.target.element), ValueText(c.target.element, c.target.words),
                     ValueText(c.target.element, got)));
    }
    return mismatches ? Exit::Module : Exit::Done;
}

bool isComm(const Change &c)
{
    return c.target.element.row->kind == Kind::Comm;
}

// Writes non-communication changes first; communication changes only when asked, and last.
int apply(Link &link, const std::vector<Change> &changes, bool includeComm)
{
    std::vector<Change> plain, comm;
    for (const Change &c : changes)
        (isComm(c) ? comm : plain).push_back(c);
    for (const Change &c : changes)
        if (!isComm(c) || includeComm) Out(describe(c));
    if (!plain.empty())
        if (const int rc = writeAndVerify(link, plain)) return rc;
    if (!comm.empty() && !includeComm) {
        QStringList keys;
        for (const Change &c : comm)
            keys << KeyText(c.target.element);
        Out(QStringLiteral("通信参数未写入 (%1)，需要时加 --include-comm")
                .arg(keys.join(QStringLiteral(", "))));
        comm.clear();
    }
    if (!comm.empty()) {
        if (const int rc = writeAndVerify(link, comm)) return rc;
        Out(QStringLiteral("通信参数已写入，重启模块后生效 (kv7310ctl restart)"));
    }
    return Exit::Done;
}

} // namespace

namespace Commands {

int Load(const Options &opt)
{
    if (opt.names.size() != 1) {
        Err(QStringLiteral("load 需要一个文件名"));
        return Exit::Usage;
    }
    const QString path = opt.names.front();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Err(QStringLiteral("无法读取文件 %1: %2").arg(path, file.errorString()));
        return Exit::Usage;
    }
    QStringList errors;
    const std::vector<Document::Target> targets = Document::Read(file.readAll(), errors);
    if (!errors.isEmpty()) {
        for (const QString &e : errors)
            Err(path + QStringLiteral(": ") + e);
        Err(QStringLiteral("文件有误，未写入任何值"));
        return Exit::Usage;
    }
    Link link;
    if (const int rc = OpenLink(opt, link)) return rc;
    std::vector<Element> elements;
    for (const Document::Target &t : targets)
        elements.push_back(t.element);
    Snapshot current;
    if (!ReadAll(link, elements, current)) return LinkFailed(link);
    std::vector<Change> changes;
    for (const Document::Difference &d : Document::Differences(targets, current))
        changes.push_back({{d.element, d.file}, d.module});
    if (changes.empty()) {
        Out(QStringLiteral("模块与文件一致，无需写入"));
        return Exit::Done;
    }
    if (opt.dryRun) {
        for (const Change &c : changes)
            Out(describe(c) + (isComm(c) && !opt.includeComm
                                   ? QStringLiteral(" (通信参数，需 --include-comm)")
                                   : QString()));
        Out(QStringLiteral("试运行: 未写入任何值"));
        return Exit::Done;
    }
    return apply(link, changes, opt.includeComm);
}

int Set(const Options &opt)
{
    if (opt.names.isEmpty()) {
        Err(QStringLiteral("set 需要 名称=值"));
        return Exit::Usage;
    }
    std::vector<Change> changes;
    bool bad = false;
    for (const QString &arg : opt.names) {
        const qsizetype eq = arg.indexOf(u'=');
        const QString name = eq < 0 ? arg : arg.left(eq);
        const std::optional<Element> e = Document::FindKey(name);
        QString why;
        if (eq < 0)
            why = QStringLiteral("应为 名称=值");
        else if (!e)
            why = QStringLiteral("未知的名称");
        else if (!IsWritable(*e))
            why = QStringLiteral("只读");
        else if (const auto words = Document::EncodeValue(*e, Document::ArgumentValue(*e, arg.mid(eq + 1)), why, Document::Source::CommandLine))
            changes.push_back({{*e, *words}, std::nullopt});
        if (!why.isEmpty()) {
            Err(name + QStringLiteral(": ") + why);
            bad = true;
        }
    }
    if (bad) return Exit::Usage;
    Link link;
    if (const int rc = OpenLink(opt, link)) return rc;
    // Named on the command line, a communication setting is meant to be written.
    return apply(link, changes, true);
}

} // namespace Commands
