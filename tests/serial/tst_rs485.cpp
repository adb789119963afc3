#include "serial/portmap.h"
#include "serial/rs485.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

Q_DECLARE_METATYPE(std::optional<Rs485Mode>)

// RS-485 direction control: asked of the driver only when wanted, with the delays wanted, and a
// driver that refuses it is told apart.
class TstRs485 : public QObject
{
    Q_OBJECT
private slots:
    void delaysAsWritten_data();
    void delaysAsWritten();
    void driverIsAskedOnlyWhenWanted_data();
    void driverIsAskedOnlyWhenWanted();
    void pseudoTerminalRefuses();
    void settingsNameTheModePerPort();
};

void TstRs485::delaysAsWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<Rs485Mode>>("mode");
    // Empty text is a mode, not the lack of one: both delays are 0.
    QTest::newRow("no delays") << "" << std::optional(Rs485Mode{0, 0});
    QTest::newRow("before and after") << "2,5" << std::optional(Rs485Mode{2, 5});
    QTest::newRow("spaces") << " 1 , 0" << std::optional(Rs485Mode{1, 0});
    QTest::newRow("longest") << "1000,1000" << std::optional(Rs485Mode{1000, 1000});
    QTest::newRow("one number") << "5" << std::optional<Rs485Mode>();
    QTest::newRow("three numbers") << "1,2,3" << std::optional<Rs485Mode>();
    QTest::newRow("negative") << "-1,0" << std::optional<Rs485Mode>();
    // 1000 is the last delay taken, so 1001 voids the whole text though its first number is fine.
    QTest::newRow("too long") << "0,1001" << std::optional<Rs485Mode>();
    QTest::newRow("word") << "on" << std::optional<Rs485Mode>();
}

void TstRs485::delaysAsWritten()
{
    QFETCH(QString, text);
    QFETCH(std::optional<Rs485Mode>, mode);
    QCOMPARE(ParseRs485(text), mode);
    // Written out and parsed again, a mode must come back equal; an empty optional has no text to
    // write.
    if (mode) QCOMPARE(ParseRs485(Rs485Text(*mode)), mode);
}

void TstRs485::driverIsAskedOnlyWhenWanted_data()
{
    QTest::addColumn<std::optional<Rs485Mode>>("mode");
    QTest::addColumn<int>("driverSays"); // what the stand-in ioctl returns
    QTest::addColumn<int>("result");
    QTest::newRow("not asked") << std::optional<Rs485Mode>() << 0 << int(Rs485Result::NotAsked);
    QTest::newRow("asked, taken") << std::optional(Rs485Mode{3, 7}) << 0 << int(Rs485Result::On);
    QTest::newRow("asked, refused") << std::optional(Rs485Mode{0, 0}) << -1 << int(Rs485Result::Refused);
}

void TstRs485::driverIsAskedOnlyWhenWanted()
{
    QFETCH(std::optional<Rs485Mode>, mode);
    QFETCH(int, driverSays);
    QFETCH(int, result);
    int calls = 0;
    serial_rs485 asked{};
    const IoctlCall fake = [&](int fd, unsigned long request, void *arg) {
        ++calls;
        // QCOMPARE returns without a value when it fails, which a lambda returning int can't do,
        // so the checks sit in a void one of their own.
        [&] {
            QCOMPARE(fd, 42);
            QCOMPARE(request, static_cast<unsigned long>(TIOCSRS485));
        }();
        // Copied while the call lasts, so the fields can be compared after ApplyRs485 has
        // returned.
        asked = *static_cast<serial_rs485 *>(arg);
        return driverSays;
    };
    QCOMPARE(int(ApplyRs485(42, mode, fake)), result);
    QCOMPARE(calls, mode ? 1 : 0);
    // Without a mode there was no call: asked is still zero, and mode-> below must not be used on
    // an empty optional.
    if (!mode) return;
    // On, RTS high while sending and low after; the delays as given.
    QCOMPARE(asked.flags, static_cast<__u32>(SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND));
    QCOMPARE(int(asked.delay_rts_before_send), mode->beforeMs);
    QCOMPARE(int(asked.delay_rts_after_send), mode->afterMs);
}

// The driver of a pseudo-terminal has no RS-485 mode: the system's own answer is a refusal.
void TstRs485::pseudoTerminalRefuses()
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    // The slave side can be opened only once the master has granted and unlocked it.
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    QVERIFY(slave >= 0);
    QCOMPARE(ApplyRs485(slave, Rs485Mode{}), Rs485Result::Refused);
    ::close(slave);
    ::close(master);
}

void TstRs485::settingsNameTheModePerPort()
{
    QTemporaryDir dir;
    QSettings store(dir.filePath("tool.conf"), QSettings::IniFormat);
    store.setValue("Ports/COM3_RS485", "0,2");
    store.setValue("Ports/COM4_RS485", "");
    store.setValue("Ports/COM5_RS485", "off"); // not a mode: nothing asked
    store.setValue("Ports/COM3", "/dev/ttyS4");
    PortMap map;
    map.loadOverrides(store);
    QCOMPARE(map.rs485(3), std::optional(Rs485Mode{0, 2}));
    QCOMPARE(map.rs485(4), std::optional(Rs485Mode{0, 0}));
    QCOMPARE(map.rs485(5), std::optional<Rs485Mode>());
    QCOMPARE(map.rs485(1), std::optional<Rs485Mode>());
    // The COM3_RS485 key beside it leaves COM3's device path alone.
    QCOMPARE(map.devicePath(3), QStringLiteral("/dev/ttyS4"));
    QCOMPARE(PortMap::rs485Key(3), QStringLiteral("COM3_RS485"));
}

QTEST_GUILESS_MAIN(TstRs485)
#include "tst_rs485.moc"
