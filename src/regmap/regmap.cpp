/*
 * Looks up registers in the constant table kRows and converts between register words, numbers and
 * display text. Lookups scan the table in order and return pointers to constant data, so a Row
 * pointer, also the one inside an Element, stays valid for the whole program. Elements and Find
 * both expand a row into its channels through KeyOf and so agree on names. ToUnits and FromUnits
 * are the two directions of a row's scaling; raw AD values go through AnalogText, AnalogValue and
 * ThreeDecimals. No state is kept between calls.
 */
#include "regmap/regmap.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace RegMap {
namespace {

// Folds ASCII letters only; the bytes of Chinese texts must match exactly.
bool sameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

} // namespace

std::span<const Row> Rows()
{
    return kRows;
}

// The index counts from 0 and the name from 1: "ch#" with index 2 gives "ch3". A key without '#'
// comes back unchanged.
std::string KeyOf(const Row &row, int index)
{
    std::string key = row.key;
    const size_t hash = key.find('#');
    if (hash != std::string::npos) key.replace(hash, 1, std::to_string(index + 1));
    return key;
}

std::vector<Element> Elements()
{
    std::vector<Element> all;
    for (const Row &row : kRows)
        for (int i = 0; i < row.count; ++i)
            all.push_back({&row, i, static_cast<std::uint16_t>(row.address + i * row.width), KeyOf(row, i)});
    return all;
}

std::optional<Element> Find(std::string_view key)
{
    for (const Row &row : kRows)
        for (int i = 0; i < row.count; ++i)
            if (std::string k = KeyOf(row, i); k == key)
                return Element{&row, i, static_cast<std::uint16_t>(row.address + i * row.width),
                               std::move(k)};
    return std::nullopt;
}

const Row *RowAt(int address, int readFunction)
{
    for (const Row &row : kRows) {
        // The span counts registers, not elements: resistance# covers 4 * 2 from 067C, so the low
        // word at 067D finds its row too.
        if (row.readFunction == readFunction && address >= row.address &&
            address < row.address + row.count * row.width)
            return &row;
    }
    return nullptr;
}

const Code *CodeOf(const Row &row, std::uint16_t value)
{
    for (const Code &c : row.codes)
        if (c.value == value) return &c;
    return nullptr;
}

const Code *CodeOfText(const Row &row, std::string_view text)
{
    // Texts may repeat: both unsupported baud codes share one, and it yields code 0.
    for (const Code &c : row.codes)
        if (sameText(c.text, text)) return &c;
    return nullptr;
}

double ToUnits(const Row &row, std::span<const std::uint16_t> words)
{
    if (words.empty()) return 0;
    const std::uint16_t w = words[0];
    switch (row.scale) {
    case Scale::Tenths:
        // A fault mark is not filtered out here: F800 comes out as -204.8, so the caller has to
        // test for it first.
        return static_cast<std::int16_t>(w) / 10.0;
    case Scale::Signed:
        return static_cast<std::int16_t>(w);
    case Scale::Unsigned:
    case Scale::Code:
        return w;
    case Scale::Long:
        if (words.size() < 2) return 0;
        // Joined unsigned and only then read as signed: FFFF, FFFE gives -2.
        return static_cast<std::int32_t>((static_cast<std::uint32_t>(w) << 16) | words[1]);
    }
    return 0;
}

EncodeError FromUnits(const Row &row, double value, std::vector<std::uint16_t> &words)
{
    const double counts = row.scale == Scale::Tenths ? value * 10 : value;
    // The tolerance below absorbs the binary error of the multiplication; 23.45 in tenths gives
    // 234.5 and is refused as NotWhole.
    const double whole = std::nearbyint(counts);
    // A file holds what a dump wrote; a tenth that is not exact is a typing error, not a rounding.
    if (!std::isfinite(counts) || std::fabs(counts - whole) > 1e-6) return EncodeError::NotWhole;
    const double units = row.scale == Scale::Tenths ? whole / 10 : whole;
    if (units < row.min - 1e-9 || units > row.max + 1e-9) return EncodeError::OutOfRange;
    // Cleared only after both checks, so a refused value leaves the caller's words untouched.
    words.clear();
    const auto n = static_cast<long long>(whole);
    if (row.scale == Scale::Long) {
        words.push_back(static_cast<std::uint16_t>((n >> 16) & 0xFFFF));
        words.push_back(static_cast<std::uint16_t>(n & 0xFFFF));
    } else {
        words.push_back(static_cast<std::uint16_t>(n & 0xFFFF));
    }
    return EncodeError::None;
}

std::string ThreeDecimals(double value)
{
    // Exact digits of the magnitude (a double's are finite), then rounded by hand: printf would
    // round an exact half to even, and the window has always shown 0.3125 as 0.313.
    char digits[400]; // the largest double has 309 digits before the point
    // Infinity and NaN print without a decimal point, which the rounding below relies on.
    if (!std::isfinite(value)) {
        std::snprintf(digits, sizeof digits, "%.3f", value);
        return digits;
    }
    std::snprintf(digits, sizeof digits, "%.80f", std::fabs(value));
    std::string text(digits);
    const size_t point = text.find('.');
    // The fourth decimal alone decides: 0.3125 has a 5 there, so 0.312 goes up to 0.313.
    const bool up = text[point + 4] >= '5';
    text.resize(point + 4);
    // Carries leftwards through nines, past the point: 9.9997 is cut to 9.999 and becomes 10.000,
    // with a new leading digit.
    for (size_t i = text.size(); up && i-- > 0;) {
        if (text[i] == '.') continue;
        if (text[i] != '9') {
            ++text[i];
            break;
        }
        text[i] = '0';
        if (i == 0) text.insert(text.begin(), '1');
    }
    if (value < 0) text.insert(text.begin(), '-'); // -0.0001 shows "-0.000", as printf does
    return text;
}

std::optional<double> AnalogValue(AdLayout layout, int v, const AnalogRange &range)
{
    // Products and differences are exact; only the division rounds.
    const double x = v;
    const double span = range.hi - range.lo;
    const bool liveZero = range.liveZeroCounts != 0;
    switch (layout) {
    case AdLayout::Protocol1: // zero-based ranges offset by 32767, live-zero ones a fraction of 65535
        // For 4~20mA, 0 gives 4 and 65535 gives 20; for 0~10V, 32767 gives 0 and 65535 gives 10.
        return liveZero ? x * span / 65535 + range.lo : (x - 32767) * range.hi / 32768;
    case AdLayout::Protocol2:
        return liveZero ? x * span / 65535 + range.lo : x * range.hi / 65535;
    case AdLayout::Qorven:
        // Returns before the mark test, as zero-based ranges carry no marks; 5000 is 5 V.
        if (!liveZero) return x / 1000;
        if (v == MarkOpen || v == MarkOver) return std::nullopt;
        // For 4~20mA, 10000 gives 10000 * 16 / 20000 + 4 = 12.
        return x * span / range.liveZeroCounts + range.lo;
    }
    return std::nullopt;
}

std::string AnalogText(AdLayout layout, int v, const AnalogRange &range)
{
    if (const std::optional<double> value = AnalogValue(layout, v, range))
        return ThreeDecimals(*value) + range.unit;
    // Reached for live-zero ranges, which have an overText; it is null for the zero-based ones.
    return v == MarkOpen ? OpenText : range.overText;
}

} // namespace RegMap
