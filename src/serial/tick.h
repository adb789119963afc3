#pragma once
#include <QElapsedTimer>
#include <cstdint>

// A 32-bit millisecond counter that wraps around, like the platform tick the channel was designed on.
class TickSource
{
public:
    virtual ~TickSource() = default;
    virtual std::uint32_t GetTickCount() = 0;
};

// The monotonic clock of the process, truncated to 32 bits.
class SystemTick final : public TickSource
{
public:
    SystemTick();
    std::uint32_t GetTickCount() override;

private:
    QElapsedTimer m_clock;
    std::uint32_t m_origin;
};

// Milliseconds from `earlier` to `later`, correct across one wrap of the counter.
constexpr std::uint32_t TickElapsed(std::uint32_t earlier, std::uint32_t later)
{
    return later - earlier; // unsigned arithmetic is modulo 2^32
}
