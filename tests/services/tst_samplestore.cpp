/*
 * Feeds rows of raw 16-bit channel samples to a SampleStore and checks what comes back from
 * render(): keys in seconds, values scaled to tenths, and statistics per series. A sample that is
 * absent or marked as a fault becomes NaN in the drawn values and is left out of the statistics.
 * Each test builds its own store, so none depends on another's rows.
 */
#include "services/samplestore.h"

#include <QTest>
#include <cmath>

using namespace Trend;

namespace {

// Channels beyond the list stay empty, as Values{} starts them. The list must not be longer than
// Values, since std::copy does not check the target's end.
Values channels(std::initializer_list<std::optional<std::int16_t>> v)
{
    Values out{};
    std::copy(v.begin(), v.end(), out.begin());
    return out;
}

SeriesSet only(int s)
{
    SeriesSet set;
    set.set(std::size_t(s));
    return set;
}

} // namespace

class TstSampleStore : public QObject
{
    Q_OBJECT
private slots:
    void faultMarksAndMissingValuesAreGapsNotZeros();
    void aWeekDrawsAsMinimumAndMaximumPerColumn();
    void statisticsCoverTheShownSpanOnly();
    void theOldestRowsGoAtCapacity();
};

void TstSampleStore::faultMarksAndMissingValuesAreGapsNotZeros()
{
    SampleStore store;
    store.append(1000, channels({250, 30}));
    store.append(2000, channels({SampleStore::kFaultMark, 31}));
    store.appendGap(3000, RowStatus::NoReply);
    store.append(4000, channels({-5, 32}));
    const SampleStore::View view = store.render(0, 5000, 800, only(0) | only(1));
    // Times go in as milliseconds and come out as seconds, 1000 as 1.0. Rows without a value keep
    // their key, so the gap has a place in the line.
    QCOMPARE(view.keys[0], (QList<double>{1.0, 2.0, 3.0, 4.0}));
    QCOMPARE(view.values[0][0], 25.0);
    QVERIFY(std::isnan(view.values[0][1]));
    QVERIFY(std::isnan(view.values[0][2]));
    QCOMPARE(view.values[0][3], -0.5);
    QVERIFY(std::isnan(view.values[1][2]));
    QCOMPARE(view.stats[0].count, 2);
    QCOMPARE(view.stats[0].min, -0.5);
    QCOMPARE(view.stats[0].max, 25.0);
    // Two samples count, (25.0 - 0.5) / 2 = 12.25; gaps taken as zeros would halve that.
    QCOMPARE(view.stats[0].mean, 12.25);
    QVERIFY(view.keys[2].isEmpty()); // a hidden series costs nothing
    QVERIFY(!store.value(1, 0));
    QCOMPARE(*store.value(1, 1), 3.1);
}

void TstSampleStore::aWeekDrawsAsMinimumAndMaximumPerColumn()
{
    SampleStore store;
    constexpr std::int64_t rows = 7 * 86400;
    for (std::int64_t i = 0; i < rows; ++i) {
        // The ordinary signal stays within 20.0 to 24.9, so the spike and the dip can be told from
        // it after the reduction.
        std::int16_t v = std::int16_t(200 + i % 50);
        if (i == 300'000) v = 900;  // a one-second spike
        if (i == 400'000) v = -300; // and a dip
        const bool missing = i == 500'000;
        store.append(i * 1000, missing ? Values{} : channels({v}),
                     missing ? RowStatus::NoReply : RowStatus::Ok);
    }
    const int columns = 1000;
    const SampleStore::View view = store.render(0, (rows - 1) * 1000, columns, only(0));
    const QList<double> &values = view.values[0];
    // About 605 rows share a column, which contributes its minimum and maximum; four more points
    // are allowed.
    QVERIFY(values.size() <= 2 * columns + 4);
    // The comparison ranks NaN below the numbers, so the gap cannot come out as the maximum.
    QCOMPARE(*std::max_element(values.begin(), values.end(),
                               [](double a, double b) { return std::isnan(a) || (!std::isnan(b) && a < b); }),
             90.0);
    QVERIFY(values.contains(-30.0));
    QCOMPARE(std::count_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }), 1);
    // Keys go forward: the plot joins the points in this order.
    for (qsizetype i = 1; i < view.keys[0].size(); ++i)
        QVERIFY(view.keys[0][i] >= view.keys[0][i - 1]);
    QCOMPARE(view.stats[0].count, int(rows - 1));
    QCOMPARE(view.stats[0].max, 90.0);
    QCOMPARE(view.stats[0].min, -30.0);
}

void TstSampleStore::statisticsCoverTheShownSpanOnly()
{
    SampleStore store;
    for (int i = 0; i < 100; ++i)
        store.append(i * 1000, channels({std::int16_t(i)}));
    // Both ends of the span belong to it: 10 s to 19 s holds ten samples, 1.0 to 1.9.
    const SampleStore::View view = store.render(10'000, 19'000, 500, only(0));
    QCOMPARE(view.stats[0].count, 10);
    QCOMPARE(view.stats[0].min, 1.0);
    QCOMPARE(view.stats[0].max, 1.9);
    QCOMPARE(view.stats[0].mean, 1.45);
    // The drawn line runs one sample past either edge, so it reaches the plot's borders.
    QCOMPARE(view.keys[0].first(), 9.0);
    QCOMPARE(view.keys[0].last(), 20.0);
    QCOMPARE(store.render(200'000, 300'000, 500, only(0)).stats[0].count, 0);
}

void TstSampleStore::theOldestRowsGoAtCapacity()
{
    // Five rows into a capacity of three push out times 0 and 1.
    SampleStore store(3);
    for (int i = 0; i < 5; ++i)
        store.append(i, channels({std::int16_t(i)}));
    QCOMPARE(store.size(), std::size_t(3));
    QCOMPARE(store.firstTime(), 2);
    QCOMPARE(store.lastTime(), 4);
    QVERIFY(SampleStore::kDefaultCapacity >= std::size_t(7 * 86400 * 2));
}

QTEST_GUILESS_MAIN(TstSampleStore)
#include "tst_samplestore.moc"
