// Any bytes as what arrives from outside on a line or in a file a front end opens: a Modbus TCP
// stream cut into MBAP frames and judged, a listener's byte stream split into RTU frames (in reads
// of any size and timing), paired and decoded by the register map, and the lines of a recorded
// log. Nothing reads past what arrived, no byte is lost or made up by the splitter, a frame judged
// good rebuilds to itself, and a log's bad lines are counted, never taken.
#include "check.h"
#include "rtu/framesplitter.h"
#include "rtu/mbap.h"
#include "services/busdecode.h"
#include "services/buspairing.h"
#include "services/logreader.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>

namespace {

void mbapStream(const QByteArray &data)
{
    QByteArray stream = data;
    const std::uint16_t transaction =
        data.size() >= 2 ? std::uint16_t(std::uint8_t(data[0]) << 8 | std::uint8_t(data[1])) : 0;
    const std::uint8_t unit = data.size() >= 7 ? std::uint8_t(data[6]) : 1;
    while (!stream.isEmpty()) {
        const Mbap::Cut cut = Mbap::CutFrame(stream);
        if (cut.kind != Mbap::Cut::Whole) break;
        KV_FUZZ_CHECK(cut.size > Mbap::HeaderSize && cut.size <= stream.size());
        const QByteArray frame = stream.left(cut.size);
        const Mbap::Reply r = Mbap::Check(frame, transaction, unit);
        if (r.fit == Mbap::Fit::Good) {
            KV_FUZZ_CHECK(r.pdu.size() == cut.size - Mbap::HeaderSize);
            KV_FUZZ_CHECK(Mbap::Frame(r.transaction, r.unit, r.pdu) == frame);
        }
        stream.remove(0, cut.size);
    }
}

void listener(const QByteArray &data)
{
    FrameSplitter::Options o;
    o.charNs = 1e9 * 11 / 9600;
    FrameSplitter splitter(o);
    BusPairing pairing(500'000'000, std::int64_t(3.5 * o.charNs));
    QList<FrameSplitter::Frame> frames;
    // Each input byte also decides the next read's size and the pause before it.
    std::int64_t now = 1'000'000'000;
    qsizetype fed = 0;
    for (qsizetype i = 0; i < data.size();) {
        const auto b = std::uint8_t(data[i]);
        const qsizetype n = std::min<qsizetype>((b & 0x0F) + 1, data.size() - i);
        now += std::int64_t(b >> 4) * 2'000'000;
        if (splitter.deadline() >= 0 && splitter.deadline() <= now) splitter.idle(now);
        splitter.feed(data.mid(i, n), now);
        fed += n;
        i += n;
        frames += splitter.take();
    }
    splitter.idle(now + 10'000'000'000);
    frames += splitter.take();

    qsizetype taken = 0;
    for (const FrameSplitter::Frame &f : frames) {
        KV_FUZZ_CHECK(!f.bytes.isEmpty());
        taken += f.bytes.size();
        pairing.add(f);
    }
    KV_FUZZ_CHECK(taken == fed);
    pairing.finish();
    for (const BusPairing::Exchange &e : pairing.take()) {
        if (e.request.bytes.size() < 4) continue;
        const QByteArray request = e.request.bytes.mid(1, e.request.bytes.size() - 3);
        (void)BusDecode::RequestText(request);
        if (e.reply.bytes.size() >= 4)
            (void)BusDecode::ReplyText(request, e.reply.bytes.mid(1, e.reply.bytes.size() - 3));
    }
}

void recordedLog(const QByteArray &data)
{
    for (const QByteArray &line : data.split('\n')) {
        const QString text = QString::fromUtf8(line);
        (void)Trend::ParseLogTime(text);
        if (const auto fields = Trend::SplitCsvLine(text))
            for (const QString &f : *fields)
                (void)Trend::ParseLogTime(f);
    }
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.csv"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    f.write(data);
    f.close();
    Trend::SampleStore store(4096);
    Trend::LogReport report;
    if (Trend::ReadLogs({path}, store, report))
        KV_FUZZ_CHECK(report.rows <= std::size_t(data.count('\n') + 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    const QByteArray data(reinterpret_cast<const char *>(bytes), qsizetype(size));
    mbapStream(data);
    listener(data);
    recordedLog(data);
    return 0;
}
