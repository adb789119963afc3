/*
 * Drives ConfigJob over SimLink, whose simulated registers answer the requests and whose log
 * records them. startBackup turns the registers into a JSON document, targetsOf parses such text,
 * startCompare reads the module and lists the differences, and startWrite sends a chosen list and
 * fills report() with an outcome per value. Each step ends with finished, whose text is empty on
 * success, and a test has to wait for it before it reads a result or starts the next step.
 */
#include "document/values.h"
#include "services/configjob.h"
#include "simlink.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace RegMap;

namespace {

// Call it right after a start call: the spy is connected here, so a finished emitted inside the
// start call itself would be missed and run into the timeout. "(no end)" keeps a job that hangs
// for 5 s apart from a success, which gives an empty text.
QString waitFinished(ConfigJob &job)
{
    QSignalSpy spy(&job, &ConfigJob::finished);
    if (!spy.wait(5000)) return QStringLiteral("(no end)");
    return spy.first().first().toString();
}

std::vector<Document::Target> targetsOf(const QByteArray &json)
{
    QStringList errors;
    std::vector<Document::Target> t = Document::Read(json, errors);
    if (!errors.isEmpty()) qWarning() << errors;
    return t;
}

} // namespace

// Backup and restore from the window, against the simulated module's registers.
class TstConfigJob : public QObject
{
    Q_OBJECT
private slots:
    void backupIsTheDumpDocument();
    void restoreWritesOnlyTheDifferencesAndReadsThemBack();
    void aRefusedOrIgnoredWriteIsReportedPerValue();
    void restorePolicy_data();
    void restorePolicy();
    void restoreNeedsAStationOfItsOwn();
    void cancelStopsBeforeTheNextRequest();
};

void TstConfigJob::backupIsTheDumpDocument()
{
    SimLink link;
    link.module.set(0x02F8, 15);   // offset1 = 1.5
    link.module.set(0x00DC, 0x10); // sensor type K
    ConfigJob job(link);
    QSignalSpy progress(&job, &ConfigJob::progress);
    job.startBackup();
    QCOMPARE(waitFinished(job), QString());
    // The same document as one made of the same registers read at once.
    Document::Snapshot direct;
    // The same plan is read straight from the module, not through the link, so these reads stay
    // out of link.log and the checks below see the job's requests alone.
    for (const Document::Block &b : Document::PlanReads(Document::DumpElements())) {
        std::vector<std::uint16_t> words;
        QCOMPARE(int(link.module.read(3, b.address, b.count, words)), 0);
        direct.putBlock(3, b.address, words);
    }
    QCOMPARE(job.document(), Document::Write(direct));
    QVERIFY(job.document().contains("\"offset1\": 1.5"));
    QVERIFY(job.document().contains("\"sensor_type\": \"K\""));
    for (const SimLink::Request &r : link.log)
        QCOMPARE(r.kind, 'r'); // a backup never writes
    QCOMPARE(progress.last(), (QList<QVariant>{int(link.log.size()), int(link.log.size())}));
}

void TstConfigJob::restoreWritesOnlyTheDifferencesAndReadsThemBack()
{
    SimLink source;
    source.module.set(0x02F8, 15);
    // 0xFFFB is -5 as a signed 16-bit word, and the register counts tenths, hence -0.5.
    source.module.set(0x02F9, 0xFFFB); // offset2 = -0.5
    source.module.set(0x05F0, 3000);
    ConfigJob backup(source);
    backup.startBackup();
    QCOMPARE(waitFinished(backup), QString());

    SimLink target;
    target.module.set(0x001F, 6); // 19200: a communication difference
    ConfigJob job(target);
    job.startCompare(targetsOf(backup.document()));
    QCOMPARE(waitFinished(job), QString());
    // baud sits at 001F, the lowest address of the four, so plain address order would put it
    // first; chosen below relies on it being last.
    QStringList keys;
    for (const Document::Difference &d : job.differences())
        keys << Document::KeyText(d.element);
    QCOMPARE(keys, (QStringList{"offset1", "offset2", "b_value", "baud"})); // communication last
    const Document::Difference &offset2 = job.differences()[1];
    QCOMPARE(Document::ValueText(offset2.element, *offset2.module), QString("0"));
    QCOMPARE(Document::ValueText(offset2.element, offset2.file), QString("-0.5"));

    // Without the communication settings, as the table offers by default.
    std::vector<Document::Difference> chosen(job.differences().begin(), job.differences().end() - 1);
    // Drops the reads of the comparison, so that the list below holds the write phase alone.
    target.log.clear();
    job.startWrite(chosen);
    QCOMPARE(waitFinished(job), QString());
    // Each write is read back before the next.
    QStringList requests;
    for (const SimLink::Request &r : target.log)
        requests << QStringLiteral("%1 %2 %3%4")
                        .arg(r.kind)
                        .arg(r.first, 4, 16, QLatin1Char('0'))
                        .arg(r.count)
                        .arg(r.multiple ? " 10" : "");
    // The two offsets in one write of function 10.
    QCOMPARE(requests, (QStringList{"w 02f8 2 10", "r 02f8 2", "w 05f0 1", "r 05f0 1"}));
    QCOMPARE(job.report().size(), std::size_t(3));
    for (const ConfigJob::Outcome &o : job.report())
        QCOMPARE(o.text, QString("已写入"));
    QCOMPARE(*target.module.get(0x02F9), std::uint16_t(0xFFFB));
    QCOMPARE(*target.module.get(0x001F), std::uint16_t(6)); // untouched
}

// refuse names a register whose write is answered with an error, ignore one whose write is
// accepted but keeps the old value, which the read-back reveals. The job still finishes with an
// empty error text: such failures belong to single values and go into report().
void TstConfigJob::aRefusedOrIgnoredWriteIsReportedPerValue()
{
    SimLink target;
    target.refuse = 0x05F0;
    target.ignore = 0x00DC;
    ConfigJob job(target);
    job.startCompare(
        targetsOf(R"({"module": "KV7310", "format": 2, "settings": {"sensor_type": "K", "upper1": 50},
                                  "calibration": {"b_value": 3000}})"));
    QCOMPARE(waitFinished(job), QString());
    QCOMPARE(job.differences().size(), std::size_t(3));
    job.startWrite(job.differences());
    QCOMPARE(waitFinished(job), QString());
    QStringList texts;
    for (const ConfigJob::Outcome &o : job.report())
        texts << Document::KeyText(o.difference.element) + ": " + o.text;
    QCOMPARE(texts, (QStringList{"upper1: 已写入", "sensor_type: 读回不符: PT100",
                                 "b_value: 写入失败: 非法数据值; 读回不符: 3950"}));
}

void TstConfigJob::restorePolicy_data()
{
    QTest::addColumn<int>("refuse");
    // At 2, the write and read-back of upper1 are answered and the write of sensor_type is not; at
    // 3, that write is answered and its read-back is not. Either way the job ends at the failed
    // read of 00DC, before b_value.
    QTest::addColumn<int>("answers"); // requests answered before the line goes silent
    QTest::addColumn<QStringList>("outcomes");
    QTest::addColumn<QString>("error");
    // upper1 (003C), sensor_type (00DC), b_value (05F0), in address order: each write and its
    // read-back are two requests.
    QTest::newRow("all taken") << -1 << -1
                               << QStringList{"upper1 C 已写入", "sensor_type C 已写入", "b_value C 已写入"}
                               << QString();
    // A refused value does not keep the others from their restore.
    QTest::newRow("one refused") << 0x00DC << -1
                                 << QStringList{"upper1 C 已写入",
                                                "sensor_type T 写入失败: 非法数据值; 读回不符: PT100",
                                                "b_value C 已写入"}
                                 << QString();
    // The line goes silent at the second write: it may have been taken; the rest was not sent.
    QTest::newRow("line lost at a write")
        << -1 << 2 << QStringList{"upper1 C 已写入", "sensor_type U 写入失败: 无应答", "b_value N "}
        << "读取寄存器 00DC 失败: 无应答";
    // ... and at the second read-back: the write was confirmed, its value not.
    QTest::newRow("line lost at a read-back")
        << -1 << 3 << QStringList{"upper1 C 已写入", "sensor_type U 读回失败", "b_value N "}
        << "读取寄存器 00DC 失败: 无应答";
}

void TstConfigJob::restorePolicy()
{
    QFETCH(int, refuse);
    QFETCH(int, answers);
    QFETCH(QStringList, outcomes);
    QFETCH(QString, error);
    SimLink target;
    ConfigJob job(target);
    job.startCompare(
        targetsOf(R"({"module": "KV7310", "format": 2, "settings": {"sensor_type": "K", "upper1": 50},
                                  "calibration": {"b_value": 3000}})"));
    QCOMPARE(waitFinished(job), QString());
    // Set after the comparison, whose reads would otherwise use up the answers: the count has to
    // start at the first write.
    target.refuse = refuse;
    target.log.clear();
    target.answers = answers;
    job.startWrite(job.differences());
    QCOMPARE(waitFinished(job), error);
    QStringList got;
    // The result's numeric value picks the letter, so the string has to follow the order of the
    // enum's values.
    for (const ConfigJob::Outcome &o : job.report())
        got << Document::KeyText(o.difference.element) + u' ' + "CTUN"[int(o.result)] + u' ' + o.text;
    QCOMPARE(got, outcomes);
}

void TstConfigJob::restoreNeedsAStationOfItsOwn()
{
    SimLink target;
    // 0 is the Modbus broadcast address, which no station answers, so neither comparison nor
    // read-back could work; the job ends before a request goes out.
    target.box = 0;
    ConfigJob job(target);
    job.startCompare(targetsOf(R"({"module": "KV7310", "format": 2, "calibration": {"b_value": 3000}})"));
    QCOMPARE(waitFinished(job), QString("恢复需要模块自己的站地址，不能用广播地址0"));
    QVERIFY(target.log.isEmpty());
    target.box.reset();
    job.startBackup();
    QCOMPARE(waitFinished(job), QString("站地址必须是数字!"));
    QVERIFY(target.log.isEmpty());
}

void TstConfigJob::cancelStopsBeforeTheNextRequest()
{
    SimLink link;
    ConfigJob job(link);
    // Made before the start and kept to the end, so it would also count a second finished caused
    // by the late answer.
    QSignalSpy finished(&job, &ConfigJob::finished);
    // When the first answer is counted the second request is already out and cannot be called
    // back, which is why the log holds two.
    connect(&job, &ConfigJob::progress, &job, [&](int done, int) {
        if (done == 1) job.cancel();
    });
    job.startBackup();
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().first().toString(), QString("已取消"));
    QCoreApplication::processEvents(); // the answer still out arrives and is dropped
    QCOMPARE(link.log.size(), 2);
    QVERIFY(job.document().isEmpty());
    QCOMPARE(finished.size(), 1);
}

QTEST_GUILESS_MAIN(TstConfigJob)
#include "tst_configjob.moc"
