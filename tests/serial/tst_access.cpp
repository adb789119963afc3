#include "ptypeer.h"
#include "serial/ccomm.h"
#include "serial/qtpcomm.h"
#include "serial/tick.h"

#include <QFile>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int Port = 5;

// Takes away this process's access to a device node for its lifetime. Root may open anything,
// so as root the process acts as "nobody" meanwhile (effective ids, which open() judges by);
// anyone else owns the pseudo-terminal it made and takes its own permission bits away.
class NoAccessTo
{
public:
    explicit NoAccessTo(const QString &path) : m_path(QFile::encodeName(path))
    {
        if (::geteuid() == 0)
            m_asNobody = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
        else
            m_chmodded = ::chmod(m_path.constData(), 0) == 0;
    }
    ~NoAccessTo()
    {
        if (m_asNobody && (::seteuid(0) != 0 || ::setegid(0) != 0)) qFatal("cannot become root again");
        if (m_chmodded) ::chmod(m_path.constData(), 0620);
    }
    bool ok() const { return m_asNobody || m_chmodded; }

private:
    QByteArray m_path;
    bool m_asNobody = false;
    bool m_chmodded = false;
};

} // namespace

// A real device node the user may not open, as a user outside the dialout group meets one.
class TstAccess : public QObject
{
    Q_OBJECT
private slots:
    void open_data();
    void open();
};

void TstAccess::open_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("sioResult");
    QTest::addColumn<int>("openResult");
    QTest::addColumn<bool>("listed");
    QTest::newRow("device the user may not open")
        << "denied" << sio::NoAccess << int(cComm::NoAccess) << true;
    QTest::newRow("device the user may open") << "allowed" << sio::Ok << int(cComm::Opened) << true;
    QTest::newRow("no device at all") << "missing" << sio::OpenFail << int(cComm::OpenFailed) << false;
}

void TstAccess::open()
{
    QFETCH(QString, what);
    QFETCH(int, sioResult);
    QFETCH(int, openResult);
    QFETCH(bool, listed);
    PtyPeer peer;
    QVERIFY(peer.isValid());
    PortMap map;
    map.setOverride(Port, what == "missing" ? peer.slavePath() + "-gone" : peer.slavePath());
    QtPComm lib(map);
    SystemTick tick;
    QTimer timer;
    cComm comm(lib, tick);
    comm.InitObject(&timer);

    std::unique_ptr<NoAccessTo> denial;
    if (what == "denied") {
        denial = std::make_unique<NoAccessTo>(peer.slavePath());
        QVERIFY(denial->ok());
    }
    QCOMPARE(lib.sio_open(Port), sioResult);
    lib.sio_close(Port);

    std::array<int, 100> ports{};
    const int n = comm.GetComPortList(ports);
    QCOMPARE(std::find(ports.begin(), ports.begin() + n, Port) != ports.begin() + n, listed);
    QCOMPARE(comm.OpenComm(Port, 9600, 0, 0), openResult);
    QCOMPARE(comm.PortOpen(), openResult == cComm::Opened);
    comm.CloseComm();
}

QTEST_GUILESS_MAIN(TstAccess)
#include "tst_access.moc"
