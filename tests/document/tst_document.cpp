/*
 * Tests the settings document and the CSV log by calling their functions directly, with no process
 * or port. A Snapshot filled by moduleState() plays the module: Write turns it into JSON, Read
 * turns JSON into targets, and Differences tells which targets the module does not hold yet.
 * Around that path, tables check the planning of register reads, the texts and JSON values of
 * single elements, and the input that Read must refuse. The last tests cover log rows and the
 * status words, which must also be recognised when read back.
 */
#include "document/csvlog.h"
#include "document/document.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

using namespace RegMap;
using namespace Document;

// The settings document and the live log as kv7310ctl and the window write and read them.
class TstDocument : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs a _data slot first, then calls the slot of the same name once for each row of
    // its table.
    void blocks_data();
    void blocks();
    void valueTexts_data();
    void valueTexts();
    void documentValues_data();
    void documentValues();
    void writtenDocumentReadsBackAsItWas();
    void todaysFilesStillLoad();
    void hostileInput_data();
    void hostileInput();
    void differences();
    void csvLog();
    void logStatusWords_data();
    void logStatusWords();
};

namespace {

// The key must be one that Find knows, as the result is dereferenced unchecked.
Element el(const char *key)
{
    return *Find(key);
}

// Renders the planned reads as text, function:address+count with the address in hex, so that a
// whole plan is one string to compare. "3:001e+4" is function 3 reading four registers from 001E
// on.
QString plan(const QStringList &keys)
{
    std::vector<Element> elements;
    // The keys are passed on in the order given, so sorting and merging are left to PlanReads.
    for (const QString &k : keys)
        elements.push_back(*Find(k.toStdString()));
    QStringList out;
    for (const Block &b : PlanReads(elements))
        out << QStringLiteral("%1:%2+%3")
                   .arg(b.function)
                   .arg(b.address, 4, 16, QLatin1Char('0'))
                   .arg(b.count);
    return out.join(u' ');
}

// A module's words for every element of a dump: the factory state with some odd ones.
Snapshot moduleState(const std::map<std::string, Words> &odd)
{
    Snapshot s;
    for (const Element &e : DumpElements()) {
        Words w(static_cast<size_t>(e.row->width), 0);
        // Zero need not be a code of the list, so an element with codes starts at the first one
        // listed.
        if (e.row->scale == Scale::Code) w[0] = e.row->codes.empty() ? 0 : e.row->codes.front().value;
        if (e.key == "station") w[0] = 1;
        if (e.key == "b_value") w[0] = 3950;
        // Applied last, so a caller's words win over the defaults above. They must be at least as
        // many as the element's width, since the loop below reads that many.
        if (const auto it = odd.find(e.key); it != odd.end()) w = it->second;
        // A value wider than one register goes into consecutive addresses, one word each.
        for (int k = 0; k < e.row->width; ++k)
            s.put(e.row->readFunction, e.address + k, w[static_cast<size_t>(k)]);
    }
    return s;
}

} // namespace

void TstDocument::blocks_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("blocks");
    // Asked out of order, yet read as one run from 0028 to 002A.
    QTest::newRow("neighbours") << QStringList{"ch2", "ch1", "ch3"} << "3:0028+3";
    // One read of 001E to 0021 covers both keys and the gap between them, which is cheaper than
    // two requests.
    QTest::newRow("gap over a live register") << QStringList{"station", "id"} << "3:001e+4";
    QTest::newRow("no bridge over unmapped registers")
        << QStringList{"upper4", "lower1"} << "3:003f+1 3:0050+1";
    // Only 0024 to 0027 lie between these two, but the gap must not be read across, however short
    // it is.
    QTest::newRow("no bridge over the restart register")
        << QStringList{"parity", "ch1"} << "3:0023+1 3:0028+1";
    // Both have address 0000, but under different functions, so equal or adjacent addresses alone
    // must not merge reads.
    QTest::newRow("function 04 on its own") << QStringList{"ad1_p1", "ad1_p2"} << "3:0000+1 4:0000+1";
    QTest::newRow("32-bit pair") << QStringList{"resistance2"} << "3:067e+2";
    QTest::newRow("same register twice") << QStringList{"ch1", "ch1"} << "3:0028+1";
}

void TstDocument::blocks()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, blocks);
    QCOMPARE(plan(keys), blocks);
}

void TstDocument::valueTexts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QList<int>>("words");
    QTest::addColumn<QString>("text");
    QTest::newRow("tenths") << "ch1" << QList<int>{250} << "25";
    QTest::newRow("failed reading") << "ch2" << QList<int>{0xF800} << "错误";
    // The same word as in the row above. As a signed 16-bit number F800 is -2048, in tenths
    // -204.8; only for a measured channel does it mean a failed reading.
    QTest::newRow("limit F800 is a number") << "upper1" << QList<int>{0xF800} << "-204.8";
    QTest::newRow("code text") << "sensor_type" << QList<int>{0x1E} << "RES(电阻)";
    // A code without a text is shown in hex rather than dropped, so an unknown setting stays
    // visible.
    QTest::newRow("code beyond the list") << "parity" << QList<int>{3} << "0x03";
    QTest::newRow("resistance too large") << "resistance1" << QList<int>{0x8000, 0} << "";
    // F6C9 is 63177 unsigned but would be -2359 if read as signed like the temperatures.
    QTest::newRow("B value unsigned") << "b_value" << QList<int>{0xF6C9} << "63177";
}

void TstDocument::valueTexts()
{
    QFETCH(QString, key);
    QFETCH(QList<int>, words);
    QFETCH(QString, text);
    QCOMPARE(ValueText(*Find(key.toStdString()), Words(words.begin(), words.end())), text);
}

// What a document holds for a value, and every spelling that loads as that value.
void TstDocument::documentValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("code");
    // The one form that ValueJson produces; the next column holds further spellings that must load
    // as the same code.
    QTest::addColumn<QJsonValue>("written");
    QTest::addColumn<QList<QJsonValue>>("accepted");
    QTest::newRow("enable") << "sensor_enable1" << 1 << QJsonValue("on")
                            << QList<QJsonValue>{"ON", "开启", 1};
    QTest::newRow("disable") << "sensor_enable1" << 0 << QJsonValue("off")
                             << QList<QJsonValue>{"Off", "关闭", " off ", 0};
    // The bracketed part may be left out or given in either language, in any letter case, and the
    // bare code number loads too.
    QTest::newRow("sensor type") << "sensor_type" << 0x1E << QJsonValue("RES")
                                 << QList<QJsonValue>{"res",      "RES(电阻)", "res(电阻)",
                                                      "RES(ohm)", "res(OHM)",  0x1E};
    // Here the bracket is part of the written name, unlike RES above.
    QTest::newRow("thermistor") << "sensor_type" << 0x1F << QJsonValue("NTC(1K)")
                                << QList<QJsonValue>{"ntc(1k)"};
    QTest::newRow("thermocouple") << "sensor_type" << 0x10 << QJsonValue("K") << QList<QJsonValue>{"k"};
    // A code that has no text is written as its number, so that a backup does not lose it.
    QTest::newRow("newer firmware's sensor") << "sensor_type" << 5 << QJsonValue(5) << QList<QJsonValue>{};
    QTest::newRow("analog type") << "analog_type3" << 0x42 << QJsonValue("4-20mA")
                                 << QList<QJsonValue>{"4~20mA", "4-20MA", 0x42};
    QTest::newRow("baud") << "baud" << 5 << QJsonValue("9600") << QList<QJsonValue>{5};
    // The list has this text for two codes, so the text could not say which one was meant. The
    // number 1 keeps it exact.
    QTest::newRow("baud 不支持 twice in the list") << "baud" << 1 << QJsonValue(1) << QList<QJsonValue>{};
    QTest::newRow("stop bits") << "port2_stop_bits" << 2 << QJsonValue("2.0") << QList<QJsonValue>{"2"};
    QTest::newRow("parity") << "parity" << 2 << QJsonValue("EVEN") << QList<QJsonValue>{"even", 2};
    QTest::newRow("parity beyond the list") << "parity" << 7 << QJsonValue(7) << QList<QJsonValue>{};
}

void TstDocument::documentValues()
{
    QFETCH(QString, key);
    QFETCH(int, code);
    QFETCH(QJsonValue, written);
    QFETCH(QList<QJsonValue>, accepted);
    const Element e = *FindKey(key);
    const Words words{static_cast<std::uint16_t>(code)};
    QCOMPARE(ValueJson(e, words), written);
    // The written form is tried along with the others, so the round trip is tested even where the
    // accepted list is empty.
    for (const QJsonValue &v : accepted + QList<QJsonValue>{written}) {
        QString why;
        QCOMPARE(EncodeValue(e, v, why, Source::Document), std::optional<Words>(words));
    }
}

void TstDocument::writtenDocumentReadsBackAsItWas()
{
    // Values that are easily lost on the way: a sensor code without a text, the baud code whose
    // text is ambiguous, a negative offset held as two's complement (-15 is FFF1) and the largest
    // unsigned word.
    const Snapshot state = moduleState({{"sensor_type", {5}},
                                        {"analog_type2", {0x99}},
                                        {"baud", {0}},
                                        {"port2_parity", {3}},
                                        {"offset1", {static_cast<std::uint16_t>(-15)}},
                                        {"upper2", {2533}},
                                        {"b_value", {65535}}});
    const QByteArray doc = Write(state);
    const QJsonObject top = QJsonDocument::fromJson(doc).object();
    QCOMPARE(top.value("format").toInt(), FormatVersion);
    // The document holds scaled values: the word 2533 is 253.3, and the offset word for -15 is
    // -1.5.
    QCOMPARE(top.value("settings").toObject().value("upper2"), QJsonValue(253.3));
    QCOMPARE(top.value("calibration").toObject().value("offset1"), QJsonValue(-1.5));
    QCOMPARE(top.value("settings").toObject().value("sensor_enable1"), QJsonValue("off"));

    QStringList errors;
    const std::vector<Target> targets = Read(doc, errors);
    QCOMPARE(errors, QStringList());
    QCOMPARE(targets.size(), DumpElements().size() - 1); // all but the ID
    // Raw words are compared, so scaling to decimals and back must not be off by even one step.
    for (const Target &t : targets)
        QCOMPARE(t.words, state.words(t.element).value());
    // A module's own dump, loaded back into it, leaves nothing to write.
    QVERIFY(Differences(targets, state).empty());
}

void TstDocument::todaysFilesStillLoad()
{
    // As kv7310ctl wrote it before the format field: list values as the window's texts.
    const QByteArray old = R"json({"module": "KV7310", "id": 23117,
        "settings": {"sensor_type": "RES(电阻)", "analog_type1": "0~10V", "sensor_enable2": "关闭"},
        "communication": {"stop_bits": "1.0", "baud": "不支持", "parity": "ODD"}})json";
    QStringList errors;
    const std::vector<Target> targets = Read(old, errors);
    QCOMPARE(errors, QStringList());
    std::map<std::string, int> got;
    for (const Target &t : targets)
        got[t.element.key] = t.words.at(0);
    // The file's "module" and "id" give no target. The ambiguous baud text loads as code 0, where
    // a freshly written document would hold a number.
    const std::map<std::string, int> want{{"sensor_type", 0x1E}, {"analog_type1", 0x2D},
                                          {"sensor_enable2", 0}, {"stop_bits", 0},
                                          {"baud", 0},           {"parity", 1}};
    QCOMPARE(got, want);
    // Either "不支持" code is the file's "不支持": no write for a module at code 1.
    QVERIFY(
        Differences(
            targets,
            moduleState({{"baud", {1}}, {"parity", {1}}, {"analog_type1", {0x2D}}, {"sensor_type", {0x1E}}}))
            .empty());
}

void TstDocument::hostileInput_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    // A QJsonObject holds one value per name, so a repeated name that was not refused would
    // silently lose one of its values.
    QTest::newRow("duplicate section")
        << QByteArray(R"({"calibration": {"offset1": 1}, "calibration": {"offset2": 2}})")
        << "calibration: 名称重复";
    QTest::newRow("duplicate key") << QByteArray(R"({"settings": {"upper1": 1, "lower1": 2, "upper1": 3}})")
                                   << "settings.upper1: 名称重复";
    QTest::newRow("duplicate through an escape")
        << QByteArray(R"({"settings": {"upper1": 1, "upper\u0031": 3}})") << "settings.upper1: 名称重复";
    QTest::newRow("duplicate empty name")
        << QByteArray(R"({"": 1, "settings": {}, "": 2})") << "\"\": 名称重复";
    QTest::newRow("duplicate empty name in a section")
        << QByteArray(R"({"settings": {"": 1, "": 2}})") << "settings.\"\": 名称重复";
    // Names are matched without regard to letter case, so these two are the same setting.
    QTest::newRow("duplicate in another letter case")
        << QByteArray(R"({"settings": {"upper1": 1, "UPPER1": 3}})") << "settings.upper1: 名称重复";
    // The duplicate check is per object. The only complaint expected is about the text given for a
    // number.
    QTest::newRow("keys alike in two objects are fine, a bad value is not")
        << QByteArray(R"({"settings": {"upper1": "x"}, "calibration": {"upper1": 1}})")
        << "settings.upper1: 应为数字";
    // One byte over the limit of 1048576.
    QTest::newRow("over 1 MB") << QByteArray(1024 * 1024 + 1, ' ') << "文件超过 1024 KB";
    QTest::newRow("deep nesting") << QByteArray(5000, '[') << "不是有效的 JSON 文档";
    // The length is passed because the text contains a NUL; taken as a plain C string it would end
    // after "settings".
    QTest::newRow("NUL bytes") << QByteArray("{\"settings\"\0: {}}", 17) << "不是有效的 JSON 文档";
    // The name as written, its NUL shown: the reason after it is not cut off.
    QTest::newRow("NUL inside a key name")
        << QByteArray(R"({"settings": {"upp\u0000er1": 1}})") << "settings.upp\\u0000er1: 未知的名称";
    // The bytes FF and FE never occur in UTF-8.
    QTest::newRow("not UTF-8 key") << QByteArray("{\"settings\": {\"\xff\xfe\": 1}}")
                                   << "不是有效的 JSON 文档";
    QTest::newRow("newer format") << QByteArray(R"({"format": 3})") << "format: 格式 3 比本程序新";
    QTest::newRow("format not a number") << QByteArray(R"({"format": "2"})") << "format: 应为格式版本号";
    // The number is beyond a 32-bit int and must appear in the message as written, not wrapped or
    // clipped.
    QTest::newRow("format beyond int")
        << QByteArray(R"({"format": 9999999990})") << "format: 格式 9999999990 比本程序新 (支持到 2)";
    // This is 2^32 + 0.5. The fraction makes it no version number at all, so it is not reported as
    // a newer format.
    QTest::newRow("format with a fraction beyond int")
        << QByteArray(R"({"format": 4294967296.5})") << "format: 应为格式版本号";
    // A double ends near 1.8e308, so 1e400 cannot be held as a finite number.
    QTest::newRow("infinite via huge exponent")
        << QByteArray(R"({"settings": {"upper1": 1e400}})") << "不是有效的 JSON 文档";
    // Cutting 1.5 down to 1 would choose a code nobody asked for.
    QTest::newRow("code text with a fraction")
        << QByteArray(R"({"settings": {"sensor_type": 1.5}})") << "settings.sensor_type: 应为以下之一";
    // The number 7 loads for parity, as documentValues() shows, but the text "7" is not one of its
    // names.
    QTest::newRow("number spelled as text")
        << QByteArray(R"({"communication": {"parity": "7"}})") << "communication.parity: 应为以下之一";
}

void TstDocument::hostileInput()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QStringList errors;
    // One bad entry refuses the whole document: the "duplicate key" row also has a good lower1,
    // and even that must not become a target.
    QVERIFY(Read(content, errors).empty());
    QVERIFY2(errors.join('\n').contains(message), qPrintable(errors.join('\n')));
}

void TstDocument::differences()
{
    const QByteArray doc = R"({"communication": {"station": 7, "parity": "EVEN"},
                               "settings": {"upper1": 100, "lower1": -5}})";
    QStringList errors;
    const std::vector<Target> targets = Read(doc, errors);
    QCOMPARE(errors, QStringList());
    // upper1 is 100 in the document and 1000 tenths in the module, hence equal. The other three
    // differ from the defaults: lower1 is 0 and station is 1 there.
    Snapshot module = moduleState({{"upper1", {1000}}});
    QStringList keys;
    // A "?" would mark a difference that lacks the module's value. None is expected here, as this
    // snapshot holds every target.
    for (const Difference &d : Differences(targets, module))
        keys << KeyText(d.element) + (d.module ? QString() : QStringLiteral("?"));
    // Settings first, then the line settings; upper1 is alike.
    QCOMPARE(keys, (QStringList{"lower1", "station", "parity"}));
    QVERIFY(IsStation(el("station")) && IsComm(el("parity")) && !IsStation(el("parity")));
    // A value the module was not asked for is a difference without its module value.
    QCOMPARE(Differences(targets, Snapshot()).size(), targets.size());
    QVERIFY(!Differences(targets, Snapshot()).front().module);
}

void TstDocument::csvLog()
{
    // A fixed offset of +08:00 and a millisecond part, so the expected instant does not depend on
    // the machine's zone.
    const QDateTime at(QDate(2026, 12, 31), QTime(14, 5, 0, 120), QTimeZone(8 * 3600));
    QCOMPARE(CsvHeader(LogKeys()), QByteArray("time,ch1,ch2,ch3,ch4,ch5,ch6,ch7,ch8,status\n"));
    const QByteArray row = CsvRow(at, {25.3, -0.5, std::nullopt, 26, 50, 0, 0, 3276.7}, FaultStatus({"ch3"}));
    // chopped(1) takes off the line break. A plain split will do, as no field of this row holds a
    // quoted comma.
    const QList<QByteArray> fields = row.chopped(1).split(',');
    QCOMPARE(fields.size(), 10);
    // The row's instant, with the zone's offset: local time of whatever zone the log is written in.
    QCOMPARE(QDateTime::fromString(QString::fromLatin1(fields[0]), Qt::ISODateWithMs), at);
    // The date itself has two hyphens, so a third one means a negative offset such as -05:00.
    QVERIFY(fields[0].contains('T') &&
            (fields[0].endsWith('Z') || fields[0].contains('+') || fields[0].count('-') > 2));
    QCOMPARE(fields.mid(1),
             (QList<QByteArray>{"25.3", "-0.5", "", "26", "50", "0", "0", "3276.7", "错误 ch3"}));
    // A status with a comma is put in quotes, or it would add a column to the row.
    QVERIFY(
        CsvRow(at, {std::nullopt, std::nullopt}, "模块无应答, 站 1").endsWith(",,,\"模块无应答, 站 1\"\n"));
    // A failed reading gives no number, so it cannot enter the log as -204.8.
    QCOMPARE(ValueNumber(el("ch1"), {0xF800}), std::nullopt);
    QCOMPARE(ValueNumber(el("ch1"), {253}), std::optional<double>(25.3));
}

void TstDocument::logStatusWords_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("word");
    // The words of the files, whatever language the screen speaks.
    QTest::newRow("ok") << int(LogState::Ok) << "ok";
    QTest::newRow("fault") << int(LogState::Fault) << "错误";
    QTest::newRow("no reply") << int(LogState::NoReply) << "模块无应答";
    QTest::newRow("scan") << int(LogState::Paused) << "自动查找中";
    QTest::newRow("port closed") << int(LogState::PortClosed) << "串口未打开";
    // Take care with the names: the word that means "paused" belongs to Held, while
    // LogState::Paused is written as the automatic search.
    QTest::newRow("held") << int(LogState::Held) << "已暂停";
    QTest::newRow("not sampled") << int(LogState::NotSampled) << "未采样";
}

void TstDocument::logStatusWords()
{
    QFETCH(int, state);
    QFETCH(QString, word);
    QCOMPARE(StatusWord(LogState(state)), word);
    // Each word must lead back to its own state, so no two states may share a word.
    QCOMPARE(LogStateOf(word), std::optional<LogState>(LogState(state)));
    // The channel names after the fault word must not keep it from being recognised.
    QCOMPARE(LogStateOf(FaultStatus({"ch3", "ch5"})), std::optional<LogState>(LogState::Fault));
    // A failure's own message names no state, nor does a word that only begins like one.
    QCOMPARE(LogStateOf(u"应答校验错误"), std::nullopt);
    QCOMPARE(LogStateOf(u"错误码 5"), std::nullopt);
}

QTEST_GUILESS_MAIN(TstDocument)
#include "tst_document.moc"
