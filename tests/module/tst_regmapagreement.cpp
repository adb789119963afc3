#include "fakehost.h"
#include "module/groups.h"
#include "regmap/regmap.h"

#include <QSet>
#include <QTest>

// The rows take address, count and read function from the register map, so what can still
// disagree is what a click puts on the wire: every register a button reads or writes is in the map
// with that function and channel, and every register of the map is reached by a button with each
// function it takes, unless the map says it is shown nowhere; and a tenths read shows the failure
// mark exactly where the map has it.
class TstRegmapAgreement : public QObject
{
    Q_OBJECT
private slots:
    void requestsHitMappedRegisters_data();
    void requestsHitMappedRegisters();
    void everyMappedRegisterHasAButton();
    void failureMarkWhereTheMapHasIt_data();
    void failureMarkWhereTheMapHasIt();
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
            // The last entry: every list's last one can be written ("不支持" heads the baud lists).
            if (c.kind == Kind::Combo && c.items)
                host.lists[QString::fromLatin1(c.name)] = int(QString::fromUtf8(c.items).count(u'|'));
            if (c.kind == Kind::TextBox) host.texts[QString::fromLatin1(c.name)] = QStringLiteral("1");
        }
    host.lists[QStringLiteral("CHx")] = channel;
    return host;
}

// The map row a request's first register belongs to.
const RegMap::Row *RegRowOf(const Request &req)
{
    return RegMap::RowAt(req.base, req.function);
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
                        reached.insert({hit.function, a});
                }
            }
    QStringList missing;
    for (const RegMap::Element &e : RegMap::Elements()) {
        if (e.row->kind == RegMap::Kind::Spare) continue; // shown nowhere
        QList<int> functions;
        if (e.row->readFunction != 0) functions << e.row->readFunction;
        if (e.row->writeFunctions & RegMap::Fn::Write06) functions << 0x06;
        if (e.row->writeFunctions & RegMap::Fn::Write10) functions << 0x10;
        for (const int function : functions)
            for (int k = 0; k < e.row->width; ++k)
                if (!reached.contains({function, e.address + k}))
                    missing << QStringLiteral("%1 (%2)")
                                   .arg(QString::fromStdString(e.key))
                                   .arg(function, 2, 16, QLatin1Char('0'));
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
}

void TstRegmapAgreement::failureMarkWhereTheMapHasIt_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("marked");
    for (const ModuleGroup *group : groups())
        for (const Operation &op : group->operations) {
            if (!op.decode || (op.request.function != 0x03 && op.request.function != 0x04)) continue;
            const RegMap::Row *entry = RegRowOf(op.request);
            if (entry->scale != RegMap::Scale::Tenths) continue;
            QTest::newRow(op.button) << QString::fromLatin1(op.button)
                                     << bool(entry->marks & RegMap::Mark::Failed);
        }
}

// F800 shows "错误" in every field of a read whose map entry marks failed measurements, and as the
// number -204.8 in every other tenths field.
void TstRegmapAgreement::failureMarkWhereTheMapHasIt()
{
    QFETCH(QString, button);
    QFETCH(bool, marked);
    FakeHost host = readyHost(0);
    const Operation *op = host.row(button);
    QVERIFY(op);
    host.dataCase = op->code;
    QByteArray data;
    for (qsizetype k = 0; k < Fields(*op).size(); ++k)
        data += "F800";
    QVERIFY(host.decode(Reply03(data.constData())));
    for (const QString &field : Fields(*op))
        QCOMPARE(host.texts.value(field), marked ? "错误" : "-204.8");
}

QTEST_GUILESS_MAIN(TstRegmapAgreement)
#include "tst_regmapagreement.moc"
