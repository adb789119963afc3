#pragma once
#include <QByteArray>
#include <QList>
#include <cstdint>

// Cuts the bytes a listener hears on a line into Modbus RTU frames. A USB adapter hands bytes
// over in chunks, so the silences a PC sees are not the line's: two frames come in one read, one
// frame in two reads with a pause between. So a frame ends where the length its function gives
// says and its CRC checks; silence ends only what no length rule explains (garbled frames,
// unknown functions, garbage), and only after `endSilenceNs`, longer than an adapter's pause.
class FrameSplitter
{
public:
    struct Options
    {
        double charNs = 1e9 * 10 / 9600;        // one character on the line
        std::int64_t endSilenceNs = 30'000'000; // quiet that ends a frame no length rule ends
    };

    enum class Role {
        Request, // a master's request, by its length and CRC
        Reply,   // a module's answer (an exception too)
        Other,   // good CRC, ended by silence: a function without a length rule here
        Bad,     // makes no good frame: garbled, cut short, or garbage between frames
    };

    struct Frame
    {
        QByteArray bytes;
        Role role = Role::Bad;
        std::int64_t startNs = 0; // its first byte began on the line (estimated from the read)
        std::int64_t endNs = 0;   // its last byte had arrived
        // Quiet on the line before it; -1 when unknown: it came in one read with what went before,
        // or what went before ended inside a read (its end is then a guess).
        std::int64_t silenceNs = -1;
    };

    FrameSplitter() : FrameSplitter(Options{}) {}
    explicit FrameSplitter(const Options &options);

    // Bytes one read returned at `atNs` (steady clock); the last of them had just arrived.
    void feed(const QByteArray &bytes, std::int64_t atNs);
    // Time passes without bytes: what waits for more is judged once `endSilenceNs` is over.
    void idle(std::int64_t nowNs);
    // When idle() has something to judge; -1 when nothing waits.
    std::int64_t deadline() const;
    // The frames found so far, oldest first; they are handed out once.
    QList<Frame> take();
    const Options &options() const { return m_options; }

private:
    struct Byte
    {
        std::int64_t endNs;
        bool firstOfRead;
        bool lastOfRead;
    };
    void split(bool silenceOver);
    // Length of a frame of `role` at the head, 0 when no rule gives one, -1 when more bytes must come.
    int lengthAt(qsizetype at, Role role) const;
    // A complete frame with a good CRC at `at`: its length and role, else 0.
    int frameAt(qsizetype at, Role &role, bool &couldGrow) const;
    void emitFrame(qsizetype length, Role role);

    Options m_options;
    QByteArray m_buffer;
    QList<Byte> m_times;
    QList<Frame> m_frames;
    std::int64_t m_lastEndNs = -1; // the end of the last frame handed out
    bool m_lastEndRead = false;    // ... when its read ended with it
    // The request last seen, while its answer may still come: it decides how a frame reads.
    QByteArray m_awaiting;
};
