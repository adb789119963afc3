// Every reply decoder of every group of both windows, reached as a window reaches it: by the
// awaited reply code, after the reply's classification. A decoder never reads past the reply nor takes its
// CRC bytes as data, and the fields of registers a short reply does not carry keep their cleared text.
#include "check.h"
#include "rtu/codec.h"
#include "fakehost.h"
#include "module/groups.h"
#include "rtu/reply.h"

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

    // Mostly what the module would send: the row's function, a byte count, data and a good CRC.
    std::string frame;
    frame += char(in.ConsumeIntegral<std::uint8_t>());
    frame += char(in.ConsumeBool() ? row->request.function : in.ConsumeIntegral<std::uint8_t>());
    frame += in.ConsumeRandomLengthString(300);
    const bool withCrc = in.ConsumeBool();
    const QByteArray wire =
        withCrc ? WithCRC(QByteArray::fromStdString(frame)) : QByteArray::fromStdString(frame);
    const ExactBytes reply(wire.toStdString());

    if (ClassifyReply(reply.bytes) != ReplyKind::Good) return 0;
    KV_FUZZ_CHECK(host.decode(reply.bytes));

    // The same data behind other CRC bytes decodes alike.
    std::string other = wire.toStdString();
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
