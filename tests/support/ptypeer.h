#pragma once
#include <QByteArray>
#include <QString>

struct termios;

// The far end of a pseudo-terminal: the code under test opens slavePath() as its serial device,
// the test reads and writes the master side.
class PtyPeer
{
public:
    PtyPeer();
    ~PtyPeer();
    PtyPeer(const PtyPeer &) = delete;
    PtyPeer &operator=(const PtyPeer &) = delete;

    bool isValid() const { return m_master >= 0; }
    int masterFd() const { return m_master; }
    QString slavePath() const { return m_slavePath; }
    // Waits for room in the line for up to timeoutMs in all; false when not every byte went.
    bool write(const QByteArray &bytes, int timeoutMs = 2000);
    // Reads what has arrived until `count` bytes are there or `timeoutMs` has passed.
    QByteArray read(int count, int timeoutMs);
    // The slave's line settings as the code under test left them (read through the master).
    bool slaveTermios(termios &out) const;
    // Closes the master: the slave side then sees the device vanish.
    void close();

private:
    int m_master = -1;
    QString m_slavePath;
};
