#pragma once
#include <QString>
#include <functional>
#include <optional>

// RS-485 direction control by the kernel: the driver switches the line driver on (RTS) around
// every frame it sends, with the delays asked. Many adapters switch by themselves and need none;
// those that do not stay deaf until it is asked.
struct Rs485Mode
{
    int beforeMs = 0; // RTS on this long before the first bit goes out
    int afterMs = 0;  // and held this long after the last
    friend bool operator==(const Rs485Mode &, const Rs485Mode &) = default;
};

// The longest delay a driver takes, in ms.
constexpr int MaxRs485DelayMs = 1000;

// "" (no delays), "BEFORE,AFTER" in ms; nullopt for anything else.
std::optional<Rs485Mode> ParseRs485(const QString &text);
// As ParseRs485 reads it: "BEFORE,AFTER".
QString Rs485Text(const Rs485Mode &mode);

// The port's ioctl: the system's, or a test's stand-in.
using IoctlCall = std::function<int(int fd, unsigned long request, void *arg)>;
IoctlCall SystemIoctl();

enum class Rs485Result {
    NotAsked, // no mode wanted: the port is left as the driver has it
    On,
    Refused, // the driver has no RS-485 mode: the adapter must switch by itself
};

// Tells the driver of the open port `fd` to stop switching; false when it has no RS-485 mode.
bool ApplyRs485Off(int fd, const IoctlCall &ioctl = SystemIoctl());

// Asks the driver of the open port `fd` for `mode`; nothing at all without one.
Rs485Result ApplyRs485(int fd, const std::optional<Rs485Mode> &mode, const IoctlCall &ioctl = SystemIoctl());
