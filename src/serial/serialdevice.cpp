/*
 * Reads the steady clock in whole microseconds and waits by sleeping the calling thread, which may
 * last longer than asked.
 */
#include "serial/serialdevice.h"

#include <chrono>
#include <thread>

SerialDevice::~SerialDevice() = default;

qint64 SteadyClock::nowUs() const
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool SteadyClock::waitUs(qint64 us) const
{
    if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
    return true;
}
