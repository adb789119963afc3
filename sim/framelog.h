#pragma once
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace kvsim {

// Whole lines out to a pipe or terminal that nobody may be reading: writes never block the line.
// Beyond `limit` bytes waiting, new lines are dropped and counted. A regular file takes every line
// at once.
class Outbox
{
public:
    explicit Outbox(int fd, size_t limit = 64 * 1024);
    ~Outbox();
    Outbox(const Outbox &) = delete;
    Outbox &operator=(const Outbox &) = delete;

    void put(std::string line); // with its line break
    // Writes what the stream takes now.
    void flush();
    // The descriptor to wait on for room, -1 while nothing waits.
    int waitingFd() const { return m_queue.empty() ? -1 : m_fd; }
    // Lines dropped since the last call.
    std::uint64_t takeDropped();

private:
    int m_fd;
    int m_ownFd = -1;
    int m_savedFlags = -1; // flags of a descriptor made non-blocking in place, restored at exit
    size_t m_limit;
    size_t m_queued = 0;
    size_t m_offset = 0; // written of the front line
    std::deque<std::string> m_queue;
    std::uint64_t m_dropped = 0;
    bool m_broken = false;
};

// The frame log: every frame received and sent as hex, with a millisecond time of day.
class FrameLog
{
public:
    FrameLog() = default;
    ~FrameLog();
    FrameLog(const FrameLog &) = delete;
    FrameLog &operator=(const FrameLog &) = delete;

    // "-" logs to stderr; an empty path logs nothing.
    bool open(const std::string &path);
    bool enabled() const { return m_file != nullptr || m_stream != nullptr; }

    void received(const std::uint8_t *bytes, int length, std::string_view note = {});
    // turnaroundUs: from the request's last byte read to this reply's first byte written.
    void sent(const std::uint8_t *bytes, int length, double turnaroundUs, std::string_view note = {});
    void note(std::string_view text);

    // With stderr as the log: what waits for room there.
    Outbox *stream() { return m_stream.get(); }
    // Writes what stderr takes, and says how many lines it dropped once it takes lines again.
    void flush();

private:
    void line(std::string_view tag, const std::uint8_t *bytes, int length, std::string_view tail);
    std::FILE *m_file = nullptr;
    std::unique_ptr<Outbox> m_stream;
};

} // namespace kvsim
