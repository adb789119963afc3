#include "rtu/framesplitter.h"

#include "rtu/codec.h"

#include <algorithm>
#include <cmath>

namespace {

// A request (10 with 255 data bytes) is the longest frame; a buffer beyond it holds no frame.
constexpr qsizetype kLongest = 9 + 255;

bool IsBroadcastWrite(const QByteArray &request)
{
    const int f = request.size() > 1 ? static_cast<std::uint8_t>(request[1]) : 0;
    return !request.isEmpty() && request[0] == 0 && (f == 0x05 || f == 0x06 || f == 0x0F || f == 0x10);
}

// The public functions' frames: a request's length, or its bytes besides the data and where its
// byte count stands (-1: none); the same for the answer. Modules answer under their own address.
struct Layout
{
    std::uint8_t function;
    std::uint8_t request;
    std::int8_t requestCountAt;
    std::uint8_t reply;
    std::int8_t replyCountAt;
};
// clang-format off
constexpr Layout kLayouts[] = {
    {0x01, 8, -1, 5, 2},   {0x02, 8, -1, 5, 2},  {0x03, 8, -1, 5, 2},   {0x04, 8, -1, 5, 2},
    {0x05, 8, -1, 8, -1},  {0x06, 8, -1, 8, -1}, {0x07, 4, -1, 5, -1},  {0x08, 8, -1, 8, -1},
    {0x0B, 4, -1, 8, -1},  {0x0C, 4, -1, 5, 2},  {0x0F, 9, 6, 8, -1},   {0x10, 9, 6, 8, -1},
    {0x11, 4, -1, 5, 2},   {0x16, 10, -1, 10, -1}, {0x17, 13, 10, 5, 2},
};
// clang-format on

const Layout *LayoutOf(int function)
{
    for (const Layout &l : kLayouts)
        if (l.function == function) return &l;
    return nullptr;
}

} // namespace

FrameSplitter::FrameSplitter(const Options &options) : m_options(options) {}

int FrameSplitter::lengthAt(qsizetype at, Role role) const
{
    const qsizetype have = m_buffer.size() - at;
    if (have < 2) return -1;
    const auto byte = [&](qsizetype i) { return static_cast<std::uint8_t>(m_buffer[at + i]); };
    const int station = byte(0), f = byte(1);
    if (role == Role::Request ? station > 247 : station == 0 || station > 247) return 0;
    if (role == Role::Reply && f > 0x80) return 5; // an exception
    const Layout *layout = LayoutOf(f);
    if (!layout) return 0;
    const int fixed = role == Role::Request ? layout->request : layout->reply;
    const int countAt = role == Role::Request ? layout->requestCountAt : layout->replyCountAt;
    if (countAt < 0) return fixed;
    return countAt < have ? fixed + byte(countAt) : -1;
}

int FrameSplitter::frameAt(qsizetype at, Role &role, bool &couldGrow) const
{
    // While a request awaits its answer, a frame of its function reads as that answer first. A
    // write of one register is answered by a copy of itself: a copy from another station is a
    // request of its own.
    bool replyFirst = false;
    if (!m_awaiting.isEmpty() && m_buffer.size() - at >= 2) {
        const int asked = static_cast<std::uint8_t>(m_awaiting[1]);
        const int f = static_cast<std::uint8_t>(m_buffer[at + 1]);
        replyFirst = f == (asked | 0x80) ||
                     (f == asked && (f != 0x06 || m_buffer[at] == m_awaiting[0] || m_awaiting[0] == 0));
    }
    const Role order[2] = {replyFirst ? Role::Reply : Role::Request,
                           replyFirst ? Role::Request : Role::Reply};
    for (const Role r : order) {
        const int length = lengthAt(at, r);
        if (length < 0 || (length > 0 && m_buffer.size() - at < length)) {
            couldGrow = true;
            continue;
        }
        if (length == 0) continue;
        if (CheckCRC(m_buffer.mid(at, length), length)) {
            role = r;
            return length;
        }
    }
    return 0;
}

void FrameSplitter::emitFrame(qsizetype length, Role role)
{
    Frame f;
    f.bytes = m_buffer.left(length);
    f.role = role;
    f.startNs = m_times[0].endNs - static_cast<std::int64_t>(std::llround(m_options.charNs));
    f.endNs = m_times[length - 1].endNs;
    if (m_times[0].firstOfRead && m_lastEndRead)
        f.silenceNs = std::max<std::int64_t>(0, f.startNs - m_lastEndNs);
    m_lastEndNs = f.endNs;
    m_lastEndRead = m_times[length - 1].lastOfRead;
    m_buffer.remove(0, length);
    m_times.remove(0, length);
    if (role == Role::Request)
        m_awaiting = IsBroadcastWrite(f.bytes) ? QByteArray() : f.bytes;
    else if (role == Role::Reply)
        m_awaiting.clear();
    m_frames.append(std::move(f));
}

void FrameSplitter::split(bool silenceOver)
{
    while (!m_buffer.isEmpty()) {
        const bool full = m_buffer.size() >= kLongest;
        Role role = Role::Bad;
        bool couldGrow = false;
        if (const int length = frameAt(0, role, couldGrow)) {
            emitFrame(length, role);
            continue;
        }
        if (couldGrow && !silenceOver && !full) return;
        // The head starts no frame: it runs up to where one does.
        qsizetype next = 1;
        for (; next < m_buffer.size(); ++next) {
            Role r;
            bool grow = false;
            if (frameAt(next, r, grow)) break;
        }
        if (next == m_buffer.size() && !silenceOver && !full) return;
        const bool good = next >= 4 && CheckCRC(m_buffer, static_cast<int>(next));
        emitFrame(next, good ? Role::Other : Role::Bad);
    }
}

void FrameSplitter::feed(const QByteArray &bytes, std::int64_t atNs)
{
    if (bytes.isEmpty()) return;
    const auto n = bytes.size();
    const auto charNs = static_cast<std::int64_t>(std::llround(m_options.charNs));
    // The silence before this read ended what was waiting, if it was long enough.
    idle(atNs - n * charNs);
    std::int64_t previous = m_times.isEmpty() ? m_lastEndNs : m_times.back().endNs;
    for (qsizetype i = 0; i < n; ++i) {
        const std::int64_t end = std::max<std::int64_t>(previous, atNs - (n - 1 - i) * charNs);
        m_times.append({end, i == 0, i == n - 1});
        previous = end;
    }
    m_buffer.append(bytes);
    split(false);
}

void FrameSplitter::idle(std::int64_t nowNs)
{
    const std::int64_t due = deadline();
    if (due >= 0 && nowNs >= due) split(true);
}

std::int64_t FrameSplitter::deadline() const
{
    return m_times.isEmpty() ? -1 : m_times.back().endNs + m_options.endSilenceNs;
}

QList<FrameSplitter::Frame> FrameSplitter::take()
{
    return std::exchange(m_frames, {});
}
