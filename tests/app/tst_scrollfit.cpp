#include "app/comm2.h"
#include "app/formbuilder.h"
#include "app/frmmain.h"
#include "app/msgbox.h"
#include "fakepcomm.h"
#include "settings/settings.h"

#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <memory>

// The main window and COMM2 on the screen this run has (ctest runs it on a desk-sized screen and
// on smaller ones): a form that fits shows as laid out; on a smaller screen it scrolls inside a
// window that fits, every control where the layout puts it, and no window opens off the screen.
class TstScrollFit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void mainWindowFitsTheScreen();
    void focusScrollsTheFormIntoView();
    void secondPortWindowFitsTheScreen();

private:
    static QRect room() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    static bool formFits(QSize form)
    {
        return form.width() <= room().width() && form.height() <= room().height();
    }
    static void verifyOnScreen(QWidget *w)
    {
        QVERIFY2(room().contains(w->frameGeometry()), qPrintable(QStringLiteral("%1: %2,%3 %4x%5")
                                                                     .arg(w->objectName())
                                                                     .arg(w->frameGeometry().x())
                                                                     .arg(w->frameGeometry().y())
                                                                     .arg(w->frameGeometry().width())
                                                                     .arg(w->frameGeometry().height())));
    }
    std::unique_ptr<frmMain> makeWindow()
    {
        auto w = std::make_unique<frmMain>(m_lib, m_tick);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) qWarning("the main window was not exposed");
        return w;
    }

    FakePComm m_lib;
    SystemTick m_tick;
};

void TstScrollFit::initTestCase()
{
    InstallFontSubstitutes();
    qInfo("screen: %dx%d", room().width(), room().height());
}

void TstScrollFit::init()
{
    m_lib = FakePComm();
    m_lib.present = {1};
    SetMessageHook([](const ShownMessage &) {});
    Settings::Open()->clear();
}

void TstScrollFit::cleanup()
{
    SetMessageHook({});
}

void TstScrollFit::mainWindowFitsTheScreen()
{
    auto w = makeWindow();
    auto *bar = w->findChild<QMenuBar *>("mnuMain");
    QVERIFY(bar);
    const int menu = bar->height();
    const QSize form(684, 896); // below the menu bar
    const QSize window = form + QSize(0, menu);
    auto *monitor = w->findChild<QPlainTextEdit *>("txtMonitor");
    QVERIFY(monitor);
    const QRect laidOut = FormBuilder::rect(240, 11640, 9630, 1605);
    QTRY_VERIFY(room().contains(w->frameGeometry()));
    verifyOnScreen(w.get());
    auto *area = w->findChild<QScrollArea *>("formArea");
    if (formFits(window)) {
        QCOMPARE(w->size(), window);
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QCOMPARE(monitor->parentWidget(), w.get());
        QCOMPARE(monitor->geometry(), laidOut.translated(0, menu));
        QVERIFY(!area);
        return;
    }
    // The menu bar stays on top across the window; the form scrolls below it, every control where
    // the layout puts it.
    QVERIFY(area);
    QCOMPARE(bar->parentWidget(), w.get());
    QCOMPARE(bar->geometry(), QRect(0, 0, w->width(), menu));
    QCOMPARE(area->geometry(), QRect(0, menu, w->width(), w->height() - menu));
    QCOMPARE(area->widget()->size(), form);
    QCOMPARE(monitor->parentWidget(), area->widget());
    QCOMPARE(monitor->geometry(), laidOut);
    QVERIFY(w->width() <= room().width() && w->height() <= room().height());
    // Grown to its largest, the window shows the whole form and no more.
    const int scrollBar = area->verticalScrollBar()->sizeHint().width();
    QVERIFY(w->maximumWidth() <= window.width() + scrollBar &&
            w->maximumHeight() <= window.height() + scrollBar);
    QVERIFY(w->maximumWidth() >= window.width() && w->maximumHeight() >= window.height());
    QVERIFY(area->verticalScrollBar()->maximum() > 0);
}

// Tab to a control below the window's edge scrolls it into view.
void TstScrollFit::focusScrollsTheFormIntoView()
{
    auto w = makeWindow();
    auto *area = w->findChild<QScrollArea *>("formArea");
    if (!area) QSKIP("the form fits this screen: nothing scrolls");
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto *clr = w->findChild<QPushButton *>("Command23");
    auto *res = w->findChild<QWidget *>("RES_read");
    res->setFocus(Qt::TabFocusReason);
    QTest::keyClick(res, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), clr);
    const QRect shown(clr->mapTo(area->viewport(), QPoint(0, 0)), clr->size());
    QVERIFY(area->viewport()->rect().contains(shown));
    QVERIFY(area->verticalScrollBar()->value() > 0);
}

void TstScrollFit::secondPortWindowFitsTheScreen()
{
    auto w = makeWindow();
    QTest::mouseClick(w->findChild<QPushButton *>("Command33"), Qt::LeftButton);
    COMM2 *second = w->comm2();
    QVERIFY(second);
    QVERIFY(QTest::qWaitForWindowExposed(second));
    const QSize form = FormBuilder::rect(0, 0, 3405, 3060).size();
    QTRY_VERIFY(room().contains(second->frameGeometry()));
    verifyOnScreen(second);
    auto *area = second->findChild<QScrollArea *>("formArea");
    if (formFits(form)) {
        QCOMPARE(second->size(), form);
        QVERIFY(!area);
        return;
    }
    QVERIFY(area);
    QCOMPARE(area->widget()->size(), form);
    QVERIFY(second->width() <= room().width() && second->height() <= room().height());
}

QTEST_MAIN(TstScrollFit)
#include "tst_scrollfit.moc"
