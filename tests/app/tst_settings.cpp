#include "regmap/guards.h"
#include "settings/settings.h"

#include <QSettings>
#include <QTest>

// The per-user store: guard values as the engineer may override them.
class TstSettings : public QObject
{
    Q_OBJECT
private slots:
    void init() { Settings::Open()->clear(); }
    void guards_data();
    void guards();
};

void TstSettings::guards_data()
{
    QTest::addColumn<QString>("stored"); // "-": nothing stored
    QTest::addColumn<int>("restart");
    QTest::newRow("absent") << "-" << int(Guards::DefaultRestart);
    QTest::newRow("hex") << "0x1234" << 0x1234;
    QTest::newRow("hex upper") << "0X00FF" << 0xFF;
    QTest::newRow("decimal") << "21930" << 0x55AA;
    QTest::newRow("too large") << "65536" << int(Guards::DefaultRestart);
    QTest::newRow("negative") << "-1" << int(Guards::DefaultRestart);
    QTest::newRow("junk") << "abc" << int(Guards::DefaultRestart);
}

void TstSettings::guards()
{
    QFETCH(QString, stored);
    QFETCH(int, restart);
    const auto store = Settings::Open();
    if (stored != "-") store->setValue("Module/RestartGuard", stored);
    QCOMPARE(int(Settings::RestartGuard(*store)), restart);
    // The other guard is read on its own and keeps its default.
    QCOMPARE(int(Settings::CommResetGuard(*store)), int(Guards::DefaultCommReset));
}

QTEST_GUILESS_MAIN(TstSettings)
#include "tst_settings.moc"
