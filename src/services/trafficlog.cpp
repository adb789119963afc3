/*
 * Turns each frame into one line of text and appends it either to a split log in a folder or to a
 * single file. Both start functions first stop whatever was running, so at most one target is
 * open. write() looks at the folder first, and a failure on either target ends the log.
 */
#include "services/trafficlog.h"

#include "rtu/codec.h"

#include <QDateTime>
#include <QStringList>

QByteArray TrafficLog::LineOf(const Frame &f)
{
    // Indexed by Direction, so the order must follow the enum.
    static const char *const directions[] = {"发送", "接收", "无应答"};
    QStringList fields{
        QDateTime::fromMSecsSinceEpoch(f.wallMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
        QString::fromUtf8(directions[int(f.direction)])};
    if (f.direction != Direction::NoReply) {
        // Microseconds are shown as milliseconds with one decimal: 1000200 becomes 1000.2.
        fields << (f.silenceUs < 0
                       ? QStringLiteral("静默 -")
                       : QStringLiteral("静默 %1 ms").arg(double(f.silenceUs) / 1000.0, 0, 'f', 1));
        fields << GetHEXString(f.bytes);
    }
    // The decoding holds no line break: one frame, one line.
    QString decoding = f.decoding;
    decoding.replace(u'\n', u' ').replace(u'\r', u' ');
    if (!decoding.isEmpty()) fields << decoding;
    return fields.join(QStringLiteral("  ")).toUtf8() + '\n';
}

bool TrafficLog::startFolder(const QString &folder, std::int64_t splitBytes, QString *error)
{
    stop();
    return m_folder.start({folder, QStringLiteral("kv7310-trace"), QStringLiteral(".log"), {}, splitBytes},
                          error);
}

bool TrafficLog::startFile(const QString &path, QString *error)
{
    stop();
    QString why;
    if (m_file.open(path, AppendLog::Existing::Append, {}, why) == AppendLog::Outcome::Opened) return true;
    if (error) *error = why;
    return false;
}

void TrafficLog::stop()
{
    QString ignored;
    m_file.close(ignored);
    m_folder.stop();
}

bool TrafficLog::write(const Frame &f, QString *error)
{
    const QByteArray line = LineOf(f);
    if (m_folder.active()) return m_folder.write(f.wallMs, line, error);
    QString why;
    if (m_file.isOpen() && m_file.append(line, why)) return true;
    // Set before stop(), which closes m_file and would hide whether an append failed or no file
    // was open.
    if (error) *error = m_file.isOpen() ? why : QString();
    stop();
    return false;
}
