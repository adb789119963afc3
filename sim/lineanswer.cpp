// What the module does with a request its line has framed: whether it is ours to answer, the
// faults that change or withhold the answer, and the answer handed to the line to pace out.
#include "framing.h"
#include "line.h"

#include <algorithm>
#include <cstdio>

namespace kvsim {

std::vector<std::uint8_t> Line::noise(std::vector<std::uint8_t> frame)
{
    const auto next = [this] {
        m_noiseSeed = m_noiseSeed * 1103515245u + 12345u;
        return static_cast<std::uint8_t>(m_noiseSeed >> 16);
    };
    // Two bytes in front, one behind (built in one go: GCC 12 at -O2 misreads an insert here).
    std::vector<std::uint8_t> out(frame.size() + 3);
    out[0] = next();
    out[1] = next();
    std::copy(frame.begin(), frame.end(), out.begin() + 2);
    out.back() = next();
    // The whole burst must fail the frame check, whatever the dice gave.
    const size_t n = out.size();
    if (crc16(out.data(), n - 2) == (out[n - 2] | out[n - 1] << 8)) out[n - 1] ^= 0x5A;
    return out;
}

void Line::handle(std::vector<std::uint8_t> req, Clock::time_point lastByte, bool lineMatches,
                  const std::string &why)
{
    const int length = static_cast<int>(req.size());
    if (!lineMatches) {
        m_log.received(req.data(), length, why);
        if (m_options.mismatchNoise && !m_out) schedule(noise({0xFF, 0x00, 0xFF}), lastByte, false);
        return;
    }
    const int station = req[0];
    if (station != m_line.station && station != 0 && !m_faults.gateway) {
        m_log.received(req.data(), length, "for station " + std::to_string(station) + ", not ours");
        return;
    }
    if (station == 0 && m_faults.stationZero == StationZero::Ignore) {
        m_log.received(req.data(), length, "not answered (fault station0:ignore)");
        return;
    }
    if (m_faults.silent) {
        m_log.received(req.data(), length, "not answered (fault silent)");
        return;
    }
    if (m_out) {
        m_log.received(req.data(), length, "not answered: still sending");
        return;
    }
    Responder::Answer a = m_responder.answer(req, m_line.station);
    // A write to station 0 is a broadcast: every module carries it out, none answers.
    const bool broadcast = station == 0 && (req[1] == 0x06 || req[1] == 0x10);
    if (broadcast) {
        std::string note = "broadcast: carried out, not answered";
        if (a.bytes.empty() && !a.why.empty())
            note = a.why;
        else if (a.bytes.size() > 2 && (a.bytes[1] & 0x80)) {
            char text[64];
            std::snprintf(text, sizeof text, "broadcast: refused (exception %02X), not answered",
                          static_cast<unsigned>(a.bytes[2]));
            note = text;
        }
        m_log.received(req.data(), length, note);
        m_applyNow = a.applyLineAfter;
        return;
    }
    if (a.bytes.empty()) {
        m_log.received(req.data(), length, a.why);
        return;
    }
    m_log.received(req.data(), length);
    if (station == 0 && m_faults.stationZero == StationZero::AsZero) {
        // Some modules answer station 0 under address 0.
        a.bytes[0] = 0;
        const std::uint16_t crc = crc16(a.bytes.data(), a.bytes.size() - 2);
        a.bytes[a.bytes.size() - 2] = static_cast<std::uint8_t>(crc & 0xFF);
        a.bytes.back() = static_cast<std::uint8_t>(crc >> 8);
    }
    if (m_faults.noise) a.bytes = noise(std::move(a.bytes));
    schedule(std::move(a.bytes), lastByte, a.applyLineAfter);
}

} // namespace kvsim
