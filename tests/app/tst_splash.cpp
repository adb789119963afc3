#include "app/frmsplash.h"
#include "app/modopenfile.h"
#include "app/module1.h"
#include "lang/language.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

// Receives what the desktop would be asked to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// The start-up window: its tick rule, clicks, the web-address label and what it may open.
class TstSplash : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void layout();
    void pictureOfTheLanguage_data();
    void pictureOfTheLanguage();
    void tickSequence();
    void realTimerShowsMainAfterFifteenTicks();
    void slowLoadStillGetsHalfASecond();
    void clickOnPicture_data();
    void clickOnPicture();
    void clicksOnFrameDoNotClose_data();
    void clicksOnFrameDoNotClose();
    void activationAfterStartupStopsTimer();
    void urlColours();
    void urlClickOpensWebAddress();
    void webAddress_data();
    void webAddress();

private:
    void tick(int times)
    {
        for (int i = 0; i < times; ++i)
            m_splash->Timer1_Timer();
    }
    void moveOver(QWidget *w)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &move);
    }
    QColor urlColour()
    {
        return m_splash->findChild<QLabel *>("labURL")->palette().color(QPalette::WindowText);
    }

    QPointer<frmSplash> m_splash;
    int m_mainShown = 0;
    std::function<void()> m_load; // what showing the main window does besides counting
    QElapsedTimer m_sinceSplash;  // started just before the splash, whose ticks start on showing
    UrlCatcher m_urls;
};

void TstSplash::init()
{
    m_mainShown = 0;
    m_load = nullptr;
    m_urls.opened.clear();
    QDesktopServices::setUrlHandler("http", &m_urls, "open");
    QDesktopServices::setUrlHandler("https", &m_urls, "open");
    Module1::IsStartup = true;
    m_sinceSplash.start();
    m_splash = new frmSplash([this] {
        ++m_mainShown;
        if (m_load) m_load();
    });
    m_splash->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_splash));
}

void TstSplash::cleanup()
{
    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("https");
    delete m_splash.data();
}

void TstSplash::layout()
{
    QCOMPARE(m_splash->size(), QSize(801, 712));
    QVERIFY(m_splash->windowFlags() & Qt::FramelessWindowHint);
    auto *frame = m_splash->findChild<QGroupBox *>("Frame1");
    QCOMPARE(frame->title(), QString("版权信息"));
    QCOMPARE(frame->geometry(), QRect(0, 642, 802, 67));
    auto *label1 = m_splash->findChild<QLabel *>("Label1");
    QCOMPARE(label1->text(), QString("KV7310 温度模拟量混合变送模块调试软件 Oxbenton V1.0"));
    QCOMPARE(label1->geometry(), QRect(9, 18, 484, 19));
    QCOMPARE(label1->font().pixelSize(), 12);
    auto *url = m_splash->findChild<QLabel *>("labURL");
    QCOMPARE(url->text(), QString("www.example.com"));
    // Right-aligned and sized to its text: its right edge stays at 5190 + 2160 twips.
    QCOMPARE(url->geometry().right() + 1, 490);
    QCOMPARE(url->geometry().top(), 36);
    QVERIFY(url->width() >= url->sizeHint().width());
}

void TstSplash::pictureOfTheLanguage_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("picture");
    QTest::newRow("Chinese") << false << ":/assets/splash.jpg";
    QTest::newRow("English") << true << ":/assets/splash-en.jpg";
}

// The captions drawn into the picture are in the window's language.
void TstSplash::pictureOfTheLanguage()
{
    QFETCH(bool, english);
    QFETCH(QString, picture);
    const auto back = qScopeGuard([] { Language::Install(Language::Lang::Chinese); });
    if (english) QVERIFY(Language::Install(Language::Lang::English));
    frmSplash splash([] {});
    const QImage expected = QImage(picture).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!expected.isNull());
    QCOMPARE(splash.grab().toImage().convertToFormat(QImage::Format_RGB32).copy(expected.rect()), expected);
}

void TstSplash::tickSequence()
{
    QVERIFY(m_splash->Timer1().isActive()); // switched on at activation, while starting up
    QCOMPARE(m_splash->Timer1().interval(), 100);
    tick(14);
    QCOMPARE(m_mainShown, 0);
    QVERIFY(Module1::IsStartup);
    tick(1);
    QCOMPARE(m_mainShown, 1);
    QVERIFY(!Module1::IsStartup);
    tick(4);
    QVERIFY(m_splash->isVisible());
    QCOMPARE(m_splash->SplashTicks(), 19);
    tick(1);
    QCOMPARE(m_mainShown, 1);
    QVERIFY(!m_splash->Timer1().isActive());
    QVERIFY(!m_splash->isVisible());
    QTRY_VERIFY(!m_splash); // closed and released
}

void TstSplash::realTimerShowsMainAfterFifteenTicks()
{
    // Counted from the splash's start: a loaded machine may take a while to come back from init().
    QTRY_COMPARE_WITH_TIMEOUT(m_mainShown, 1, 5000);
    QVERIFY2(m_sinceSplash.elapsed() >= 1400, qPrintable(QString::number(m_sinceSplash.elapsed())));
    QVERIFY(m_splash);
    QTRY_VERIFY_WITH_TIMEOUT(!m_splash, 5000);
    QCOMPARE(m_mainShown, 1);
}

// The main window's load blocks the event loop (the port probe can take long); the splash still
// stays half a second after it, and tick 16 does not come at once.
void TstSplash::slowLoadStillGetsHalfASecond()
{
    constexpr qint64 LoadMs = 400;
    QElapsedTimer clock;
    clock.start();
    qint64 loadEnd = -1;
    m_load = [&] {
        const qint64 start = clock.nsecsElapsed();
        while (clock.nsecsElapsed() - start < LoadMs * 1000000) {
        }
        loadEnd = clock.nsecsElapsed();
    };
    QList<qint64> ticks; // nanoseconds at which ticks 16 to 20 ran
    connect(&m_splash->Timer1(), &QTimer::timeout, this, [&] {
        const int tick = m_splash->SplashTicks(); // 0 again after the 20th
        if (loadEnd >= 0 && (tick > 15 || tick == 0)) ticks << clock.nsecsElapsed();
    });
    QTRY_VERIFY_WITH_TIMEOUT(!m_splash, 10000);
    QCOMPARE(m_mainShown, 1);
    QCOMPARE(ticks.size(), 5);
    const auto msAfterLoad = [&](qint64 ns) { return double(ns - loadEnd) / 1e6; };
    QVERIFY2(msAfterLoad(ticks.first()) >= 100, qPrintable(QString::number(msAfterLoad(ticks.first()))));
    // About half a second: not less, and on a loaded machine not much more.
    QVERIFY2(msAfterLoad(ticks.last()) >= 500 && msAfterLoad(ticks.last()) < 2000,
             qPrintable(QString::number(msAfterLoad(ticks.last()))));
}

void TstSplash::clickOnPicture_data()
{
    QTest::addColumn<int>("ticksBefore");
    QTest::newRow("before the main window") << 3;
    QTest::newRow("after the main window") << 16;
}

// Before the 15th tick the click brings the main window up at once, so the user never ends up
// with no window; after it, the click just closes the splash.
void TstSplash::clickOnPicture()
{
    QFETCH(int, ticksBefore);
    tick(ticksBefore);
    QTest::mouseClick(m_splash, Qt::LeftButton, {}, QPoint(100, 100));
    QCOMPARE(m_mainShown, 1);
    QVERIFY(!Module1::IsStartup);
    QTRY_VERIFY(!m_splash);
}

void TstSplash::clicksOnFrameDoNotClose_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("frame") << "Frame1";
    QTest::newRow("title label") << "Label1";
}

void TstSplash::clicksOnFrameDoNotClose()
{
    QFETCH(QString, target);
    auto *w = m_splash->findChild<QWidget *>(target);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() - 3, w->height() - 3));
    QCoreApplication::processEvents();
    QVERIFY(m_splash);
    QVERIFY(m_splash->isVisible());
    QCOMPARE(m_mainShown, 0);
}

void TstSplash::activationAfterStartupStopsTimer()
{
    tick(15);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(m_splash, &activate);
    QVERIFY(!m_splash->Timer1().isActive());
    QVERIFY(m_splash->isVisible()); // stays until clicked
    QTest::mouseClick(m_splash, Qt::LeftButton, {}, QPoint(50, 50));
    QTRY_VERIFY(!m_splash);
    QCOMPARE(m_mainShown, 1);
}

void TstSplash::urlColours()
{
    auto *url = m_splash->findChild<QLabel *>("labURL");
    const QColor initial = urlColour();
    QVERIFY(initial != QColor(0, 0, 255));
    moveOver(url);
    QCOMPARE(urlColour(), QColor(0, 0, 255));
    moveOver(m_splash); // straight onto the picture: stays blue
    QCOMPARE(urlColour(), QColor(0, 0, 255));
    moveOver(m_splash->findChild<QWidget *>("Frame1"));
    QCOMPARE(urlColour(), QColor(0, 0, 0));
}

void TstSplash::urlClickOpensWebAddress()
{
    QTest::mouseClick(m_splash->findChild<QLabel *>("labURL"), Qt::LeftButton);
    QCOMPARE(m_urls.opened, QList<QUrl>{QUrl("http://www.example.com")});
    QVERIFY(m_splash); // the splash stays
}

void TstSplash::webAddress_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("opened"); // empty: refused
    QTest::newRow("bare host") << "www.example.com"
                               << "http://www.example.com";
    QTest::newRow("https") << "https://example.org/kv"
                           << "https://example.org/kv";
    QTest::newRow("upper-case scheme") << "HTTP://example.org"
                                       << "http://example.org";
    QTest::newRow("blanks around") << "  www.example.com "
                                   << "http://www.example.com";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "";
    QTest::newRow("program") << "/usr/bin/xterm"
                             << "";
    QTest::newRow("script") << "javascript:alert(1)"
                            << "";
    QTest::newRow("ftp") << "ftp://example.org"
                         << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TstSplash::webAddress()
{
    QFETCH(QString, target);
    QFETCH(QString, opened);
    ModOpenFile::ShellOpen(target, QString(), ModOpenFile::ShowNoActivate);
    if (opened.isEmpty())
        QVERIFY(m_urls.opened.isEmpty());
    else
        QCOMPARE(m_urls.opened, QList<QUrl>{QUrl(opened)});
}

QTEST_MAIN(TstSplash)
#include "tst_splash.moc"
