#include "fakelink.h"
#include "trend/trendwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <qcustomplot.h>

using namespace Trend;

namespace {

constexpr std::int64_t kT0 = 1798761600000; // 2027-01-01 00:00 UTC

Values channels(std::initializer_list<std::optional<std::int16_t>> v)
{
    Values out{};
    std::copy(v.begin(), v.end(), out.begin());
    return out;
}

// A trend window whose rows the test hands in itself: its own poller is stopped at once.
struct Rig
{
    FakeLink link;
    QStringList told;
    std::int64_t now = kT0;
    TrendWindow *w;
    Rig()
    {
        link.open = false;
        w = new TrendWindow(
            link, [this](const QString &t) { told << t; }, nullptr, [this] { return now; });
        w->poller().stop();
        w->clear();
        w->show();
    }
    ~Rig() { delete w; }
    void row(std::int64_t t, const Values &v, RowStatus s = RowStatus::Ok)
    {
        now = t;
        emit w->poller().row(t, v, s);
    }
    QString stat(int series, int column) const
    {
        return w->findChild<QTableWidget *>("tblStats")->item(series, column)->text();
    }
    void settle() { QCoreApplication::processEvents(); }
};

} // namespace

class TstTrendWindow : public QObject
{
    Q_OBJECT
private slots:
    void statisticsOfTheShownSpanLeaveGapsOut();
    void legendClickHidesASeries();
    void followLatestUntilTheUserMovesTheView();
    void pauseBreaksTheLineAndSaysSo();
    void exportsAndClipboard();
    void recordsWhatItPlots();
    void aBadFolderIsToldAndNothingRecorded();
    void aRemovedFolderIsMadeAgainOrRecordingStops();
};

void TstTrendWindow::statisticsOfTheShownSpanLeaveGapsOut()
{
    Rig rig;
    rig.row(kT0, channels({250, 100}));
    rig.row(kT0 + 1000, channels({SampleStore::kFaultMark, 101}));
    rig.row(kT0 + 2000, Values{}, RowStatus::NoReply);
    rig.row(kT0 + 3000, channels({-5, 102}));
    rig.settle();
    QCOMPARE(rig.stat(0, 1), QString("-0.5"));
    QCOMPARE(rig.stat(0, 2), QString("-0.5"));
    QCOMPARE(rig.stat(0, 3), QString("25"));
    QCOMPARE(rig.stat(0, 4), QString("12.25"));
    QCOMPARE(rig.stat(1, 4), QString("10.10"));
    // The plot's line breaks at the fault and the missing answer.
    QCPGraph *g = rig.w->plot()->graph(0);
    QCOMPARE(g->dataCount(), 4);
    QVERIFY(std::isnan(g->data()->at(1)->value));
    QVERIFY(std::isnan(g->data()->at(2)->value));
    // The status line counts the rows and says nothing is wrong.
    QCOMPARE(rig.w->findChild<QLabel *>("lblStatus")->text(), QString("4 个采样"));
}

void TstTrendWindow::legendClickHidesASeries()
{
    Rig rig;
    rig.row(kT0, channels({1, 2, 3, 4, 5, 6, 7, 8}));
    rig.settle();
    QCustomPlot *plot = rig.w->plot();
    plot->replot();
    QCPAbstractLegendItem *item = plot->legend->itemWithPlottable(plot->graph(2));
    QVERIFY(item);
    QTest::mouseClick(plot, Qt::LeftButton, {}, item->rect().center());
    QVERIFY(!rig.w->seriesVisible(2));
    QVERIFY(!plot->graph(2)->visible());
    QVERIFY(rig.w->findChild<QTableWidget *>("tblStats")->isRowHidden(2));
    QTest::mouseClick(plot, Qt::LeftButton, {}, item->rect().center());
    QVERIFY(rig.w->seriesVisible(2));
    // The module temperature is off until asked for, and not in the legend.
    QVERIFY(!rig.w->seriesVisible(kTemperature));
    QVERIFY(!plot->legend->itemWithPlottable(plot->graph(kTemperature)));
    rig.w->findChild<QCheckBox *>("chkTemperature")->setChecked(true);
    QVERIFY(rig.w->seriesVisible(kTemperature));
    QVERIFY(plot->legend->itemWithPlottable(plot->graph(kTemperature)));
    QVERIFY(rig.w->poller().temperature());
}

void TstTrendWindow::followLatestUntilTheUserMovesTheView()
{
    Rig rig;
    for (int i = 0; i <= 3600; ++i)
        rig.row(kT0 + i * 1000, channels({std::int16_t(i % 100)}));
    rig.settle();
    const std::int64_t last = kT0 + 3600'000;
    QVERIFY(rig.w->follow());
    QCOMPARE(rig.w->span(), std::make_pair(last - 600'000, last)); // ten minutes up to the latest
    // A turn of the wheel zooms and leaves the latest behind.
    QCustomPlot *plot = rig.w->plot();
    const QPoint middle = plot->axisRect()->rect().center();
    QWheelEvent wheel(middle, plot->mapToGlobal(middle), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(plot, &wheel);
    rig.settle();
    QVERIFY(!rig.w->follow());
    const auto zoomed = rig.w->span();
    QVERIFY(zoomed.second - zoomed.first < 600'000);
    rig.row(last + 1000, channels({1}));
    rig.settle();
    QCOMPARE(rig.w->span(), zoomed);
    // "全部显示": every sample, and following again.
    QTest::mouseClick(rig.w->findChild<QPushButton *>("cmdResetView"), Qt::LeftButton);
    rig.settle();
    QVERIFY(rig.w->follow());
    QCOMPARE(rig.w->span(), std::make_pair(kT0, last + 1000));
}

void TstTrendWindow::pauseBreaksTheLineAndSaysSo()
{
    Rig rig;
    rig.link.open = true;
    rig.row(kT0, channels({1}));
    rig.now = kT0 + 500;
    auto *pause = rig.w->findChild<QPushButton *>("cmdPause");
    QTest::mouseClick(pause, Qt::LeftButton); // the rig stopped the poller; the window thinks it runs
    QVERIFY(rig.w->paused());
    QCOMPARE(pause->text(), QString("继续"));
    QCOMPARE(rig.w->store().size(), std::size_t(2));
    QCOMPARE(rig.w->store().status(1), RowStatus::Held);
    QVERIFY(rig.w->findChild<QLabel *>("lblStatus")->text().startsWith("已暂停"));
    QTest::mouseClick(pause, Qt::LeftButton);
    QVERIFY(!rig.w->paused());
    QVERIFY(rig.w->poller().running());
    rig.w->poller().stop();
}

void TstTrendWindow::exportsAndClipboard()
{
    Rig rig;
    for (int i = 0; i < 60; ++i)
        rig.row(kT0 + i * 1000, channels({std::int16_t(200 + i), std::int16_t(300 - i)}));
    QTemporaryDir dir;
    const QString png = QDir(dir.path()).filePath("trend.png");
    const QString svg = QDir(dir.path()).filePath("trend.svg");
    QVERIFY(rig.w->exportPng(png));
    const QImage image(png);
    QCOMPARE(image.size(), rig.w->plot()->size());
    QVERIFY(rig.w->exportSvg(svg));
    QFile f(svg);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY(text.contains("<svg"));
    QVERIFY(text.contains("CH1"));
    rig.w->copyToClipboard();
    QCOMPARE(QApplication::clipboard()->image().size(), rig.w->plot()->size());
    QVERIFY(!rig.w->exportPng(QDir(dir.path()).filePath("no/such/folder/x.png")));
    QVERIFY(!rig.w->exportSvg(QDir(dir.path()).filePath("no/such/folder/x.svg")));
    QCOMPARE(rig.told.size(), 2);
    QVERIFY(rig.told[0].startsWith("无法写入文件 "));
}

void TstTrendWindow::recordsWhatItPlots()
{
    Rig rig;
    QTemporaryDir dir;
    QVERIFY(rig.w->startRecording(dir.path()));
    auto *temperature = rig.w->findChild<QCheckBox *>("chkTemperature");
    QVERIFY(!temperature->isEnabled()); // a file keeps its columns
    rig.row(kT0, channels({253, 1, 2, 3, 4, 5, 6, 7}));
    rig.row(kT0 + 1000, Values{}, RowStatus::PortClosed);
    QCOMPARE(rig.w->findChild<QPushButton *>("cmdRecord")->text(), QString("停止记录"));
    QVERIFY(rig.w->findChild<QLabel *>("lblStatus")->text().contains(QDir::toNativeSeparators(dir.path())));
    const QString file = rig.w->recorder().currentFile();
    rig.w->stopRecording();
    QVERIFY(temperature->isEnabled());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    QCOMPARE(lines.size(), 4); // header, two rows, and the end of the last line
    QVERIFY(lines[1].endsWith(",25.3,0.1,0.2,0.3,0.4,0.5,0.6,0.7,ok"));
    QVERIFY(lines[2].endsWith(",,,,,,,,,串口未打开"));
}

void TstTrendWindow::aBadFolderIsToldAndNothingRecorded()
{
    Rig rig;
    QVERIFY(!rig.w->startRecording("/nonexistent/folder"));
    QCOMPARE(rig.told, QStringList{"无法写入文件夹 /nonexistent/folder"});
    QVERIFY(!rig.w->recorder().active());
    QCOMPARE(rig.w->findChild<QPushButton *>("cmdRecord")->text(), QString("记录CSV…"));
}

void TstTrendWindow::aRemovedFolderIsMadeAgainOrRecordingStops()
{
    Rig rig;
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath("logs");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(rig.w->startRecording(folder));
    rig.row(kT0, channels({1}));
    const QString file = rig.w->recorder().currentFile();
    auto *status = rig.w->findChild<QLabel *>("lblStatus");
    // Someone cleans up the folder: the next row is told and goes into a new file at its path.
    QVERIFY(QDir(folder).removeRecursively());
    rig.row(kT0 + 500, channels({2}));
    QCOMPARE(rig.told.size(), 1);
    QVERIFY2(rig.told.first().contains("已不在原处") && rig.told.first().contains(QDir::toNativeSeparators(file)),
             qPrintable(rig.told.first()));
    rig.row(kT0 + 1000, channels({3}));
    QCOMPARE(rig.told.size(), 1); // told once
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    QCOMPARE(lines.size(), 4); // the header, two rows, the last line end
    QVERIFY(lines[1].contains(",0.2,") && lines[2].contains(",0.3,"));
    QVERIFY(status->text().contains(QDir::toNativeSeparators(file)));
    // Gone for good: a file where the folder was. Recording stops and says so; the trend goes on.
    QVERIFY(QDir(folder).removeRecursively());
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    rig.row(kT0 + 1500, channels({4}));
    QCOMPARE(rig.told.size(), 2);
    QVERIFY2(rig.told.last().contains("无法重建文件夹") && rig.told.last().endsWith("记录已停止"),
             qPrintable(rig.told.last()));
    QVERIFY(!rig.w->recorder().active());
    QVERIFY(!status->text().contains("记录到"));
    QCOMPARE(rig.w->store().size(), std::size_t(4));
}

QTEST_MAIN(TstTrendWindow)
#include "tst_trendwindow.moc"
