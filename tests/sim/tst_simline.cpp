/*
 * Sends raw Modbus RTU frames to the simulated module and compares its answers byte for byte.
 * Faults are switched on through the console, while requests and replies go over the serial line;
 * where a write gets no answer, its effect is read back through the console. Silence is tested by
 * waiting SilenceMs for a single byte, and often followed by a request that must be answered,
 * which shows that the module is still alive and in step.
 */
#include "simlinefixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

// The simulated module as the tool meets it: over a pseudo-terminal, at the line's pace; whom it
// answers, what it refuses, and the faults it plays.
class TstSimLine : public QObject, SimLineFixture
{
    Q_OBJECT
private slots:
    // Qt Test runs init and cleanup around each data row, so every row meets a fresh module: a
    // fault or a written register does not carry over.
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void answersOwnStationAndStationZero_data();
    void answersOwnStationAndStationZero();
    void otherStationsGetNoAnswer_data();
    void otherStationsGetNoAnswer();
    void broadcastWritesAreCarriedOutUnanswered_data();
    void broadcastWritesAreCarriedOutUnanswered();
    void stationZeroFaults();
    void refusalsAreExceptionReplies_data();
    void refusalsAreExceptionReplies();
    void exceptionCodesGetNoAnswer_data();
    void exceptionCodesGetNoAnswer();
    void silentFaultAnswersNothing();
    void lateFaultDelaysTheAnswer();
    void splitFaultPausesInsideTheReply();
    void exceptionFaultAnswersEveryRequest();
    void noiseFaultFailsTheFrameCheck();
    void failedChannelReadsF800();
    void repliesArePacedAtTheBaudRate();
};

void TstSimLine::answersOwnStationAndStationZero_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("count");
    QTest::newRow("CH1 at station 1") << frame("01 03 00 28 00 01") << 1;
    QTest::newRow("CH1 at station 0") << frame("00 03 00 28 00 01") << 1;
    // Eight registers from 0028 take in all the channels in one reply of 21 bytes.
    QTest::newRow("all eight at station 0") << frame("00 03 00 28 00 08") << 8;
}

void TstSimLine::answersOwnStationAndStationZero()
{
    QFETCH(QByteArray, request);
    QFETCH(int, count);
    // The reply carries the module's own address, also to a request for station 0.
    const QByteArray expected = expectedRead(QByteArray::fromHex("0103"), 0x0028, count);
    // The length asked for is that of the expected reply, so the exchange ends with its last byte
    // and not at the timeout.
    const QByteArray reply = transact(request, int(expected.size()));
    QCOMPARE(reply.toHex(' '), expected.toHex(' '));
}

void TstSimLine::otherStationsGetNoAnswer_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("station 2") << frame("02 03 00 28 00 01");
    QTest::newRow("station 247") << frame("F7 03 00 28 00 01");
    // This writes to 02F8, the register the test reads afterwards: it must still be 0, since the
    // write was meant for another station.
    QTest::newRow("write to station 2") << frame("02 06 02 F8 00 05");
}

void TstSimLine::otherStationsGetNoAnswer()
{
    QFETCH(QByteArray, request);
    QCOMPARE(transact(request, 1, SilenceMs).toHex(' '), QByteArray());
    // The very next request for this module is not mistaken for the other station's answer.
    const QByteArray expected = expectedRead(QByteArray::fromHex("0103"), 0x02F8, 1);
    QCOMPARE(transact(frame("01 03 02 F8 00 01"), 7).toHex(' '), expected.toHex(' '));
    // Bytes 3 and 4 of a read reply are the first register, behind station, function and byte
    // count.
    QCOMPARE(expected.mid(3, 2).toHex(), QByteArray("0000"));
}

void TstSimLine::broadcastWritesAreCarriedOutUnanswered_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QStringList>("stored"); // REG=value afterwards
    QTest::addColumn<QString>("logged");
    QTest::newRow("one register") << frame("00 06 02 F8 00 05") << QStringList{"02F8=5"}
                                  << "broadcast: carried out, not answered";
    // Function 10 names the start, two registers and four data bytes: 0007 and FFFE. The console
    // prints registers unsigned, hence 65534 and not -2.
    QTest::newRow("several") << frame("00 10 02 F8 00 02 04 00 07 FF FE")
                             << QStringList{"02F8=7", "02F9=65534"} << "broadcast: carried out, not answered";
    // The value is refused, so the register keeps its 0. Only the log tells this from a broadcast
    // that was carried out, since neither is answered.
    QTest::newRow("refused value") << frame("00 06 00 DC 00 55") << QStringList{"00DC=0"}
                                   << "broadcast: refused (exception 03), not answered";
}

void TstSimLine::broadcastWritesAreCarriedOutUnanswered()
{
    QFETCH(QByteArray, request);
    QFETCH(QStringList, stored);
    QFETCH(QString, logged);
    // The module started by init() has no log. It must go first, as startSim() uses the same
    // process object and the port is still open on the old terminal.
    cleanup();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString log = dir.filePath("frames.log");
    QVERIFY(startSim({"--log", log}));
    QVERIFY(openPort(9600));
    QCOMPARE(transact(request, 1, SilenceMs).toHex(' '), QByteArray());
    // With no reply to look at, the registers themselves show what the broadcast did. Each entry
    // is split at "=", the left part read as hexadecimal.
    for (const QString &s : stored) {
        const QString reg = s.section(u'=', 0, 0);
        QCOMPARE(QString::number(get(reg.toInt(nullptr, 16))), s.section(u'=', 1));
    }
    // The module is still running at this point, so its log line must already have reached the
    // file.
    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY2(f.readAll().contains(logged.toLatin1()), qPrintable(logged));
    // A read to station 0 is still answered, under the module's address.
    QCOMPARE(transact(frame("00 03 00 21 00 01"), 7).toHex(' '), frame("01 03 02 5A 4D").toHex(' '));
}

void TstSimLine::stationZeroFaults()
{
    // This fault concerns station 0 alone: reads and writes sent there are dropped, while the
    // module's own address works as before.
    QCOMPARE(command("fault station0:ignore").last(), QStringLiteral("OK"));
    QCOMPARE(transact(frame("00 03 00 1E 00 01"), 1, SilenceMs).toHex(' '), QByteArray());
    QCOMPARE(transact(frame("00 06 02 F8 00 05"), 1, SilenceMs).toHex(' '), QByteArray());
    QCOMPARE(get(0x02F8), quint16(0)); // ignored, not carried out
    QCOMPARE(transact(frame("01 03 00 1E 00 01"), 7).toHex(' '), frame("01 03 02 00 01").toHex(' '));

    // Now station 0 is answered, but with address 00 in the reply where the module normally puts
    // its own 01.
    QCOMPARE(command("fault station0:zero").last(), QStringLiteral("OK"));
    QCOMPARE(transact(frame("00 03 00 1E 00 01"), 7).toHex(' '), frame("00 03 02 00 01").toHex(' '));
    QCOMPARE(transact(frame("01 03 00 1E 00 01"), 7).toHex(' '), frame("01 03 02 00 01").toHex(' '));
    // Lifting the fault brings back the module's own address in the reply to station 0.
    QCOMPARE(command("fault none").last(), QStringLiteral("OK"));
    QCOMPARE(transact(frame("00 03 00 1E 00 01"), 7).toHex(' '), frame("01 03 02 00 01").toHex(' '));
}

void TstSimLine::refusalsAreExceptionReplies_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    // A refusal repeats the function with its top bit set, 03 becoming 83, and one code byte: 02
    // for the address, 03 for the value, 01 for the function. With the CRC that makes five bytes.
    QTest::newRow("unmapped register") << frame("01 03 00 05 00 01") << frame("01 83 02");
    // 002F is the last of the eight channels and can be read alone. The reply is a refusal of the
    // whole read, not the one register that exists.
    QTest::newRow("read runs into unmapped") << frame("01 03 00 2F 00 02") << frame("01 83 02");
    QTest::newRow("function 04 off the raw AD") << frame("01 04 01 90 00 01") << frame("01 84 02");
    QTest::newRow("write to a live value") << frame("01 06 00 28 00 01") << frame("01 86 02");
    QTest::newRow("unknown sensor type") << frame("01 06 00 DC 00 55") << frame("01 86 03");
    // The block starts at 02FA and covers four registers, to 02FD; one outside the writable range
    // refuses the request.
    QTest::newRow("write all past the offsets")
        << frame("01 10 02 FA 00 04 08 00 01 00 02 00 03 00 04") << frame("01 90 02");
    QTest::newRow("function 01") << frame("01 01 00 00 00 01") << frame("01 81 01");
    // The register exists and takes writes, so a wrong guard value is refused with 03 and not with
    // 02.
    QTest::newRow("restart with a wrong guard") << frame("01 06 00 25 55 AB") << frame("01 86 03");
    QTest::newRow("reset with a wrong guard") << frame("01 06 01 09 5A A5") << frame("01 86 03");
    // libmodbus hands these over as station and function alone: nothing behind them may be read.
    QTest::newRow("function 07 without data") << frame("01 07") << frame("01 87 01");
    QTest::newRow("function 11 without data") << frame("01 11") << frame("01 91 01");
    // Sent to station 0, refused under the module's own address, as its normal replies are.
    QTest::newRow("function 2B without data") << frame("00 2B") << frame("01 AB 01");
    // Functions of other devices, with their data: as long as their CRC, not as libmodbus guesses.
    QTest::newRow("function 08, diagnostics") << frame("01 08 00 00 12 34") << frame("01 88 01");
    QTest::newRow("function 2B, device identification") << frame("01 2B 0E 01 00") << frame("01 AB 01");
    QTest::newRow("function 41, a maker's own") << frame("01 41 00 01 02 03 04") << frame("01 C1 01");
    // One byte follows a read request that is already complete. The CRC covers it, so the frame
    // arrives intact and the refusal is about its length.
    QTest::newRow("read longer than its function") << frame("01 03 00 28 00 01 00") << frame("01 83 03");
    // One register is announced but the byte count is 0, so there is no value to write.
    QTest::newRow("write of several without values") << frame("01 10 00 21 00 01 00") << frame("01 90 03");
}

void TstSimLine::exceptionCodesGetNoAnswer_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("fault");
    // These function bytes already have the top bit set, as only exception replies do, so there is
    // no way left to mark a refusal.
    QTest::newRow("83") << frame("01 83") << "none";
    QTest::newRow("80 to station 0") << frame("00 80") << "none";
    QTest::newRow("FF") << frame("01 FF") << "none";
    // This fault refuses other requests with its code; even so, a function byte of this kind gets
    // no answer.
    QTest::newRow("83 under an exception fault") << frame("01 83") << "exception:4";
}

void TstSimLine::exceptionCodesGetNoAnswer()
{
    QFETCH(QByteArray, request);
    QFETCH(QString, fault);
    QCOMPARE(command("fault " + fault).last(), QStringLiteral("OK"));
    // An answer would carry a wrapped function byte: 01 83 looked like the start of a read reply.
    QCOMPARE(transact(request, 1, SilenceMs).toHex(' '), QByteArray());
    QCOMPARE(command("fault none").last(), QStringLiteral("OK"));
    // An ordinary request is answered right after, so the silence was a decision about that frame
    // and not a module that hangs.
    QCOMPARE(transact(frame("01 03 00 28 00 01"), 7).size(), 7);
}

void TstSimLine::refusalsAreExceptionReplies()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    // Both sides are compared as spaced hex, so a mismatch shows the frames in readable form.
    QCOMPARE(transact(request, int(reply.size())).toHex(' '), reply.toHex(' '));
}

void TstSimLine::silentFaultAnswersNothing()
{
    QCOMPARE(command("fault silent").last(), QStringLiteral("OK"));
    QCOMPARE(transact(frame("01 03 00 28 00 01"), 1, SilenceMs).toHex(' '), QByteArray());
    // The same request gets its 7 bytes once the fault is lifted, so the silence came from the
    // fault.
    QCOMPARE(command("fault none").last(), QStringLiteral("OK"));
    QCOMPARE(transact(frame("01 03 00 28 00 01"), 7).size(), 7);
}

void TstSimLine::lateFaultDelaysTheAnswer()
{
    QCOMPARE(command("fault late:400").last(), QStringLiteral("OK"));
    qint64 first = -1;
    const QByteArray reply = transact(frame("01 03 00 28 00 01"), 7, 3000, &first);
    QCOMPARE(reply.size(), 7);
    QVERIFY(CheckCRC(reply, 7));
    // The time starts at the request's write. The bound sits 10 ms below the 400 ms asked for,
    // which leaves room for timer rounding; without a reply, first stays at -1 and fails too.
    QVERIFY2(first >= 390, qPrintable(QString::number(first)));
}

void TstSimLine::splitFaultPausesInsideTheReply()
{
    QCOMPARE(command("fault split:250").last(), QStringLiteral("OK"));
    QList<qint64> gaps;
    // The expected bytes come over the console, which the pause on the line does not touch.
    const QByteArray expected = expectedRead(QByteArray::fromHex("0103"), 0x0028, 8);
    // 21 bytes are awaited, so the read goes on across the pause instead of ending with the first
    // part. The content must be unchanged: only the timing is disturbed.
    const QByteArray reply = transact(frame("01 03 00 28 00 08"), 21, 3000, nullptr, nullptr, &gaps);
    QCOMPARE(reply.toHex(' '), expected.toHex(' '));
    // A reader with a 100 ms quiet gap sees two bursts, neither of them a whole frame.
    QVERIFY2(!gaps.isEmpty() && *std::max_element(gaps.begin(), gaps.end()) >= 240,
             qPrintable(QString::number(gaps.isEmpty() ? -1 : *std::max_element(gaps.begin(), gaps.end()))));
}

void TstSimLine::exceptionFaultAnswersEveryRequest()
{
    QCOMPARE(command("fault exception:4").last(), QStringLiteral("OK"));
    // The code in the command, 4, comes back as the exception code, for a read and a write alike.
    QCOMPARE(transact(frame("01 03 00 28 00 01"), 5).toHex(' '), frame("01 83 04").toHex(' '));
    QCOMPARE(transact(frame("01 06 02 F8 00 05"), 5).toHex(' '), frame("01 86 04").toHex(' '));
    // A broadcast is refused in silence.
    QCOMPARE(transact(frame("00 06 02 F8 00 05"), 1, SilenceMs).toHex(' '), QByteArray());
    // And the refused writes changed nothing.
    QCOMPARE(command("fault none").last(), QStringLiteral("OK"));
    QCOMPARE(get(0x02F8), quint16(0));
}

void TstSimLine::noiseFaultFailsTheFrameCheck()
{
    QCOMPARE(command("fault noise").last(), QStringLiteral("OK"));
    // Garbage around a good reply: more than 7 bytes arrive, and as one burst they fail the check.
    const QByteArray reply = transact(frame("01 03 00 28 00 01"), 10);
    // The read asks for 10 bytes, more than the 7 of a clean reply, so it does not stop at the
    // good frame. If the noise is shorter than that, it returns at the timeout with what came.
    QVERIFY2(reply.size() > 7, reply.toHex(' ').constData());
    QVERIFY(!CheckCRC(reply, int(reply.size())));
}

void TstSimLine::failedChannelReadsF800()
{
    // The number counts channels from 1: channel 3 is register 002A.
    QCOMPARE(command("fault failch:3").last(), QStringLiteral("OK"));
    const QByteArray reply = transact(frame("01 03 00 28 00 08"), 21);
    QCOMPARE(reply.size(), 21);
    QVERIFY(CheckCRC(reply, 21));
    // Three header bytes and two channels of two bytes each come first, so channel 3 sits at
    // offset 7.
    QCOMPARE(reply.mid(3 + 2 * 2, 2).toHex(), QByteArray("f800"));
    // Channel 1 must not read F800, so the failure stays with the channel named in the command.
    QVERIFY(reply.mid(3, 2).toHex() != QByteArray("f800"));
    QCOMPARE(command("fault none").last(), QStringLiteral("OK"));
    // The same register is read alone once the fault is gone and no longer shows the mark.
    QVERIFY(transact(frame("01 03 00 2A 00 01"), 7).mid(3, 2).toHex() != QByteArray("f800"));
}

void TstSimLine::repliesArePacedAtTheBaudRate()
{
    // 21 bytes at 9600 8N1: 20 byte times of 1.04 ms between the first byte and the last. Timed
    // from the request's write, which a late reader cannot shorten (the first byte it reads can be
    // late, the last one cannot be early).
    qint64 first = -1, last = -1;
    const QByteArray reply = transact(frame("01 03 01 7C 00 08"), 21, 2000, &first, &last);
    QCOMPARE(reply.size(), 21);
    QVERIFY(CheckCRC(reply, 21));
    // At ten bits a byte, 20 byte times are 20.8 ms, and the clock gives whole milliseconds, so 20
    // is the lowest value a properly paced reply can show. A reply written to the terminal in one
    // go would arrive well before that.
    QVERIFY2(last >= 20, qPrintable(QStringLiteral("first byte %1 ms, last %2 ms").arg(first).arg(last)));
}

// QProcess and QSerialPort need an application object, but no display.
QTEST_GUILESS_MAIN(TstSimLine)
#include "tst_simline.moc"
