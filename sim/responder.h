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

// RTU: station, PDU, CRC. Modbus TCP: the MBAP header (transaction, protocol, length, unit), PDU.
enum class Framing { Rtu, Tcp };

class Responder
{
public:
    Responder(Registers &regs, Faults &faults, Framing framing = Framing::Rtu);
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
    // `request` as received (CRC or MBAP header included), addressed to us or to station 0; the
    // reply carries `station` (over TCP as its unit id; a gateway fault answers any unit).
    Answer answer(std::vector<std::uint8_t> request, int station);

private:
    std::vector<std::uint8_t> frame(const std::vector<std::uint8_t> &req, int exception, void *mapping);

    Registers &m_regs;
    Faults &m_faults;
    Framing m_framing;
    size_t m_header; // bytes ahead of the function code
    size_t m_check;  // bytes behind the data
    _modbus *m_ctx = nullptr;
    int m_pipe[2] = {-1, -1};
};

} // namespace kvsim
