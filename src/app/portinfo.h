#pragma once
#include "serial/access.h"

#include <QString>

// What the port panel tells about the device behind a COM number.

// The tooltip of a port entry: the device's path and, on a second line, its other name where it
// has one: the /dev/serial/by-id link of a device, or the device a mapped link points to.
QString PortToolTip(const QString &path, const QString &byIdDir = QStringLiteral("/dev/serial/by-id"));
