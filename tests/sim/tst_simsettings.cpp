/*
 * Runs the simulator as a separate process and exercises it from two sides: Modbus RTU frames over
 * its pseudo-terminal and text commands on its console. Tests use the process that init()
 * provides, or end it with cleanup() and start one with other options. Checks often come in pairs:
 * a request that must meet silence, then one that must be answered, which shows that the process
 * still runs and that the settings alone made the difference.
 */
#include "registers.h"
#include "simlinefixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The simulated module's line settings as a restart or reset applies them, and the console and
// options that steer it.
class TstSimSettings : public QObject, SimLineFixture
{
    Q_OBJECT
private slots:
    // Runs before each test function and data row. The tests count on finding the module at 9600
    // baud, one stop bit and station 1.
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void wrongLineSettingsAreNotAnswered_data();
    void wrongLineSettingsAreNotAnswered();
    void lineSettingsChangeOnRestartAndReset();
    void consoleRestartActsAsTheRegisterWrite();
    void resetOutsideItsWindowGetsNoAnswer();
    void consoleRefusesBadCommands_data();
    void consoleRefusesBadCommands();
    void consoleRefusesOverlongLines_data();
    void consoleRefusesOverlongLines();
    void optionValueIsNeverAnOption_data();
    void optionValueIsNeverAnOption();
    void consoleSetReachesTheLine();
    void unreadConsoleNeverHoldsTheLine();
    void linkFollowsTheSlaveAndGoesAtExit();
};

void TstSimSettings::wrongLineSettingsAreNotAnswered_data()
{
    QTest::addColumn<qint32>("baud");
    QTest::addColumn<QSerialPort::Parity>("parity");
    QTest::addColumn<QSerialPort::StopBits>("stop");
    // Each row departs from the module's settings in a single point, either the baud rate or the
    // stop bits.
    QTest::newRow("19200") << 19200 << QSerialPort::NoParity << QSerialPort::OneStop;
    QTest::newRow("4800") << 4800 << QSerialPort::NoParity << QSerialPort::OneStop;
    QTest::newRow("two stop bits") << 9600 << QSerialPort::NoParity << QSerialPort::TwoStop;
}

void TstSimSettings::wrongLineSettingsAreNotAnswered()
{
    QFETCH(qint32, baud);
    QFETCH(QSerialPort::Parity, parity);
    QFETCH(QSerialPort::StopBits, stop);
    // A pseudo-terminal passes bytes on whatever rate is set, so the silence has to come from the
    // simulator comparing the port's settings with its own.
    QVERIFY(openPort(baud, parity, stop));
    QCOMPARE(transact(frame("01 03 00 28 00 01"), 1, SilenceMs).toHex(' '), QByteArray());
    QVERIFY(openPort(9600));
    // Seven bytes are a full answer for one register: station, function, byte count, two data
    // bytes and two of CRC.
    QCOMPARE(transact(frame("01 03 00 28 00 01"), 7).size(), 7);
}

void TstSimSettings::lineSettingsChangeOnRestartAndReset()
{
    // The reset comes well after the restart: keep its window open however slow the machine is.
    cleanup();
    QVERIFY(startSim({"--reset-window", "600000"}));
    QVERIFY(openPort(9600));
    // New baud rate and station: stored at once, in force only after the restart.
    QCOMPARE(transact(frame("01 06 00 1F 00 06"), 8).toHex(' '), frame("01 06 00 1F 00 06").toHex(' '));
    // Still sent to station 1 at the old rate, although baud code 6 is already stored.
    QCOMPARE(transact(frame("01 06 00 1E 00 05"), 8).toHex(' '), frame("01 06 00 1E 00 05").toHex(' '));
    QCOMPARE(transact(frame("01 03 00 1F 00 01"), 7).toHex(' '), frame("01 03 02 00 06").toHex(' '));

    // A wrong guard value is refused and does nothing.
    const QByteArray wrong = withCrc(QByteArray::fromHex("01060025") + word(kvsim::RestartGuard ^ 1));
    // A refusal returns the function with its top bit set, 0x06 + 0x80 = 0x86, and then exception
    // 03.
    QCOMPARE(transact(wrong, 5).toHex(' '), frame("01 86 03").toHex(' '));
    QCOMPARE(transact(frame("01 03 00 28 00 01"), 7).size(), 7);

    const QByteArray restart = withCrc(QByteArray::fromHex("01060025") + word(kvsim::RestartGuard));
    // The echo has to arrive at 9600 from station 1: the switch comes after the answer, or the
    // master could not read it.
    QCOMPARE(transact(restart, 8).toHex(' '), restart.toHex(' '));
    // Three probes show that both settings changed: the new station at the old rate and the old
    // station at the new rate stay silent, and only station 5 at 19200 answers.
    QCOMPARE(transact(frame("05 03 00 28 00 01"), 1, SilenceMs).toHex(' '), QByteArray());
    QVERIFY(openPort(19200));
    QCOMPARE(transact(frame("01 03 00 28 00 01"), 1, SilenceMs).toHex(' '), QByteArray());
    QCOMPARE(transact(frame("05 03 00 1E 00 01"), 7).toHex(' '), frame("05 03 02 00 05").toHex(' '));

    // The reset goes back to 9600 8N1 at station 1 once its echo is out.
    const QByteArray reset = withCrc(QByteArray::fromHex("05060109") + word(kvsim::CommResetGuard));
    QCOMPARE(transact(reset, 8).toHex(' '), reset.toHex(' '));
    QCOMPARE(transact(frame("05 03 00 28 00 01"), 1, SilenceMs).toHex(' '), QByteArray());
    QVERIFY(openPort(9600));
    QCOMPARE(transact(frame("01 03 00 1E 00 01"), 7).toHex(' '), frame("01 03 02 00 01").toHex(' '));
}

void TstSimSettings::consoleRestartActsAsTheRegisterWrite()
{
    QCOMPARE(transact(frame("01 06 00 1F 00 06"), 8).size(), 8);
    // The value is hexadecimal: 0x11 is station 17.
    QCOMPARE(transact(frame("01 06 00 1E 00 11"), 8).size(), 8);
    QCOMPARE(command("restart"), QStringList{"OK"});
    QVERIFY(openPort(19200));
    // The restart has opened the reset's window again. Sent to station 0, as to a module whose
    // station nobody knows, the reset is carried out without an answer.
    const QByteArray reset = withCrc(QByteArray::fromHex("00060109") + word(kvsim::CommResetGuard));
    QCOMPARE(transact(reset, 1, SilenceMs).toHex(' '), QByteArray());
    QVERIFY(openPort(9600));
    // With no echo to go by, an answer from station 1 at 9600 is the proof that the reset was
    // carried out.
    QCOMPARE(transact(frame("01 03 00 1E 00 01"), 7).toHex(' '), frame("01 03 02 00 01").toHex(' '));
}

void TstSimSettings::resetOutsideItsWindowGetsNoAnswer()
{
    cleanup();
    QVERIFY(startSim({"--reset-window", "0"}));
    QVERIFY(openPort(9600));
    // Stores code 6 in place of the factory's 5, so that a reset carried out by mistake would
    // show. Without a restart the line itself stays at 9600.
    QCOMPARE(transact(frame("01 06 00 1F 00 06"), 8).size(), 8);
    const QByteArray reset = withCrc(QByteArray::fromHex("01060109") + word(kvsim::CommResetGuard));
    QCOMPARE(transact(reset, 1, SilenceMs).toHex(' '), QByteArray());
    // Nothing was reset, and the module goes on answering at its line settings.
    QCOMPARE(get(0x001F), quint16(6));
    QCOMPARE(transact(frame("01 03 00 1F 00 01"), 7).toHex(' '), frame("01 03 02 00 06").toHex(' '));
}

void TstSimSettings::consoleRefusesBadCommands_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("set unmapped") << "set 0024=1";
    QTest::newRow("set without value") << "set 0028";
    // Registers hold 16 bits, so 65535 is the largest value that fits.
    QTest::newRow("set out of range") << "set 0028=70000";
    // 0x0025 carries the restart command and is no stored setting; the console has its own
    // "restart" for that.
    QTest::newRow("set a command register") << "set 0025=1";
    QTest::newRow("get unmapped") << "get 0005";
    QTest::newRow("get bad register") << "get xyz";
    QTest::newRow("late without time") << "fault late:soon";
    QTest::newRow("exception code 0") << "fault exception:0";
    QTest::newRow("channel 9") << "fault failch:9";
    QTest::newRow("unknown fault") << "fault flaky";
    QTest::newRow("freeze maybe") << "freeze maybe";
    QTest::newRow("unknown command") << "reboot";
}

void TstSimSettings::consoleRefusesBadCommands()
{
    QFETCH(QString, text);
    const QStringList lines = command(text);
    // A refusal is one line starting with ERR, with no OK after it.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(QLatin1String("ERR ")), qPrintable(lines.first()));
    // Refused or not, the module goes on answering.
    QCOMPARE(transact(frame("01 03 00 28 00 01"), 7).size(), 7);
}

void TstSimSettings::consoleRefusesOverlongLines_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("taken");
    // 4096 bytes is the longest line taken, and the next row is one byte over.
    QTest::newRow("4096 bytes") << 4096 << true;
    QTest::newRow("4097 bytes") << 4097 << false;
    QTest::newRow("a megabyte") << (1 << 20) << false;
}

void TstSimSettings::consoleRefusesOverlongLines()
{
    QFETCH(int, length);
    QFETCH(bool, taken);
    const quint16 before = get(0x0021);
    // If the register already held 0x1234, a refused command could not be told from one that was
    // carried out.
    QVERIFY(before != 0x1234);
    // A good command, padded with blanks to the length.
    QByteArray line = "set 0021=0x1234";
    // The command has 15 characters, so the 4096-byte row gets 4081 blanks.
    line += QByteArray(length - line.size(), ' ');
    const QStringList lines = command(QString::fromLatin1(line));
    // An overlong line gives exactly one error. Its remainder must not be read as further
    // commands, which would add lines of their own.
    QCOMPARE(lines, QStringList{taken ? QStringLiteral("OK") : QStringLiteral("ERR line too long")});
    QCOMPARE(get(0x0021), taken ? quint16(0x1234) : before);
    QCOMPARE(transact(frame("01 03 00 28 00 01"), 7).size(), 7);
}

void TstSimSettings::optionValueIsNeverAnOption_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("--device --exit-on-eof") << QStringList{"--device", "--exit-on-eof"};
    // Taken as a value, "--freeze" would become the name of a log file; the empty directory at the
    // end shows that none was made.
    QTest::newRow("--log --freeze") << QStringList{"--pty", "--log", "--freeze", "--exit-on-eof"};
    QTest::newRow("--fault=--silent") << QStringList{"--pty", "--fault=--silent", "--exit-on-eof"};
}

void TstSimSettings::optionValueIsNeverAnOption()
{
    QFETCH(QStringList, args);
    QTemporaryDir dir; // where a file named after the option would have appeared
    QVERIFY(dir.isValid());
    QProcess sim;
    sim.setWorkingDirectory(dir.path());
    sim.start(qEnvironmentVariable("KV7310SIM"), args);
    // Ends the console input at once, so a simulator that did accept the arguments is not kept
    // waiting for commands.
    sim.closeWriteChannel();
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitCode(), 2);
    const QString error = QString::fromLocal8Bit(sim.readAllStandardError());
    QVERIFY2(error.contains(QLatin1String("needs a value, not the option --")), qPrintable(error));
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TstSimSettings::consoleSetReachesTheLine()
{
    QCOMPARE(command("set 0021=0xA1B2"), QStringList{"OK"});
    // Register numbers are hexadecimal even without 0x or leading zeros; the answer has four hex
    // digits and a decimal value, 0xA1B2 = 41394.
    QCOMPARE(command("get 21"), (QStringList{"0021=41394", "OK"}));
    QCOMPARE(transact(frame("01 03 00 21 00 01"), 7).toHex(' '), frame("01 03 02 A1 B2").toHex(' '));

    // A live value holds what was set until released.
    QCOMPARE(command("set 2B=-2048"), QStringList{"OK"});
    // -2048 goes out as the 16-bit word 65536 - 2048 = 63488 = 0xF800, high byte first.
    QCOMPARE(transact(frame("01 03 00 2B 00 01"), 7).toHex(' '), frame("01 03 02 F8 00").toHex(' '));
    QCOMPARE(command("set 002B=auto"), QStringList{"OK"});
    QVERIFY(get(0x002B) != 0xF800);
}

// Nobody reads the console: its lines pile up to a bound and are dropped, counted in the log, and
// the module goes on answering.
void TstSimSettings::unreadConsoleNeverHoldsTheLine()
{
    cleanup();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fifo = dir.filePath("console");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    // Held open and never read: the pipe fills after 64 KB.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    const QString link = dir.filePath("kv7310");
    const QString log = dir.filePath("frames.log");
    QProcess sim;
    sim.setStandardOutputFile(fifo);
    sim.start(qEnvironmentVariable("KV7310SIM"),
              {"--pty", "--freeze", "--exit-on-eof", "--link", link, "--log", log});
    QVERIFY(sim.waitForStarted(5000));
    // With the console unread, the link is what tells that the pseudo-terminal is ready, and it
    // serves as the path to open.
    QTRY_VERIFY(QFileInfo(link).isSymLink());
    m_ptyPath = link;
    QVERIFY(openPort(9600));
    // About 600 KB of help text asked for.
    for (int i = 0; i < 2000; ++i)
        sim.write("help\n");
    QVERIFY(sim.waitForBytesWritten(10000));
    // Polls the log until the drop message appears, for at most 20 seconds, as the simulator
    // writes it in its own time.
    QTRY_VERIFY_WITH_TIMEOUT(
        QFile(log).size() > 0 &&
            [&] {
                QFile f(log);
                return f.open(QIODevice::ReadOnly) &&
                       f.readAll().contains("console lines dropped: nobody read them");
            }(),
        20000);
    QCOMPARE(transact(frame("01 03 00 21 00 01"), 7).toHex(' '), frame("01 03 02 5A 4D").toHex(' '));
    sim.closeWriteChannel();
    // The read end stays open until the process is gone; closed earlier, it would turn console
    // writes into broken-pipe errors.
    QVERIFY(sim.waitForFinished(5000));
    ::close(reader);
    m_port.close();
}

void TstSimSettings::linkFollowsTheSlaveAndGoesAtExit()
{
    cleanup();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath("kv7310");
    QVERIFY(startSim({"--link", link}));
    QCOMPARE(QFileInfo(link).symLinkTarget(), m_ptyPath);
    m_ptyPath = link;
    QVERIFY(openPort(9600));
    QCOMPARE(transact(frame("01 03 00 28 00 01"), 7).size(), 7);
    m_port.close();
    m_sim.terminate();
    QVERIFY(m_sim.waitForFinished(3000));
    // terminate() sends SIGTERM. A normal exit with code 0 shows that the simulator handled it and
    // ran its own cleanup, rather than being ended by the signal.
    QCOMPARE(m_sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_sim.exitCode(), 0);
    // exists() follows the link and is false for one that dangles, so isSymLink() is needed to
    // show that the link itself is gone.
    QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink());
}

// QProcess and QSerialPort need an application object, but no display.
QTEST_GUILESS_MAIN(TstSimSettings)
#include "tst_simsettings.moc"
