#pragma once
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QLockFile;

// One master per serial port. The window's serial library keeps a UUCP lock file LCK..<name> in
// the system's lock folder (the pid and program of its holder inside); kv7310ctl takes the same
// one, and both take an advisory flock on the open device, which also stands for a device reached
// through another name (a /dev/serial/by-id link). Windows keeps a COM port to one process by
// itself: there a second open is refused, and no lock file is made.

struct PortHolder
{
    qint64 pid = 0;
    QString program; // empty when not known
};

// The lock file the serial library takes for `device`, as it names it.
QString PortLockFilePath(const QString &device);

// The process other than this one that holds `device`: the live owner of its lock file (under
// the name given or the device it leads to), else the process with an flock on the device.
std::optional<PortHolder> PortHolderOf(const QString &device);

// "串口 COM1 正被进程 1234 (kv7310ctl) 使用", or without a holder that could be named.
QString PortInUseMessage(const QString &port, const std::optional<PortHolder> &holder);

// Removes the lock files of `device` whose live holder does not have the device open, so that the
// serial library's own lock is not refused by one a killed process left.
void ClearStaleLocks(const QString &device);

// kv7310ctl's hold on a port, for as long as it lives.
class PortLock
{
public:
    PortLock();
    ~PortLock();
    PortLock(const PortLock &) = delete;
    PortLock &operator=(const PortLock &) = delete;

    // Takes the lock files of `device` (its name and the device it leads to); one left by a
    // process that is gone is taken over. False with `error` naming the holder.
    bool acquire(const QString &device, QString &error);
    void release();

private:
    std::vector<std::unique_ptr<QLockFile>> m_files;
};

// Takes an exclusive flock on the open device `fd`; false when another process holds one (that
// process is then named in `error`, with `port` as the user named the port).
bool LockOpenDevice(int fd, const QString &port, QString &error);
