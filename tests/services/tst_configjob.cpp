#include "services/configjob.h"
#include "document/values.h"
#include "simlink.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace RegMap;

namespace {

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
    QStringList keys;
    for (const Document::Difference &d : job.differences())
        keys << Document::KeyText(d.element);
    QCOMPARE(keys, (QStringList{"offset1", "offset2", "b_value", "baud"})); // communication last
    const Document::Difference &offset2 = job.differences()[1];
    QCOMPARE(Document::ValueText(offset2.element, *offset2.module), QString("0"));
    QCOMPARE(Document::ValueText(offset2.element, offset2.file), QString("-0.5"));

    // Without the communication settings, as the table offers by default.
    std::vector<Document::Difference> chosen(job.differences().begin(), job.differences().end() - 1);
    target.log.clear();
    job.startWrite(chosen);
    QCOMPARE(waitFinished(job), QString());
    QCOMPARE(target.log[0].kind, 'w');
    QCOMPARE(target.log[0].first, 0x02F8); // the two offsets in one write of function 10
    QCOMPARE(target.log[0].count, std::size_t(2));
    QVERIFY(target.log[0].multiple);
    QCOMPARE(target.log[1].first, 0x05F0);
    QVERIFY(!target.log[1].multiple);
    QCOMPARE(target.log[2].kind, 'r');
    QCOMPARE(job.report().size(), std::size_t(3));
    for (const ConfigJob::Outcome &o : job.report())
        QCOMPARE(o.text, QString("已写入"));
    QCOMPARE(*target.module.get(0x02F9), std::uint16_t(0xFFFB));
    QCOMPARE(*target.module.get(0x001F), std::uint16_t(6)); // untouched
}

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

void TstConfigJob::restoreNeedsAStationOfItsOwn()
{
    SimLink target;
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
    QSignalSpy finished(&job, &ConfigJob::finished);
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
