#pragma once
#include <QString>

// SIGINT and SIGTERM end a long-running command between two steps: a pipe wakes its poll() at
// once, and the command ends in order (a log stays complete, statistics are printed).
class StopSignal
{
public:
    StopSignal() = default;
    ~StopSignal();
    StopSignal(const StopSignal &) = delete;
    StopSignal &operator=(const StopSignal &) = delete;

    // False with `error` set when the pipe cannot be made.
    bool install(QString &error);
    // Readable once a signal came.
    int fd() const { return m_read; }
    // The signal that came, 0 while none.
    static int received();
    // 130 for Ctrl-C, 128 + n for another signal, as a shell reports it.
    static int exitCode();

private:
    int m_read = -1;
    int m_write = -1;
};
