#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>

// A line to the modules, under the master: a serial port, a TCP connection to a gateway, a fake
// one in tests. It carries whole requests out and bytes in; it knows nothing of requests, replies
// or stations. The master asks adu() how to frame a PDU and framing() when a reply may be judged.
//
//     channel.open();                       // opened() now or later; lost(reason) if it cannot
//     channel.write(Rtu::Frame(1, pdu));    // written(bytes, at)
//     ... bytesArrived(bytes, at) ... frameEnded(at) ...
//
// Times are microseconds of the channel's own clock (now()), the virtual clock in tests.
class Channel : public QObject
{
    Q_OBJECT
public:
    // The application data unit on this line: RTU (station, PDU, CRC) or MBAP (the Modbus TCP
    // header, then the PDU).
    enum class Adu { Rtu, Mbap };

    // How the end of what arrived is told.
    enum class Framing {
        // The channel ends a burst after its own quiet time (frameEnded), and only then may a
        // reply be judged: the window's polled line, whose timing the master keeps exactly.
        Burst,
        // Bytes as they come: a reply may be judged as soon as it is whole; frameEnded after the
        // line's silence (3.5 characters) tells that whatever came has ended.
        Stream,
        // Every bytesArrived is one whole frame (a TCP line cut by the MBAP length); no frameEnded.
        Frames,
    };

    enum class State { Closed, Opening, Open };

    using QObject::QObject;
    ~Channel() override;

    virtual Adu adu() const = 0;
    virtual Framing framing() const = 0;

    // Opens with the settings the channel holds. Serial lines open before this returns; a TCP
    // connect does not block: state() is Opening until opened() or lost(). False when it cannot
    // even begin (error() says why, as the user reads it).
    virtual bool open() = 0;
    // Closes without lost(); bytes still on their way are dropped.
    virtual void close() = 0;
    virtual State state() const = 0;
    bool isOpen() const { return state() == State::Open; }

    // Puts one whole request on the line; false when the channel is not open.
    virtual bool write(const QByteArray &bytes) = 0;
    // Drops what has arrived and is still held for the master (the polled line keeps a burst
    // until it has been judged).
    virtual void discard() {}

    // The longest a reply of `bytes` bytes takes from its first byte until the channel has
    // delivered it and told its end (line time plus the channel's quiet rule), in milliseconds;
    // what the module takes to start answering is the master's to add.
    virtual int carryMs(int bytes) const = 0;

    virtual qint64 now() const = 0;
    // What the user calls the line: "COM3", "tcp://192.168.1.20:502".
    virtual QString name() const = 0;
    // Why the last open failed or the line was lost; empty while it works.
    virtual QString error() const = 0;

signals:
    void opened();
    // A request handed to the line, as written.
    void written(const QByteArray &bytes, qint64 at);
    void bytesArrived(const QByteArray &bytes, qint64 at);
    // What arrived since the last frameEnded has ended (Burst and Stream framing).
    void frameEnded(qint64 at);
    // The line went away (device pulled, peer closed, connect refused); the channel is closed.
    void lost(const QString &reason);
};
