#include "app/frmmain.h"
#include "app/msgbox.h"
#include "ptypeer.h"
#include "rtu/codec.h"
#include "serial/ccomm.h"
#include "serial/portmap.h"
#include "serial/qtpcomm.h"
#include "serial/tick.h"
#include "settings/settings.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QTest>
#include <atomic>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

// Resident set of this process in bytes.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * ::sysconf(_SC_PAGESIZE) : -1;
}

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer holds freed blocks in quarantine, so the resident set says nothing there.
constexpr bool RssMeansSomething = false;
#else
constexpr bool RssMeansSomething = true;
#endif

} // namespace

// A peer that floods the line with garbage must not deafen the window: the backlog stays bounded,
// memory stays flat, and the next good reply after the flood is shown within about two seconds.
class TstFlood : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void floodLeavesTheWindowListening();

private:
    template <class T> T *get(const char *name)
    {
        return m_window->findChild<T *>(QString::fromLatin1(name));
    }
    // Clicks 读取CH1, answers the request as the module would with `value` tenths, and waits for the field.
    bool readCh1(quint16 value, const QString &shown, int timeoutMs);

    std::unique_ptr<PtyPeer> m_peer;
    std::unique_ptr<QtPComm> m_lib;
    std::unique_ptr<frmMain> m_window;
    SystemTick m_tick;
};

void TstFlood::init()
{
    SetMessageHook([](const ShownMessage &) {});
    Settings::Open()->clear();
    m_peer = std::make_unique<PtyPeer>();
    QVERIFY(m_peer->isValid());
    PortMap map;
    for (int p = 2; p <= 100; ++p)
        map.setOverride(p, QStringLiteral("/nonexistent/com%1").arg(p));
    map.setOverride(1, m_peer->slavePath());
    m_lib = std::make_unique<QtPComm>(map);
    m_window = std::make_unique<frmMain>(*m_lib, m_tick);
    m_window->show();
    QCOMPARE(get<QComboBox>("ComboPort")->currentText(), QString("COM1"));
    get<QComboBox>("Combt")->setCurrentText(QStringLiteral("9600"));
    QTest::mouseClick(get<QPushButton>("cmdOpenPort"), Qt::LeftButton);
    QVERIFY(m_window->oComm()->PortOpen());
    get<QLineEdit>("Slaveaddr")->setText(QStringLiteral("1"));
}

void TstFlood::cleanup()
{
    m_window.reset();
    m_lib.reset();
    m_peer.reset();
    SetMessageHook({});
}

bool TstFlood::readCh1(quint16 value, const QString &shown, int timeoutMs)
{
    QTest::mouseClick(get<QPushButton>("Command8"), Qt::LeftButton);
    const QByteArray request = WithCRC(QByteArray::fromHex("010300280001"));
    if (m_peer->read(int(request.size()), timeoutMs) != request) return false;
    const QByteArray reply = WithCRC(QByteArray::fromHex("010302") + char(value >> 8) + char(value & 0xFF));
    if (!m_peer->write(reply)) return false;
    return QTest::qWaitFor([&] { return get<QLineEdit>("CH1")->text() == shown; }, timeoutMs);
}

void TstFlood::floodLeavesTheWindowListening()
{
    // One ordinary read first, so that what a first reply allocates does not count as growth.
    QVERIFY(readCh1(253, QStringLiteral("25.3"), 3000));
    // 16 MB as fast as the line takes it; the window's event loop keeps running meanwhile.
    QByteArray garbage(16 << 20, Qt::Uninitialized);
    QRandomGenerator dice(7310);
    dice.fillRange(reinterpret_cast<quint32 *>(garbage.data()), garbage.size() / 4);
    const qint64 rssBefore = residentBytes();
    std::atomic<bool> written{false}, ok{false};
    std::thread flood([&] {
        ok = m_peer->write(garbage, 60000);
        written = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(written, 65000);
    flood.join();
    QVERIFY(ok);
    QElapsedTimer sinceFlood;
    sinceFlood.start();
    const qint64 rssAfter = residentBytes();
    qInfo("RSS %.1f MB before the flood, %.1f MB after it", double(rssBefore) / 1e6, double(rssAfter) / 1e6);

    // What is left of the flood arrives as one burst that fails the frame check and is taken away...
    QTRY_COMPARE_WITH_TIMEOUT(m_window->oComm()->DataLen(), 0, 3000);
    // ... and the next good reply is shown.
    QVERIFY(readCh1(258, QStringLiteral("25.8"), 3000));
    const qint64 recovered = sinceFlood.elapsed();
    qInfo("first reply shown %lld ms after the flood", recovered);
    QVERIFY2(recovered <= 3000, qPrintable(QString::number(recovered)));
    if (RssMeansSomething) {
        QVERIFY2(rssBefore > 0 && rssAfter > 0, "the resident set could not be read");
        QVERIFY2(rssAfter - rssBefore < 4'000'000, qPrintable(QString::number(rssAfter - rssBefore)));
    }
}

QTEST_MAIN(TstFlood)
#include "tst_flood.moc"
