#pragma once
#include "files/appendlog.h"
#include "services/splitlog.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// The traffic log: every frame on a line as it happens, one line each, handed to the system at
// once so that a crash loses nothing written. Its fields, two blanks apart:
//     2026-12-31 20:05:01.123  发送  静默 1000.2 ms  01 03 00 28 00 08 C4 04  读 CH1~CH8
//     2026-12-31 20:05:01.148  接收  静默 1.1 ms  01 03 10 00 FA ... 9E 33  CH1=25 CH2=24.8 ...
// local time with milliseconds, direction, the quiet on the line before the frame ("静默 -" when
// unknown), the bytes, and what they mean by the register map. A request nobody answered gets a
// line "无应答" of its own. A full disk stops the log, never what is logged.
class TrafficLog
{
public:
    enum class Direction { Sent, Received, NoReply };
    struct Frame
    {
        std::int64_t wallMs = 0; // local time, ms since the epoch
        Direction direction = Direction::Sent;
        std::int64_t silenceUs = -1; // -1: unknown
        QByteArray bytes;
        QString decoding;
    };
    static QByteArray LineOf(const Frame &f);

    // Files in `folder`, kv7310-trace-YYYYMMDD-HHMMSS.log, a new one each day and at `splitBytes`.
    bool startFolder(const QString &folder, std::int64_t splitBytes, QString *error);
    // One file, appended to.
    bool startFile(const QString &path, QString *error);
    void stop();
    bool active() const { return m_folder.active() || m_file.isOpen(); }
    QString currentFile() const { return m_file.isOpen() ? m_file.path() : m_folder.currentFile(); }

    // False when the line could not be written: the log has stopped and `error` says why.
    bool write(const Frame &f, QString *error);

private:
    SplitLog m_folder;
    AppendLog m_file;
};
