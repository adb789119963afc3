/*
 * Answers questions about a time span of a SampleStore: the reading at one moment and the
 * statistics between two. Times become row indexes through one binary search, which relies on the
 * rows standing in ascending time. StatsBetween() hands the index range to the store's summary,
 * then takes two single readings for the change across the span.
 */
#include "services/spanstats.h"

#include "document/csvlog.h"
#include "services/logstatus.h"

#include <QCoreApplication>

#include <cmath>

namespace Trend {

std::size_t FirstAtOrAfter(const SampleStore &store, std::int64_t msecs)
{
    std::size_t lo = 0, hi = store.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (store.time(mid) < msecs)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The log's status texts as a person reads them in the statistics.
[[maybe_unused]] const char *const kShownStatus[] = {
    QT_TRANSLATE_NOOP("Services", "模块无应答"), QT_TRANSLATE_NOOP("Services", "自动查找中"),
    QT_TRANSLATE_NOOP("Services", "串口未打开"), QT_TRANSLATE_NOOP("Services", "已暂停")};

QString StatusText(RowStatus status)
{
    return status == RowStatus::Ok ? QString() : Document::StatusWord(LogStateOf(status, false));
}

Reading ReadingAt(const SampleStore &store, std::int64_t msecs, int series)
{
    // Searching for msecs + 1 finds the first row after the moment, and the row before that is the
    // answer. With rows at 1000 and 1500, asking for 1500 gives index 2, so row 1 is read.
    const std::size_t after = FirstAtOrAfter(store, msecs + 1);
    if (after == 0) return {std::nullopt, QCoreApplication::translate("Services", "无采样")};
    const std::size_t i = after - 1;
    if (const auto v = store.value(i, series)) return {v, {}};
    const RowStatus status = store.status(i);
    return {std::nullopt, status == RowStatus::Ok ? QCoreApplication::translate("Services", "错误")
                                                  : QCoreApplication::translate(
                                                        "Services", StatusText(status).toUtf8().constData())};
}

SpanStats StatsBetween(const SampleStore &store, std::int64_t from, std::int64_t to, int series)
{
    SpanStats st;
    if (to < from) std::swap(from, to);
    // The summary leaves out its last index, so `to` + 1 keeps rows stamped exactly `to`.
    const SampleStore::Summary sum =
        store.summarize(FirstAtOrAfter(store, from), FirstAtOrAfter(store, to + 1), series);
    st.count = sum.count;
    const std::int64_t squares = sum.squares;
    const int lo = sum.lo, hi = sum.hi;
    if (st.count) {
        const double n = st.count;
        const double mean = double(sum.sum) / n;
        st.min = lo / 10.0;
        st.max = hi / 10.0;
        st.mean = mean / 10.0;
        // Rounding can bring the variance of equal values slightly below zero, and the root would
        // then be NaN.
        st.sd = std::sqrt(std::max(0.0, double(squares) / n - mean * mean)) / 10.0;
    }
    const Reading a = ReadingAt(store, from, series), b = ReadingAt(store, to, series);
    // A gap at either end, or no row yet at `from`, leaves delta empty.
    if (a.value && b.value) st.delta = *b.value - *a.value;
    return st;
}

} // namespace Trend
