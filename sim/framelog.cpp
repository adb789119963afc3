#include "framelog.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvsim {

Outbox::Outbox(int fd, size_t limit) : m_fd(fd), m_limit(limit)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return; // a file never holds a writer up
    // A description of our own, so that the terminal or pipe we share with others stays blocking
    // for them; a socket cannot be reopened and is switched in place until exit.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    m_ownFd = ::open(self.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_ownFd >= 0) {
        m_fd = m_ownFd;
        return;
    }
    m_savedFlags = ::fcntl(fd, F_GETFL);
    if (m_savedFlags >= 0) ::fcntl(fd, F_SETFL, m_savedFlags | O_NONBLOCK);
}

Outbox::~Outbox()
{
    flush();
    if (m_ownFd >= 0) ::close(m_ownFd);
    if (m_savedFlags >= 0) ::fcntl(m_fd, F_SETFL, m_savedFlags);
}

void Outbox::put(std::string line)
{
    if (m_broken) return;
    if (m_queued + line.size() > m_limit) {
        ++m_dropped;
        flush();
        return;
    }
    m_queued += line.size();
    m_queue.push_back(std::move(line));
    flush();
}

void Outbox::flush()
{
    while (!m_queue.empty()) {
        const std::string &front = m_queue.front();
        const ssize_t n = ::write(m_fd, front.data() + m_offset, front.size() - m_offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN) {
                // The reader has gone for good: nothing we print can reach anyone.
                m_broken = true;
                m_queue.clear();
                m_queued = 0;
            }
            return;
        }
        m_offset += static_cast<size_t>(n);
        if (m_offset < front.size()) continue;
        m_queued -= front.size();
        m_offset = 0;
        m_queue.pop_front();
    }
}

std::uint64_t Outbox::takeDropped()
{
    const std::uint64_t n = m_dropped;
    m_dropped = 0;
    return n;
}

FrameLog::~FrameLog()
{
    if (m_file) std::fclose(m_file);
}

bool FrameLog::open(const std::string &path)
{
    if (path.empty()) return true;
    if (path == "-") {
        m_stream = std::make_unique<Outbox>(STDERR_FILENO);
        return true;
    }
    m_file = std::fopen(path.c_str(), "a");
    return m_file != nullptr;
}

void FrameLog::flush()
{
    if (!m_stream) return;
    m_stream->flush();
    // Said only once there is room again, so that the count itself is not dropped.
    if (m_stream->waitingFd() < 0)
        if (const std::uint64_t dropped = m_stream->takeDropped())
            note(std::to_string(dropped) + " log lines dropped: nobody read them");
}

void FrameLog::line(std::string_view tag, const std::uint8_t *bytes, int length, std::string_view tail)
{
    if (!enabled()) return;
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&secs, &tm);
    char head[32];
    std::snprintf(head, sizeof head, "%02d:%02d:%02d.%03d ", tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms));
    std::string text = head;
    text.append(tag);
    for (int i = 0; i < length; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
        text += hex;
    }
    if (!tail.empty()) {
        text += length > 0 ? "  " : " ";
        text.append(tail);
    }
    text += '\n';
    if (m_stream) {
        m_stream->put(std::move(text));
        return;
    }
    std::fwrite(text.data(), 1, text.size(), m_file);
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
