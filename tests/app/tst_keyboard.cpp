#include "app/comm2.h"
#include "app/formbuilder.h"
#include "app/frmmain.h"
#include "app/msgbox.h"
#include "fakepcomm.h"
#include "serial/ccomm.h"
#include "settings/settings.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// The main window and COMM2 worked from the keyboard alone: where the focus starts and where Tab
// takes it, Return on buttons, lists that open whole, and the arrow keys in the baud lists.
class TstKeyboard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void focusStartsInStationBox();
    void tabSuccessors_data();
    void tabSuccessors();
    void tabReachesEveryControlOnce();
    void tabLeavesTheMonitor();
    void returnPressesTheFocusedButton_data();
    void returnPressesTheFocusedButton();
    void heldReturnPressesOnce();
    void listsOpenWithAllEntries();
    void arrowsPassOver43000_data();
    void arrowsPassOver43000();
    void closesWithTheFocusInAList();

private:
    std::unique_ptr<frmMain> makeWindow(MainOptions options = {})
    {
        auto w = std::make_unique<frmMain>(m_lib, m_tick, std::move(options));
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get())) qWarning("the main window did not become active");
        return w;
    }
    template <class T> T *get(QWidget &w, const QString &name) { return w.findChild<T *>(name); }
    COMM2 *openSecond(frmMain &w)
    {
        QTest::mouseClick(get<QPushButton>(w, "Command33"), Qt::LeftButton);
        COMM2 *second = w.comm2();
        if (second && QTest::qWaitForWindowActive(second)) return second;
        return nullptr;
    }
    // The focus after one Tab (or Shift+Tab) from `from`.
    static QString after(QWidget *from, bool back = false)
    {
        from->setFocus(Qt::TabFocusReason);
        QTest::keyClick(from, Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget *now = QApplication::focusWidget();
        return now ? now->objectName() : QString();
    }

    FakePComm m_lib;
    SystemTick m_tick;
    QList<ShownMessage> m_messages;
};

void TstKeyboard::initTestCase()
{
    InstallFontSubstitutes();
}

void TstKeyboard::init()
{
    m_lib = FakePComm();
    m_lib.present = {1, 3, 4};
    m_messages.clear();
    SetMessageHook([this](const ShownMessage &m) { m_messages << m; });
    Settings::Open()->clear();
}

void TstKeyboard::cleanup()
{
    SetMessageHook({});
}

void TstKeyboard::focusStartsInStationBox()
{
    auto w = makeWindow();
    QTRY_VERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("Slaveaddr"));
}

// Frame by frame as the layout reads: the header, then the left, middle and right columns top to
// bottom, then the monitor, and round again. Disabled and hidden controls are passed over.
void TstKeyboard::tabSuccessors_data()
{
    QTest::addColumn<QString>("window"); // "main", "main+autodetect" or "COMM2"
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("back");
    QTest::addColumn<QString>("to");
    const auto row = [](const char *window, const char *from, const char *to, bool back = false) {
        QTest::addRow("%s: %s %s", window, from, back ? "<-" : "->") << window << from << back << to;
    };
    // Port panel, row by row; "关闭" is disabled while the port is closed, "自动查找" hidden.
    row("main", "ComboPort", "Combt");
    row("main", "StopBit", "cmdOpenPort");
    row("main", "cmdOpenPort", "Parity");
    row("main", "Parity", "Command32");
    row("main+autodetect", "Parity", "Command1");
    row("main+autodetect", "Command1", "Command32");
    // The rest of the header, left to right.
    row("main", "Command32", "Slaveaddr");
    row("main", "Slaveaddr", "Command59");
    row("main", "Command59", "Command33");
    row("main", "Command59", "Slaveaddr", true);
    // Left column.
    row("main", "Command33", "CH1");
    row("main", "CH1", "Command8");
    row("main", "Command8", "CH2");
    row("main", "Command28", "Command12");
    row("main", "Command12", "Command21");
    row("main", "Command20", "Command26");
    row("main", "Command26", "Array_type");
    row("main", "Command27", "random_ID");
    row("main", "Command58", "NtcTemp");
    row("main", "Command25", "B_set");
    // Middle column: "Reset" stands on the offsets frame's top line.
    row("main", "B_read", "Command24");
    row("main", "Command24", "Command3");
    row("main", "Command22", "Command73");
    row("main", "Command67", "Command6");
    row("main", "Command6", "bt");
    row("main", "Command7", "Command64");
    row("main", "Command65", "Command60");
    // Right column: the channel choice heads it.
    row("main", "Command57", "CHx");
    row("main", "CHx", "Command41");
    row("main", "Command51", "Command48");
    row("main", "Command49", "Command42");
    row("main", "Command44", "CH_data16Bit");
    row("main", "Command52", "RES_value");
    // Foot, and round to the port panel.
    row("main", "RES_read", "Command23");
    row("main", "Command23", "txtMonitor");
    row("main", "txtMonitor", "ComboPort");
    row("main", "ComboPort", "txtMonitor", true);
    // COMM2: its three frames top to bottom.
    row("COMM2", "Command6", "COMM2");
    row("COMM2", "COMM2", "Command7");
    row("COMM2", "Command7", "Command64");
    row("COMM2", "Command65", "Command60");
    row("COMM2", "Command57", "Command6");
}

void TstKeyboard::tabSuccessors()
{
    QFETCH(QString, window);
    QFETCH(QString, from);
    QFETCH(bool, back);
    QFETCH(QString, to);
    MainOptions options;
    options.autoDetect = window == "main+autodetect";
    auto w = makeWindow(options);
    QWidget *in = w.get();
    if (window == "COMM2") {
        in = openSecond(*w);
        QVERIFY(in);
    }
    QWidget *start = get<QWidget>(*in, from);
    QVERIFY2(start, qPrintable(from));
    QCOMPARE(after(start, back), to);
}

// Round the whole window once: every control that can take the focus comes exactly once.
void TstKeyboard::tabReachesEveryControlOnce()
{
    auto w = makeWindow();
    QSet<QString> expected;
    for (QWidget *c : w->findChildren<QWidget *>())
        if ((c->focusPolicy() & Qt::TabFocus) && c->isVisible() && c->isEnabled() && !c->focusProxy() &&
            !qobject_cast<QComboBox *>(c->parentWidget()))
            expected << c->objectName();
    QWidget *start = get<QWidget>(*w, "ComboPort");
    start->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (int i = 0; i <= expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        QVERIFY(now);
        visited << now->objectName();
        if (now == start) break;
    }
    QCOMPARE(visited.last(), QString("ComboPort"));
    QCOMPARE(QSet<QString>(visited.cbegin(), visited.cend()), expected);
    QCOMPARE(visited.size(), expected.size());
}

void TstKeyboard::tabLeavesTheMonitor()
{
    auto w = makeWindow();
    auto *monitor = get<QPlainTextEdit>(*w, "txtMonitor");
    const QString before = monitor->toPlainText();
    QCOMPARE(after(monitor), QString("ComboPort"));
    QCOMPARE(monitor->toPlainText(), before);
}

void TstKeyboard::returnPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("effect");
    QTest::newRow("打开 by Return") << "cmdOpenPort" << int(Qt::Key_Return) << 0 << "port open";
    QTest::newRow("打开 by keypad Enter")
        << "cmdOpenPort" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "port open";
    QTest::newRow("通迅口2 by Return") << "Command33" << int(Qt::Key_Return) << 0 << "COMM2 shown";
    QTest::newRow("读取CH1 by Enter") << "Command8" << int(Qt::Key_Enter) << 0 << "asked for the port";
    QTest::newRow("Ctrl+Return does nothing")
        << "Command8" << int(Qt::Key_Return) << int(Qt::ControlModifier) << "nothing";
}

void TstKeyboard::returnPressesTheFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, effect);
    auto w = makeWindow();
    auto *b = get<QPushButton>(*w, button);
    QSignalSpy clicks(b, &QPushButton::clicked);
    b->setFocus(Qt::TabFocusReason);
    QTest::keyClick(b, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(clicks.count(), effect == "nothing" ? 0 : 1);
    if (effect == "port open") QVERIFY(w->oComm()->PortOpen());
    if (effect == "COMM2 shown") QTRY_VERIFY(w->comm2() && w->comm2()->isVisible());
    if (effect == "asked for the port") {
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, QString("串口未打开!"));
    }
    if (effect == "nothing") QVERIFY(m_messages.isEmpty());
}

// A held key repeats; the module gets one request per press. A disabled button takes none.
void TstKeyboard::heldReturnPressesOnce()
{
    auto w = makeWindow();
    auto *read = get<QPushButton>(*w, "Command8");
    QSignalSpy clicks(read, &QPushButton::clicked);
    read->setFocus(Qt::TabFocusReason);
    QKeyEvent first(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), false);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
    QApplication::sendEvent(read, &first);
    QApplication::sendEvent(read, &repeat);
    QApplication::sendEvent(read, &repeat);
    QCOMPARE(clicks.count(), 1);

    auto *close = get<QPushButton>(*w, "cmdClosePort");
    QVERIFY(!close->isEnabled());
    QSignalSpy closes(close, &QPushButton::clicked);
    QApplication::sendEvent(close, &first);
    QCOMPARE(closes.count(), 0);
}

// Opened, a list shows every entry at once: no entry hides below a scroll bar.
void TstKeyboard::listsOpenWithAllEntries()
{
    auto w = makeWindow();
    COMM2 *second = openSecond(*w);
    QVERIFY(second);
    QList<QComboBox *> lists = w->findChildren<QComboBox *>() + second->findChildren<QComboBox *>();
    QVERIFY(lists.size() >= 14);
    for (QComboBox *list : lists) {
        if (!list->isEnabled() || list->count() == 0) continue;
        list->showPopup();
        QAbstractItemView *view = list->view();
        QTRY_VERIFY(view->isVisible());
        const QRect last = view->visualRect(list->model()->index(list->count() - 1, list->modelColumn()));
        QVERIFY2(last.top() >= 0 && last.bottom() <= view->viewport()->rect().bottom(),
                 qPrintable(list->objectName()));
        QVERIFY2(view->verticalScrollBar()->maximum() == 0, qPrintable(list->objectName()));
        list->hidePopup();
        QTRY_VERIFY(!view->isVisible());
    }
}

// The main baud list moves off 43000 (the PC cannot run it): the arrows and the wheel step past
// it in their own direction. Lists that may rest on 43000 stop there.
void TstKeyboard::arrowsPassOver43000_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("input"); // "down", "up", "wheel down", "wheel up"
    QTest::addColumn<QString>("shown");
    QTest::newRow("bt: down from 38400") << "bt" << 7 << "down"
                                         << "56000";
    QTest::newRow("bt: up from 56000") << "bt" << 9 << "up"
                                       << "38400";
    QTest::newRow("bt: wheel down from 38400") << "bt" << 7 << "wheel down"
                                               << "56000";
    QTest::newRow("bt: wheel up from 56000") << "bt" << 9 << "wheel up"
                                             << "38400";
    QTest::newRow("bt: down from 9600") << "bt" << 5 << "down"
                                        << "19200";
    QTest::newRow("bt: up at the top stays") << "bt" << 0 << "up"
                                             << "不支持";
    QTest::newRow("bt: down at the bottom stays") << "bt" << 11 << "down"
                                                  << "115200";
    QTest::newRow("Combt: down from 38400") << "Combt" << 7 << "down"
                                            << "43000";
    QTest::newRow("COMM2: down from 38400") << "COMM2" << 7 << "down"
                                            << "43000";
}

void TstKeyboard::arrowsPassOver43000()
{
    QFETCH(QString, list);
    QFETCH(int, start);
    QFETCH(QString, input);
    QFETCH(QString, shown);
    auto w = makeWindow();
    QWidget *in = w.get();
    if (list == "COMM2") {
        in = openSecond(*w);
        QVERIFY(in);
    }
    auto *combo = get<QComboBox>(*in, list);
    combo->setCurrentIndex(start);
    combo->setFocus(Qt::TabFocusReason);
    if (input == "down" || input == "up") {
        QTest::keyClick(combo, input == "down" ? Qt::Key_Down : Qt::Key_Up);
    } else {
        const QPoint at = combo->rect().center();
        QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), QPoint(0, input == "wheel down" ? -120 : 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &wheel);
    }
    QCOMPARE(combo->currentText(), shown);
    if (list == "bt") {
        // The choice stays where the key took it once the focus moves on.
        get<QWidget>(*w, "Command7")->setFocus(Qt::TabFocusReason);
        QCOMPARE(combo->currentText(), shown);
    }
}

// Going away moves the focus out of a list whose rule runs on focus loss: the rule runs while the
// window is still whole, not on one half destroyed.
void TstKeyboard::closesWithTheFocusInAList()
{
    auto w = makeWindow();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto *bt = get<QComboBox>(*w, "bt");
    bt->setFocus();
    QTRY_VERIFY(bt->hasFocus());
    w.reset();
}

QTEST_MAIN(TstKeyboard)
#include "tst_keyboard.moc"
