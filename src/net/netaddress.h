#pragma once
#include <QString>
#include <cstdint>
#include <optional>

// A module reached over the network, as the user names it where a port is mapped:
// "tcp://HOST[:PORT]" is Modbus TCP (a gateway, port 502 unless given), "rtu+tcp://HOST:PORT" the
// RTU frames through a transparent serial server. HOST is an IPv4 address, an IPv6 address in
// brackets ("[fe80::1]") or a host name.
struct NetAddress
{
    enum class Form { ModbusTcp, RtuOverTcp };
    static constexpr std::uint16_t ModbusTcpPort = 502;
    // What a gateway may add to the module's answer (its own turn on the serial line and its
    // relay): a master waits this much longer than on a serial line.
    static constexpr int GatewayMarginMs = 1000;
    static constexpr int ConnectTimeoutMs = 3000;
    // Between two connects after a drop: a gateway that reboots is not hammered.
    static constexpr int BackoffMs = 3000;

    Form form = Form::ModbusTcp;
    QString host; // without brackets
    std::uint16_t port = ModbusTcpPort;

    // Written back the way it is read, with the port always given: "tcp://[::1]:502".
    QString text() const;
    // "HOST:PORT", "[v6]:PORT": for messages.
    QString hostPort() const;

    // True when `text` is meant as a network address (it begins with either scheme), even a bad one.
    static bool IsNetwork(const QString &text);
    // nullopt when `text` is none; `why` then says what is wrong with it, as the user reads it.
    static std::optional<NetAddress> Parse(const QString &text, QString *why = nullptr);
};
