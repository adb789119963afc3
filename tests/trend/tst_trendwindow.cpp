/*
 * Drives a real trend window with made-up samples and checks what it then shows, stores and
 * writes. In most tests a row is pushed in by emitting the poller's signal with a hand-set clock,
 * so no polling or waiting for real time is involved; the units test lets the window poll a fake
 * link instead, and the log tests load CSV files. A row reaches the store, the record file and the
 * messages during the emit, while the table, the plot and the shown span are read after the event
 * loop has run once. Readings are handed in as tenths, so 253 stands for 25.3. Expected texts are
 * the Chinese ones, and a test that switches to English therefore has to switch back.
 */
#include "document/csvlog.h"
#include "fakelink.h"
#include "lang/language.h"
#include "services/marks.h"
#include "trend/cursors.h"
#include "trend/trendparts.h"
#include "trend/trendwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <qcustomplot.h>

using namespace Trend;

namespace {

constexpr std::int64_t kT0 = 1798761600000; // 2027-01-01 00:00 UTC

// Fills from CH1 upwards and leaves the remaining series without a value, so channels({250, 100})
// gives 25.0 and 10.0 and nothing for CH3 onwards. The list must not be longer than Values, as the
// copy does not check the room.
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
    // The window's two callbacks capture this and use told and now directly, so a Rig has to stay
    // where it was built. The link is closed before the window exists, and clear() comes after
    // stop() so that the test starts from an empty store with nothing left to add to it.
    Rig()
    {
        link.open = false;
        w = new TrendWindow(
            link, [this](const QString &t) { told << t; }, nullptr, [this] { return now; });
        w->poller().stop();
        w->clear();
        w->show();
    }
    // The body of a destructor runs before the members are destroyed, so the window goes while the
    // link, the message list and the clock it refers to are still there.
    ~Rig() { delete w; }
    // Moves the clock to the row's own time first, so that whatever the window does on receiving
    // the row sees the same moment. The tests call it with rising times.
    void row(std::int64_t t, const Values &v, RowStatus s = RowStatus::Ok)
    {
        now = t;
        emit w->poller().row(t, v, s);
    }
    // The cell must have been filled by the window: item() returns null for one that was never
    // set, and the test would crash instead of failing.
    QString cell(int series, int column) const
    {
        return w->findChild<QTableWidget *>("tblStats")->item(series, column)->text();
    }
    QString stat(int series, int column) const
    {
        return w->findChild<QTableWidget *>("tblStats")->item(series, column)->text();
    }
    // One pass of the event loop carries out the refresh the window has put off; table cells and
    // the span are read after it.
    void settle() { QCoreApplication::processEvents(); }
};

} // namespace

// Each test builds its own window, so samples, cursors and messages do not carry over from one to
// the next. What they share is the process: the settings folder, the installed language and the
// clipboard.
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
    void cursorsShowTheReadingsAndTheStatisticsBetweenThem();
    void aClickPlacesACursorWhereItPoints();
    void presetSpansFollowTheLatest();
    void unitsFromTheSensorTypeAndTheUsersNamesGiveTwoAxes();
    void marksGoBesideTheRecordAndComeBackWithIt();
    void logsOfCtlAndOfTheTrendShowTheSameSamples();
    void aLogWithABadLineAndOneSplitAcrossTwoDays();
    void statisticsFitBesideThePlotAtTheSmallestSize_data();
    void statisticsFitBesideThePlotAtTheSmallestSize();
    void cursorLabelsStayInsideThePlot();
    void timeLabelsStandApartAtTheSmallestSize_data();
    void timeLabelsStandApartAtTheSmallestSize();
    void opensBesideTheMainWindowOrOverIt_data();
    void opensBesideTheMainWindowOrOverIt();
    void initTestCase();

private:
    // A member rather than a local of initTestCase, because the folder is deleted with the object
    // and has to last until the last test is done.
    QTemporaryDir m_home;
};

// Qt Test finds this slot by its name and runs it before the first test, although it is declared
// last. The variable is therefore set before any window is built.
void TstTrendWindow::initTestCase()
{
    // Remembered spans and hidden series of one run must not reach the next.
    qputenv("XDG_CONFIG_HOME", m_home.path().toLocal8Bit());
}

void TstTrendWindow::statisticsOfTheShownSpanLeaveGapsOut()
{
    Rig rig;
    rig.row(kT0, channels({250, 100}));
    rig.row(kT0 + 1000, channels({SampleStore::kFaultMark, 101}));
    rig.row(kT0 + 2000, Values{}, RowStatus::NoReply);
    rig.row(kT0 + 3000, channels({-5, 102}));
    rig.settle();
    // CH1 has two real readings, 25.0 and -0.5. The lowest is -0.5, the highest 25 and the mean
    // (25 - 0.5) / 2 = 12.25; counting the fault or the missing answer as a number would shift all
    // of these. CH2 was read three times, 10.0, 10.1 and 10.2, which gives 10.10.
    QCOMPARE(rig.stat(0, 1), QString("-0.5"));
    QCOMPARE(rig.stat(0, 2), QString("-0.5"));
    QCOMPARE(rig.stat(0, 3), QString("25"));
    QCOMPARE(rig.stat(0, 4), QString("12.25"));
    QCOMPARE(rig.stat(1, 4), QString("10.10"));
    // The plot's line breaks at the fault and the missing answer.
    QCPGraph *g = rig.w->plot()->graph(0);
    // Rows without a value still get a point, with NaN as its value. QCustomPlot interrupts the
    // line at NaN; leaving the points out would join 25.0 to -0.5 by a straight line.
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
    // Legend entries get their place when the plot is laid out. Without this replot the rectangle
    // clicked below could still be empty or out of date.
    plot->replot();
    QCPAbstractLegendItem *item = plot->legend->itemWithPlottable(plot->graph(2));
    QVERIFY(item);
    QTest::mouseClick(plot, Qt::LeftButton, {}, item->rect().center());
    QVERIFY(!rig.w->seriesVisible(2));
    QVERIFY(!plot->graph(2)->visible());
    QVERIFY(rig.w->findChild<QTableWidget *>("tblStats")->isRowHidden(2));
    // The same item pointer and place are used again, so a hidden series has to keep its legend
    // entry: it is the way to bring the series back.
    QTest::mouseClick(plot, Qt::LeftButton, {}, item->rect().center());
    QVERIFY(rig.w->seriesVisible(2));
    // The module temperature is off until asked for, and not in the legend.
    QVERIFY(!rig.w->seriesVisible(kTemperature));
    QVERIFY(!plot->legend->itemWithPlottable(plot->graph(kTemperature)));
    // Ticking the box does more than show a line: the series joins the legend and the poller is
    // told to read the temperature as well, which the three checks below cover.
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
    // The rows cover a full hour, yet the view takes the last 600 s of it, from kT0 + 3000 s to
    // kT0 + 3600 s.
    QCOMPARE(rig.w->span(), std::make_pair(last - 600'000, last)); // ten minutes up to the latest
    // A turn of the wheel zooms and leaves the latest behind.
    QCustomPlot *plot = rig.w->plot();
    const QPoint middle = plot->axisRect()->rect().center();
    // A delta of 120 is one notch of an ordinary wheel, turned away from the user. The event goes
    // straight to the plot and is handled before sendEvent returns.
    QWheelEvent wheel(middle, plot->mapToGlobal(middle), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(plot, &wheel);
    rig.settle();
    QVERIFY(!rig.w->follow());
    const auto zoomed = rig.w->span();
    QVERIFY(zoomed.second - zoomed.first < 600'000);
    rig.row(last + 1000, channels({1}));
    rig.settle();
    // The new sample lies one second past the old end. A window that still followed would have
    // moved its span by that second.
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
    // A click carries no time of its own, so the clock is moved by hand to put the pause after the
    // row.
    rig.now = kT0 + 500;
    auto *pause = rig.w->findChild<QPushButton *>("cmdPause");
    QTest::mouseClick(pause, Qt::LeftButton); // the rig stopped the poller; the window thinks it runs
    QVERIFY(rig.w->paused());
    QCOMPARE(pause->text(), QString("继续"));
    // Pausing adds a row of its own with the status Held. It has no readings, so the line breaks
    // there instead of running on to the first sample after the pause.
    QCOMPARE(rig.w->store().size(), std::size_t(2));
    QCOMPARE(rig.w->store().status(1), RowStatus::Held);
    QVERIFY(rig.w->findChild<QLabel *>("lblStatus")->text().startsWith("已暂停"));
    QTest::mouseClick(pause, Qt::LeftButton);
    QVERIFY(!rig.w->paused());
    QVERIFY(rig.w->poller().running());
    // Continuing has really started the poller, which the other steps of the test do without. It
    // is stopped again before the rig is taken down.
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
    // Finding the channel name in the bytes shows that the labels are written as text and not as
    // outlines.
    QVERIFY(text.contains("CH1"));
    rig.w->copyToClipboard();
    QCOMPARE(QApplication::clipboard()->image().size(), rig.w->plot()->size());
    QVERIFY(!rig.w->exportPng(QDir(dir.path()).filePath("no/such/folder/x.png")));
    QVERIFY(!rig.w->exportSvg(QDir(dir.path()).filePath("no/such/folder/x.svg")));
    // Exactly two messages, one for each path in a folder that does not exist. The count also
    // proves that the successful exports and the copy to the clipboard told nothing.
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
    // Each line ends in a line feed, so split() returns one empty piece after the last: three
    // lines make four pieces.
    QCOMPARE(lines.size(), 4); // header, two rows, and the end of the last line
    QVERIFY(lines[1].endsWith(",25.3,0.1,0.2,0.3,0.4,0.5,0.6,0.7,ok"));
    // A row without readings keeps its columns: the time, eight empty fields and the status are
    // ten fields, hence nine commas. Readers of the file can go on counting columns.
    QVERIFY(lines[2].endsWith(",,,,,,,,,串口未打开"));
}

void TstTrendWindow::aBadFolderIsToldAndNothingRecorded()
{
    Rig rig;
    // The folder to record into has to exist already; it is not made here. That differs from a
    // folder lost during a recording, which is made again.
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
    // The row that finds the folder gone must not be lost itself: its 0.2 is the first reading in
    // the new file. The 0.1 written before went with the old one.
    rig.row(kT0 + 500, channels({2}));
    QCOMPARE(rig.told.size(), 1);
    QVERIFY2(rig.told.first().contains("已不在原处") &&
                 rig.told.first().contains(QDir::toNativeSeparators(file)),
             qPrintable(rig.told.first()));
    rig.row(kT0 + 1000, channels({3}));
    QCOMPARE(rig.told.size(), 1); // told once
    // The file is read while the recording goes on, so this also shows that rows are on the disk
    // as soon as they have been handed in and do not wait for the end.
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    QCOMPARE(lines.size(), 4); // the header, two rows, the last line end
    QVERIFY(lines[1].contains(",0.2,") && lines[2].contains(",0.3,"));
    QVERIFY(status->text().contains(QDir::toNativeSeparators(file)));
    // Gone for good: a file where the folder was. Recording stops and says so; the trend goes on.
    QVERIFY(QDir(folder).removeRecursively());
    // A plain file with the folder's name makes creating the folder impossible for any user.
    // Taking away write permission would not stop a test run as root.
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    rig.row(kT0 + 1500, channels({4}));
    QCOMPARE(rig.told.size(), 2);
    QVERIFY2(rig.told.last().contains("无法重建文件夹") && rig.told.last().endsWith("记录已停止"),
             qPrintable(rig.told.last()));
    QVERIFY(!rig.w->recorder().active());
    QVERIFY(!status->text().contains("记录到"));
    // The fourth row is in the store although it could not be recorded: losing the file costs no
    // samples on the screen.
    QCOMPARE(rig.w->store().size(), std::size_t(4));
}

namespace {

// Returns the full path, or an empty string if the file could not be opened, in which case loading
// it fails the test. The file is closed when f goes out of scope, so its text is complete before a
// window opens it.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &text)
{
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(text);
    return f.fileName();
}

} // namespace

void TstTrendWindow::cursorsShowTheReadingsAndTheStatisticsBetweenThem()
{
    Rig rig;
    rig.row(kT0, channels({100, 10}));
    rig.row(kT0 + 1000, channels({120, 11}));
    rig.row(kT0 + 2000, channels({SampleStore::kFaultMark, 12}));
    rig.row(kT0 + 3000, Values{}, RowStatus::NoReply);
    rig.row(kT0 + 4000, channels({140, 14}));
    rig.row(kT0 + 5000, Values{}, RowStatus::PortClosed);
    rig.settle();
    auto *title = rig.w->findChild<QLabel *>("lblStatsSpan");
    QCOMPARE(title->text(), QString("显示的时间段"));
    QTest::mouseClick(rig.w->findChild<QCheckBox *>("chkCursors"), Qt::LeftButton);
    auto *table = rig.w->findChild<QTableWidget *>("tblStats");
    QVERIFY(!table->isColumnHidden(ColA) && !table->isColumnHidden(ColDelta));
    rig.w->cursors().set(0, kT0 + 1500); // between samples: the one before
    rig.w->cursors().set(1, kT0 + 4000);
    rig.settle();
    QCOMPARE(title->text(), QString("光标之间  Δt = 2.5秒"));
    const QStringList ch1{rig.cell(0, ColA),   rig.cell(0, ColB),   rig.cell(0, ColDelta),
                          rig.cell(0, ColMin), rig.cell(0, ColMax), rig.cell(0, ColMean),
                          rig.cell(0, ColSd)};
    // A at 1.5 s reads the sample at 1 s, 12.0, and B reads 14.0, so the change is 2. The
    // statistics take the samples whose own times lie between the cursors: the fault at 2 s, the
    // gap at 3 s and 14.0 at 4 s. One value remains, which is why lowest, highest and mean agree
    // and the deviation is 0; the 12.0 that A shows is not among them.
    QCOMPARE(ch1,
             (QStringList{"12", "14", "2", "14", "14", "14.00", "0.00"})); // the fault and the gap left out
    // CH2 has 1.2 and 1.4 between the cursors, so the mean is 1.30. Both lie 0.1 from it, and the
    // deviation is 0.10 because the squares are divided by the number of values; dividing by one
    // less would give 0.14.
    QCOMPARE(rig.cell(1, ColMean), QString("1.30"));
    QCOMPARE(rig.cell(1, ColSd), QString("0.10"));
    // A cursor on a gap says why there is no value.
    const std::pair<std::int64_t, QString> gaps[] = {
        {kT0 + 2500, "错误"}, {kT0 + 3100, "模块无应答"}, {kT0 + 6000, "串口未打开"}, {kT0 - 1, "无采样"}};
    // The reason comes from the last row at or before the cursor: 2.5 s falls on the fault at 2 s,
    // 3.1 s on the missing answer at 3 s, 6 s on the closed port at 5 s. One millisecond before
    // the first row there is nothing to fall back on. A still reads 12.0 here, but a change needs
    // both ends, so its cell stays empty.
    for (const auto &[at, why] : gaps) {
        rig.w->cursors().set(1, at);
        rig.settle();
        QCOMPARE(rig.cell(0, ColB), why);
        QCOMPARE(rig.cell(0, ColDelta), QString());
    }
    // B before A: the change still reads from A to B.
    rig.w->cursors().set(0, kT0 + 4000);
    rig.w->cursors().set(1, kT0);
    rig.settle();
    // A now reads 14.0 and B 10.0, and B minus A is -4. The time difference has its sign by the
    // same rule.
    QCOMPARE(rig.cell(0, ColDelta), QString("-4"));
    QCOMPARE(title->text(), QString("光标之间  Δt = -4.0秒"));
    // The cursors keep their times while new samples come and the view follows them.
    rig.row(kT0 + 600'000, channels({150}));
    rig.settle();
    QCOMPARE(rig.w->cursors().time(1), std::optional<std::int64_t>(kT0));
    // Off: no cursors, the shown span's statistics.
    QTest::mouseClick(rig.w->findChild<QCheckBox *>("chkCursors"), Qt::LeftButton);
    rig.settle();
    QVERIFY(!rig.w->cursors().time(0) && !rig.w->cursors().time(1));
    QVERIFY(table->isColumnHidden(ColA));
    QCOMPARE(title->text(), QString("显示的时间段"));
}

void TstTrendWindow::aClickPlacesACursorWhereItPoints()
{
    Rig rig;
    for (int i = 0; i <= 60; ++i)
        rig.row(kT0 + i * 1000, channels({std::int16_t(i)}));
    rig.settle();
    rig.w->setCursorsOn(true);
    QCustomPlot *plot = rig.w->plot();
    plot->replot();
    // The axis counts in seconds and the samples in milliseconds, hence the division. The height
    // is the middle of the plot, well away from the legend and the axes.
    const auto pixelOf = [&](std::int64_t t) {
        return QPoint(int(std::lround(plot->xAxis->coordToPixel(double(t) / 1000.0))),
                      plot->axisRect()->rect().center().y());
    };
    // The first click places A and the second B. Both aim half a second past a sample, so being
    // off by less than that to either side still reads the same one: A shows sample 20, stored as
    // 20 tenths, as 2.
    QTest::mouseClick(plot, Qt::LeftButton, {}, pixelOf(kT0 + 20'500));
    QTest::mouseClick(plot, Qt::LeftButton, {}, pixelOf(kT0 + 40'500));
    // The time one pixel stands for, in milliseconds: 60 s across 600 pixels would be 100 ms. A
    // click lands on a whole pixel, so a cursor cannot be expected closer than this.
    const std::int64_t slack = std::llround(1000.0 * plot->xAxis->range().size() / plot->axisRect()->width());
    QVERIFY(std::llabs(*rig.w->cursors().time(0) - (kT0 + 20'500)) <= slack);
    QVERIFY(std::llabs(*rig.w->cursors().time(1) - (kT0 + 40'500)) <= slack);
    rig.settle();
    QCOMPARE(rig.cell(0, ColA), QString("2"));
    // Dragged by its line, A moves and the view stays.
    const auto span = rig.w->span();
    QTest::mousePress(plot, Qt::LeftButton, {}, pixelOf(*rig.w->cursors().time(0)));
    // The event is built by hand to state that the left button is held during the move. A move has
    // no button of its own, so that argument is NoButton.
    QMouseEvent move(QEvent::MouseMove, pixelOf(kT0 + 10'000), plot->mapToGlobal(pixelOf(kT0 + 10'000)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &move);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, pixelOf(kT0 + 10'000));
    QVERIFY(std::llabs(*rig.w->cursors().time(0) - (kT0 + 10'000)) <= slack);
    rig.settle();
    // The plot is also panned by dragging. The press on the cursor's line has to be taken by the
    // cursor, or the span would have moved along with the mouse.
    QCOMPARE(rig.w->span(), span);
    // A right click on B removes it.
    QTest::mouseClick(plot, Qt::RightButton, {}, pixelOf(*rig.w->cursors().time(1)));
    QVERIFY(!rig.w->cursors().time(1));
}

void TstTrendWindow::presetSpansFollowTheLatest()
{
    Rig rig;
    for (int i = 0; i <= 7200; i += 10)
        rig.row(kT0 + i * 1000, channels({1}));
    rig.settle();
    const std::int64_t last = kT0 + 7'200'000;
    auto *spans = rig.w->findChild<QComboBox *>("cboSpan");
    rig.w->setSpan(kT0, kT0 + 1000);
    QCOMPARE(spans->currentIndex(), -1); // a span of the user's own is no preset
    const std::pair<QString, std::int64_t> presets[] = {{"1 分钟", 60'000}, {"1 小时", 3'600'000}};
    for (const auto &[text, width] : presets) {
        const int index = spans->findText(text);
        QVERIFY(index >= 0);
        spans->setCurrentIndex(index);
        // QComboBox emits activated() when the user picks an entry and not when code sets the
        // index, so the test emits it itself.
        emit spans->activated(index);
        rig.settle();
        QVERIFY(rig.w->follow());
        QCOMPARE(rig.w->span(), std::make_pair(last - width, last));
    }
    rig.row(last + 10'000, channels({1}));
    rig.settle();
    // The preset of one hour stays in force: a sample 10 s later moves both ends by 10 s.
    QCOMPARE(rig.w->span(), std::make_pair(last + 10'000 - 3'600'000, last + 10'000));
    // The current entry is not changed here, so the window has to go by the index in the signal.
    // The span then runs from the first sample to the last, 7210 s.
    emit spans->activated(spans->findText("全部"));
    rig.settle();
    QCOMPARE(rig.w->span(), std::make_pair(kT0, last + 10'000));
}

void TstTrendWindow::unitsFromTheSensorTypeAndTheUsersNamesGiveTwoAxes()
{
    FakeLink link;
    // The sensor type register answers 0 and any other address 250. This test builds the window
    // without the Rig, because the unit has to come from a register the window reads itself.
    link.value = [](std::uint16_t a) { return std::int16_t(a == 0x00DC ? 0x0000 : 250); }; // PT100
    TrendWindow w(
        link, [](const QString &) {}, nullptr, [] { return kT0; });
    w.show();
    // The sensor type is read while events run, so the check is repeated until the unit turns up
    // or the time is over.
    QTRY_COMPARE(w.units()[0], QString("°C"));
    QVERIFY(std::any_of(link.reads.begin(), link.reads.end(),
                        [](const FakeLink::Read &r) { return r.first == 0x00DC && r.count == 1; }));
    UserChannels user;
    // The user's units and names belong to CH5 to CH8, so names[0] is the name of CH5. CH1 keeps
    // the unit of the sensor type, and CH6, which has no name, shows its unit alone.
    user.units.fill("bar");
    user.names[0] = "进口压力";
    w.setUserChannels(user);
    QCoreApplication::processEvents();
    QCOMPARE(w.plot()->graph(0)->name(), QString("CH1 °C"));
    QCOMPARE(w.plot()->graph(4)->name(), QString("CH5 进口压力 bar"));
    QCOMPARE(w.findChild<QTableWidget *>("tblStats")->item(5, ColSeries)->text(), QString("CH6 bar"));
    QCOMPARE(w.axes().plan().axes, (QStringList{"°C", "bar"}));
    QCOMPARE(w.plot()->yAxis->label(), QString("°C"));
    QCOMPARE(w.plot()->yAxis2->label(), QString("bar"));
    QVERIFY(w.plot()->yAxis2->visible());
    // Each graph hangs on the axis of its unit. CH7 is in bar and must be scaled by the right
    // axis, or its line would be read against °C.
    QCOMPARE(w.plot()->graph(6)->valueAxis(), w.plot()->yAxis2);
    // A fixed range holds until 全部显示.
    w.setFixedRange("bar", std::pair(0.0, 10.0));
    QTRY_COMPARE(w.plot()->yAxis2->range().upper, 10.0);
    QTest::mouseClick(w.findChild<QPushButton *>("cmdResetView"), Qt::LeftButton);
    QTRY_VERIFY(w.plot()->yAxis2->range().upper != 10.0);
    w.poller().stop();
}

void TstTrendWindow::marksGoBesideTheRecordAndComeBackWithIt()
{
    QTemporaryDir dir;
    QString file;
    {
        Rig rig;
        QVERIFY(rig.w->startRecording(dir.path()));
        rig.row(kT0, channels({1, 2, 3, 4, 5, 6, 7, 8}));
        // Placed between two rows on purpose: a mark keeps its own time and is not moved to the
        // nearest sample, which the reloaded 500 ms below confirm.
        rig.w->addMark(kT0 + 500, "CH1偏移值 0.1→0.5");
        rig.row(kT0 + 1000, channels({1, 2, 3, 4, 5, 6, 7, 8}));
        QCOMPARE(rig.w->marks().size(), 1);
        file = rig.w->recorder().currentFile();
        rig.w->stopRecording();
        // In the pictures too.
        const QString svg = dir.filePath("marks.svg");
        QVERIFY(rig.w->exportSvg(svg));
        QFile f(svg);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(f.readAll()).contains("偏移值")); // text runs split by font
    }
    QVERIFY(QFile::exists(MarksFileOf(file)));
    QStringList told;
    // Given files instead of a link, the window shows a log. The marks are not passed to it; it
    // finds them from the name of the CSV file.
    TrendWindow log({file}, [&](const QString &t) { told << t; });
    QVERIFY(log.loaded());
    QCOMPARE(told, QStringList{});
    QCOMPARE(log.marks().size(), 1);
    QCOMPARE(log.marks()[0].msecs, kT0 + 500);
    QCOMPARE(log.marks()[0].text, QString("CH1偏移值 0.1→0.5"));
}

void TstTrendWindow::logsOfCtlAndOfTheTrendShowTheSameSamples()
{
    QTemporaryDir dir;
    // The trend's own record of three rows ...
    QString trendLog;
    {
        Rig rig;
        QVERIFY(rig.w->startRecording(dir.path()));
        rig.row(kT0, channels({253, 10, SampleStore::kFaultMark, 30, 40, 50, 60, 70}));
        rig.row(kT0 + 1000, Values{}, RowStatus::NoReply);
        rig.row(kT0 + 2000, channels({254, 11, 21, 31, 41, 51, 61, 71}));
        trendLog = rig.w->recorder().currentFile();
        rig.w->stopRecording();
    }
    // ... and kv7310ctl watch --csv's of the same moments.
    const auto at = [](std::int64_t ms) {
        return Document::CsvTimestamp(QDateTime::fromMSecsSinceEpoch(ms)).toUtf8();
    };
    // The two forms differ in more than the header: whole numbers come without a decimal, the
    // faulty CH3 is an empty field named in the status, and a missing answer has another wording.
    // All of it has to load as the same values as the trend's own file.
    const QString ctlLog =
        writeFile(dir, "watch.csv",
                  "time,ch1,ch2,ch3,ch4,ch5_mA,ch6_mA,ch7_mA,ch8_mA,status\n" + at(kT0) +
                      ",25.3,1,,3,4,5,6,7,错误 ch3\n" + at(kT0 + 1000) + ",,,,,,,,,无应答\n" +
                      at(kT0 + 2000) + ",25.4,1.1,2.1,3.1,4.1,5.1,6.1,7.1,ok\n");
    QStringList told;
    TrendWindow a({trendLog}, [&](const QString &t) { told << t; });
    TrendWindow b({ctlLog}, [&](const QString &t) { told << t; });
    QVERIFY(a.loaded() && b.loaded());
    QCOMPARE(told, QStringList{});
    QVERIFY(a.isLog() && !a.poller().running());
    QVERIFY(a.windowTitle().contains(QFileInfo(trendLog).fileName()));
    QCOMPARE(a.store().size(), std::size_t(3));
    QCOMPARE(b.store().size(), a.store().size());
    for (std::size_t i = 0; i < 3; ++i) {
        QCOMPARE(b.store().time(i), a.store().time(i));
        for (int s = 0; s < 8; ++s)
            QCOMPARE(b.store().value(i, s), a.store().value(i, s));
    }
    QCOMPARE(a.store().status(1), RowStatus::NoReply);
    // The whole log is shown; the ctl log's units name CH5 to CH8.
    QCOMPARE(a.span(), std::make_pair(kT0 + 2000 - 10'000, kT0 + 2000));
    QCOMPARE(b.units()[4], QString("mA"));
    a.show();
    a.setCursorsOn(true);
    a.cursors().set(0, kT0 + 1000);
    QTRY_COMPARE(a.findChild<QTableWidget *>("tblStats")->item(0, ColA)->text(), QString("模块无应答"));
}

void TstTrendWindow::aLogWithABadLineAndOneSplitAcrossTwoDays()
{
    QTemporaryDir dir;
    const QByteArray header = "time,ch1,ch2,ch3,ch4,ch5,ch6,ch7,ch8,status\n";
    const QString bad = writeFile(dir, "bad.csv",
                                  header + "2026-12-31T23:59:58.000+08:00,1,0,0,0,0,0,0,0,ok\n"
                                           "2026-12-31T23:59:59.000+08:00,2,0,\xff\xfe\n"
                                           "2026-12-31T23:59:59.500+08:00,3,0,0,0,0,0,0,0,ok\n");
    QStringList told;
    {
        TrendWindow w({bad}, [&](const QString &t) { told << t; });
        QVERIFY(w.loaded());
        QCOMPARE(w.store().size(), std::size_t(2));
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains("第 3 行"), qPrintable(told[0]));
    }
    const QString day2 = writeFile(dir, "kv7310-20270101-000000.csv",
                                   header + "2027-01-01T00:00:00.000+08:00,4,0,0,0,0,0,0,0,ok\n");
    told.clear();
    // The later file is given first. The samples are still put in order of time: 23:59:58 is the
    // first, midnight the last, and 2000 ms lie between them.
    TrendWindow w({day2, bad}, [&](const QString &t) { told << t; });
    QCOMPARE(w.store().size(), std::size_t(3));
    QCOMPARE(w.store().firstTime() + 2000, w.store().lastTime());
    QVERIFY(w.windowTitle().contains("bad.csv") && w.windowTitle().contains("kv7310-20270101-000000.csv"));
    // Nothing opens from a file that is no log, and it is told.
    told.clear();
    const QString json = writeFile(dir, "x.json", "{}\n");
    TrendWindow none({json}, [&](const QString &t) { told << t; });
    QVERIFY(!none.loaded());
    QCOMPARE(told.size(), 1);
}

void TstTrendWindow::opensBesideTheMainWindowOrOverIt_data()
{
    // The rows assume a primary screen about 1920 pixels wide. A main window of 684 at either edge
    // leaves 1236 beside it; the third leaves 400 on the left and 320 on the right, less than the
    // 800 the trend window needs.
    QTest::addColumn<QRect>("main");
    QTest::addColumn<bool>("beside");
    QTest::newRow("room on the right") << QRect(0, 0, 684, 930) << true;
    QTest::newRow("room on the left") << QRect(1236, 0, 684, 930) << true;
    QTest::newRow("no room: over it") << QRect(400, 100, 1200, 930) << false;
}

void TstTrendWindow::statisticsFitBesideThePlotAtTheSmallestSize_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("Chinese") << false;
    QTest::newRow("English") << true;
}

// In the smallest window the table beside the plot shows each of its columns whole, in either
// language, with the widest it holds: the module temperature's row, both cursors on gaps.
void TstTrendWindow::statisticsFitBesideThePlotAtTheSmallestSize()
{
    QFETCH(bool, english);
    // A failing QVERIFY or QCOMPARE returns from the test at once. The guard puts Chinese back on
    // that path too; otherwise the tests after this one would compare Chinese texts with English
    // ones.
    const auto back = qScopeGuard([] { Language::Install(Language::Lang::Chinese); });
    if (english) QVERIFY(Language::Install(Language::Lang::English));
    Rig rig;
    rig.w->setSensorType(0);
    rig.w->resize(rig.w->minimumSize());
    QTest::mouseClick(rig.w->findChild<QCheckBox *>("chkTemperature"), Qt::LeftButton);
    Values low, high;
    // Stored tenths again: -25.3 and 100.4 give the cells a sign and many digits. fill() reaches
    // the module temperature as well, whose row is shown here.
    low.fill(-253);
    high.fill(1004);
    rig.row(kT0, low);
    rig.row(kT0 + 1000, high);
    rig.row(kT0 + 2000, low);
    rig.row(kT0 + 3000, Values{}, RowStatus::NoReply);
    rig.row(kT0 + 4000, Values{}, RowStatus::PortClosed);
    QTest::mouseClick(rig.w->findChild<QCheckBox *>("chkCursors"), Qt::LeftButton);
    // A stands before the first sample and B on the closed port, so both columns hold a reason in
    // words, which takes more room than a number.
    rig.w->cursors().set(0, kT0 - 1);
    rig.w->cursors().set(1, kT0 + 4000);
    rig.settle();
    // The contents must not have pushed the window wider, or the check of the columns would be
    // made at a more generous size than the smallest.
    QCOMPARE(rig.w->size(), rig.w->minimumSize());
    auto *table = rig.w->findChild<QTableWidget *>("tblStats");
    QCOMPARE(rig.cell(kTemperature, ColA), QCoreApplication::translate("Services", "无采样"));
    // The header's length is the sum of the visible columns; once it exceeds the viewport, the
    // last column is cut off. The check is repeated because the layout may need further events.
    QTRY_VERIFY2(
        table->horizontalHeader()->length() <= table->viewport()->width(),
        qPrintable(
            QString("%1 > %2").arg(table->horizontalHeader()->length()).arg(table->viewport()->width())));
}

// A cursor near either edge of the plot keeps its time in sight: beside its line, on the side
// that has room.
void TstTrendWindow::cursorLabelsStayInsideThePlot()
{
    Rig rig;
    rig.w->resize(rig.w->minimumSize());
    rig.row(kT0, channels({250}));
    rig.row(kT0 + 60'000, channels({251}));
    QTest::mouseClick(rig.w->findChild<QCheckBox *>("chkCursors"), Qt::LeftButton);
    auto *plot = rig.w->findChild<QCustomPlot *>("plotTrend");
    plot->xAxis->setRange(double(kT0) / 1000.0, double(kT0 + 60'000) / 1000.0);
    // Half a second of a minute is 1/120 of the width, about 5 pixels on a plot of 600. A label
    // always put on the same side of its line would leave the plot at one of the two cursors.
    rig.w->cursors().set(0, kT0 + 500);
    rig.w->cursors().set(1, kT0 + 59'500);
    rig.settle();
    plot->replot();
    const QRect area = plot->axisRect()->rect();
    int seen = 0;
    for (int i = 0; i < plot->itemCount(); ++i) {
        auto *label = qobject_cast<QCPItemText *>(plot->item(i));
        if (!label || !label->visible()) continue;
        ++seen;
        const double left = label->left->pixelPosition().x(), right = label->right->pixelPosition().x();
        // QRect::right() is the last pixel inside, one less than left plus width, so a label that
        // ends exactly at the edge needs the added 1.
        QVERIFY2(left >= area.left() && right <= area.right() + 1, qPrintable(QString("%1: %2..%3 in %4..%5")
                                                                                  .arg(label->text())
                                                                                  .arg(left)
                                                                                  .arg(right)
                                                                                  .arg(area.left())
                                                                                  .arg(area.right())));
    }
    // Guards the loop above, which would pass without checking anything if no label were visible.
    QCOMPARE(seen, 2);
}

void TstTrendWindow::timeLabelsStandApartAtTheSmallestSize_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<qint64>("span");
    // Spans a readable step undercuts most (37 s: a step of 5 s), the preset spans, days.
    const std::pair<const char *, qint64> spans[] = {
        {"20 s", 20'000},      {"37 s", 37'000},      {"1 min", 60'000},    {"7.4 min", 444'000},
        {"10 min", 600'000},   {"37 min", 2'220'000}, {"1 h", 3'600'000},   {"8 h", 28'800'000},
        {"8.4 h", 30'240'000}, {"24 h", 86'400'000},  {"3 d", 259'200'000}, {"14 d", 1'209'600'000}};
    for (const bool english : {false, true})
        for (const auto &[name, span] : spans)
            QTest::newRow(qPrintable(QString("%1 %2").arg(english ? "English" : "Chinese", name)))
                << english << span;
}

// In the smallest window, with an axis for each of five units and the table beside the plot as
// wide as the cursors make it, each time on the axis stands apart from the next one by more than
// the half widths of both (one at least shown).
void TstTrendWindow::timeLabelsStandApartAtTheSmallestSize()
{
    QFETCH(bool, english);
    QFETCH(qint64, span);
    const auto back = qScopeGuard([] { Language::Install(Language::Lang::Chinese); });
    if (english) QVERIFY(Language::Install(Language::Lang::English));
    Rig rig;
    rig.w->resize(rig.w->minimumSize());
    rig.w->setSensorType(0);
    UserChannels user;
    // Four different units for CH5 to CH8 and the °C of the sensor type make five axes, which
    // leaves the time axis the least width. The readings below, -253.4 and 1004, widen the axes'
    // numbers and the table.
    user.units = {"bar", "mA", "V", "kPa"};
    rig.w->setUserChannels(user);
    rig.row(kT0, channels({-2534, 10040}));
    rig.row(kT0 + 1000, channels({10040, -2534}));
    QTest::mouseClick(rig.w->findChild<QCheckBox *>("chkCursors"), Qt::LeftButton);
    rig.w->cursors().set(0, kT0);
    rig.w->cursors().set(1, kT0 + 1000);
    auto *plot = rig.w->findChild<QCustomPlot *>("plotTrend");
    plot->xAxis->setRange(double(kT0) / 1000.0, double(kT0 + span) / 1000.0);
    // The table and the axes take their room over a few events: until the plot's width holds.
    for (int still = 0, width = -1, round = 0; still < 3 && round < 100; ++round) {
        rig.settle();
        plot->replot();
        still = plot->axisRect()->width() == width ? still + 1 : 0;
        width = plot->axisRect()->width();
    }
    rig.settle();
    // Returns an empty string when the labels stand well, otherwise a sentence with the offending
    // pair, so that a failed comparison prints what overlaps.
    const auto overlap = [plot] {
        const QFontMetrics fm(plot->xAxis->tickLabelFont());
        const auto width = [&](const QString &label) {
            int w = 0;
            // A label may have two lines, such as a time over a date; the wider one decides how
            // much room it takes.
            for (const QString &line : label.split('\n'))
                w = std::max(w, fm.horizontalAdvance(line));
            return w;
        };
        const QVector<double> ticks = plot->xAxis->tickVector();
        const QVector<QString> labels = plot->xAxis->tickVectorLabels();
        const auto shown = std::count_if(ticks.begin(), ticks.end(),
                                         [plot](double t) { return plot->xAxis->range().contains(t); });
        for (int i = 0; i + 1 < ticks.size(); ++i) {
            // The tick vector can hold ticks just outside the range, whose labels are not drawn. A
            // pair counts when both of its ticks are in view.
            if (!plot->xAxis->range().contains(ticks[i]) || !plot->xAxis->range().contains(ticks[i + 1]))
                continue;
            const double apart =
                plot->xAxis->coordToPixel(ticks[i + 1]) - plot->xAxis->coordToPixel(ticks[i]);
            // Labels are centred on their ticks, so half of each lies between the two, and the
            // width of a digit is kept free as a gap. Labels of 60 and 40 pixels with a digit of 7
            // need ticks at least 57 apart.
            if (apart < (width(labels[i]) + width(labels[i + 1])) / 2.0 + fm.horizontalAdvance('0'))
                return QString("%1 and %2 %3 px apart on %4 px")
                    .arg(labels[i], labels[i + 1])
                    .arg(apart)
                    .arg(plot->axisRect()->width())
                    .replace('\n', ' ');
        }
        // With no tick in view there is no pair to fail, so an empty axis is reported here as a
        // fault of its own.
        return shown < 1 ? QString("no time shown") : QString();
    };
    QCOMPARE(overlap(), QString());
}

void TstTrendWindow::opensBesideTheMainWindowOrOverIt()
{
    QFETCH(QRect, main);
    QFETCH(bool, beside);
    FakeLink link;
    link.open = false;
    TrendWindow w(link, [](const QString &) {});
    w.poller().stop();
    w.placeBeside(main);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect placed(w.pos(), w.size());
    // First of all the window must lie wholly on the screen, also where there is no room beside
    // the main window.
    QVERIFY2(
        area.contains(placed),
        qPrintable(
            QString("%1,%2 %3x%4").arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height())));
    QCOMPARE(!placed.intersects(main), beside);
    // Little room must not squeeze the window: it rather covers the main one than shrink below 800
    // by 480.
    QVERIFY(w.width() >= 800 && w.height() >= 480);
}

// The variant that creates a QApplication, which widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TstTrendWindow)
#include "tst_trendwindow.moc"
