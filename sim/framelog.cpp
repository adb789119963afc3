#include "framelog.h"

#include <chrono>
#include <ctime>

namespace kvsim {

FrameLog::~FrameLog()
{
    if (m_own && m_file) std::fclose(m_file);
}

bool FrameLog::open(const std::string &path)
{
    if (path.empty()) return true;
    if (path == "-") {
        m_file = stderr;
        return true;
    }
    m_file = std::fopen(path.c_str(), "a");
    m_own = m_file != nullptr;
    return m_file != nullptr;
}

void FrameLog::line(std::string_view tag, const std::uint8_t *bytes, int length, std::string_view tail)
{
    if (!m_file) return;
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&secs, &tm);
    std::fprintf(m_file, "%02d:%02d:%02d.%03d %.*s", tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms),
                 static_cast<int>(tag.size()), tag.data());
    for (int i = 0; i < length; ++i)
        std::fprintf(m_file, " %02X", bytes[i]);
    if (!tail.empty())
        std::fprintf(m_file, "%s%.*s", length > 0 ? "  " : " ", static_cast<int>(tail.size()), tail.data());
    std::fputc('\n', m_file);
    std::fflush(m_file);
}

void FrameLog::received(const std::uint8_t *bytes, int length, std::string_view note)
{
    line("RX", bytes, length, note);
}

void FrameLog::sent(const std::uint8_t *bytes, int length, double turnaroundUs, std::string_view note)
{
    char tail[160];
    std::snprintf(tail, sizeof tail, "turnaround %.3f ms%s%.*s", turnaroundUs / 1000.0,
                  note.empty() ? "" : ", ", static_cast<int>(note.size()), note.data());
    line("TX", bytes, length, tail);
}

void FrameLog::note(std::string_view text)
{
    line("--", nullptr, 0, text);
}

} // namespace kvsim
