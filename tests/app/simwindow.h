#pragma once
#include "app/comm2.h"
#include "app/frmmain.h"
#include "app/msgbox.h"
#include "rtu/codec.h"
#include "serial/qtpcomm.h"
#include "serial/tick.h"
#include "simprocess.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

// The real window and channel on a pseudo-terminal, against the simulated module, on the real
// clock, its message boxes captured: what the window's end-to-end tests share.
class SimWindowFixture
{
protected:
    // Once per test case: skipped unless the simulated module is built.
    static void setUpCase();
    // Before each test: no settings, boxes captured, a fresh module, window and open port.
    void setUp();
    void tearDown();

    template <class T> T *get(const char *name)
    {
        return m_window->findChild<T *>(QString::fromLatin1(name));
    }
    void click(const char *name) { QTest::mouseClick(get<QPushButton>(name), Qt::LeftButton); }
    QString text(const char *name) { return get<QLineEdit>(name)->text(); }
    // Sets a box's text, or a list's entry by "#index".
    void enter(const QString &control, const QString &value);
    // The text a box or a list shows.
    QString shown(const QString &control);
    // Clicks and waits until the module's answer has been echoed.
    void clickAndWaitEcho(const char *name) { clickAndWaitEcho(get<QPushButton>(name)); }
    void clickAndWaitEcho(QPushButton *button);
    QString monitor() { return get<QPlainTextEdit>("txtMonitor")->toPlainText(); }
    bool openPort(const char *baud);
    // A fresh module (with `extra` options), window and open port at 9600, station 1.
    void startModule(const QStringList &extra = {});
    bool reopenPort(const char *baud);
    // Waits until the module has logged a line holding `text` (a frame in hex, a note).
    bool simLogged(const QString &text, int times = 1) { return simLog().count(text) >= times; }
    template <class T> T *second(const char *name)
    {
        if (!m_window->comm2() || !m_window->comm2()->isVisible()) click("Command33");
        return m_window->comm2()->findChild<T *>(QString::fromLatin1(name));
    }
    static QString hexOf(const char *hex) { return GetHEXString(QByteArray::fromHex(hex)); }
    // The same with its CRC appended.
    static QString frameOf(const char *hex) { return GetHEXString(WithCRC(QByteArray::fromHex(hex))); }
    QString simLog()
    {
        QFile f(m_simLog);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    std::unique_ptr<SimProcess> m_sim;
    std::unique_ptr<QtPComm> m_lib;
    std::unique_ptr<frmMain> m_window;
    SystemTick m_tick;
    QList<ShownMessage> m_messages;
    QString m_simLog; // every frame the module received and sent
};
