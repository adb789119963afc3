#include "fakehost.h"
#include "module/groups.h"
#include "module/inputconfig.h"
#include "regmap/regmap.h"

#include <QSet>
#include <QTest>

// The window's request texts stay as they are; this keeps them and the shared register map in
// step: every register a button reads or writes is in the map with that function and channel,
// every register of the map is reached by a button, and the lists hold the map's codes.
class TstRegmapAgreement : public QObject
{
    Q_OBJECT
private slots:
    void requestsHitMappedRegisters_data();
    void requestsHitMappedRegisters();
    void everyMappedRegisterHasAButton();
    void listsHoldTheMapsCodes_data();
    void listsHoldTheMapsCodes();
    void typeCodesByListPosition();
};

namespace {

// The groups of both windows.
std::vector<const ModuleGroup *> groups()
{
    std::vector<const ModuleGroup *> all(AllGroups().begin(), AllGroups().end());
    all.insert(all.end(), SecondPortGroups().begin(), SecondPortGroups().end());
    return all;
}

// A host on which every button sends: a channel chosen, every list on an entry, numbers in the boxes.
FakeHost readyHost(int channel)
{
    FakeHost host;
    for (const ModuleGroup *group : groups())
        for (const ControlRow &c : group->controls) {
            if (c.kind == Kind::Combo) host.lists[QString::fromLatin1(c.name)] = 1;
            if (c.kind == Kind::TextBox) host.texts[QString::fromLatin1(c.name)] = QStringLiteral("1");
        }
    host.lists[QStringLiteral("CHx")] = channel;
    return host;
}

bool functionFits(const RegMap::Row &r, int function)
{
    if (function == 0x03 || function == 0x04) return r.readFunction == function;
    if (function == 0x06) return r.writeFunctions & RegMap::Fn::Write06;
    return function == 0x10 && (r.writeFunctions & RegMap::Fn::Write10);
}

// The map row that holds `address` for `function`, and the channel of that register in it.
const RegMap::Row *mapped(int address, int function, int &channel)
{
    for (const RegMap::Row &r : RegMap::Rows())
        if (functionFits(r, function) && address >= r.address && address < r.address + r.count * r.width) {
            channel = (address - r.address) / r.width;
            return &r;
        }
    return nullptr;
}

struct Hit
{
    int function;
    int address;
    int count;
};

// What a request text puts on the wire: station, function, register, count (06: one register).
Hit hitOf(const QByteArray &bytes)
{
    auto word = [&](int at) {
        return static_cast<std::uint8_t>(bytes[at]) * 256 + static_cast<std::uint8_t>(bytes[at + 1]);
    };
    const int function = static_cast<std::uint8_t>(bytes[1]);
    return {function, word(2), function == 0x06 ? 1 : word(4)};
}

} // namespace

void TstRegmapAgreement::requestsHitMappedRegisters_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("step");
    QTest::addColumn<QByteArray>("request");
    for (const ModuleGroup *group : groups())
        for (const Operation &op : group->operations)
            for (int channel = 0; channel < 4; ++channel) {
                if (op.request.step == 0 && channel > 0) break;
                FakeHost host = readyHost(channel);
                op.click(host, op);
                for (const QString &text : host.sent)
                    QTest::addRow("%s CH%d: %s", op.button, channel + 1, qPrintable(text))
                        << channel << op.request.step << QByteArray::fromHex(text.toLatin1());
            }
}

void TstRegmapAgreement::requestsHitMappedRegisters()
{
    QFETCH(int, channel);
    QFETCH(int, step);
    QFETCH(QByteArray, request);
    QVERIFY(request.size() >= 6);
    const Hit hit = hitOf(request);
    QVERIFY(hit.count >= 1);
    for (int a = hit.address; a < hit.address + hit.count; ++a) {
        int mapChannel = -1;
        const RegMap::Row *row = mapped(a, hit.function, mapChannel);
        QVERIFY2(row, qPrintable(QStringLiteral("register %1 with function %2 is not in the map")
                                     .arg(a, 4, 16, QLatin1Char('0'))
                                     .arg(hit.function, 2, 16, QLatin1Char('0'))));
        // The window's channel selection i reaches the map's channel i.
        if (step != 0 && a == hit.address) QCOMPARE(mapChannel, channel);
    }
}

void TstRegmapAgreement::everyMappedRegisterHasAButton()
{
    QSet<QPair<int, int>> reached; // function, address
    for (const ModuleGroup *group : groups())
        for (const Operation &op : group->operations)
            for (int channel = 0; channel < 4; ++channel) {
                FakeHost host = readyHost(channel);
                op.click(host, op);
                for (const QString &text : host.sent) {
                    const Hit hit = hitOf(QByteArray::fromHex(text.toLatin1()));
                    for (int a = hit.address; a < hit.address + hit.count; ++a)
                        reached.insert({hit.function == 0x10 ? 0x06 : hit.function, a});
                }
            }
    QStringList missing;
    for (const RegMap::Element &e : RegMap::Elements()) {
        // The communication registers are reached once their rows and the second-port window's
        // are there; only the auto-detection probe reads the status word.
        const RegMap::Kind kind = e.row->kind;
        if (kind != RegMap::Kind::Live && kind != RegMap::Kind::Setting &&
            kind != RegMap::Kind::Calibration && kind != RegMap::Kind::Spare)
            continue;
        if (e.key == "status") continue;
        const int function = e.row->readFunction != 0 ? e.row->readFunction : 0x06;
        for (int k = 0; k < e.row->width; ++k)
            if (!reached.contains({function, e.address + k})) missing << QString::fromStdString(e.key);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
}

void TstRegmapAgreement::listsHoldTheMapsCodes_data()
{
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("codes");
    // The window's lists by objectName and the map rows whose codes they show.
    const std::pair<const char *, const char *> lists[] = {
        {"Array_type", "sensor_type"},
        {"Analog_type1", "analog_type1"},
        {"CV_EN", "analog_enable1"},
        {"Sensor_EN", "sensor_enable1"},
        {"bt", "baud"},
        {"usart_stop", "stop_bits"},
        {"usart_PS", "parity"},
        {"COMM2", "port2_baud"},
        {"usart2_stop", "port2_stop_bits"},
        {"usart2_PS", "port2_parity"},
    };
    for (const ModuleGroup *group : groups())
        for (const ControlRow &c : group->controls)
            for (const auto &[list, key] : lists)
                if (qstrcmp(c.name, list) == 0 && c.items) {
                    QStringList texts;
                    for (const RegMap::Code &code : RegMap::Find(key)->row->codes)
                        texts << QString::fromUtf8(code.text);
                    QTest::newRow(list) << QString::fromUtf8(c.items) << texts.join(u'|');
                }
}

void TstRegmapAgreement::listsHoldTheMapsCodes()
{
    QFETCH(QString, items);
    QFETCH(QString, codes);
    QCOMPARE(items, codes);
}

void TstRegmapAgreement::typeCodesByListPosition()
{
    for (size_t i = 0; i < RegMap::SensorTypes().size(); ++i) {
        std::uint8_t code = 0xEE;
        ListIndex_to_type(static_cast<std::uint8_t>(i), code);
        QCOMPARE(code, RegMap::SensorTypes()[i].value);
    }
    for (size_t i = 0; i < RegMap::AnalogTypes().size(); ++i) {
        std::uint8_t code = 0xEE;
        Analog_ListIndex_to_type(static_cast<std::uint8_t>(i), code);
        QCOMPARE(code, RegMap::AnalogTypes()[i].value);
    }
}

QTEST_GUILESS_MAIN(TstRegmapAgreement)
#include "tst_regmapagreement.moc"
