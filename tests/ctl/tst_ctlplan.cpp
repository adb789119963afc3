/*
 * Checks, with no device or process involved, how register keys are grouped into block reads and
 * how raw register words turn into the text shown for a value. Both tests are table driven: a
 * _data slot fills the rows and the slot of the same name runs once per row.
 */
#include "document.h"
#include "values.h"

#include <QTest>

using namespace RegMap;

// How kv7310ctl reads: the fewest block reads, never across a register the module does not map.
class TstCtlPlan : public QObject
{
    Q_OBJECT
private slots:
    void blocks_data();
    void blocks();
    void valueTexts_data();
    void valueTexts();
};

namespace {
// Renders the planned blocks as one string, function:address+count with the address in four hex
// digits, so a row checks grouping and order together. Find's result is dereferenced at once, so a
// row may name only keys the register map has.
QString plan(const QStringList &keys)
{
    std::vector<Element> elements;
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
} // namespace

void TstCtlPlan::blocks_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("blocks");
    QTest::newRow("neighbours") << QStringList{"ch2", "ch1", "ch3"} << "3:0028+3";
    QTest::newRow("gap over a live register") << QStringList{"station", "id"} << "3:001e+4";
    QTest::newRow("no bridge over unmapped registers")
        << QStringList{"upper4", "lower1"} << "3:003f+1 3:0050+1";
    QTest::newRow("no bridge over the restart register")
        << QStringList{"parity", "ch1"} << "3:0023+1 3:0028+1";
    // Both keys sit at address 0000, so the function code has to keep them apart.
    QTest::newRow("function 04 on its own") << QStringList{"ad1_p1", "ad1_p2"} << "3:0000+1 4:0000+1";
    QTest::newRow("32-bit pair") << QStringList{"resistance2"} << "3:067e+2";
    QTest::newRow("same register twice") << QStringList{"ch1", "ch1"} << "3:0028+1";
}

void TstCtlPlan::blocks()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, blocks);
    QCOMPARE(plan(keys), blocks);
}

void TstCtlPlan::valueTexts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QList<int>>("words");
    QTest::addColumn<QString>("text");
    QTest::newRow("tenths") << "ch1" << QList<int>{250} << "25";
    QTest::newRow("failed reading") << "ch2" << QList<int>{0xF800} << "错误";
    // The word that means a failed reading for ch2 is plain data for a limit: 0xF800 as signed 16
    // bits is -2048, in tenths -204.8.
    QTest::newRow("limit F800 is a number") << "upper1" << QList<int>{0xF800} << "-204.8";
    QTest::newRow("code text") << "sensor_type" << QList<int>{0x1E} << "RES(电阻)";
    QTest::newRow("code beyond the list") << "parity" << QList<int>{3} << "0x03";
    QTest::newRow("resistance too large") << "resistance1" << QList<int>{0x8000, 0} << "";
    // Read as signed, 0xF6C9 would come out as -2359.
    QTest::newRow("B value unsigned") << "b_value" << QList<int>{0xF6C9} << "63177";
}

void TstCtlPlan::valueTexts()
{
    QFETCH(QString, key);
    QFETCH(QList<int>, words);
    QFETCH(QString, text);
    QCOMPARE(ValueText(*Find(key.toStdString()), std::vector<std::uint16_t>(words.begin(), words.end())),
             text);
}

QTEST_GUILESS_MAIN(TstCtlPlan)
#include "tst_ctlplan.moc"
