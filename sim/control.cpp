#include "control.h"

#include <charconv>
#include <cstdio>

namespace kvsim {

namespace {

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

std::optional<long> parseNumber(std::string_view s, int base)
{
    long v = 0;
    const char *end = s.data() + s.size();
    if (s.empty()) return std::nullopt;
    const auto [p, ec] = std::from_chars(s.data(), end, v, base);
    if (ec != std::errc() || p != end) return std::nullopt;
    return v;
}

// Decimal with an optional sign, or 0x followed by hex digits.
std::optional<long> parseValue(std::string_view s)
{
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) return parseNumber(s.substr(2), 16);
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    return parseNumber(s, 10);
}

std::optional<int> parseBounded(std::string_view s, long lo, long hi)
{
    const auto v = parseNumber(s, 10);
    if (!v || *v < lo || *v > hi) return std::nullopt;
    return static_cast<int>(*v);
}

std::string hex4(int address)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(address) & 0xFFFFu);
    return buf;
}

const char *const HelpText[] = {
    "fault none|silent|late:MS|split:MS|exception:CODE|noise|failch:N|station0:own|ignore|zero|gateway:0A|0B",
    "drop            (closes every network connection, as a gateway's reboot does)",
    "set REG=VALUE   (REG hex; VALUE decimal, -32768..65535, or 0x hex; VALUE auto releases a live register)",
    "get REG         (prints REG=VALUE, VALUE unsigned decimal as function 03 reads it)",
    "freeze on|off",
    // One entry over two lines.
    ("restart         (as the restart over the line: the line settings in the registers take effect, the "
     "reset window opens again)"),
    "quit",
};

} // namespace

std::optional<int> parseRegister(std::string_view text)
{
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.size() > 4) return std::nullopt;
    const auto v = parseNumber(text, 16);
    if (!v || *v < 0) return std::nullopt;
    return static_cast<int>(*v);
}

std::string applyFault(std::string_view what, Faults &faults, Registers &regs)
{
    what = trim(what);
    const size_t colon = what.find(':');
    const std::string_view name = what.substr(0, colon);
    const std::string_view arg =
        colon == std::string_view::npos ? std::string_view() : what.substr(colon + 1);
    const bool hasArg = colon != std::string_view::npos;
    if (name == "none" && !hasArg) {
        faults = Faults{};
        regs.clearFailedChannels();
    } else if (name == "silent" && !hasArg) {
        faults.silent = true;
    } else if (name == "noise" && !hasArg) {
        faults.noise = true;
    } else if (name == "late" || name == "split") {
        const auto ms = parseBounded(arg, 0, 60000);
        if (!ms) return "bad milliseconds (0..60000)";
        if (name == "late")
            faults.lateMs = *ms;
        else
            faults.splitMs = *ms;
    } else if (name == "exception") {
        // libmodbus builds exception replies for the standard codes only.
        const auto code = parseBounded(arg, 1, 11);
        if (!code) return "bad exception code (1..11)";
        faults.exception = *code;
    } else if (name == "gateway") {
        if (arg == "0A" || arg == "0a")
            faults.gateway = 0x0A;
        else if (arg == "0B" || arg == "0b")
            faults.gateway = 0x0B;
        else
            return "expected gateway:0A (path unavailable) or gateway:0B (module did not respond)";
    } else if (name == "station0") {
        if (arg == "own")
            faults.stationZero = StationZero::Own;
        else if (arg == "ignore")
            faults.stationZero = StationZero::Ignore;
        else if (arg == "zero")
            faults.stationZero = StationZero::AsZero;
        else
            return "expected station0:own, station0:ignore or station0:zero";
    } else if (name == "failch") {
        const auto ch = parseBounded(arg, 1, 8);
        if (!ch) return "bad channel (1..8)";
        regs.setChannelFailed(*ch, true);
    } else {
        return "unknown fault";
    }
    return {};
}

std::string applySet(std::string_view what, Registers &regs)
{
    what = trim(what);
    const size_t eq = what.find('=');
    if (eq == std::string_view::npos) return "expected REG=VALUE";
    const auto address = parseRegister(trim(what.substr(0, eq)));
    if (!address) return "bad register";
    if (!regs.isMapped(*address)) return "unmapped register";
    const std::string_view text = trim(what.substr(eq + 1));
    if (text == "auto") return regs.release(*address) ? std::string() : "unmapped register";
    const auto value = parseValue(text);
    if (!value || *value < -32768 || *value > 65535) return "bad value (-32768..65535 or 0x0..0xFFFF)";
    if (!regs.set(*address, static_cast<std::uint16_t>(*value & 0xFFFF)))
        return "command register: write it over the line or use restart";
    return {};
}

CommandResult execute(std::string_view line, Faults &faults, Registers &regs)
{
    CommandResult r;
    line = trim(line);
    const size_t blank = line.find_first_of(" \t");
    const std::string_view word = line.substr(0, blank);
    const std::string_view rest =
        blank == std::string_view::npos ? std::string_view() : trim(line.substr(blank));
    std::string error;
    if (word == "fault") {
        error = rest.empty() ? "expected a fault" : applyFault(rest, faults, regs);
    } else if (word == "set") {
        error = applySet(rest, regs);
    } else if (word == "get") {
        const auto address = parseRegister(rest);
        const auto value = address ? regs.get(*address) : std::nullopt;
        if (!address)
            error = "bad register";
        else if (!value)
            error = "unmapped register";
        else
            r.lines.push_back(hex4(*address) + "=" + std::to_string(*value));
    } else if (word == "freeze") {
        if (rest == "on" || rest == "off")
            regs.setFrozen(rest == "on");
        else
            error = "expected on or off";
    } else if (word == "drop" && rest.empty()) {
        r.dropConnections = true;
    } else if (word == "restart" && rest.empty()) {
        regs.restart();
    } else if (word == "quit" && rest.empty()) {
        r.quit = true;
    } else if (word == "help" && rest.empty()) {
        for (const char *h : HelpText)
            r.lines.emplace_back(h);
    } else {
        error = line.empty() ? "empty command" : "unknown command (try help)";
    }
    r.lines.push_back(error.empty() ? std::string("OK") : "ERR " + error);
    return r;
}

std::vector<std::optional<std::string>> ConsoleInput::feed(std::string_view bytes)
{
    // Only the new bytes are searched, and a line that runs on is dropped as it grows.
    std::vector<std::optional<std::string>> lines;
    for (;;) {
        const size_t nl = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, nl);
        if (!m_tooLong && m_line.size() + piece.size() <= MaxLine) {
            m_line.append(piece);
        } else {
            m_tooLong = true;
            m_line.clear();
        }
        if (nl == std::string_view::npos) return lines;
        if (m_tooLong)
            lines.emplace_back(std::nullopt);
        else
            lines.emplace_back(std::move(m_line));
        m_line.clear();
        m_tooLong = false;
        bytes.remove_prefix(nl + 1);
    }
}

} // namespace kvsim
