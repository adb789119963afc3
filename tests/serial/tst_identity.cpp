/*
 * Checks that a DeviceFinder recognises an adapter after the set of devices has changed.
 * identify() takes the identity of the opened device while it is still there; plug() then replaces
 * the whole set, and find() gets that identity together with the old path and answers with an
 * outcome and the new path. The order matters, since nothing of the old device can be read once
 * the set is replaced. The last test does the same with two real pseudo-terminals and a link moved
 * from one to the other.
 */
#include "serial/identity.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

// An adapter pulled and plugged in again comes back under another name: found by its by-id link
// or serial number, never guessed between two of a kind without one. The by-id folder and the
// kernel's tty folder are fakes made in a temporary folder.
class TstIdentity : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and every data row, while m_dir is one folder
    // for the whole run: the paths are the same each time.
    void init();
    void foundAgainByIdentity_data();
    void foundAgainByIdentity();
    void pseudoTerminalFollowedByItsLink();

private:
    // "ttyUSB0:SERIAL:VID:PID:LINK": a device, what the kernel says of it, its by-id link; empty
    // fields for what it lacks.
    void plug(const QStringList &devices);
    QString dev(const QString &name) const { return m_dir.filePath("dev/" + name); }

    QTemporaryDir m_dir;
    QString m_byId, m_sys;
};

void TstIdentity::init()
{
    QVERIFY(m_dir.isValid());
    m_byId = m_dir.filePath("by-id");
    m_sys = m_dir.filePath("sys");
}

void TstIdentity::plug(const QStringList &devices)
{
    // All three folders are emptied first, so that no device, link or serial number of the
    // previous set is left to be found.
    for (const char *d : {"dev", "by-id", "sys"}) {
        QDir(m_dir.filePath(d)).removeRecursively();
        QDir().mkpath(m_dir.filePath(d));
    }
    for (const QString &entry : devices) {
        // Empty fields are kept by split, so an entry needs its four colons even when fields are
        // missing: "ttyUSB1::1a86:7523:" still gives f[0] to f[4], with f[1] and f[4] empty.
        const QStringList f = entry.split(u':');
        QFile device(dev(f[0]));
        QVERIFY(device.open(QIODevice::WriteOnly));
        if (!f[2].isEmpty()) {
            const QString usb = m_sys + "/" + f[0] + "/device";
            QVERIFY(QDir().mkpath(usb));
            // A failing QVERIFY in here returns from the lambda only; the test is marked as failed
            // but plug() goes on.
            const auto put = [&](const char *name, const QString &text) {
                QFile file(usb + "/" + name);
                QVERIFY(file.open(QIODevice::WriteOnly));
                // The kernel ends its attribute files with a newline too, so the finder has to
                // strip it before comparing.
                file.write(text.toUtf8() + '\n');
            };
            put("idVendor", f[2]);
            put("idProduct", f[3]);
            // A device without a serial number gets no such file at all, rather than an empty one.
            if (!f[1].isEmpty()) put("serial", f[1]);
        }
        if (!f[4].isEmpty()) QVERIFY(QFile::link(dev(f[0]), m_byId + "/" + f[4]));
    }
}

void TstIdentity::foundAgainByIdentity_data()
{
    QTest::addColumn<QStringList>("before"); // the first device is the one opened
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("device");
    const QString ftdi = "usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0";
    const QString ch340 = "usb-1a86_USB_Serial-if00-port0";
    using O = DeviceFinder::Outcome;
    QTest::newRow("still there") << QStringList{"ttyUSB0:A10K1234:0403:6001:" + ftdi}
                                 << QStringList{"ttyUSB0:A10K1234:0403:6001:" + ftdi} << int(O::Same)
                                 << "ttyUSB0";
    // The two adapters have swapped names. ttyUSB0 exists again but is the other one, so finding
    // the old path present is not enough to answer Same.
    QTest::newRow("back as ttyUSB1") << QStringList{"ttyUSB0:A10K1234:0403:6001:" + ftdi,
                                                    "ttyUSB1:B20:0403:6001:usb-FTDI_B20-if00-port0"}
                                     << QStringList{"ttyUSB1:A10K1234:0403:6001:" + ftdi,
                                                    "ttyUSB0:B20:0403:6001:usb-FTDI_B20-if00-port0"}
                                     << int(O::Moved) << "ttyUSB1";
    // The link has another name, which leaves the serial number with the vendor and product ids to
    // match by.
    QTest::newRow("by serial number, its link gone")
        << QStringList{"ttyUSB0:A10K1234:0403:6001:" + ftdi}
        << QStringList{"ttyUSB3:A10K1234:0403:6001:other-name"} << int(O::Moved) << "ttyUSB3";
    // Same old path and same vendor and product ids, but serial number B20 instead of A10K1234: a
    // different adapter, hence Gone.
    QTest::newRow("not plugged in again")
        << QStringList{"ttyUSB0:A10K1234:0403:6001:" + ftdi}
        << QStringList{"ttyUSB0:B20:0403:6001:usb-FTDI_B20-if00-port0"} << int(O::Gone) << "";
    QTest::newRow("the one of its kind without serial number")
        << QStringList{"ttyUSB0::1a86:7523:" + ch340} << QStringList{"ttyUSB2::1a86:7523:" + ch340}
        << int(O::Moved) << "ttyUSB2";
    // udev points the shared name at whichever came last: following it would be a guess.
    QTest::newRow("two of a kind without serial number")
        << QStringList{"ttyUSB0::1a86:7523:" + ch340}
        << QStringList{"ttyUSB1::1a86:7523:", "ttyUSB2::1a86:7523:" + ch340} << int(O::Ambiguous) << "";
}

void TstIdentity::foundAgainByIdentity()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(int, outcome);
    QFETCH(QString, device);
    // One finder serves both sets and is made before either exists, so it must read the folders at
    // each call and not keep what it saw.
    const DeviceFinder finder(m_byId, m_sys, m_dir.filePath("dev"));
    plug(before);
    const QString opened = dev(before.front().section(u':', 0, 0));
    const PortIdentity id = finder.identify(opened);
    QVERIFY(id.known());
    // Taken before the second plug(): canonicalFilePath() gives an empty string for a file that no
    // longer exists.
    const QString last = QFileInfo(opened).canonicalFilePath();
    plug(after);
    const DeviceFinder::Found found = finder.find(id, last);
    QCOMPARE(int(found.outcome), outcome);
    // The expected path is made canonical as well, since the temporary folder may itself lie
    // behind a symbolic link.
    QCOMPARE(found.device, device.isEmpty() ? QString() : QFileInfo(dev(device)).canonicalFilePath());
}

// A pseudo-terminal tells the system nothing of itself: its by-id link is followed.
void TstIdentity::pseudoTerminalFollowedByItsLink()
{
    const auto openPty = [] {
        const int fd = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (fd >= 0) {
            ::grantpt(fd);
            ::unlockpt(fd);
        }
        return fd;
    };
    // Both masters stay open to the end, which keeps both slave names alive. The first device is
    // thus still there when find() runs, and the answer must be Moved all the same, because the
    // link now leads to the second.
    const int first = openPty(), second = openPty();
    QVERIFY(first >= 0 && second >= 0);
    const QString link = m_byId + "/usb-KV_Adapter-if00-port0";
    // ptsname() returns a static buffer that its next call overwrites, so each result is copied
    // into a QString at once.
    QVERIFY(QFile::link(QString::fromLocal8Bit(::ptsname(first)), link));
    const DeviceFinder finder(m_byId, m_sys);
    const PortIdentity id = finder.identify(QString::fromLocal8Bit(::ptsname(first)));
    QCOMPARE(id.byIdName, QStringLiteral("usb-KV_Adapter-if00-port0"));
    // QFile::link() does not replace an existing name, so the old link has to go first.
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(QString::fromLocal8Bit(::ptsname(second)), link));
    const DeviceFinder::Found found = finder.find(id, QString::fromLocal8Bit(::ptsname(first)));
    QCOMPARE(found.outcome, DeviceFinder::Outcome::Moved);
    QCOMPARE(found.device, QString::fromLocal8Bit(::ptsname(second)));
    ::close(first);
    ::close(second);
}

QTEST_GUILESS_MAIN(TstIdentity)
#include "tst_identity.moc"
