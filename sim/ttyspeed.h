#pragma once

// The line settings of a tty by termios2, which also carries rates that have no Bnnn constant
// (43000, 56000). Kept apart from <termios.h>, whose struct termios clashes with the kernel's.
namespace kvsim {

struct TtyLine
{
    int baud = 0;
    char parity = 'N'; // 'N', 'O', 'E'
    int stopBits = 1;
    int dataBits = 8;
};

// On a pseudo-terminal master this reads the settings the slave's user has set.
bool readTtyLine(int fd, TtyLine &out);
// Sets any rate, standard or not, keeping the other settings.
bool setTtySpeed(int fd, int baud);

} // namespace kvsim
