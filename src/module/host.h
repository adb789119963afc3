#pragma once
#include "formtable.h"

#include <QByteArray>
#include <QString>
#include <span>

// What a group of module operations needs from the window it lives in: the request/reply
// cycle and its controls, found by objectName.
class ModuleHost
{
public:
    virtual ~ModuleHost() = default;

    virtual void setDataCase(int code) = 0;
    // Frames and sends a request text; refuses with its own message when the port is closed.
    virtual void SendCmd(const QString &sCmd) = 0;
    // The station byte of the station box as two hex digits; empty (after telling the user)
    // when the box holds no number.
    virtual QString stationPrefix() = 0;
    // A message box with only an OK button.
    virtual void tell(const QString &text) = 0;

    virtual QString text(const char *control) const = 0;
    virtual void setText(const char *control, const QString &text) = 0;
    // Selection index of a list, -1 when nothing is chosen.
    virtual int listIndex(const char *control) const = 0;
};

// A button and what its click does.
struct Operation
{
    const char *button;
    void (*click)(ModuleHost &host);
};

// Decodes a good reply (CRC checked, not an exception) of one reply code.
struct Decoder
{
    int code;
    void (*decode)(ModuleHost &host, const QByteArray &reply);
};

// One source of module operations: its controls, its buttons and its reply decoders.
struct ModuleGroup
{
    std::span<const ControlRow> controls;
    std::span<const Operation> operations;
    std::span<const Decoder> decoders;
};

// Sends `literal` (" 03 00 28 00 01" ...) behind the station prefix; nothing when the box is bad.
void SendToStation(ModuleHost &host, const QString &literal);
