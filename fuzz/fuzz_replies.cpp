// Every reply decoder of every group of both windows, reached as a window reaches it: through the
// window's dispatch, which judges the reply against the row's request and decodes it under the
// awaited reply code only when it answers it. A decoder never reads past the reply nor takes its
// CRC bytes as data, and the fields of registers a short reply does not carry keep their cleared text.
#include "check.h"
#include "fakehost.h"
#include "module/groups.h"
#include "rtu/codec.h"
#include "rtu/match.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A window's groups, the reply codes that have a decoder there and the lists its groups hold (a
// decoder may read them).
struct Window
{
    std::span<const ModuleGroup *const> groups;
    std::vector<int> codes;
    std::vector<const char *> lists;
};

Window window(std::span<const ModuleGroup *const> groups)
{
    Window w{groups, {}, {}};
    for (const ModuleGroup *group : groups) {
        for (const Operation &op : group->operations)
            if (op.decode) w.codes.push_back(op.code);
        for (const ControlRow &c : group->controls)
            if (c.kind == Kind::Combo) w.lists.push_back(c.name);
    }
    return w;
}

const std::vector<Window> &windows()
{
    static const std::vector<Window> all{window(AllGroups()), window(SecondPortGroups())};
    return all;
}

// The bytes in a heap block of exactly their size: a read past the end is a finding.
struct ExactBytes
{
    std::unique_ptr<char, decltype(&std::free)> block{nullptr, &std::free};
    QByteArray bytes;
    explicit ExactBytes(const std::string &from)
    {
        block.reset(static_cast<char *>(std::malloc(from.empty() ? 1 : from.size())));
        std::memcpy(block.get(), from.data(), from.size());
        bytes = QByteArray::fromRawData(block.get(), qsizetype(from.size()));
    }
};

bool sameControls(const FakeHost &a, const FakeHost &b)
{
    return a.texts == b.texts && a.lists == b.lists && a.disabled == b.disabled && a.told == b.told &&
           a.sent == b.sent;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const Window &win = windows()[in.ConsumeIntegralInRange<size_t>(0, windows().size() - 1)];
    if (win.codes.empty()) return 0;

    FakeHost host(win.groups);
    host.dataCase = win.codes[in.ConsumeIntegralInRange<size_t>(0, win.codes.size() - 1)];
    const Operation *row = host.decoderOf(host.dataCase);
    KV_FUZZ_CHECK(row != nullptr);
    for (const char *list : win.lists)
        if (in.ConsumeBool()) host.lists[QString::fromLatin1(list)] = in.ConsumeIntegralInRange(-1, 40);
    // As the click left it: the row's fields cleared.
    BlankFields(host, *row);
    const FakeHost cleared = host;

    // The request as the row sends it: the station box's address or 00, its register for a channel.
    const Request &req = row->request;
    const int channel = req.step != 0 ? in.ConsumeIntegralInRange(0, 3) : 0;
    const std::uint8_t station = req.station == Station::Zero ? 0 : in.ConsumeIntegral<std::uint8_t>();
    const int reg = RegisterOf(req, channel);
    const int word = req.function == 0x06 ? in.ConsumeIntegral<std::uint16_t>() : req.count;
    QByteArray head;
    for (const int b : {int(station), req.function, reg >> 8, reg, word >> 8, word})
        head += char(b & 0xFF);
    const QByteArray request = WithCRC(head);

    // Mostly what the module would send: the request's station and function, a byte count, data
    // and a good CRC; sometimes behind the line's echo of the request.
    std::string frame;
    frame += char(in.ConsumeBool() ? station : in.ConsumeIntegral<std::uint8_t>());
    frame += char(in.ConsumeBool() ? req.function : in.ConsumeIntegral<std::uint8_t>());
    if (in.ConsumeBool()) frame += char(2 * req.count);
    frame += in.ConsumeRandomLengthString(300);
    const bool withCrc = in.ConsumeBool();
    QByteArray wire = withCrc ? WithCRC(QByteArray::fromStdString(frame)) : QByteArray::fromStdString(frame);
    if (in.ConsumeBool()) wire.prepend(request);
    const ExactBytes received(wire.toStdString());

    // The window's own dispatch: nothing but the request's answer reaches a decoder.
    const ReplyMatch m = host.dispatch().dispatch(host.dataCase, request, received.bytes);
    if (m.fit != ReplyFit::Good) {
        KV_FUZZ_CHECK(sameControls(host, cleared));
        return 0;
    }
    KV_FUZZ_CHECK(m.reply.size() >= 2 && m.reply[1] == char(req.function));

    // The answer alone in a block of its size decodes alike, without reading past it.
    const ExactBytes reply(m.reply.toStdString());
    FakeHost exact = cleared;
    KV_FUZZ_CHECK(exact.decode(reply.bytes));
    KV_FUZZ_CHECK(sameControls(exact, host));

    // The same data behind other CRC bytes decodes alike.
    std::string other = m.reply.toStdString();
    other[other.size() - 1] = char(other[other.size() - 1] ^ 0x5A);
    other[other.size() - 2] = char(other[other.size() - 2] ^ 0xA5);
    const ExactBytes garbled(other);
    FakeHost again = cleared;
    KV_FUZZ_CHECK(again.decode(garbled.bytes));
    KV_FUZZ_CHECK(sameControls(again, host));

    // Register k fills field k at the earliest: fields past what the reply carries stay cleared.
    int carried = 0;
    while (HasRegister(reply.bytes, carried))
        ++carried;
    const QStringList fields = Fields(*row);
    for (int k = carried; k < int(fields.size()); ++k) {
        KV_FUZZ_CHECK(host.texts.value(fields[k]) == cleared.texts.value(fields[k]));
        KV_FUZZ_CHECK(host.lists.value(fields[k], -1) == cleared.lists.value(fields[k], -1));
    }
    return 0;
}
