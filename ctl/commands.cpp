#include "commands.h"

#include "document.h"
#include "live.h"
#include "settings.h"
#include "table.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSettings>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace RegMap;

namespace {

// The window's own store (~/.config/kv7310tool/kv7310tool.conf): ports and guard values agree.
QSettings &toolSettings()
{
    static QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("kv7310tool"),
                           QStringLiteral("kv7310tool"));
    return store;
}

// Exit::Done when the port is open; a port the arguments do not name is a usage error.
int openLink(const Options &opt, Link &link)
{
    QString error;
    LineSettings line = opt.line;
    line.device = ResolvePort(opt, error);
    if (line.device.isEmpty()) {
        Err(error);
        return Exit::Usage;
    }
    if (!link.open(line)) {
        Err(link.error());
        return Exit::Module;
    }
    return Exit::Done;
}

int linkFailed(const Link &link)
{
    const LineSettings &l = link.line();
    Err(QStringLiteral("%1 (%2, %3 %4%5%6, 站 %7)")
            .arg(link.error(), l.device)
            .arg(l.baud)
            .arg(8)
            .arg(QChar::fromLatin1(l.parity))
            .arg(l.stopBits)
            .arg(l.station));
    return Exit::Module;
}

QString csvField(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n')) return text;
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString csvLine(const QStringList &fields)
{
    QStringList out;
    for (const QString &f : fields)
        out << csvField(f);
    return out.join(u',');
}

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
    return QStringLiteral("%1: %2 -> %3").arg(KeyText(c.target.element), ValueText(c.target.element, *c.before), to);
}

// Writes the changes in address order, one request for neighbours that function 10 may take
// together, then reads every written register back. Exit code.
int writeAndVerify(Link &link, std::vector<Change> changes)
{
    std::sort(changes.begin(), changes.end(),
              [](const Change &a, const Change &b) { return a.target.element.address < b.target.element.address; });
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
        if (!link.write(first.address, words)) return linkFailed(link);
        i = j;
    }
    std::vector<Element> written;
    for (const Change &c : changes)
        written.push_back(c.target.element);
    Snapshot back;
    if (!ReadAll(link, written, back)) return linkFailed(link);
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
        Out(QStringLiteral("通信参数未写入 (%1)，需要时加 --include-comm").arg(keys.join(QStringLiteral(", "))));
        comm.clear();
    }
    if (!comm.empty()) {
        if (const int rc = writeAndVerify(link, comm)) return rc;
        Out(QStringLiteral("通信参数已写入，重启模块后生效 (kv7310ctl restart)"));
    }
    return Exit::Done;
}

// SIGINT and SIGTERM end a watch between two samples; the pipe wakes its wait at once.
int g_wakeFd = -1;
volatile std::sig_atomic_t g_stop = 0;

void onStop(int)
{
    g_stop = 1;
    if (g_wakeFd >= 0) {
        const char c = 1;
        [[maybe_unused]] const ssize_t n = ::write(g_wakeFd, &c, 1);
    }
}

// Waits up to `ms` or until a stop signal; false once stopped.
bool waitOrStop(int readFd, qint64 ms)
{
    if (g_stop) return false;
    if (ms > 0) {
        pollfd p{readFd, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(ms));
    }
    return !g_stop;
}

} // namespace

namespace Commands {

int Read(const Options &opt)
{
    LiveValues live;
    QString error;
    if (!live.select(opt.names, error)) {
        Err(error);
        return Exit::Usage;
    }
    Link link;
    if (const int rc = openLink(opt, link)) return rc;
    if (!live.read(link)) return linkFailed(link);
    const QStringList keys = live.keys();
    const QStringList texts = live.texts();
    if (opt.json) {
        QJsonObject doc;
        for (int i = 0; i < keys.size(); ++i)
            doc.insert(keys[i], live.json(i));
        std::fputs(QJsonDocument(doc).toJson(QJsonDocument::Indented).constData(), stdout);
    } else if (opt.csv) {
        Out(csvLine(keys));
        Out(csvLine(texts));
    } else {
        Table table;
        const QStringList captions = live.captions();
        for (int i = 0; i < keys.size(); ++i)
            table.add({keys[i], captions[i], texts[i]});
        Out(table.text());
    }
    return Exit::Done;
}

int Watch(const Options &opt)
{
    LiveValues live;
    QString error;
    if (!live.select(opt.names, error)) {
        Err(error);
        return Exit::Usage;
    }
    std::FILE *file = stdout;
    if (!opt.csvFile.isEmpty()) {
        file = std::fopen(QFile::encodeName(opt.csvFile).constData(), "w");
        if (!file) {
            Err(QStringLiteral("无法写入文件 %1: %2").arg(opt.csvFile, QString::fromLocal8Bit(std::strerror(errno))));
            return Exit::Usage;
        }
    }
    Link link;
    if (const int rc = openLink(opt, link)) {
        if (file != stdout) std::fclose(file);
        return rc;
    }
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return Exit::Module;
    g_wakeFd = pipeFds[1];
    struct sigaction sa = {};
    sa.sa_handler = onStop;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);

    // Whole lines only, flushed at once: whatever ends the process leaves a complete file.
    auto writeLine = [file](const QStringList &fields) {
        const QByteArray line = csvLine(fields).toUtf8() + '\n';
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), file);
        std::fflush(file);
    };
    writeLine(QStringList{QStringLiteral("time")} + live.keys());
    const qint64 intervalMs = static_cast<qint64>(opt.intervalS * 1000);
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    int rows = 0;
    int failures = 0;
    for (qint64 k = 0; !g_stop && (opt.count == 0 || rows < opt.count); ++k) {
        // Samples keep to the interval's grid; one that overran skips the slots it missed.
        const qint64 due = start + k * intervalMs;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (now > due + intervalMs) continue;
        if (!waitOrStop(pipeFds[0], due - now)) break;
        const QDateTime at = QDateTime::currentDateTime();
        const QString stamp = at.toOffsetFromUtc(at.offsetFromUtc()).toString(Qt::ISODateWithMs);
        if (live.read(link)) {
            writeLine(QStringList{stamp} + live.texts());
        } else {
            ++failures;
            linkFailed(link);
            writeLine(QStringList{stamp} + QStringList(live.keys().size(), QString()));
        }
        ++rows;
    }
    if (file != stdout) {
        std::fclose(file);
        Err(QStringLiteral("已记录 %1 行到 %2").arg(rows).arg(opt.csvFile));
    }
    g_wakeFd = -1;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return failures ? Exit::Module : Exit::Done;
}

int Dump(const Options &opt)
{
    if (opt.names.size() > 1) {
        Err(QStringLiteral("dump 只接受一个文件名"));
        return Exit::Usage;
    }
    Link link;
    if (const int rc = openLink(opt, link)) return rc;
    Snapshot snapshot;
    if (!ReadAll(link, Document::DumpElements(), snapshot)) return linkFailed(link);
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
    if (const int rc = openLink(opt, link)) return rc;
    std::vector<Element> elements;
    for (const Document::Target &t : targets)
        elements.push_back(t.element);
    Snapshot current;
    if (!ReadAll(link, elements, current)) return linkFailed(link);
    // Settings and calibration first, then the communication settings: the order they are written in.
    std::vector<Change> changes;
    for (const bool comm : {false, true})
        for (const Document::Target &t : targets) {
            const auto before = current.words(t.element);
            if (before != t.words && (t.element.row->kind == Kind::Comm) == comm) changes.push_back({t, before});
        }
    if (changes.empty()) {
        Out(QStringLiteral("模块与文件一致，无需写入"));
        return Exit::Done;
    }
    if (opt.dryRun) {
        for (const Change &c : changes)
            Out(describe(c) + (isComm(c) && !opt.includeComm ? QStringLiteral(" (通信参数，需 --include-comm)")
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
        const std::optional<Element> e = Find(name.toStdString());
        QString why;
        if (eq < 0)
            why = QStringLiteral("应为 名称=值");
        else if (!e)
            why = QStringLiteral("未知的名称");
        else if (!IsWritable(*e))
            why = QStringLiteral("只读");
        else if (const auto words = EncodeValue(*e, ArgumentValue(*e, arg.mid(eq + 1)), why))
            changes.push_back({{*e, *words}, std::nullopt});
        if (!why.isEmpty()) {
            Err(name + QStringLiteral(": ") + why);
            bad = true;
        }
    }
    if (bad) return Exit::Usage;
    Link link;
    if (const int rc = openLink(opt, link)) return rc;
    // Named on the command line, a communication setting is meant to be written.
    return apply(link, changes, true);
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
    if (const int rc = openLink(opt, link)) return rc;
    Snapshot snapshot;
    if (!ReadAll(link, elements, snapshot)) return linkFailed(link);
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
    const std::uint16_t guard = Settings::RestartGuard(toolSettings());
    Link link;
    if (const int rc = openLink(opt, link)) return rc;
    const std::uint16_t value[] = {guard};
    if (!link.write(Find("restart")->address, value)) return linkFailed(link);
    Out(QStringLiteral("已发送重启命令"));
    return Exit::Done;
}

} // namespace Commands

QSettings &ToolSettings()
{
    return toolSettings();
}
