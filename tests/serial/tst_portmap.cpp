/*
 * Checks which device path a PortMap gives for a COM number and how that choice is overridden. A
 * number from 1 to 100 starts with its default path, which may be empty; loadOverrides,
 * takeArguments and setOverride each put another in its place, the later one winning.
 * parsePortName decides which names count as a port, and byIdLink looks for the by-id name of a
 * given device path. Apart from settingsOverrides, the tests run over data rows, and their files
 * are made in temporary folders.
 */
#include "serial/portmap.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Which device a COM number opens, by default and as the user overrides it.
class TstPortMap : public QObject
{
    Q_OBJECT
private slots:
    void defaultMap_data();
    void defaultMap();
    void settingsOverrides();
    void arguments_data();
    void arguments();
    void parsePortName_data();
    void parsePortName();
    void byIdLink_data();
    void byIdLink();
};

void TstPortMap::defaultMap_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("path");
#ifdef Q_OS_WIN
    QTest::newRow("COM1") << 1 << "COM1";
    QTest::newRow("COM100") << 100 << "COM100";
#else
    // The rows take both ends of each range: 1 to 16 give ttyUSB(n - 1), 17 to 32 ttyACM(n - 17),
    // 33 to 64 ttyS(n - 33). So COM16 is ttyUSB15 and COM17 starts again at ttyACM0. From 65 on a
    // port is valid but has no default, so its path is empty until it is overridden.
    QTest::newRow("COM1") << 1 << "/dev/ttyUSB0";
    QTest::newRow("COM16") << 16 << "/dev/ttyUSB15";
    QTest::newRow("COM17") << 17 << "/dev/ttyACM0";
    QTest::newRow("COM32") << 32 << "/dev/ttyACM15";
    QTest::newRow("COM33") << 33 << "/dev/ttyS0";
    QTest::newRow("COM64") << 64 << "/dev/ttyS31";
    QTest::newRow("COM65") << 65 << "";
    QTest::newRow("COM100") << 100 << "";
#endif
    QTest::newRow("0") << 0 << "";
    QTest::newRow("101") << 101 << "";
    QTest::newRow("-1") << -1 << "";
}

void TstPortMap::defaultMap()
{
    QFETCH(int, port);
    QFETCH(QString, path);
    // A map without overrides has to agree with the static function, which other tests here use as
    // their expected value.
    QCOMPARE(PortMap().devicePath(port), path);
    QCOMPARE(PortMap::defaultPath(port), path);
}

void TstPortMap::settingsOverrides()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QSettings settings(dir.filePath("kv.ini"), QSettings::IniFormat);
    settings.beginGroup("Ports");
    settings.setValue("COM3", "/dev/serial/by-id/usb-adapter-port0");
    // The key is in lower case on purpose: port names are matched without regard to case.
    settings.setValue("com70", "/tmp/pty70"); // a number without a default device
    settings.setValue("COM5", "");            // empty: keeps the default
    // This key and the next three name no valid port: two are out of range, one has no number, one
    // is not a COM name. They must be passed over without hindering the good ones.
    settings.setValue("COM0", "/tmp/zero");
    settings.setValue("COM101", "/tmp/big");
    settings.setValue("COMx", "/tmp/x");
    settings.setValue("ttyUSB1", "/tmp/tty");
    settings.endGroup();
    settings.setValue("Config/COM4", "/tmp/elsewhere"); // not in section "Ports"

    PortMap map;
    map.loadOverrides(settings);
    QCOMPARE(map.devicePath(3), QStringLiteral("/dev/serial/by-id/usb-adapter-port0"));
    QCOMPARE(map.devicePath(70), QStringLiteral("/tmp/pty70"));
    // Port 4 is set only outside the section and 5 only to an empty text; the others are not set
    // at all. Each must still equal its default, which is empty for 65 and 100 except on Windows.
    for (int port : {1, 4, 5, 33, 64, 65, 100})
        QCOMPARE(map.devicePath(port), PortMap::defaultPath(port));
    QCOMPARE(map.devicePath(0), QString());
    QCOMPARE(map.devicePath(101), QString());
    QCOMPARE(settings.group(), QString()); // left as found

    // The command line comes after the settings and wins; an empty path drops an override.
    map.setOverride(3, "/tmp/cli");
    QCOMPARE(map.devicePath(3), QStringLiteral("/tmp/cli"));
    // Dropping the override leads back to the default path, not to the value loaded from the
    // settings before: setOverride had replaced that one.
    map.setOverride(3, "");
    QCOMPARE(map.devicePath(3), PortMap::defaultPath(3));
}

void TstPortMap::arguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("bad");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("path");

    const QString app = "kv7310tool";
    QTest::newRow("separate") << QStringList{app, "--port", "COM3=/dev/pts/4"} << QStringList{} << 3
                              << "/dev/pts/4";
    // The first "=" belongs to the option, the second parts the port from its path. In the next
    // row a third one belongs to the path, so the text after the port name must not be split
    // again.
    QTest::newRow("joined") << QStringList{app, "--port=COM70=/tmp/a"} << QStringList{} << 70 << "/tmp/a";
    QTest::newRow("path holding =") << QStringList{app, "--port", "COM2=/tmp/a=b"} << QStringList{} << 2
                                    << "/tmp/a=b";
    // Both spellings of the option work on the same map in the order given, so /tmp/b replaces
    // /tmp/a.
    QTest::newRow("last one wins") << QStringList{app, "--port", "COM3=/tmp/a", "--port=COM3=/tmp/b"}
                                   << QStringList{} << 3 << "/tmp/b";
    // "--portx" only begins like the option: it must be neither taken nor listed as bad.
    QTest::newRow("other options left alone")
        << QStringList{app, "-platform", "offscreen", "--portx", "--port", "COM9=/tmp/9"} << QStringList{}
        << 9 << "/tmp/9";
    // Six texts are refused: no port name, port out of range, empty path, no number, no port
    // before the path, and a final "--port" with nothing after it. Each comes back as it was
    // written, with a blank between option and value in the separate form, and COM5 among them is
    // still taken.
    QTest::newRow("bad texts told, good ones taken")
        << QStringList{app,          "--port",        "junk",   "--port=COM200=/tmp/x", "--port", "COM4=",
                       "--port=COM", "--port=/tmp/y", "--port", "COM5=/tmp/5",          "--port"}
        << QStringList{"--port junk", "--port=COM200=/tmp/x", "--port COM4=",
                       "--port=COM",  "--port=/tmp/y",        "--port"}
        << 5 << "/tmp/5";
    QTest::newRow("Modbus TCP") << QStringList{app, "--port", "COM3=tcp://10.0.0.7:502"} << QStringList{} << 3
                                << "tcp://10.0.0.7:502";
    // The address has colons and brackets of its own and must reach devicePath unchanged.
    QTest::newRow("RTU over TCP, IPv6") << QStringList{app, "--port=COM4=rtu+tcp://[::1]:4001"}
                                        << QStringList{} << 4 << "rtu+tcp://[::1]:4001";
    // Unlike the addresses in the rows above, this one has no port number after the host. It is
    // reported and the override is not made.
    QTest::newRow("bad network address keeps default")
        << QStringList{app, "--port", "COM2=rtu+tcp://gw"} << QStringList{"--port COM2=rtu+tcp://gw"} << 2
        << PortMap::defaultPath(2);
    QTest::newRow("bad text keeps default")
        << QStringList{app, "--port", "COM1"} << QStringList{"--port COM1"} << 1 << PortMap::defaultPath(1);
}

void TstPortMap::arguments()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, bad);
    QFETCH(int, port);
    QFETCH(QString, path);

    PortMap map;
    QCOMPARE(map.takeArguments(args), bad);
    QCOMPARE(map.devicePath(port), path);
    // Shows that an argument for one port, good or bad, leaves another port alone.
    QCOMPARE(map.devicePath(33), PortMap::defaultPath(33)); // named by no row
}

// 0 stands for "not a port name", which is why COM0 needs no answer of its own. Accepted are COM
// in any case and one to three digits with a value of 1 to 100.
void TstPortMap::parsePortName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("port");
    QTest::newRow("COM1") << "COM1" << 1;
    QTest::newRow("COM100") << "COM100" << 100;
    QTest::newRow("lower case") << "com7" << 7;
    QTest::newRow("mixed case") << "Com12" << 12;
    QTest::newRow("leading zero") << "COM07" << 7;
    QTest::newRow("COM0") << "COM0" << 0;
    QTest::newRow("COM101") << "COM101" << 0;
    // The value would be 1, but the length alone refuses it: a leading zero is allowed only within
    // three digits, as in COM07.
    QTest::newRow("four digits") << "COM0001" << 0;
    QTest::newRow("no number") << "COM" << 0;
    QTest::newRow("empty") << "" << 0;
    // QString::toInt() accepts "+1" and ignores blanks around a number, so the digits must be
    // checked themselves and not just converted.
    QTest::newRow("sign") << "COM+1" << 0;
    QTest::newRow("minus") << "COM-1" << 0;
    QTest::newRow("blank before") << " COM1" << 0;
    QTest::newRow("blank after") << "COM1 " << 0;
    QTest::newRow("letter after") << "COM1a" << 0;
    QTest::newRow("other name") << "LPT1" << 0;
    QTest::newRow("device path") << "/dev/ttyS0" << 0;
    // Unicode counts this character as a decimal digit, and QChar::isDigit() says yes to it; only
    // 0 to 9 of ASCII may pass.
    QTest::newRow("full-width digit") << QString::fromUtf8("COM\xEF\xBC\x91") << 0;
}

void TstPortMap::parsePortName()
{
    QFETCH(QString, name);
    QFETCH(int, port);
    QCOMPARE(PortMap::parsePortName(name), port);
}

void TstPortMap::byIdLink_data()
{
    QTest::addColumn<QString>("path");    // relative to a scratch /dev
    QTest::addColumn<QString>("byIdDir"); // relative to it too
    QTest::addColumn<QString>("link");    // expected, relative; empty: none
    QTest::newRow("adapter with a by-id name") << "ttyUSB7"
                                               << "serial/by-id"
                                               << "serial/by-id/usb-Maker_A1-if00-port0";
    QTest::newRow("device without one") << "ttyUSB8"
                                        << "serial/by-id"
                                        << "";
    // A path that is already the by-id name comes back as it is, not resolved to ttyUSB7.
    QTest::newRow("the by-id name itself") << "serial/by-id/usb-Maker_A1-if00-port0"
                                           << "serial/by-id"
                                           << "serial/by-id/usb-Maker_A1-if00-port0";
    // The dangling link made in the test points at this very name. Qt gives an empty canonical
    // path for both, so comparing those alone would wrongly match them.
    QTest::newRow("no such device") << "ttyUSB9"
                                    << "serial/by-id"
                                    << "";
    QTest::newRow("no by-id folder (no USB adapter plugged)") << "ttyUSB7"
                                                              << "serial/none"
                                                              << "";
}

void TstPortMap::byIdLink()
{
    QFETCH(QString, path);
    QFETCH(QString, byIdDir);
    QFETCH(QString, link);
    QTemporaryDir dev;
    QVERIFY(dev.isValid());
    QVERIFY(QDir(dev.path()).mkpath("serial/by-id"));
    // Two plain files play the devices. ttyUSB8 exists but no link leads to it, which is the row
    // "device without one".
    for (const char *name : {"ttyUSB7", "ttyUSB8"})
        QVERIFY(QFile(dev.filePath(name)).open(QIODevice::WriteOnly));
    // Relative targets, as udev makes them; a dangling one must not match anything.
    QVERIFY(QFile::link("../../ttyUSB7", dev.filePath("serial/by-id/usb-Maker_A1-if00-port0")));
    QVERIFY(QFile::link("../../ttyUSB9", dev.filePath("serial/by-id/usb-Gone_B2-if00-port0")));
    // The expected result is the link's own path below the by-id folder, not its target; the
    // scratch folder is put before it here because the rows hold relative paths.
    QCOMPARE(PortMap::byIdLink(dev.filePath(path), dev.filePath(byIdDir)),
             link.isEmpty() ? QString() : dev.filePath(link));
}

QTEST_GUILESS_MAIN(TstPortMap)
#include "tst_portmap.moc"
