#pragma once
#include <QString>

// The advice for a serial device this user may not open, shared by the window and kv7310ctl:
// which group to join, and how.
QString NoAccessMessage(int port, const QString &path);
// The same for a port named otherwise ("COM3" or the device's own path).
QString NoAccessMessage(const QString &portName, const QString &path);
// Whether opening `path` for reading and writing is refused for want of permission.
bool AccessDenied(const QString &path);
