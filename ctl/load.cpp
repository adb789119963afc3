/*
 * Writes values to modules, either from a file (Load) or from name=value arguments (Set). Both
 * check their whole input before the line is opened, then give applyChanges() a list of Change for
 * each station; it runs a ConfigJob and sorts the outcomes into a Report. Load first reads the
 * module and keeps only what differs, so its changes carry the old words; Set does not read, so
 * its changes have none. Confirmed values go to stdout during the sorting, and reportFailure()
 * tells on stderr how a failed run left the module.
 */
#include "commands.h"

#include "document/document.h"
#include "files.h"
#include "joblink.h"
#include "services/configjob.h"
#include "session.h"
#include "stations.h"

#include <QCoreApplication>

#include <algorithm>

using namespace RegMap;
using Document::Words;

namespace {

// One value to write: the module's words before (nullopt when not read) and the new words.
struct Change
{
    Element element;
    Words words;
    std::optional<Words> before;
};

QString describe(const Change &c)
{
    const QString to = ValueText(c.element, c.words);
    if (!c.before) return QStringLiteral("%1 = %2").arg(KeyText(c.element), to);
    return QStringLiteral("%1: %2 -> %3").arg(KeyText(c.element), ValueText(c.element, *c.before), to);
}

QString keys(const std::vector<Change> &changes)
{
    QStringList out;
    for (const Change &c : changes)
        out << KeyText(c.element);
    return out.join(QStringLiteral(", "));
}

// What a restore got done: confirmed by a read-back, written without confirmation, not
// written; and why, value by value.
struct Report
{
    QString tag; // "站 N: " ahead of each line, over several stations
    std::vector<Change> confirmed;
    std::vector<Change> unconfirmed;
    std::vector<Change> notWritten;
    QStringList failures;
};

// Tells what a failed run did and did not write; Exit::Module.
int reportFailure(const Link &link, const Report &report)
{
    for (const QString &f : report.failures)
        Err(report.tag + f);
    const LineSettings &l = link.line();
    Err(QCoreApplication::translate("Ctl", "线路: %1, %2, 站 %3").arg(l.device).arg(l.baud).arg(l.station));
    if (!report.confirmed.empty())
        Err(QCoreApplication::translate("Ctl", "已写入并核对: ") + keys(report.confirmed));
    if (!report.unconfirmed.empty())
        Err(QCoreApplication::translate("Ctl", "已发送、未能核对: ") + keys(report.unconfirmed));
    if (!report.notWritten.empty())
        Err(QCoreApplication::translate("Ctl", "未写入: ") + keys(report.notWritten));
    return Exit::Module;
}

// The window's restore: settings and calibration first, then the communication settings, each
// value read back; a value is printed only once its read-back matched.
int applyChanges(Link &link, const std::vector<Change> &changes, const QString &tag, QString &why)
{
    std::vector<Document::Difference> chosen;
    // Change holds the new words before the old ones, while Difference is filled the other way
    // round. The loop over the report turns them back.
    for (const Change &c : changes)
        chosen.push_back({c.element, c.before, c.words});
    JobLink line(link);
    ConfigJob job(line);
    job.startWrite(chosen);
    const QString error = WaitForJob(job);
    Report report;
    report.tag = tag;
    bool commWritten = false;
    for (const ConfigJob::Outcome &o : job.report()) {
        const Change c{o.difference.element, o.difference.file, o.difference.module};
        const QString key = KeyText(c.element);
        switch (o.result) {
        case ConfigJob::Result::Confirmed:
            Out(tag + describe(c));
            report.confirmed.push_back(c);
            // Confirmed values alone count: a communication setting that was sent but not read
            // back does not bring the restart note.
            commWritten = commWritten || Document::IsComm(c.element);
            break;
        // Two cases meet here: the write itself failed, which leaves writeError, or the value read
        // back differs from the one written, and then both are shown.
        case ConfigJob::Result::NotTaken:
            report.notWritten.push_back(c);
            if (!o.writeError.isEmpty())
                report.failures
                    << QCoreApplication::translate("Ctl", "写入 %1 失败: %2").arg(key, o.writeError);
            else
                report.failures << QCoreApplication::translate("Ctl", "回读不符 %1: 写入 %2, 读回 %3")
                                       .arg(key, ValueText(c.element, c.words),
                                            ValueText(c.element, o.readBack.value_or(Words{})));
            break;
        case ConfigJob::Result::Unconfirmed:
            report.unconfirmed.push_back(c);
            report.failures
                << QCoreApplication::translate("Ctl", "%1 已发送，但回读失败: %2").arg(key, o.readError);
            break;
        // No text is added for this value, it only joins the list. If no other outcome gives a
        // reason, the job's own error does so below.
        case ConfigJob::Result::NotWritten:
            report.notWritten.push_back(c);
            break;
        }
    }
    // The job's error is used only when no value gave a reason, so that one trouble is not told
    // twice.
    if (report.failures.isEmpty() && !error.isEmpty()) report.failures << error;
    // Told before the result is decided, so it appears even when another value failed: the
    // confirmed settings still wait for the restart.
    if (commWritten)
        Out(tag + QCoreApplication::translate("Ctl", "通信参数已写入，重启模块后生效 (kv7310ctl restart)"));
    if (report.failures.isEmpty()) return Exit::Done;
    // What the summary over several stations says of this one.
    why = report.failures.front();
    return reportFailure(link, report);
}

} // namespace

namespace Commands {

int Load(const Options &opt)
{
    if (opt.names.size() != 1) {
        Err(QCoreApplication::translate("Ctl", "load 需要一个文件名"));
        return Exit::Usage;
    }
    // One station address written into every module would put them all at one address.
    if (SeveralStations(opt) && opt.includeStation) {
        Err(QCoreApplication::translate("Ctl", "--include-station 不能与 --stations 同用"));
        return Exit::Usage;
    }
    const QString path = opt.names.front();
    QByteArray content;
    QString error;
    if (!ReadInputFile(path, Document::MaxFileBytes, content, error)) {
        Err(error);
        Err(QCoreApplication::translate("Ctl", "未写入任何值"));
        return Exit::Usage;
    }
    QStringList errors;
    // One bad entry rejects the whole file: its errors are all printed and nothing is sent, so a
    // module never gets just the readable part of a file.
    const std::vector<Document::Target> targets = Document::Read(content, errors);
    if (!errors.isEmpty()) {
        for (const QString &e : errors)
            Err(path + QStringLiteral(": ") + e);
        Err(QCoreApplication::translate("Ctl", "文件有误，未写入任何值"));
        return Exit::Usage;
    }
    Link link;
    if (const int rc = OpenLink(opt, link)) return rc;
    std::vector<Element> elements;
    for (const Document::Target &t : targets)
        elements.push_back(t.element);
    return ForEachStation(opt, link, [&](int station, QString &why) {
        const QString tag = StationTag(opt, station);
        Snapshot current;
        if (!ReadAll(link, elements, current)) return LinkFailed(link);

        // A clone keeps the target's station: two modules of one address would share a bus.
        std::vector<Change> changes, skippedComm;
        std::optional<Change> skippedStation;
        // Compared afresh for each station: modules may hold different values, so one file can
        // give each of them a different list.
        for (const Document::Difference &d : Document::Differences(targets, current)) {
            const Change c{d.element, d.file, d.module};
            // The station is tested first and excluded from the second test, so --include-station
            // alone is enough to write it, even where it counts as a communication setting. The
            // other communication settings need --include-comm.
            if (Document::IsStation(c.element) && !opt.includeStation)
                skippedStation = c;
            else if (Document::IsComm(c.element) && !Document::IsStation(c.element) && !opt.includeComm)
                skippedComm.push_back(c);
            else
                changes.push_back(c);
        }
        // A difference that is merely skipped is not agreement: the run goes on, perhaps with no
        // changes at all, so that notes() can tell of it.
        if (changes.empty() && skippedComm.empty() && !skippedStation) {
            Out(tag + QCoreApplication::translate("Ctl", "模块与文件一致，无需写入"));
            return int(Exit::Done);
        }
        auto notes = [&] {
            if (!skippedComm.empty())
                Out(tag + QCoreApplication::translate("Ctl", "通信参数未写入 (%1)，需要时加 --include-comm")
                              .arg(keys(skippedComm)));
            if (skippedStation)
                Out(tag +
                    QCoreApplication::translate(
                        "Ctl", "站地址未写入 (模块保持 %1，文件为 %2)，需要时加 --include-station")
                        .arg(ValueText(skippedStation->element, skippedStation->before.value_or(Words{0})),
                             ValueText(skippedStation->element, skippedStation->words)));
        };
        // The module has been read by now, so a dry run can show old and new values in the same
        // form as a real one, without starting a job.
        if (opt.dryRun) {
            for (const Change &c : changes)
                Out(tag + describe(c));
            notes();
            Out(tag + QCoreApplication::translate("Ctl", "试运行: 未写入任何值"));
            return int(Exit::Done);
        }
        const int rc = applyChanges(link, changes, tag, why);
        // Skipped settings are mentioned only after success; a failure ends with its own report.
        if (rc == Exit::Done) notes();
        return rc;
    });
}

int Set(const Options &opt)
{
    if (opt.names.isEmpty()) {
        Err(QCoreApplication::translate("Ctl", "set 需要 名称=值"));
        return Exit::Usage;
    }
    std::vector<Change> changes;
    bool bad = false;
    // The loop goes on after a bad argument so that one run names them all; the bad flag then ends
    // the command before the line is opened.
    for (const QString &arg : opt.names) {
        // The first equals sign splits: "a=b=c" is the name a with the value b=c. Without one, the
        // whole argument serves as the name in the message.
        const qsizetype eq = arg.indexOf(u'=');
        const QString name = eq < 0 ? arg : arg.left(eq);
        const std::optional<Element> e = Document::FindKey(name);
        // Doubles as the verdict: the first test that fails fills it, and empty means the value
        // was accepted. The order counts, since the later tests dereference e and need it found.
        // Duplicates are compared by the element's key, not the typed text, so two spellings that
        // resolve to one element are refused.
        QString why;
        if (eq < 0)
            why = QCoreApplication::translate("Ctl", "应为 名称=值");
        else if (!e)
            why = QCoreApplication::translate("Ctl", "未知的名称");
        else if (!IsWritable(*e))
            why = QCoreApplication::translate("Ctl", "只读");
        else if (std::any_of(changes.begin(), changes.end(),
                             [&](const Change &c) { return c.element.key == e->key; }))
            why = QCoreApplication::translate("Ctl", "名称重复");
        else if (const auto words = Document::EncodeValue(*e, Document::ArgumentValue(*e, arg.mid(eq + 1)),
                                                          why, Document::Source::CommandLine))
            changes.push_back({*e, *words, std::nullopt});
        if (!why.isEmpty()) {
            Err(name + QStringLiteral(": ") + why);
            bad = true;
        }
    }
    if (bad) return Exit::Usage;
    if (SeveralStations(opt) && std::any_of(changes.begin(), changes.end(),
                                            [](const Change &c) { return Document::IsStation(c.element); })) {
        Err(QCoreApplication::translate("Ctl", "--stations 时不能写入站地址 (各模块会变成同一地址)"));
        return Exit::Usage;
    }
    Link link;
    if (const int rc = OpenLink(opt, link)) return rc;
    // Named on the command line, a communication setting or the station is meant to be written.
    return ForEachStation(opt, link, [&](int station, QString &why) {
        // Nothing was read beforehand, so each station is handed the full list, and the lines show
        // "key = value" without an old value.
        return applyChanges(link, changes, StationTag(opt, station), why);
    });
}

} // namespace Commands
