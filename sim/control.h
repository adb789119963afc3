#pragma once
#include "registers.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Faults to inject and the console commands (stdin, and the same words as options) that set them.
namespace kvsim {

// What a request to station 0 gets: answered under the module's own address (as this module
// does), ignored, or answered under address 0 (as some other modules do).
enum class StationZero { Own, Ignore, AsZero };

// How the module answers while faults are set; failed channels live in Registers.
struct Faults
{
    StationZero stationZero = StationZero::Own;
    bool silent = false;
    int lateMs = 0;
    std::optional<int> splitMs;
    int exception = 0; // 0: none, else the exception code every request gets
    int gateway = 0;   // 0A or 0B: a gateway whose module is missing answers every request so
    bool noise = false;
};

// "none", "silent", "late:MS", "split:MS", "exception:CODE", "noise", "failch:N",
// "station0:own|ignore|zero", "gateway:0A|0B". An empty result
// is success; otherwise the reason it was refused, and nothing changed.
std::string applyFault(std::string_view what, Faults &faults, Registers &regs);

// "REG=VALUE": REG hex, VALUE decimal (may be negative) or 0x hex, or "auto" to release a held
// live register. Empty on success, else the reason.
std::string applySet(std::string_view what, Registers &regs);

// Parses a register address as hex ("0028", "28", "0x28").
std::optional<int> parseRegister(std::string_view text);

struct CommandResult
{
    std::vector<std::string> lines; // printed one a line; the last is "OK" or "ERR <reason>"
    bool quit = false;
    bool dropConnections = false; // "drop": every network client is cut off
};

// One console line: fault, set, get, freeze, drop, restart, quit, help.
CommandResult execute(std::string_view line, Faults &faults, Registers &regs);

// Console bytes cut into command lines. A line longer than MaxLine is not kept: it comes out as
// nullopt once its newline arrives.
class ConsoleInput
{
public:
    static constexpr size_t MaxLine = 4096;
    std::vector<std::optional<std::string>> feed(std::string_view bytes);

private:
    std::string m_line;
    bool m_tooLong = false;
};

} // namespace kvsim
