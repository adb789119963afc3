/*
 * Checks the figures derived from a SampleStore: the reading at a time, statistics between two
 * times, and the units, captions and axes of the series. The first two are tested on a small fixed
 * table with a fault and a gap in it, then on thousands of generated rows against a plain sum over
 * every sample. Units and axes need no samples: a sensor type and the user's units give the unit
 * of each series, from which captions and the axis plan follow.
 */
#include "services/spanstats.h"
#include "services/units.h"

#include <QTest>

using namespace Trend;

// QFETCH takes the value out of a QVariant, which needs the type declared to Qt's meta-type
// system.
Q_DECLARE_METATYPE(Trend::SeriesSet)

namespace {

// CH1 at 1 s steps: 10.0, 12.0, fault, no answer, 14.0, 16.0; the port closes at 6 s.
SampleStore sampleTable()
{
    SampleStore store;
    // Only the first channel gets a value; the others stay empty. Seconds become the store's
    // milliseconds here.
    const auto row = [&](std::int64_t s, std::optional<std::int16_t> v, RowStatus st = RowStatus::Ok) {
        Values values{};
        values[0] = v;
        store.append(s * 1000, values, st);
    };
    row(0, 100);
    row(1, 120);
    row(2, SampleStore::kFaultMark);
    row(3, std::nullopt, RowStatus::NoReply);
    row(4, 140);
    row(5, 160);
    row(6, std::nullopt, RowStatus::PortClosed);
    return store;
}

} // namespace

class TstSpanStats : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls a slot once for each row its _data partner adds, so a failure names the row.
    void readingAtATimeIsTheSampleAtOrBeforeIt_data();
    void readingAtATimeIsTheSampleAtOrBeforeIt();
    void statisticsBetweenTwoTimesLeaveGapsOut_data();
    void statisticsBetweenTwoTimesLeaveGapsOut();
    void statisticsOfLongSpansAgreeWithEverySample_data();
    void statisticsOfLongSpansAgreeWithEverySample();
    void unitsAndAxesOfEverySeries_data();
    void unitsAndAxesOfEverySeries();
};

void TstSpanStats::readingAtATimeIsTheSampleAtOrBeforeIt_data()
{
    QTest::addColumn<qint64>("at");
    QTest::addColumn<QString>("text"); // the value, or why there is none
    QTest::newRow("before the first") << qint64(-1) << "无采样";
    QTest::newRow("on a sample") << qint64(1000) << "12";
    // 1999 is 1 ms short of the fault row at 2000 and still reads 12: the earlier sample counts,
    // not the nearest, and nothing is interpolated.
    QTest::newRow("between samples") << qint64(1999) << "12";
    // The row at 2000 decides, although it holds no value; the reading does not fall back to the
    // good 12 before it.
    QTest::newRow("a fault mark") << qint64(2500) << "错误";
    QTest::newRow("no answer") << qint64(3000) << "模块无应答";
    QTest::newRow("after the answers return") << qint64(4000) << "14";
    // Far past the last row, the row at 6 s still gives the reason.
    QTest::newRow("port closed") << qint64(99000) << "串口未打开";
}

void TstSpanStats::readingAtATimeIsTheSampleAtOrBeforeIt()
{
    QFETCH(qint64, at);
    QFETCH(QString, text);
    const SampleStore store = sampleTable();
    const Reading r = ReadingAt(store, at, 0);
    // One text column covers both outcomes: the number when there is a value, otherwise the
    // reason.
    QCOMPARE(r.value ? QString::number(*r.value) : r.why, text);
}

void TstSpanStats::statisticsBetweenTwoTimesLeaveGapsOut_data()
{
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("sd");
    QTest::addColumn<QString>("delta"); // empty when either end has no value
    // The deviations from 13 are -3, -1, 1 and 3, so the squares sum to 20 and 20 / 4 = 5: the
    // divisor is the count, not the count less one. The delta is empty because the span ends on
    // the row of the closed port.
    QTest::newRow("whole") << qint64(0) << qint64(6000) << 4 << 10.0 << 16.0 << 13.0 << std::sqrt(5.0) << "";
    QTest::newRow("samples either side of the gaps")
        << qint64(1000) << qint64(4000) << 2 << 12.0 << 14.0 << 13.0 << 1.0 << "2";
    // The ends are put in order first, so the delta stays 2 and does not become -2.
    QTest::newRow("times given backwards")
        << qint64(4000) << qint64(1000) << 2 << 12.0 << 14.0 << 13.0 << 1.0 << "2";
    // Only the sample at 5000 lies inside, yet the delta is 2: the reading at 4500 is the 14 from
    // 4000, and the one at 5200 is 16.
    QTest::newRow("one sample") << qint64(4500) << qint64(5200) << 1 << 16.0 << 16.0 << 16.0 << 0.0 << "2";
    // The zeros only fill the columns; with a count of 0 they are not compared.
    QTest::newRow("only gaps") << qint64(2000) << qint64(3500) << 0 << 0.0 << 0.0 << 0.0 << 0.0 << "";
}

void TstSpanStats::statisticsBetweenTwoTimesLeaveGapsOut()
{
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    const SampleStore store = sampleTable();
    const SpanStats st = StatsBetween(store, from, to, 0);
    QTEST(st.count, "count");
    if (st.count) {
        QTEST(st.min, "min");
        QTEST(st.max, "max");
        QTEST(st.mean, "mean");
        QFETCH(double, sd);
        // The tolerance is absolute because QCOMPARE's for doubles is relative, which leaves no
        // room around the 0.0 expected for one sample.
        QVERIFY2(std::abs(st.sd - sd) < 1e-9, qPrintable(QString::number(st.sd)));
    }
    // A null QString equals an empty one, so an absent delta matches the empty text in the table.
    QTEST(st.delta ? QString::number(*st.delta) : QString(), "delta");
}

void TstSpanStats::statisticsOfLongSpansAgreeWithEverySample_data()
{
    QTest::addColumn<int>("rows");     // appended
    QTest::addColumn<int>("capacity"); // the oldest go beyond it
    QTest::newRow("within capacity") << 3000 << 5000;
    // Rows 2000 to 2999 remain, so firstTime() is 2,000,000 ms and no longer the first time
    // appended.
    QTest::newRow("oldest rows gone, a block half gone") << 3000 << 1000;
    // Rows 2 to 4 remain, fewer than some of the spans below assume, which brings in reversed and
    // empty spans.
    QTest::newRow("tiny") << 5 << 3;
}

// The store sums whole blocks of rows once; the result must be that of every sample.
void TstSpanStats::statisticsOfLongSpansAgreeWithEverySample()
{
    QFETCH(int, rows);
    QFETCH(int, capacity);
    SampleStore store{std::size_t(capacity)};
    for (int i = 0; i < rows; ++i) {
        Values v{};
        // Every 97th row is a gap. The others step through -500 to 500 in a scattered order, row 1
        // giving 37 - 500 = -463 or -46.3, so the extremes may fall anywhere in a span and not
        // just at its ends.
        v[0] = i % 97 == 0 ? std::nullopt : std::optional<std::int16_t>(std::int16_t((i * 37) % 1001 - 500));
        store.append(std::int64_t(i) * 1000, v, i % 97 == 0 ? RowStatus::NoReply : RowStatus::Ok);
    }
    const std::int64_t first = store.firstTime(), last = store.lastTime();
    // The spans are the whole store, one cut short at both ends, one well inside, the last three
    // rows and a single row. They are measured from what the store still holds, not from the rows
    // appended.
    const std::pair<std::int64_t, std::int64_t> spans[] = {{first, last},
                                                           {first + 1000, last - 3000},
                                                           {first + 255'000, first + 769'000},
                                                           {last - 2000, last},
                                                           {first, first}};
    for (auto [from, to] : spans) {
        // The tiny store runs from 2000 to 4000 ms, so its second span comes out as 3000 to 1000.
        // The loop below needs the smaller time first, or it would find no sample.
        if (to < from) std::swap(from, to); // given backwards, as a cursor B before A
        int count = 0;
        double sum = 0, squares = 0, lo = 1e9, hi = -1e9;
        for (std::size_t i = 0; i < store.size(); ++i) {
            if (store.time(i) < from || store.time(i) > to) continue;
            if (const auto v = store.value(i, 0)) {
                ++count, sum += *v, squares += *v * *v;
                lo = std::min(lo, *v), hi = std::max(hi, *v);
            }
        }
        const SpanStats st = StatsBetween(store, from, to, 0);
        QCOMPARE(st.count, count);
        // Without samples there is no mean to divide out, and lo and hi still hold their starting
        // values.
        if (!count) continue;
        QCOMPARE(st.min, lo);
        QCOMPARE(st.max, hi);
        QVERIFY(std::abs(st.mean - sum / count) < 1e-9);
        // The reference is the mean of the squares less the square of the mean. Rounding can take
        // that difference slightly below zero for a single sample, hence the max before the root.
        // Subtracting two nearly equal numbers also costs digits, so the tolerance is wider than
        // the mean's.
        QVERIFY(std::abs(st.sd - std::sqrt(std::max(0.0, squares / count - (sum / count) * (sum / count)))) <
                1e-6);
    }
}

void TstSpanStats::unitsAndAxesOfEverySeries_data()
{
    QTest::addColumn<int>("sensorType");   // -1: not read
    QTest::addColumn<QStringList>("user"); // units of CH5 to CH8
    QTest::addColumn<SeriesSet>("shown");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("axes");
    QTest::addColumn<QList<int>>("axisOf");
    const SeriesSet channels = SeriesSet{}.set().reset(kTemperature);
    // Axes are numbered in the order their units first appear among the shown series: °C is 0 and
    // bar is 1. The module temperature is hidden here and gets -1, even though a °C axis exists.
    QTest::newRow("PT100 and bar") << 0x00 << QStringList{"bar", "bar", "bar", "bar"} << channels
                                   << QStringList{"CH1 °C",  "CH2 °C",  "CH3 °C",  "CH4 °C",     "CH5 bar",
                                                  "CH6 bar", "CH7 bar", "CH8 bar", "模块温度 °C"}
                                   << QStringList{"°C", "bar"} << QList<int>{0, 0, 0, 0, 1, 1, 1, 1, -1};
    // The low byte 0x10 alone selects the unit. CH7 has no unit: its caption has no trailing
    // blank, and the empty unit takes an axis of its own, number 3. The temperature comes last and
    // joins axis 0.
    QTest::newRow("K, high byte ignored, module temperature on the °C axis")
        << 0x0110 << QStringList{"bar", "%", "", "m³/h"} << SeriesSet{}.set()
        << QStringList{"CH1 °C", "CH2 °C", "CH3 °C",   "CH4 °C",     "CH5 bar",
                       "CH6 %",  "CH7",    "CH8 m³/h", "模块温度 °C"}
        << QStringList{"°C", "bar", "%", "", "m³/h"} << QList<int>{0, 0, 0, 0, 1, 2, 3, 4, 0};
    // Bits count from 0, so set(5) shows CH6. Captions are still made for the hidden series.
    QTest::newRow("plain resistance, hidden series have no axis")
        << 0x1E << QStringList{"bar", "bar", "bar", "bar"} << SeriesSet{}.set(0).set(5)
        << QStringList{"CH1 Ω",   "CH2 Ω",   "CH3 Ω",   "CH4 Ω",      "CH5 bar",
                       "CH6 bar", "CH7 bar", "CH8 bar", "模块温度 °C"}
        << QStringList{"Ω", "bar"} << QList<int>{0, -1, -1, -1, -1, 1, -1, -1, -1};
    QTest::newRow("NTC is a temperature")
        << 0x1F << QStringList{} << SeriesSet{}.set(0).set(4)
        << QStringList{"CH1 °C", "CH2 °C", "CH3 °C", "CH4 °C", "CH5", "CH6", "CH7", "CH8", "模块温度 °C"}
        << QStringList{"°C", ""} << QList<int>{0, -1, -1, -1, 1, -1, -1, -1, -1};
    // Without a type CH1 to CH4 have no unit, while the user's units and the module temperature's
    // °C do not depend on it.
    QTest::newRow("type not read yet, and a code outside the list")
        << -1 << QStringList{"bar", "bar", "bar", "bar"} << SeriesSet{}.set(0).set(4)
        << QStringList{"CH1", "CH2", "CH3", "CH4", "CH5 bar", "CH6 bar", "CH7 bar", "CH8 bar", "模块温度 °C"}
        << QStringList{"", "bar"} << QList<int>{0, -1, -1, -1, 1, -1, -1, -1, -1};
    QTest::newRow("unknown code") << 0x77 << QStringList{} << SeriesSet{}.set(0)
                                  << QStringList{"CH1", "CH2", "CH3", "CH4",        "CH5",
                                                 "CH6", "CH7", "CH8", "模块温度 °C"}
                                  << QStringList{""} << QList<int>{0, -1, -1, -1, -1, -1, -1, -1, -1};
}

void TstSpanStats::unitsAndAxesOfEverySeries()
{
    QFETCH(int, sensorType);
    QFETCH(QStringList, user);
    QFETCH(SeriesSet, shown);
    UserChannels channels;
    // value(k) gives an empty string past the end of the list, so a row with no user units leaves
    // all four blank.
    for (int k = 0; k < 4; ++k)
        channels.units[std::size_t(k)] = user.value(k);
    // The table's -1 stands for an empty optional; other codes pass as the whole 16-bit word, high
    // byte included.
    const auto type = sensorType < 0 ? std::nullopt : std::optional(std::uint16_t(sensorType));
    const auto units = SeriesUnits(type, channels);
    QStringList captions;
    for (int s = 0; s < kSeries; ++s)
        captions << SeriesCaption(s, units, channels);
    QTEST(captions, "captions");
    const AxisPlan plan = PlanAxes(units, shown);
    QTEST(plan.axes, "axes");
    QTEST(QList<int>(plan.axisOf.begin(), plan.axisOf.end()), "axisOf");
}

QTEST_GUILESS_MAIN(TstSpanStats)
#include "tst_spanstats.moc"
