// The frame codec and the number texts on any input: round trips hold and nothing reads past it.
#include "check.h"
#include "rtu/codec.h"
#include "rtu/numtext.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

void bytesRoundTrip(const QByteArray &bytes)
{
    bool ok = false;
    const QByteArray back = GetByteArrForHexString(GetHEXString(bytes), QStringLiteral(" "), &ok);
    KV_FUZZ_CHECK(bytes.isEmpty() ? !ok && back.isEmpty() : ok && back == bytes);

    const QByteArray framed = WithCRC(bytes);
    KV_FUZZ_CHECK(framed.size() == bytes.size() + 2 && framed.startsWith(bytes));
    if (framed.size() < 3 || framed.size() > INT16_MAX) return;
    KV_FUZZ_CHECK(CheckCRC(framed, int(framed.size())));
    // CRC-16 finds every error of a single bit.
    for (qsizetype i = 0; i < framed.size(); i += 1 + framed.size() / 16) {
        QByteArray hit = framed;
        hit[i] = char(hit[i] ^ (1 << (i % 8)));
        KV_FUZZ_CHECK(!CheckCRC(hit, int(hit.size())));
    }
}

// The input itself as a reply, counts beyond its end included: ASan sees a read past the buffer.
void checkAnyCount(const QByteArray &raw)
{
    const int n = int(raw.size());
    for (int nums : {-1, 0, 2, 3, n - 1, n, n + 1, n + 2, INT16_MAX + 1}) {
        const bool good = CheckCRC(raw, nums);
        KV_FUZZ_CHECK(!good || (nums >= 3 && nums <= n));
    }
    std::uint8_t lo = 0, hi = 0;
    GetCRC(raw, static_cast<std::int16_t>(std::min(n + 5, int(INT16_MAX))), lo, hi);
}

void textRoundTrip(const QString &text)
{
    bool ok = false;
    const QByteArray bytes = GetByteArrForHexString(text, QStringLiteral(" "), &ok);
    KV_FUZZ_CHECK(ok != bytes.isEmpty());
    if (ok) KV_FUZZ_CHECK(GetByteArrForHexString(GetHEXString(bytes), QStringLiteral(" ")) == bytes);

    if (const auto value = ParseDecimal(text)) {
        KV_FUZZ_CHECK(std::isfinite(*value));
        const auto prefix = StationPrefix(text);
        if (std::fabs(*value) <= 2147483647.0)
            KV_FUZZ_CHECK(prefix && prefix->size() == 2 && *prefix == prefix->toUpper());
    } else {
        KV_FUZZ_CHECK(!StationPrefix(text));
    }
}

// What the window shows of a decoded number reads back as that number, to seven digits.
void numberText(float value)
{
    if (!std::isfinite(value)) return;
    const QString shown = NumberText(value);
    const auto back = ParseDecimal(shown);
    KV_FUZZ_CHECK(back.has_value());
    KV_FUZZ_CHECK(!shown.contains(u'e') && (value < 0) == shown.startsWith(u'-'));
    const double err = std::fabs(*back - double(value));
    KV_FUZZ_CHECK(err <= 5e-7 * std::fabs(double(value)) + 1e-45 || std::fabs(double(value)) < 1e-38);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    if (size > 4096) return 0;
    const auto *chars = reinterpret_cast<const char *>(data);
    // Over libFuzzer's own exact-size buffer, so that a read past the end is a finding.
    const QByteArray raw = QByteArray::fromRawData(chars, qsizetype(size));
    bytesRoundTrip(raw);
    checkAnyCount(raw);
    textRoundTrip(QString::fromLatin1(chars, qsizetype(size)));
    textRoundTrip(QString::fromUtf8(chars, qsizetype(size)));
    for (size_t i = 0; i + 4 <= size && i < 64; i += 4) {
        float f = 0;
        std::memcpy(&f, data + i, sizeof f);
        numberText(f);
    }
    if (size >= 2) {
        const float w = SignedWord(data[0], data[1]);
        KV_FUZZ_CHECK(w == float(std::int16_t(data[0] << 8 | data[1])));
        KV_FUZZ_CHECK(Hex2(data[0] * 300 + data[1]).size() == 2);
    }
    return 0;
}
