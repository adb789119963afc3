/*
 * Reads and sets a tty's line settings through the kernel's termios2 ioctls, where the rate is a
 * plain number; both functions return false when an ioctl fails.
 */
#include "ttyspeed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace kvsim {

bool readTtyLine(int fd, TtyLine &out)
{
    termios2 t{};
    if (::ioctl(fd, TCGETS2, &t) != 0) return false;
    out.baud = static_cast<int>(t.c_ospeed);
    out.parity = !(t.c_cflag & PARENB) ? 'N' : (t.c_cflag & PARODD) ? 'O' : 'E';
    out.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
    const unsigned size = t.c_cflag & CSIZE;
    out.dataBits = size == CS5 ? 5 : size == CS6 ? 6 : size == CS7 ? 7 : 8;
    return true;
}

bool setTtySpeed(int fd, int baud)
{
    termios2 t{};
    if (baud <= 0 || ::ioctl(fd, TCGETS2, &t) != 0) return false;
    // BOTHER makes the kernel take the rates from c_ispeed and c_ospeed; the old rate bits go
    // first, or they would mix with it.
    t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = static_cast<speed_t>(baud);
    t.c_ospeed = static_cast<speed_t>(baud);
    return ::ioctl(fd, TCSETS2, &t) == 0;
}

} // namespace kvsim
