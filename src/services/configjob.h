#pragma once
#include "document/document.h"
#include "services/modulelink.h"

#include <QObject>
#include <memory>

// Backup and restore of the module's settings, for the window and kv7310ctl alike, one request at
// a time over the front end's link: a backup reads what kv7310ctl's dump reads and writes the same
// document; a restore reads what a file holds, finds the differences, writes the chosen ones and
// reads each back. Cancel stops before the next request.
//
// A restore tells value by value what the module holds afterwards. It carries on past a value the
// module refuses or does not keep, so that one bad value does not leave the rest unrestored; it
// stops when a write cannot be sent or a read-back gets nothing, as the line is then gone and
// every further value would only wait out its time-out.
class ConfigJob : public QObject
{
    Q_OBJECT
public:
    explicit ConfigJob(ModuleLink &link, QObject *parent = nullptr);
    ~ConfigJob() override;

    // Reads every value of the document; finished() gives the document's bytes.
    void startBackup();
    // Reads the module's values of every target; finished() then leaves differences().
    void startCompare(std::vector<Document::Target> targets);
    // Writes the chosen differences, settings and calibration first, communication last, each part
    // in address order; neighbours of one row that function 10 takes go as one request, and each
    // request is read back before the next. finished() leaves report().
    void startWrite(const std::vector<Document::Difference> &chosen);
    void cancel();
    bool running() const { return m_running; }

    const QByteArray &document() const { return m_document; }
    const std::vector<Document::Difference> &differences() const { return m_differences; }

    // What became of one value of a restore.
    enum class Result : std::uint8_t {
        Confirmed,   // read back as written
        NotTaken,    // refused, or read back as another value
        Unconfirmed, // sent, but its read-back failed: the module may hold it or not
        NotWritten,  // not sent: the restore stopped before it
    };
    struct Outcome
    {
        Document::Difference difference;
        Result result = Result::NotWritten;
        bool ok = false; // Confirmed
        ModuleLink::Written written = ModuleLink::Written::NotSent;
        QString writeError;                      // empty when the module confirmed the write
        std::optional<Document::Words> readBack; // what the module holds, when read back
        QString readError;                       // why the read-back failed
        QString text; // "已写入", "读回不符: ...", "写入失败: 无应答" ...
    };
    const std::vector<Outcome> &report() const { return m_report; }

signals:
    void progress(int done, int total);
    // `error` is empty on success; a cancelled job says "已取消".
    void finished(const QString &error);

private:
    struct Step
    {
        enum { Read, Write, Verify } kind;
        std::uint16_t address;
        std::uint16_t count;              // reads
        std::vector<std::uint16_t> words; // writes
        bool multiple = false;
        std::vector<std::size_t> outcomes; // writes and their read-backs: the report rows it carries
    };
    enum class Phase { Backup, Compare, Write };
    void begin(Phase phase, std::vector<Step> steps);
    void next();
    void stepDone(const QString &why);
    void written(ModuleLink::Written written, const QString &why);
    void verified(const std::optional<std::vector<std::uint16_t>> &words, const QString &why);
    // Ends a restore early: what is not sent yet stays as it was.
    void stopWriting(const QString &why);
    void complete();
    static std::vector<Step> readSteps(const std::vector<RegMap::Element> &elements);

    ModuleLink &m_link;
    std::uint8_t m_station = 0;
    Phase m_phase = Phase::Backup;
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    bool m_running = false;
    bool m_cancelled = false;
    QString m_error;
    Document::Snapshot m_snapshot;
    std::vector<Document::Target> m_targets;
    std::vector<Document::Difference> m_differences;
    std::vector<Outcome> m_report;
    QByteArray m_document;
    // Answers that come after cancel() or the job's end belong to no step.
    std::shared_ptr<int> m_generation = std::make_shared<int>(0);
};
