#include "services/configjob.h"

#include "document/values.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

using namespace RegMap;

ConfigJob::ConfigJob(ModuleLink &link, QObject *parent) : QObject(parent), m_link(link) {}

ConfigJob::~ConfigJob() = default;

std::vector<ConfigJob::Step> ConfigJob::readSteps(const std::vector<Element> &elements)
{
    std::vector<Step> steps;
    for (const Document::Block &b : Document::PlanReads(elements))
        steps.push_back({Step::Read, std::uint16_t(b.address), std::uint16_t(b.count), {}, false, {}});
    return steps;
}

void ConfigJob::startBackup()
{
    m_snapshot = Document::Snapshot();
    m_document.clear();
    begin(Phase::Backup, readSteps(Document::DumpElements()));
}

void ConfigJob::startCompare(std::vector<Document::Target> targets)
{
    m_snapshot = Document::Snapshot();
    m_targets = std::move(targets);
    m_differences.clear();
    std::vector<Element> elements;
    for (const Document::Target &t : m_targets)
        elements.push_back(t.element);
    begin(Phase::Compare, readSteps(elements));
}

void ConfigJob::startWrite(const std::vector<Document::Difference> &chosen)
{
    m_report.clear();
    std::vector<Document::Difference> order(chosen);
    std::stable_sort(order.begin(), order.end(),
                     [](const Document::Difference &a, const Document::Difference &b) {
                         const bool ca = Document::IsComm(a.element), cb = Document::IsComm(b.element);
                         return ca != cb ? cb : a.element.address < b.element.address;
                     });
    std::vector<Step> steps;
    // Neighbours of one row that function 10 takes go in one request.
    for (std::size_t i = 0; i < order.size();) {
        const Element &first = order[i].element;
        Step step{Step::Write, first.address, 0, order[i].file, false, {m_report.size()}};
        m_report.push_back({order[i]});
        std::size_t j = i + 1;
        while ((first.row->writeFunctions & Fn::Write10) && j < order.size() &&
               Document::IsComm(order[j].element) == Document::IsComm(first) &&
               order[j].element.row == first.row &&
               order[j].element.address == first.address + step.words.size()) {
            step.words.insert(step.words.end(), order[j].file.begin(), order[j].file.end());
            step.outcomes.push_back(m_report.size());
            m_report.push_back({order[j]});
            ++j;
        }
        step.multiple = step.words.size() > 1 || !(first.row->writeFunctions & Fn::Write06);
        step.count = std::uint16_t(step.words.size());
        Step verify{Step::Verify, step.address, step.count, {}, false, step.outcomes};
        steps.push_back(std::move(step));
        steps.push_back(std::move(verify));
        i = j;
    }
    begin(Phase::Write, std::move(steps));
}

void ConfigJob::begin(Phase phase, std::vector<Step> steps)
{
    m_generation = std::make_shared<int>(0);
    m_phase = phase;
    m_steps = std::move(steps);
    m_next = 0;
    m_error.clear();
    m_cancelled = false;
    m_running = true;
    const std::optional<std::uint8_t> station = m_link.station();
    if (!station) {
        m_error = QCoreApplication::translate("App", "站地址必须是数字!");
        m_steps.clear();
    } else if (*station == 0 && (phase == Phase::Write || phase == Phase::Compare)) {
        // A write to station 0 has no answer: nothing could be confirmed or read back.
        m_error = QCoreApplication::translate("App", "恢复需要模块自己的站地址，不能用广播地址0");
        m_steps.clear();
    } else {
        m_station = *station;
    }
    // Told from the event loop, like every answer.
    QTimer::singleShot(0, this, [this, g = std::weak_ptr<int>(m_generation)] {
        if (!g.expired()) next();
    });
}

void ConfigJob::cancel()
{
    if (!m_running) return;
    m_cancelled = true;
    m_error = QCoreApplication::translate("App", "已取消");
    complete();
}

void ConfigJob::next()
{
    if (!m_error.isEmpty() || m_next >= m_steps.size()) {
        complete();
        return;
    }
    emit progress(int(m_next), int(m_steps.size()));
    const Step &step = m_steps[m_next];
    const std::weak_ptr<int> g = m_generation;
    switch (step.kind) {
    case Step::Read:
        m_link.read(m_station, step.address, step.count, ModuleLink::Traffic::Shown,
                    [this, g](std::optional<std::vector<std::uint16_t>> words, const QString &why) {
                        if (g.expired()) return;
                        if (words) m_snapshot.putBlock(3, m_steps[m_next].address, *words);
                        stepDone(words ? QString() : why);
                    });
        break;
    case Step::Write:
        m_link.write(m_station, step.address, step.words, step.multiple,
                     [this, g](ModuleLink::Written w, const QString &why) {
                         if (!g.expired()) written(w, why);
                     });
        break;
    case Step::Verify:
        m_link.read(m_station, step.address, step.count, ModuleLink::Traffic::Shown,
                    [this, g](std::optional<std::vector<std::uint16_t>> words, const QString &why) {
                        if (!g.expired()) verified(words, why);
                    });
        break;
    }
}

void ConfigJob::stepDone(const QString &why)
{
    if (!why.isEmpty())
        m_error =
            QCoreApplication::translate("App", "读取寄存器 %1 失败: %2")
                .arg(QStringLiteral("%1").arg(m_steps[m_next].address, 4, 16, QLatin1Char('0')).toUpper(),
                     why);
    ++m_next;
    next();
}

void ConfigJob::written(ModuleLink::Written w, const QString &why)
{
    const Step &step = m_steps[m_next];
    if (w == ModuleLink::Written::NotSent) {
        for (std::size_t k : step.outcomes)
            m_report[k].writeError = why;
        stopWriting(why);
        return;
    }
    for (std::size_t k : step.outcomes) {
        m_report[k].written = w;
        if (w != ModuleLink::Written::Confirmed)
            m_report[k].writeError = why.isEmpty() ? QCoreApplication::translate("App", "无应答") : why;
    }
    // Whatever the write said, its read-back has the last word.
    ++m_next;
    next();
}

void ConfigJob::verified(const std::optional<std::vector<std::uint16_t>> &words, const QString &why)
{
    const Step &step = m_steps[m_next];
    if (words) m_snapshot.putBlock(3, step.address, *words);
    for (std::size_t k : step.outcomes) {
        Outcome &o = m_report[k];
        const Element &e = o.difference.element;
        const std::optional<Document::Words> back = words ? m_snapshot.words(e) : std::nullopt;
        const QString failed = o.writeError.isEmpty()
                                   ? QString()
                                   : QCoreApplication::translate("App", "写入失败: ") + o.writeError;
        if (!back) {
            o.readError = why.isEmpty() ? QCoreApplication::translate("App", "应答长度不符") : why;
            // A refused write left the value as it was, or so the module said.
            o.result = o.written == ModuleLink::Written::Refused ? Result::NotTaken : Result::Unconfirmed;
            o.text = failed.isEmpty() ? QCoreApplication::translate("App", "读回失败") : failed;
        } else if (Document::SameValue(e, *back, o.difference.file)) {
            o.readBack = back;
            o.result = Result::Confirmed;
            o.ok = true;
            o.text = QCoreApplication::translate("App", "已写入");
        } else {
            o.readBack = back;
            o.result = Result::NotTaken;
            o.text = (failed.isEmpty() ? QString() : failed + QStringLiteral("; ")) +
                     QCoreApplication::translate("App", "读回不符: %1").arg(Document::ValueText(e, *back));
        }
    }
    if (!words) {
        stopWriting(QCoreApplication::translate("App", "读取寄存器 %1 失败: %2")
                        .arg(QStringLiteral("%1").arg(step.address, 4, 16, QLatin1Char('0')).toUpper(), why));
        return;
    }
    ++m_next;
    next();
}

void ConfigJob::stopWriting(const QString &why)
{
    m_error = why;
    complete();
}

void ConfigJob::complete()
{
    if (!m_running) return;
    m_running = false;
    m_generation = std::make_shared<int>(0);
    if (!m_cancelled && m_error.isEmpty()) {
        switch (m_phase) {
        case Phase::Backup:
            m_document = Document::Write(m_snapshot);
            break;
        case Phase::Compare:
            m_differences = Document::Differences(m_targets, m_snapshot);
            break;
        case Phase::Write:
            break;
        }
    }
    emit progress(int(m_steps.size()), int(m_steps.size()));
    emit finished(m_error);
}
