#include "fakehost.h"
#include "measurements.h"
#include "regmap.h"

#include <QTest>

// The window's request texts stay as they are; this keeps them and the shared register map in
// step: every register a button reads or writes is in the map with that function, and every list
// holds the texts of the map's code table.
class TstRegmapAgreement : public QObject
{
    Q_OBJECT
private slots:
    void requestsHitMappedRegisters_data();
    void requestsHitMappedRegisters();
    void listsHoldTheMapsCodeTexts_data();
    void listsHoldTheMapsCodeTexts();
};

namespace {

std::vector<const ModuleGroup *> groups()
{
    return {&Measurements::Group()};
}

// A host on which every button sends: a channel chosen, every list on an entry, numbers in the boxes.
FakeHost readyHost(const ModuleGroup &group, int channel)
{
    FakeHost host;
    for (const ControlRow &c : group.controls) {
        if (c.kind == Kind::Combo) host.lists[QString::fromLatin1(c.name)] = 0;
        if (c.kind == Kind::TextBox) host.texts[QString::fromLatin1(c.name)] = QStringLiteral("1");
    }
    host.lists[QStringLiteral("CHx")] = channel;
    return host;
}

} // namespace

void TstRegmapAgreement::requestsHitMappedRegisters_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("request");
    for (const ModuleGroup *group : groups())
        for (const Operation &op : group->operations)
            for (int channel = 0; channel < 4; ++channel) {
                FakeHost host = readyHost(*group, channel);
                host.click(*group, QString::fromLatin1(op.button));
                for (const QString &text : host.sent)
                    QTest::addRow("%s CH%d: %s", op.button, channel + 1, qPrintable(text))
                        << QString::fromLatin1(op.button) << QByteArray::fromHex(text.toLatin1());
            }
}

void TstRegmapAgreement::requestsHitMappedRegisters()
{
    QFETCH(QByteArray, request);
    QVERIFY(request.size() >= 6);
    const int function = static_cast<std::uint8_t>(request[1]);
    const int address = static_cast<std::uint8_t>(request[2]) * 256 + static_cast<std::uint8_t>(request[3]);
    const int word = static_cast<std::uint8_t>(request[4]) * 256 + static_cast<std::uint8_t>(request[5]);
    const int count = function == 0x06 ? 1 : word;
    QVERIFY(count >= 1);
    for (int a = address; a < address + count; ++a) {
        const RegMap::Row *row = nullptr;
        for (const RegMap::Row &r : RegMap::Rows())
            if (a >= r.address && a < r.address + r.count * r.width &&
                (function == 0x03 || function == 0x04 ? r.readFunction == function
                 : function == 0x06                   ? (r.writeFunctions & RegMap::Fn::Write06)
                                                      : (r.writeFunctions & RegMap::Fn::Write10)))
                row = &r;
        QVERIFY2(row, qPrintable(QStringLiteral("register %1 with function %2 is not in the map")
                                     .arg(a, 4, 16, QLatin1Char('0'))
                                     .arg(function, 2, 16, QLatin1Char('0'))));
    }
}

void TstRegmapAgreement::listsHoldTheMapsCodeTexts_data()
{
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("codes");
    // The window's lists by objectName and the map rows whose codes they show.
    const std::pair<const char *, const char *> lists[] = {
        {"Array_type", "sensor_type"}, {"Analog_type1", "analog_type1"}, {"CV_EN", "analog_enable1"},
        {"Sensor_EN", "sensor_enable1"}, {"bt", "baud"},                 {"usart_stop", "stop_bits"},
        {"usart_PS", "parity"},          {"COMM2", "port2_baud"},        {"usart2_stop", "port2_stop_bits"},
        {"usart2_PS", "port2_parity"},
    };
    int found = 0;
    for (const ModuleGroup *group : groups())
        for (const ControlRow &c : group->controls)
            for (const auto &[list, key] : lists)
                if (qstrcmp(c.name, list) == 0 && c.items) {
                    QStringList texts;
                    for (const RegMap::Code &code : RegMap::Find(key)->row->codes)
                        texts << QString::fromUtf8(code.text);
                    QTest::newRow(list) << QString::fromUtf8(c.items) << texts.join(u'|');
                    ++found;
                }
    QVERIFY(found > 0);
}

void TstRegmapAgreement::listsHoldTheMapsCodeTexts()
{
    QFETCH(QString, items);
    QFETCH(QString, codes);
    QCOMPARE(items, codes);
}

QTEST_GUILESS_MAIN(TstRegmapAgreement)
#include "tst_regmapagreement.moc"
