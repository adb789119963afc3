// The simulated module's request handler on any sequence of requests: it never reads past one,
// and what it answers is a whole frame for the module's own station, never a wrapped function.
#include "check.h"
#include "control.h"
#include "registers.h"
#include "responder.h"
#include "rtu/codec.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

bool crcHolds(const std::vector<std::uint8_t> &f)
{
    const QByteArray bytes(reinterpret_cast<const char *>(f.data()), qsizetype(f.size()));
    return f.size() >= 4 && CheckCRC(bytes, int(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    static kvsim::Registers regs;
    static kvsim::Faults faults;
    static kvsim::Responder responder(regs, faults);
    static const bool opened = [] {
        std::string error;
        return responder.open(error);
    }();
    KV_FUZZ_CHECK(opened);
    regs = kvsim::Registers{};
    faults = kvsim::Faults{};

    FuzzedDataProvider in(data, size);
    if (in.ConsumeBool()) faults.exception = in.ConsumeIntegralInRange(1, 11);
    regs.setFrozen(in.ConsumeBool());
    const int station = in.ConsumeIntegralInRange(1, 247);
    std::int64_t ms = 0;
    while (in.remaining_bytes() > 0) {
        // Exactly the request's bytes on the heap, as the line hands them over.
        const std::vector<std::uint8_t> req =
            in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(0, 260));
        regs.setTimeMs(ms += in.ConsumeIntegralInRange(0, 5000));
        const kvsim::Responder::Answer a = responder.answer(req, station);
        if (req.size() < 4 || req[1] >= 0x80) {
            KV_FUZZ_CHECK(a.bytes.empty() && !a.applyLineAfter);
            continue;
        }
        // Only a communication reset outside its window goes unanswered.
        if (a.bytes.empty()) {
            KV_FUZZ_CHECK((req[1] == 0x06 || req[1] == 0x10) && faults.exception == 0 && !a.applyLineAfter);
            continue;
        }
        const std::vector<std::uint8_t> &r = a.bytes;
        KV_FUZZ_CHECK(crcHolds(r) && r[0] == station && (r[1] & 0x7F) == req[1]);
        if (r[1] & 0x80) {
            KV_FUZZ_CHECK(r.size() == 5 && !a.applyLineAfter);
            KV_FUZZ_CHECK(faults.exception ? r[2] == faults.exception : r[2] >= 1 && r[2] <= 4);
            continue;
        }
        KV_FUZZ_CHECK(faults.exception == 0);
        if (r[1] == 3 || r[1] == 4) {
            const int count = req[4] << 8 | req[5];
            KV_FUZZ_CHECK(r[2] == 2 * count && r.size() == 5 + size_t(r[2]));
        } else {
            KV_FUZZ_CHECK(r.size() == 8 && std::equal(r.begin() + 1, r.begin() + 6, req.begin() + 1));
        }
        if (a.applyLineAfter) regs.applyStored();
    }
    return 0;
}
