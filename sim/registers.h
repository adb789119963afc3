#pragma once
#include "regmap/guards.h"
#include "regmap/regmap.h"
#include "rtu/linetiming.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <vector>

// The module's register map and its live values, without any line: what a request reads, what a
// write is allowed to change and when the line settings change.
namespace kvsim {

// The Modbus exception a request ends in; None is a normal answer.
enum class Exception : std::uint8_t {
    None = 0,
    IllegalFunction = 1,
    IllegalAddress = 2,
    IllegalValue = 3,
};

// Values the module requires with the restart (0025) and the reset of the communication settings (0109).
constexpr std::uint16_t RestartGuard = Guards::DefaultRestart;
constexpr std::uint16_t CommResetGuard = Guards::DefaultCommReset;
// The reset is taken only this long after power-up.
constexpr int DefaultResetWindowMs = 2000;

// The settings of the port the tool talks over, as register codes of the map's lists. The
// defaults are those the reset of the communication settings restores: 9600, 8 N 1, station 1.
struct LineSettings
{
    int station = 1;
    int baudCode = RegMap::BaudCodeOf(9600);
    int stopCode = RegMap::StopBits[0].value;
    int parityCode = RegMap::ParityCode::None;
    bool operator==(const LineSettings &) const = default;
};

// Baud codes and rates come from the map (RegMap::RateOf, RegMap::BaudCodeOf). Codes 0 and 1 (300
// and 600) are listed as unsupported and refused over the line; a module can still be powered up at
// them (--baud), so that the tool's lowest rates can be tried against it.
// The line's timing at these settings.
LineTiming::Line timing(const LineSettings &line);

class Registers
{
public:
    Registers();

    // Milliseconds since power-up; the live values drift with it unless frozen.
    void setTimeMs(std::int64_t ms);
    void setFrozen(bool on) { m_frozen = on; }
    bool frozen() const { return m_frozen; }

    // Function 03 or 04 over count registers from address; out receives the values on success.
    Exception read(int function, int address, int count, std::vector<std::uint16_t> &out) const;

    struct WriteResult
    {
        Exception error = Exception::None;
        // Set by the restart and the communication reset: once the answer is out, call applyStored().
        bool applyLineAfterReply = false;
        // A reset outside the window after power-up: taken, changes nothing, and gets no answer.
        bool unanswered = false;
    };
    // Function 06 (one value) or 10; all values are checked before any is stored.
    WriteResult write(int address, std::span<const std::uint16_t> values);

    // The line settings in the registers, and those the line runs with until the next restart.
    LineSettings stored() const;
    LineSettings active() const { return m_active; }
    void applyStored();
    // Counts the changes of active(), so the line sees when to reconfigure.
    int lineGeneration() const { return m_lineGeneration; }
    // Stored settings also made active at once (start-up options).
    void setLine(const LineSettings &line);
    // What the restart command does: the stored line settings take effect, and the window for the
    // reset of the communication settings opens again.
    void restart();
    // How long after power-up (and after each restart) the reset is taken; 2 s on the module.
    void setResetWindowMs(int ms) { m_resetWindowMs = ms; }
    bool resetWindowOpen() const { return m_uptimeMs - m_armedAtMs < m_resetWindowMs; }

    // Test and console access, bypassing the write checks. set() on a live register holds it at
    // that value until release(); false for an address that is not in the map (or a command register).
    bool isMapped(int address) const;
    bool set(int address, std::uint16_t value);
    bool release(int address);
    std::optional<std::uint16_t> get(int address) const; // as function 03 reads it

    // Channel 1..8 (1..4 sensor inputs, 5..8 the analog inputs of channels 1..4) reads F800.
    void setChannelFailed(int channel, bool failed);
    void clearFailedChannels() { m_failed.clear(); }

    // The measured quantities behind the live registers, channel 0..3.
    void setTemperature(int channel, double celsius);
    void setAnalogFraction(int channel, double fraction); // of the range's span above its zero

private:
    void storeLine(const LineSettings &line); // into the registers only
    enum class Kind { Config, Constant, Live, Command };
    // What the shared register map says about one register: how the module treats it, and its row
    // (whose codes and range a write must keep to). Nothing for an address outside the map.
    struct Desc
    {
        Kind kind;
        const RegMap::Row *row;
    };
    static std::optional<Desc> find(int address);
    static bool valueAllowed(const RegMap::Row &row, std::uint16_t value);

    std::optional<std::uint16_t> liveValue(int function, int address) const;
    double temperature(int channel) const;
    double fraction(int channel) const;
    std::uint32_t resistance(int channel) const; // hundredths of an ohm
    std::uint16_t channelValue(int channel) const;
    std::uint16_t physicalValue(int channel) const;
    std::uint16_t rawAd(RegMap::AdLayout layout, int channel) const;
    std::uint16_t stored(int address) const;

    std::map<int, std::uint16_t> m_store;
    std::map<int, std::uint16_t> m_held;
    std::set<int> m_failed;
    double m_temperature[4];
    double m_fraction[4];
    std::int64_t m_timeMs = 0;   // drives the live values
    std::int64_t m_uptimeMs = 0; // runs on while they are frozen
    std::int64_t m_armedAtMs = 0;
    int m_resetWindowMs = DefaultResetWindowMs;
    bool m_frozen = false;
    LineSettings m_active;
    int m_lineGeneration = 0;
};

} // namespace kvsim
