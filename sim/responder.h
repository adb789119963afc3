#pragma once
#include "control.h"
#include "registers.h"

#include <cstdint>
#include <string>
#include <vector>

struct _modbus;

// The module's answer to one request the line has taken, framed by libmodbus but
// written to no line: the line paces it out, a fuzz target looks at it.
namespace kvsim {

class Responder
{
public:
    Responder(Registers &regs, Faults &faults);
    ~Responder();
    Responder(const Responder &) = delete;
    Responder &operator=(const Responder &) = delete;

    bool open(std::string &error);

    struct Answer
    {
        std::vector<std::uint8_t> bytes; // empty: no answer
        bool applyLineAfter = false;     // the stored line settings take effect once the reply is out
        std::string why;                 // with no answer: the reason, for the frame log
    };
    // `request` as received, CRC included, addressed to us or to station 0; the reply carries `station`.
    Answer answer(std::vector<std::uint8_t> request, int station);

private:
    std::vector<std::uint8_t> frame(const std::vector<std::uint8_t> &req, int exception, void *mapping);

    Registers &m_regs;
    Faults &m_faults;
    _modbus *m_ctx = nullptr;
    int m_pipe[2] = {-1, -1};
};

} // namespace kvsim
