/*
 * Checks how NetAddress::Parse splits an address text into form, host and port, and how text()
 * writes it back. Each row is either a good address, whose parts and normal spelling are compared,
 * or a bad one, for which only the refusal and a piece of its reason count.
 */
#include "net/netaddress.h"

#include <QTest>

// Lets the enum travel through QVariant, which addColumn and QFETCH rely on. It has to stand at
// global scope, ahead of the first use.
Q_DECLARE_METATYPE(NetAddress::Form)

// Network addresses as the user writes them into a port map or kv7310ctl's --port.
class TstNetAddress : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
};

// The form, host and port of a refused row are fillers that are never compared. Good rows spell
// out the port in the written column even where the input left it to the default of 502.
void TstNetAddress::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<NetAddress::Form>("form");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("written"); // text() of a good one; part of the reason for a bad one
    using F = NetAddress::Form;
    QTest::newRow("IPv4 with port") << "tcp://10.0.0.7:1502" << true << F::ModbusTcp << "10.0.0.7" << 1502
                                    << "tcp://10.0.0.7:1502";
    QTest::newRow("Modbus TCP defaults to 502")
        << "tcp://10.0.0.7" << true << F::ModbusTcp << "10.0.0.7" << 502 << "tcp://10.0.0.7:502";
    QTest::newRow("IPv6 in brackets")
        << "tcp://[::1]:5020" << true << F::ModbusTcp << "::1" << 5020 << "tcp://[::1]:5020";
    QTest::newRow("IPv6 without port") << "tcp://[fe80::1%eth0]" << true << F::ModbusTcp << "fe80::1%eth0"
                                       << 502 << "tcp://[fe80::1%eth0]:502";
    QTest::newRow("host name") << "tcp://gw-3.plant.example" << true << F::ModbusTcp << "gw-3.plant.example"
                               << 502 << "tcp://gw-3.plant.example:502";
    QTest::newRow("RTU over TCP") << "rtu+tcp://192.168.1.20:4001" << true << F::RtuOverTcp << "192.168.1.20"
                                  << 4001 << "rtu+tcp://192.168.1.20:4001";
    // The written form is normalised: scheme in lower case, no trailing slash.
    QTest::newRow("scheme in capitals, trailing slash")
        << "TCP://localhost:502/" << true << F::ModbusTcp << "localhost" << 502 << "tcp://localhost:502";
    // Only the tcp scheme has a default port.
    QTest::newRow("RTU over TCP needs its port")
        << "rtu+tcp://192.168.1.20" << false << F::RtuOverTcp << "" << 0 << "rtu+tcp://";
    QTest::newRow("port 0") << "tcp://10.0.0.7:0" << false << F::ModbusTcp << "" << 0 << "65535";
    QTest::newRow("port too large") << "tcp://10.0.0.7:65536" << false << F::ModbusTcp << "" << 0 << "65535";
    // The port takes bare digits, so a sign is refused even though the number behind it is in
    // range.
    QTest::newRow("port not a number") << "tcp://10.0.0.7:+5" << false << F::ModbusTcp << "" << 0 << "65535";
    QTest::newRow("empty port") << "tcp://10.0.0.7:" << false << F::ModbusTcp << "" << 0 << "65535";
    QTest::newRow("no host") << "tcp://:502" << false << F::ModbusTcp << "" << 0 << "主机";
    // Without brackets the last colon could belong to the address or introduce the port.
    QTest::newRow("IPv6 without brackets") << "tcp://::1:502" << false << F::ModbusTcp << "" << 0 << "方括号";
    QTest::newRow("unclosed bracket") << "tcp://[::1:502" << false << F::ModbusTcp << "" << 0 << "]";
    QTest::newRow("not IPv6 in brackets")
        << "tcp://[gateway]:502" << false << F::ModbusTcp << "" << 0 << "IPv6";
    QTest::newRow("bad host name") << "tcp://gate_way:502" << false << F::ModbusTcp << "" << 0 << "gate_way";
    QTest::newRow("other scheme") << "udp://10.0.0.7" << false << F::ModbusTcp << "" << 0 << "tcp://";
}

void TstNetAddress::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(NetAddress::Form, form);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, written);
    QString why;
    const auto a = NetAddress::Parse(text, &why);
    // Must come before any use of a, which holds no value for a refused text.
    QCOMPARE(a.has_value(), ok);
    if (!ok) {
        QVERIFY2(why.contains(written), qPrintable(why));
        return;
    }
    QVERIFY(why.isEmpty());
    QCOMPARE(a->form, form);
    QCOMPARE(a->host, host);
    QCOMPARE(int(a->port), port);
    QCOMPARE(a->text(), written);
    // The written form has to parse back to itself, so a saved address stays the same however
    // often it is read and written.
    QCOMPARE(NetAddress::Parse(a->text())->text(), written);
}

QTEST_GUILESS_MAIN(TstNetAddress)
#include "tst_netaddress.moc"
