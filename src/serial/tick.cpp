#include "serial/tick.h"

// Start from the clock's own reading (time since boot on Linux) so that the counter wraps after
// 49.7 days of uptime, as the platform tick does, rather than only after as long a run.
SystemTick::SystemTick()
{
    m_clock.start();
    m_origin = std::uint32_t(m_clock.msecsSinceReference());
}

std::uint32_t SystemTick::GetTickCount()
{
    return m_origin + std::uint32_t(m_clock.elapsed());
}
