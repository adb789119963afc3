#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// The frame log: every frame received and sent as hex, with a millisecond time of day.
namespace kvsim {

class FrameLog
{
public:
    FrameLog() = default;
    ~FrameLog();
    FrameLog(const FrameLog &) = delete;
    FrameLog &operator=(const FrameLog &) = delete;

    // "-" logs to stderr; an empty path logs nothing.
    bool open(const std::string &path);
    bool enabled() const { return m_file != nullptr; }

    void received(const std::uint8_t *bytes, int length, std::string_view note = {});
    // turnaroundUs: from the request's last byte read to this reply's first byte written.
    void sent(const std::uint8_t *bytes, int length, double turnaroundUs, std::string_view note = {});
    void note(std::string_view text);

private:
    void line(std::string_view tag, const std::uint8_t *bytes, int length, std::string_view tail);
    std::FILE *m_file = nullptr;
    bool m_own = false;
};

} // namespace kvsim
