/*
 * Drives the main window through its buttons, boxes and lists, and checks the bytes that reach the
 * serial library, the fields a reply fills and the message boxes shown. A typical test opens the
 * window with openWindow(), enters values with fill(), clicks a button to send a request and,
 * where an answer matters, passes one in with decodeReply(). The order counts: the click comes
 * before the reply, so the reply meets an open request. The tests share m_lib, which holds the
 * written bytes and the bytes to be read, and m_messages, which collects the boxes.
 */
#include "app/windowlink.h"
#include "rtu/codec.h"
#include "virtualtry.h"
#include "windowfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The settings frames of the main window (input configuration and calibration) as a user meets
// them: the frames on the wire, the sensor type's enable rule, typed lists and refused input.
class TstSettingFrames : public QObject, WindowFixture
{
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() around each data row, not just around each test function,
    // so the rows of one table don't build on one another.
    void init() { setUp({1}); }
    void cleanup() { tearDown(); }

    void frames_data();
    void frames();
    void decodedReplies_data();
    void decodedReplies();
    void sensorChoiceEnablesFrames_data();
    void sensorChoiceEnablesFrames();
    void typedOverTypeListIsNoChoice();
    void refusalsHaveNoIcon_data();
    void refusalsHaveNoIcon();
    void startState();
    void writeFailuresAreTold_data();
    void writeFailuresAreTold();
    void writeOfNoClickIsNotTold();

private:
    std::unique_ptr<frmMain> openWindow();
    void decodeReply(frmMain &w, const QByteArray &reply);
    // "control=text" or "list=#index" for each entry.
    void fill(frmMain &w, const QStringList &ui);
};

// Opens the port and sets station 1, which is why the expected requests and the replies start with
// 01 unless a test enters another station.
std::unique_ptr<frmMain> TstSettingFrames::openWindow()
{
    auto w = makeWindow();
    click(*w, "cmdOpenPort");
    get<QLineEdit>(*w, "Slaveaddr")->setText("1");
    return w;
}

// Hands the window a reply and waits until it has been taken and decoded.
void TstSettingFrames::decodeReply(frmMain &w, const QByteArray &reply)
{
    // The bytes are supplied only now, after the caller's click, and the wait ends once the window
    // has taken them. Callers can therefore check the decoded fields right after this returns.
    m_lib.toRead = reply;
    VTRY_VERIFY(replyTaken(w));
}

// Applies the entries in list order. The control's type decides how the value goes in: a name that
// finds a combo box takes an index or typed text, any other name must be a line edit.
void TstSettingFrames::fill(frmMain &w, const QStringList &ui)
{
    for (const QString &u : ui) {
        const QByteArray name = u.section('=', 0, 0).toLatin1();
        // Takes everything after the first '=', so a value may itself contain that character.
        const QString value = u.section('=', 1);
        if (auto *combo = get<QComboBox>(w, name.constData())) {
            // "#10" selects the entry at index 10. Without the '#' the text goes into the edit
            // field as if typed, which by itself selects no entry in Qt.
            if (value.startsWith('#'))
                combo->setCurrentIndex(value.mid(1).toInt());
            else
                combo->setEditText(value);
        } else {
            get<QLineEdit>(w, name.constData())->setText(value);
        }
    }
}

// The examples of the register map, CRC as the module sees it.
void TstSettingFrames::frames_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("station");
    QTest::addColumn<QStringList>("ui"); // control=text or list=#index
    QTest::addColumn<QByteArray>("frame");
    auto row = [](const char *name, const char *button, const char *station, QStringList ui,
                  const char *hex) {
        QTest::newRow(name) << QString(button) << QString(station) << ui << QByteArray::fromHex(hex);
    };
    // A read request is station, function 03, start register, register count and CRC: here station
    // 01, register 02F8, count 0001.
    row("read offset 1", "Command2", "1", {}, "010302F800010443");
    // The station box says 5, but the expected frame starts with 00: this button's request does
    // not use the entered station.
    row("read offset 4 goes to station 00", "Command18", "5", {}, "000302FB0001F592");
    // Offsets travel as signed tenths in two's complement: -0.5 becomes -5, which is FFFB.
    row("write offset 1 -0.5", "Command3", "1", {"just1=-0.5"}, "010602F8FFFB09F0");
    row("read all offsets", "Command22", "1", {}, "010302F80004C440");
    // One function 10 request carries all four offsets: count 0004, byte count 08, then 5, -5, 0
    // and 127 as 0005, FFFB, 0000 and 007F.
    row("write all offsets", "Command19", "1", {"just1=0.5", "just2=-0.5", "just3=0", "just4=12.7"},
        "011002F80004080005FFFB0000007FF6DD");
    row("read all corrections", "Command67", "1", {}, "0103017C00088428");
    // Corrections are sent unscaled, unlike the offsets: -128 becomes FF80, sign-extended to the
    // full register.
    row("write correction 1 -128", "Command73", "1", {"ADC_Full1=-128"}, "0106017CFF8009BE");
    row("read B value", "B_read", "1", {}, "010305F0000184F5");
    row("write B value 3950", "B_set", "1", {"Array_Bx=3950"}, "010605F00F6E0D29");
    row("write sensor type NTC", "Command26", "1", {"Array_type=#10"}, "010600DC001F09F8");
    // The limit is sent in tenths: 100 becomes 1000, which is 03E8.
    row("write upper limit CH1 100", "Command50", "1", {"CHx=#0", "Conversion_H=100"}, "0106003C03E84978");
    row("write analog type CH2 4~20mA", "Command41", "1", {"CHx=#1", "Analog_type1=#5"}, "010600C90042D9C5");
    // Only text is typed here and no index is set, yet the frame carries a type code (002D). Text
    // equal to an entry has to be accepted as that entry.
    row("typed entry text counts as chosen", "Command41", "1", {"CHx=#1", "Analog_type1=0~10V"},
        "010600C9002D99E9");
}

void TstSettingFrames::frames()
{
    QFETCH(QString, button);
    QFETCH(QString, station);
    QFETCH(QStringList, ui);
    QFETCH(QByteArray, frame);
    auto w = openWindow();
    get<QLineEdit>(*w, "Slaveaddr")->setText(station);
    fill(*w, ui);
    click(*w, button.toLatin1().constData());
    // Checked before the bytes, so a refused input shows up as an unexpected box and not merely as
    // a frame that differs.
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(m_lib.written.toHex(' '), frame.toHex(' '));
}

void TstSettingFrames::decodedReplies_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("shown"); // control=text
    QTest::newRow("offset 1") << "Command2" << QByteArray::fromHex("010302FFFBB837")
                              << QStringList{"just1=-0.5"};
    QTest::newRow("all offsets") << "Command22" << QByteArray::fromHex("0103080005FFFB0000007F70EC")
                                 << QStringList{"just1=0.5", "just2=-0.5", "just3=0", "just4=12.7"};
    // The reply carries eight registers, of which the first four are checked. They are read as
    // signed: FFFF gives -1 and FF80 gives -128.
    QTest::newRow("all corrections") << "Command67"
                                     << QByteArray::fromHex("010310FFFF0001007FFF80123456789ABCDEF0793A")
                                     << QStringList{"ADC_Full1=-1", "ADC_Full2=1", "ADC_Full3=127",
                                                    "ADC_Full4=-128"};
    // The B value is read as unsigned: F6C9 gives 63177, where a signed reading would give a
    // negative number.
    QTest::newRow("B value") << "B_read" << QByteArray::fromHex("010302F6C93FB2")
                             << QStringList{"Array_Bx=63177"};
    QTest::newRow("sensor type RES") << "Command27" << WithCRC(QByteArray::fromHex("010302001E"))
                                     << QStringList{"Array_type=RES(电阻)"};
    // Code 0005 matches no entry, so the list's text must end up empty, without the starting
    // prompt or an earlier choice.
    QTest::newRow("sensor type unknown: no choice, no text")
        << "Command27" << WithCRC(QByteArray::fromHex("0103020005")) << QStringList{"Array_type="};
    // Function 83 is 03 with the high bit set, the Modbus mark of an exception. The boxes start at
    // "0", so the single space shows that the read cleared them and that nothing was filled in
    // afterwards.
    QTest::newRow("exception: nothing decoded")
        << "Command22" << WithCRC(QByteArray::fromHex("018302")) << QStringList{"just1= ", "just4= "};
}

void TstSettingFrames::decodedReplies()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, shown);
    auto w = openWindow();
    get<QComboBox>(*w, "CHx")->setCurrentIndex(0);
    click(*w, button.toLatin1().constData());
    decodeReply(*w, reply);
    for (const QString &s : shown) {
        const QByteArray name = s.section('=', 0, 0).toLatin1();
        if (auto *combo = get<QComboBox>(*w, name.constData()))
            QCOMPARE(combo->currentText(), s.section('=', 1));
        else
            QCOMPARE(get<QLineEdit>(*w, name.constData())->text(), s.section('=', 1));
    }
    // The raw reply must appear in the monitor for every row, the exception included, whatever was
    // decoded from it.
    QVERIFY(get<QPlainTextEdit>(*w, "txtMonitor")->toPlainText().contains("接收: \n" + GetHEXString(reply)));
}

void TstSettingFrames::sensorChoiceEnablesFrames_data()
{
    QTest::addColumn<bool>("byUser"); // else by a decoded reply
    QTest::newRow("user's choice") << true;
    QTest::newRow("decoded reply") << false;
}

// Runs the same steps by both routes, since a choice made by the user and one set by a decoded
// reply must leave the two frames in the same state.
void TstSettingFrames::sensorChoiceEnablesFrames()
{
    QFETCH(bool, byUser);
    auto w = openWindow();
    auto *types = get<QComboBox>(*w, "Array_type");
    const auto resEnabled = [&] { return get<QGroupBox>(*w, "Frame_res")->isEnabled(); };
    const auto bEnabled = [&] { return get<QGroupBox>(*w, "B_setmain")->isEnabled(); };
    QVERIFY(resEnabled() && bEnabled()); // before the first choice

    struct Step
    {
        int index;
        const char *code;
        bool res, b;
    };
    // All steps run in one window, so each starts from the state the last one left. Index 10 comes
    // twice to show that frames disabled by index 2 are enabled again.
    for (const Step &step :
         {Step{10, "1F", true, true}, Step{11, "1E", true, false}, Step{2, "10", false, false},
          Step{10, "1F", true, true}, Step{0, "00", false, false}}) {
        if (byUser) {
            types->setCurrentIndex(step.index);
            // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the
            // user, so the test emits it itself.
            emit types->activated(step.index);
        } else {
            click(*w, "Command27");
            // The code becomes the low byte of the register: "1F" makes 010302001F, to which the
            // CRC is added.
            decodeReply(*w, WithCRC(QByteArray::fromHex(QByteArray("01030200") + step.code)));
        }
        QCOMPARE(types->currentIndex(), step.index);
        QCOMPARE(resEnabled(), step.res);
        QCOMPARE(bEnabled(), step.b);
        // The controls inside follow their frame.
        QCOMPARE(get<QPushButton>(*w, "B_set")->isEnabled(), step.b);
        QCOMPARE(get<QPushButton>(*w, "RES_read")->isEnabled(), step.res);
    }
}

// Index 5 is chosen first and then typed over. Qt keeps currentIndex at 5 in that case, so code
// that trusted the index alone would still take the old entry as chosen.
void TstSettingFrames::typedOverTypeListIsNoChoice()
{
    auto w = openWindow();
    auto *types = get<QComboBox>(*w, "Analog_type1");
    types->setCurrentIndex(5);
    types->setEditText("4~20"); // typed over: no entry any more
    get<QComboBox>(*w, "CHx")->setCurrentIndex(0);
    click(*w, "Command46");
    decodeReply(*w, WithCRC(QByteArray::fromHex("010402FFFF")));
    // The raw value needs no input type and is shown: FFFF is 65535. Only the converted value is
    // withheld, with a prompt to read the input type first.
    QCOMPARE(get<QLineEdit>(*w, "CH_data16BitX2")->text(), QString("65535"));
    QCOMPARE(get<QLabel>(*w, "MAV")->text(), QString("请先读取输入类型"));
    // The write refuses as with no entry.
    m_lib.written.clear();
    click(*w, "Command41");
    QVERIFY(m_lib.written.isEmpty());
    QCOMPARE(m_messages.last().text, QString("请先选择\r\n"));
}

void TstSettingFrames::refusalsHaveNoIcon_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("text");
    QTest::newRow("no channel") << "Command51" << -1 << "请先选择通道";
    QTest::newRow("no entry") << "Command45" << 0 << "请先选择\r\n";
    // The channel is -1 here too, but the complaint is about the box, so this button does not ask
    // for a channel first.
    QTest::newRow("bad box") << "Command3" << -1 << "偏移值1必须是数字";
}

void TstSettingFrames::refusalsHaveNoIcon()
{
    QFETCH(QString, button);
    QFETCH(int, channel);
    QFETCH(QString, text);
    auto w = openWindow();
    get<QLineEdit>(*w, "just1")->setText("");
    get<QComboBox>(*w, "CHx")->setCurrentIndex(channel);
    click(*w, button.toLatin1().constData());
    // Exactly one box: the first failed check must end the action, without further complaints and
    // without a frame on the line.
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, text);
    QCOMPARE(m_messages[0].icon, MsgIcon::NoIcon);
    QCOMPARE(m_messages[0].title, AppTitle());
    QVERIFY(m_lib.written.isEmpty());
}

void TstSettingFrames::startState()
{
    auto w = openWindow();
    for (const char *list : {"Array_type", "Analog_type1", "CV_EN", "Sensor_EN"}) {
        auto *combo = get<QComboBox>(*w, list);
        QVERIFY2(combo->isEditable(), list);
        // The prompt is only text in the edit field. With index -1 it does not count as an entry,
        // so a write from an untouched list can be refused.
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(combo->currentText(), QString("请选择"));
    }
    // Ties index 10 to its entry; other tests here select the NTC type by that number.
    QCOMPARE(get<QComboBox>(*w, "Array_type")->itemText(10), QString("NTC(1K)"));
    QCOMPARE(get<QLineEdit>(*w, "Conversion_H")->text(), QString("100"));
    QCOMPARE(get<QLineEdit>(*w, "Conversion_L")->text(), QString("0"));
    for (const char *box : {"just1", "just4", "ADC_Full1", "ADC_Full4"})
        QCOMPARE(get<QLineEdit>(*w, box)->text(), QString("0"));
    QCOMPARE(get<QLineEdit>(*w, "Array_Bx")->text(), QString());
    QCOMPARE(get<QLineEdit>(*w, "just2")->toolTip(), QString("设置范围为(-12.8~12.7)"));
    QCOMPARE(get<QLineEdit>(*w, "ADC_Full3")->toolTip(), QString("设置范围为(-128~127)"));
    QCOMPARE(get<QLineEdit>(*w, "Array_Bx")->toolTip(), QString("1-65535"));
    QCOMPARE(get<QGroupBox>(*w, "Frame2")->toolTip(), QString("(-12.8-12.7)"));
    QCOMPARE(get<QLineEdit>(*w, "Conversion_H")->toolTip(), QString("模拟量转换计算用的上限"));
    // Reset puts zeros in the offset boxes and nothing on the line.
    get<QLineEdit>(*w, "just3")->setText("4.5");
    click(*w, "Command24");
    QCOMPARE(get<QLineEdit>(*w, "just3")->text(), QString("0"));
    QVERIFY(m_lib.written.isEmpty());
}

// A write the module refuses or never answers is told in a box naming the setting and the reason;
// a read keeps its field cleared and has only the monitor's line.
void TstSettingFrames::writeFailuresAreTold_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("ui");
    QTest::addColumn<QByteArray>("reply"); // empty: none comes
    QTest::addColumn<QString>("message");  // empty: none
    const QStringList b{"Array_Bx=3950"};
    // An exception reply to a write has the request's function with the high bit set: 86 for 06,
    // and 90 for the function 10 write of all offsets. The byte after it is the reason, 03 here.
    QTest::newRow("B value refused") << "B_set" << b << WithCRC(QByteArray::fromHex("018603"))
                                     << "B值设置失败: 非法数据值";
    QTest::newRow("B value unanswered") << "B_set" << b << QByteArray() << "B值设置失败: 无应答";
    // The module confirms a single write by echoing the request, so this reply equals the frame
    // sent, and no box may follow.
    QTest::newRow("B value confirmed") << "B_set" << b << QByteArray::fromHex("010605F00F6E0D29") << "";
    // Code 0C has no text of its own, so the box gives the number in hex.
    QTest::newRow("B value, an exception without a name")
        << "B_set" << b << WithCRC(QByteArray::fromHex("01860C")) << "B值设置失败: 异常码 0C";
    QTest::newRow("all offsets refused")
        << "Command19" << QStringList{"just1=0", "just2=0", "just3=0", "just4=0"}
        << WithCRC(QByteArray::fromHex("019002")) << "偏移值设置失败: 非法数据地址";
    QTest::newRow("upper limit unanswered")
        << "Command50" << QStringList{"CHx=#0", "Conversion_H=100"} << QByteArray() << "上限设置失败: 无应答";
    QTest::newRow("sensor type refused")
        << "Command26" << QStringList{"Array_type=#0"} << WithCRC(QByteArray::fromHex("018604"))
        << "传感器输入类型设置失败: 从站设备故障";
    QTest::newRow("baud rate refused")
        << "Command6" << QStringList{"bt=#5"} << WithCRC(QByteArray::fromHex("018603"))
        << "波特率设置失败: 非法数据值";
    QTest::newRow("restart unanswered")
        << "Command59" << QStringList{} << QByteArray() << "重启模块失败: 无应答";
    // The two read rows expect no box, whether the module refuses or stays silent.
    QTest::newRow("read refused") << "Command8" << QStringList{} << WithCRC(QByteArray::fromHex("018302"))
                                  << "";
    QTest::newRow("read unanswered") << "Command8" << QStringList{} << QByteArray() << "";
}

void TstSettingFrames::writeFailuresAreTold()
{
    QFETCH(QString, button);
    QFETCH(QStringList, ui);
    QFETCH(QByteArray, reply);
    QFETCH(QString, message);
    auto w = openWindow();
    fill(*w, ui);
    click(*w, button.toLatin1().constData());
    QVERIFY(m_messages.isEmpty());
    // Kept because the monitor's no-answer line repeats the request in this same hex form.
    const QString request = GetHEXString(m_lib.written);
    QVERIFY(!request.isEmpty());
    auto *monitor = get<QPlainTextEdit>(*w, "txtMonitor");
    if (reply.isEmpty())
        VTRY_VERIFY(monitor->toPlainText().endsWith("无应答: " + request + "\n"));
    else
        decodeReply(*w, reply);
    if (message.isEmpty()) {
        QVERIFY(m_messages.isEmpty());
    } else {
        // Nothing waits for the box here, so it has to be recorded by the time the monitor shows
        // the line or the reply has been taken.
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, message);
        QCOMPARE(m_messages[0].icon, MsgIcon::NoIcon);
    }
    // A single space is the cleared state of a field; a failed read must not bring the earlier
    // value back.
    if (button == "Command8") QCOMPARE(get<QLineEdit>(*w, "CH1")->text(), QString(" "));
}

// A write the trend or a restore queued reports its own failure: the window shows no box for it.
void TstSettingFrames::writeOfNoClickIsNotTold()
{
    auto w = openWindow();
    bool told = false;
    // Submits directly to the transaction, past the buttons. The bytes are those of a B value
    // write of 3950 without the CRC, which the transaction adds: the monitor line below ends in 0D
    // 29.
    QCOMPARE(w->transaction().submit(WindowLink::ConfigCode, QByteArray::fromHex("010605F00F6E"),
                                     [&told](const Transaction::Result &r) {
                                         // Only the no-reply outcome sets the flag, so the wait
                                         // below also proves how the request ended.
                                         told = r.outcome == Transaction::Outcome::NoReply;
                                     }),
             Transaction::Submitted::Sent);
    VTRY_VERIFY(told);
    QVERIFY(m_messages.isEmpty());
    QVERIFY(
        get<QPlainTextEdit>(*w, "txtMonitor")->toPlainText().endsWith("无应答: 01 06 05 F0 0F 6E 0D 29\n"));
}

// The window's timers run in virtual time: a reply that never comes costs no real wait.
VIRTUAL_QTEST_MAIN(TstSettingFrames)

#include "tst_settingframes.moc"
