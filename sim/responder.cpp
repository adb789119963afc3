#include "responder.h"

#include <modbus.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvsim {

namespace {

// Bytes after the function code that a request of `function` carries (CRC not counted), the values
// of a write of several not counted either; -1 for a function the module does not have.
int dataNeeded(int function)
{
    switch (function) {
    case 3:
    case 4:
    case 6:
        return 4;
    case 0x10:
        return 5; // register, count, byte count; the values follow
    default:
        return -1;
    }
}

} // namespace

Responder::Responder(Registers &regs, Faults &faults, Framing framing)
    : m_regs(regs), m_faults(faults), m_framing(framing), m_header(framing == Framing::Tcp ? 7 : 1),
      m_check(framing == Framing::Tcp ? 0 : 2)
{
}

Responder::~Responder()
{
    if (m_ctx) modbus_free(m_ctx);
    for (int fd : m_pipe)
        if (fd >= 0) ::close(fd);
}

bool Responder::open(std::string &error)
{
    // libmodbus's TCP backend sends with send(), which wants a socket rather than a pipe.
    const int made = m_framing == Framing::Tcp
                         ? ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, m_pipe)
                         : ::pipe2(m_pipe, O_NONBLOCK | O_CLOEXEC);
    if (made != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // Only for framing: never connected, its socket is the pipe. The settings do not matter.
    m_ctx = m_framing == Framing::Tcp ? modbus_new_tcp("127.0.0.1", MODBUS_TCP_DEFAULT_PORT)
                                      : modbus_new_rtu("/dev/null", 9600, 'N', 8, 1);
    if (!m_ctx) {
        error = std::string("libmodbus: ") + modbus_strerror(errno);
        return false;
    }
    modbus_set_socket(m_ctx, m_pipe[1]);
    return true;
}

std::vector<std::uint8_t> Responder::frame(const std::vector<std::uint8_t> &req, int exception, void *mapping)
{
    if (exception != 0)
        modbus_reply_exception(m_ctx, req.data(), static_cast<unsigned>(exception));
    else
        modbus_reply(m_ctx, req.data(), static_cast<int>(req.size()),
                     static_cast<modbus_mapping_t *>(mapping));
    std::vector<std::uint8_t> out(MODBUS_TCP_MAX_ADU_LENGTH);
    const ssize_t got = ::read(m_pipe[0], out.data(), out.size());
    out.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return out;
}

Responder::Answer Responder::answer(std::vector<std::uint8_t> req, int station)
{
    const size_t h = m_header;
    // Station, function code and CRC at the least; libmodbus hands over nothing shorter.
    if (req.size() < h + 1 + (m_check ? 2 : 0)) return {{}, false, "not answered: too short"};
    const int function = req[h];
    // 80..FF are exception codes: a request carrying one is nobody's request, and libmodbus would
    // wrap the function byte of its answer into a normal-looking reply.
    if (function >= 0x80) {
        char why[64];
        std::snprintf(why, sizeof why, "not answered: %02X is an exception code",
                      static_cast<unsigned>(function));
        return {{}, false, why};
    }
    // A gateway whose module is missing answers in the name of whichever station was asked.
    if (m_faults.gateway != 0) {
        if (m_framing == Framing::Rtu && req[0] == 0) return {{}, false, "not answered: broadcast"};
        return {frame(req, m_faults.gateway, nullptr)};
    }
    // libmodbus keeps quiet on station 0; this module answers it under its own address.
    req[h - 1] = static_cast<std::uint8_t>(station);
    if (m_faults.exception != 0) return {frame(req, m_faults.exception, nullptr)};

    const int needed = dataNeeded(function);
    const size_t data = req.size() - h - 1 - m_check;
    if (needed < 0) return {frame(req, static_cast<int>(Exception::IllegalFunction), nullptr)};
    // Too short to read, or longer than its function: libmodbus would refuse to answer such a
    // request after we had acted on it, so it is refused before.
    const bool fixedLength = function != 0x10;
    if (data < static_cast<size_t>(needed) || (fixedLength && data != static_cast<size_t>(needed)))
        return {frame(req, static_cast<int>(Exception::IllegalValue), nullptr)};

    const auto word = [&req, h](size_t at) { return req[h + at - 1] << 8 | req[h + at]; };
    const int address = word(2);
    const int count = word(4);
    Answer a;
    Exception ex = Exception::None;
    bool unanswered = false;
    std::vector<std::uint16_t> values;
    if (function == 3 || function == 4) {
        ex = m_regs.read(function, address, count, values);
    } else if (function == 6) {
        const std::uint16_t v = static_cast<std::uint16_t>(count);
        const auto r = m_regs.write(address, std::span(&v, 1));
        ex = r.error;
        a.applyLineAfter = r.applyLineAfterReply;
        unanswered = r.unanswered;
        values = {v};
    } else {
        const size_t bytes = req[h + 5];
        if (count < 1 || bytes != static_cast<size_t>(count) * 2 || data != 5 + bytes) {
            ex = Exception::IllegalValue;
        } else {
            for (int i = 0; i < count; ++i)
                values.push_back(static_cast<std::uint16_t>(word(7 + 2 * static_cast<size_t>(i))));
            const auto r = m_regs.write(address, values);
            ex = r.error;
            a.applyLineAfter = r.applyLineAfterReply;
            unanswered = r.unanswered;
        }
    }
    if (unanswered) return {{}, false, "reset not taken: its window after power-up or restart has closed"};
    if (ex != Exception::None) return {frame(req, static_cast<int>(ex), nullptr)};
    const unsigned n = static_cast<unsigned>(values.size());
    modbus_mapping_t *map = modbus_mapping_new_start_address(0, 0, 0, 0, static_cast<unsigned>(address), n,
                                                             static_cast<unsigned>(address), n);
    if (!map) return {{}, false, "no answer built"};
    std::copy(values.begin(), values.end(), function == 4 ? map->tab_input_registers : map->tab_registers);
    a.bytes = frame(req, 0, map);
    modbus_mapping_free(map);
    if (a.bytes.empty()) a.why = "no answer built";
    return a;
}

} // namespace kvsim
