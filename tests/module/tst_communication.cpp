/*
 * Presses the communication buttons, list events and replies of the module against a FakeHost in
 * place of a window. A test sets the host's texts, lists and dataCase, calls click, listEvent or
 * decode, then compares what the host collected in sent and told. The link between a request and
 * its reply is dataCase: a click stores a code there, and decode judges the next reply by it, so
 * it must hold the right code before decode is called. Each data row gets its own host, built on
 * the groups of one window, so rows do not influence each other.
 */
#include "fakehost.h"

#include <QTest>

namespace {
// The module's echo of a single write, with a dummy CRC.
QByteArray echo(const char *hex)
{
    // The hex "01060109A55A" becomes the eight bytes 01 06 01 09 A5 5A 00 00. Zeros in the place
    // of the CRC are enough, because the decoder confirms such a reply without checking it.
    return QByteArray::fromHex(hex) + QByteArray::fromHex("0000");
}

// The line end is part of the text: the tests compare whole strings. The messages about the
// station address have none.
const char *const Refusal = "请先选择\r\n";
} // namespace

// The communication parameters of both module ports, the restart and the reset: requests of the
// main window and of COMM2, refusals, the baud rule and the decoders.
class TstCommunication : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls a slot ending in _data first and then the slot of the same name once per row,
    // so the two names must stay in step.
    void reads_data();
    void reads();
    void stationWrite_data();
    void stationWrite();
    void listWrites_data();
    void listWrites();
    void baudNeverRestsOn43000_data();
    void baudNeverRestsOn43000();
    void decoders_data();
    void decoders();
    void resetConfirmation_data();
    void resetConfirmation();
    void guardsComeFromTheHost();
};

// Reads clear their field, store their code and send; the second port's go to station 00.
void TstCommunication::reads_data()
{
    // Values are streamed into a row in the order of these columns, and QFETCH finds them by name
    // and type. A new column therefore needs a change in the lambda and in the test body too.
    QTest::addColumn<bool>("secondPort");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("code");
    auto row = [](const char *name, bool second, const char *button, const char *field, const char *request,
                  int code) {
        QTest::newRow(name) << second << QString(button) << QString(field) << QString(request) << code;
    };
    // Read as station 05, function 03, register 001E, count 0001. The CRC is not part of what the
    // host records.
    row("station", false, "Command20", "fhGPRSaddr", "05 03 00 1E 00 01", 9);
    row("baud", false, "Command7", "bt", "05 03 00 1F 00 01", 10);
    row("ID", false, "Command58", "random_ID", "05 03 00 21 00 01", 15);
    row("stop bits", false, "Command65", "usart_stop", "05 03 00 22 00 01", 50);
    row("parity", false, "Command57", "usart_PS", "05 03 00 23 00 01", 51);
    // Command7 is the baud read in both windows, so the name alone does not identify a row. The
    // codes differ, 10 here and 22 there, because one dataCase serves both.
    row("second port baud", true, "Command7", "COMM2", "00 03 01 0B 00 01", 22);
    row("second port stop bits", true, "Command65", "usart2_stop", "00 03 01 0C 00 01", 23);
    row("second port parity", true, "Command57", "usart2_PS", "00 03 01 0D 00 01", 24);
}

void TstCommunication::reads()
{
    QFETCH(bool, secondPort);
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, request);
    QFETCH(int, code);
    // The groups decide what a button name means, so they have to be chosen before the click.
    FakeHost host(secondPort ? SecondPortGroups() : AllGroups());
    host.station = "05"; // the second port's requests never carry it
    // Text and list are both filled, whichever kind the field is. Neither value is the cleared
    // state, so the check below can see that the click cleared it.
    host.texts[field] = "7";
    host.lists[field] = 2;
    QVERIFY(host.click(button));
    QCOMPARE(host.dataCase, code);
    QCOMPARE(host.sent, QStringList{request});
    // A field with entries is a list and is cleared to -1; a text box is cleared to one blank, not
    // to an empty string. The temporary from toLatin1 lives until the call returns, so its pointer
    // may be passed this way.
    if (host.entries(field.toLatin1().constData()) > 0)
        QCOMPARE(host.lists[field], -1);
    else
        QCOMPARE(host.texts[field], QString(" "));
    QVERIFY(host.told.isEmpty());
}

// Whole numbers 0 to 65535, fractions rounded half to even; anything else sends nothing.
void TstCommunication::stationWrite_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("request"); // empty: refused
    QTest::addColumn<QString>("message");
    const QString notNumber = "新站地址必须是数字";
    const QString range = "新站地址超出范围(0~65535)";
    // 300 is 0x012C, sent high byte first as 01 2C.
    QTest::newRow("300") << "300"
                         << "01 06 00 1E 01 2C"
                         << "";
    QTest::newRow("255") << "255"
                         << "01 06 00 1E 00 FF"
                         << "";
    QTest::newRow("0") << "0"
                       << "01 06 00 1E 00 00"
                       << "";
    QTest::newRow("65535") << "65535"
                           << "01 06 00 1E FF FF"
                           << "";
    QTest::newRow("blanks and sign") << " +17 "
                                     << "01 06 00 1E 00 11"
                                     << "";
    // 12.5 goes down to 12 (0C) while 13.5 below goes up to 14 (0E). Rounding halves upward would
    // give 13 for the first, so the pair is needed to pin the rule.
    QTest::newRow("12.5 to even") << "12.5"
                                  << "01 06 00 1E 00 0C"
                                  << "";
    QTest::newRow("13.5 to even") << "13.5"
                                  << "01 06 00 1E 00 0E"
                                  << "";
    // Rounding comes before the range check: -0.4 becomes 0 and is accepted, although the text is
    // negative.
    QTest::newRow("-0.4 rounds to 0") << "-0.4"
                                      << "01 06 00 1E 00 00"
                                      << "";
    QTest::newRow("65536") << "65536"
                           << "" << range;
    // 65541 is 65536 + 5, so cutting it to 16 bits would address station 5 without a word.
    QTest::newRow("65541 is not 5") << "65541"
                                    << "" << range;
    // The tie goes to the even neighbour 65536, which is then out of range.
    QTest::newRow("65535.5 rounds up") << "65535.5"
                                       << "" << range;
    QTest::newRow("-1") << "-1"
                        << "" << range;
    QTest::newRow("-256") << "-256"
                          << "" << range;
    // Digits that overflow an int still count as a number, so the range message is due and not the
    // other one.
    QTest::newRow("beyond 32 bits") << "99999999999"
                                    << "" << range;
    // One blank is what a station read leaves in the box until its reply is decoded.
    QTest::newRow("blank after a read") << " "
                                        << "" << notNumber;
    QTest::newRow("empty") << ""
                           << "" << notNumber;
    QTest::newRow("letters") << "abc"
                             << "" << notNumber;
    QTest::newRow("hex") << "0x10"
                         << "" << notNumber;
    QTest::newRow("exponent") << "1e3"
                              << "" << notNumber;
}

void TstCommunication::stationWrite()
{
    QFETCH(QString, text);
    QFETCH(QString, request);
    QFETCH(QString, message);
    FakeHost host;
    // Starts at the code of the station read, so that the 0 stored by the click is visible.
    host.dataCase = 9;
    host.texts["fhGPRSaddr"] = text;
    // No station is set here: the 01 at the start of the expected requests is the one a new host
    // begins with.
    QVERIFY(host.click("Command21"));
    QCOMPARE(host.dataCase, 0); // stored before the text is judged
    // An empty request stands for an empty list. QStringList{request} would hold one empty string
    // and not compare equal to it.
    QCOMPARE(host.sent, request.isEmpty() ? QStringList() : QStringList{request});
    QCOMPARE(host.told, message.isEmpty() ? QStringList() : QStringList{message});
    // The box keeps exactly what was typed, so " +17 " is not tidied to "17".
    QCOMPARE(host.texts["fhGPRSaddr"], text);
}

// A list write sends the chosen position; without a choice it refuses and keeps DataCase.
void TstCommunication::listWrites_data()
{
    QTest::addColumn<bool>("secondPort");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("request"); // empty: refused
    auto row = [](const char *name, bool second, const char *button, const char *list, int index,
                  const char *request) {
        QTest::newRow(name) << second << QString(button) << QString(list) << index << QString(request);
    };
    // The position itself goes into the register, not the rate: entry 11 is sent as 00 0B.
    row("baud 115200", false, "Command6", "bt", 11, "01 06 00 1F 00 0B");
    // "不支持" is no rate to set: refused as no choice is.
    row("baud first 不支持", false, "Command6", "bt", 0, "");
    row("baud second 不支持", false, "Command6", "bt", 1, "");
    // The two refused entries still count as positions 0 and 1, so 1200 is sent as 2 and not as 0.
    row("baud 1200 after them", false, "Command6", "bt", 2, "01 06 00 1F 00 02");
    row("baud none chosen", false, "Command6", "bt", -1, "");
    row("stop bits 2.0", false, "Command64", "usart_stop", 2, "01 06 00 22 00 02");
    row("stop bits none chosen", false, "Command64", "usart_stop", -1, "");
    row("parity EVEN", false, "Command60", "usart_PS", 2, "01 06 00 23 00 02");
    row("parity none chosen", false, "Command60", "usart_PS", -1, "");
    // The second port writes to station 00 as it reads from it, and to the same register 010B that
    // its baud read asks for.
    row("second port 9600", true, "Command6", "COMM2", 5, "00 06 01 0B 00 05");
    row("second port 43000 as it is", true, "Command6", "COMM2", 8, "00 06 01 0B 00 08");
    row("second port none chosen", true, "Command6", "COMM2", -1, "");
    row("second port first 不支持", true, "Command6", "COMM2", 0, "");
    row("second port second 不支持", true, "Command6", "COMM2", 1, "");
    row("second port stop 2.0", true, "Command64", "usart2_stop", 2, "00 06 01 0C 00 02");
    row("second port stop none chosen", true, "Command64", "usart2_stop", -1, "");
    row("second port ODD", true, "Command60", "usart2_PS", 1, "00 06 01 0D 00 01");
    row("second port parity none chosen", true, "Command60", "usart2_PS", -1, "");
}

void TstCommunication::listWrites()
{
    QFETCH(bool, secondPort);
    QFETCH(QString, button);
    QFETCH(QString, list);
    QFETCH(int, index);
    QFETCH(QString, request);
    FakeHost host(secondPort ? SecondPortGroups() : AllGroups());
    // A value these rows do not expect from a write, so a kept code can be told from a stored 0.
    host.dataCase = 42;
    host.lists[list] = index;
    QVERIFY(host.click(button));
    // Unlike the station write, which stores 0 even when it refuses, a list write must leave the
    // code of a pending read alone when nothing is sent.
    if (request.isEmpty()) {
        QVERIFY(host.sent.isEmpty());
        QCOMPARE(host.told, QStringList{Refusal});
        QCOMPARE(host.dataCase, 42);
    } else {
        QCOMPARE(host.sent, QStringList{request});
        QVERIFY(host.told.isEmpty());
        QCOMPARE(host.dataCase, 0);
    }
    QCOMPARE(host.lists[list], index); // a write changes no list
}

// Chosen by the user (any of the list's events) or set by a reply, 43000 moves on to 9600.
void TstCommunication::baudNeverRestsOn43000_data()
{
    // The column type has to match the type of the ListEvent constants streamed into it, since Qt
    // Test checks the two at run time.
    QTest::addColumn<unsigned>("event");
    QTest::newRow("click") << ListEvent::Click;
    QTest::newRow("text change") << ListEvent::TextChange;
    QTest::newRow("focus loss") << ListEvent::FocusLoss;
}

void TstCommunication::baudNeverRestsOn43000()
{
    QFETCH(unsigned, event);
    FakeHost host;
    // Position 8 is 43000 and position 5 is 9600.
    host.lists["bt"] = 8;
    QVERIFY(host.listEvent("bt", event));
    QCOMPARE(host.lists["bt"], 5);
    // The write follows the event to show that the moved position is what reaches the register: 00
    // 05, not 00 08.
    QVERIFY(host.click("Command6"));
    QCOMPARE(host.sent, QStringList{"01 06 00 1F 00 05"});
    // Other entries stay as chosen.
    host.lists["bt"] = 9;
    // The event is still reported as handled when the rule has nothing to change.
    QVERIFY(host.listEvent("bt", event));
    QCOMPARE(host.lists["bt"], 9);
    // COMM2's list has no such rule.
    FakeHost second(SecondPortGroups());
    // False means that no hook took the event, which is why 43000 can be written and shown on the
    // second port.
    QVERIFY(!second.listEvent("COMM2", event));
}

void TstCommunication::decoders_data()
{
    QTest::addColumn<bool>("secondPort");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text"); // for text boxes
    QTest::addColumn<int>("index");    // for lists
    auto box = [](const char *name, int code, const QByteArray &r, const char *field, const char *text) {
        QTest::newRow(name) << false << code << r << QString(field) << QString(text) << 0;
    };
    auto list = [](const char *name, bool second, int code, const QByteArray &r, const char *field,
                   int index) {
        // The null QString() marks the row as one for a list. The box rows always pass a real
        // text, if only a blank.
        QTest::newRow(name) << second << code << r << QString(field) << QString() << index;
    };
    box("station 5", 9, Reply03("0005"), "fhGPRSaddr", "5");
    // Taken as a signed 16-bit value, FFFF would show -1.
    box("station unsigned", 9, Reply03("FFFF"), "fhGPRSaddr", "65535");
    // An exception reply: function 03 with its top bit set, code 02 and two CRC bytes. It is too
    // short to hold a register value, so the box stays blank.
    box("station reply short", 9, QByteArray::fromHex("018302C0F1"), "fhGPRSaddr", " ");
    // 0xA1B2 is 161 * 256 + 178 = 41394, high byte first.
    box("ID", 15, Reply03("A1B2"), "random_ID", "41394");
    // The header announces two data bytes but one follows; half a value must not be shown.
    box("ID reply short", 15, QByteArray::fromHex("010302A1"), "random_ID", " ");
    list("baud 9600", false, 10, Reply03("0005"), "bt", 5);
    // Just the low byte counts: 0B selects entry 11 and the FF before it is dropped.
    list("baud high byte not examined", false, 10, Reply03("FF0B"), "bt", 11);
    // The reply names entry 8, and the 43000 rule moves the list on to 5 without a user event.
    list("baud 43000 shows 9600", false, 10, Reply03("0008"), "bt", 5);
    // 0C is 12, one past the last entry 11, and leaves the list without a choice.
    list("baud beyond the list", false, 10, Reply03("000C"), "bt", -1);
    list("baud reply short", false, 10, QByteArray::fromHex("01030200"), "bt", -1);
    list("stop bits 2.0", false, 50, Reply03("0002"), "usart_stop", 2);
    list("stop bits beyond the list", false, 50, Reply03("0003"), "usart_stop", -1);
    list("parity ODD", false, 51, Reply03("0001"), "usart_PS", 1);
    list("parity beyond the list", false, 51, Reply03("00FF"), "usart_PS", -1);
    list("second port 9600", true, 22, Reply03("0005"), "COMM2", 5);
    // The same reply as in the main window's row above, but without the rule, so entry 8 stays.
    list("second port 43000 stays", true, 22, Reply03("0008"), "COMM2", 8);
    list("second port baud beyond the list", true, 22, Reply03("000C"), "COMM2", -1);
    list("second port stop 2.0", true, 23, Reply03("0002"), "usart2_stop", 2);
    list("second port stop beyond the list", true, 23, Reply03("0003"), "usart2_stop", -1);
    list("second port ODD", true, 24, Reply03("0001"), "usart2_PS", 1);
}

void TstCommunication::decoders()
{
    QFETCH(bool, secondPort);
    QFETCH(int, code);
    QFETCH(QByteArray, reply);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, index);
    FakeHost host(secondPort ? SecondPortGroups() : AllGroups());
    // As the read left it.
    host.texts[field] = " ";
    host.lists[field] = -1;
    host.dataCase = code;
    // True is expected for the short replies too, so the result does not tell whether a value was
    // shown.
    QVERIFY(host.decode(reply));
    // The test is for null, not for empty, to match the marker set by the list rows.
    if (text.isNull())
        QCOMPARE(host.lists[field], index);
    else
        QCOMPARE(host.texts[field], text);
    QVERIFY(host.told.isEmpty());
}

// Only the module's echo of the guard value confirms the reset.
void TstCommunication::resetConfirmation_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("confirmed");
    // Function 06, register 0109 and value A55A, the guard that the click in the test sends.
    QTest::newRow("echo") << echo("01060109A55A") << true;
    QTest::newRow("station byte not examined") << echo("00060109A55A") << true;
    QTest::newRow("other data") << echo("0106010955AA") << false;
    QTest::newRow("bytes swapped") << echo("010601095AA5") << false;
    // Function 06 with its top bit set, code 03 and a zero CRC: five bytes, so there is no room
    // for a guard value.
    QTest::newRow("exception") << QByteArray::fromHex("0186030000") << false;
    // Seven bytes hold A5 5A in the right place but leave one byte after them. With two bytes
    // taken as the CRC, 5A would belong to it, so the reply is refused.
    QTest::newRow("guard bytes reach into the CRC") << QByteArray::fromHex("01060109A55A00") << false;
}

void TstCommunication::resetConfirmation()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, confirmed);
    FakeHost host;
    QVERIFY(host.click("Command32"));
    // The reset stores a code of its own because its echo is judged; the restart stores 0.
    QCOMPARE(host.dataCase, 17);
    QCOMPARE(host.sent, QStringList{"01 06 01 09 A5 5A"});
    QVERIFY(host.decode(reply));
    // A reply that does not confirm the reset is passed over in silence, with no failure message.
    QCOMPARE(host.told, confirmed ? QStringList{"复位成功"} : QStringList());
}

// Gives the host other guard values than the default ones, to show that both commands and the
// reset's decoder take them from the host at the time of use.
void TstCommunication::guardsComeFromTheHost()
{
    FakeHost host;
    host.station = "00";
    host.restart = 0x1234;
    host.commReset = 0xBEEF;
    host.dataCase = 9;
    QVERIFY(host.click("Command59"));
    QCOMPARE(host.dataCase, 0);
    // This click comes second so that dataCase holds the reset's code when the replies below are
    // decoded.
    QVERIFY(host.click("Command32"));
    // The host keeps both requests in click order. The extra parentheses stop the macro from
    // splitting its arguments at the comma inside the braces.
    QCOMPARE(host.sent, (QStringList{"00 06 00 25 12 34", "00 06 01 09 BE EF"}));
    // The reply is judged by the same value.
    QVERIFY(host.decode(echo("01060109A55A")));
    // Checked between the two replies because messages pile up: the default guard must have added
    // none before the right one is decoded.
    QVERIFY(host.told.isEmpty());
    QVERIFY(host.decode(echo("01060109BEEF")));
    QCOMPARE(host.told, QStringList{"复位成功"});
    QVERIFY(!host.decoderOf(0)); // the restart's answer is only echoed
}

// Runs the tests without creating an application object. The moc include after it is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_APPLESS_MAIN(TstCommunication)
#include "tst_communication.moc"
