#pragma once
#include "app/comm2.h"
#include "app/frmmain.h"
#include "app/msgbox.h"
#include "fakepcomm.h"
#include "serial/ccomm.h"

#include <QList>
#include <QPlainTextEdit>
#include <QSet>
#include <QString>
#include <memory>

// A serial library whose open port can vanish under the channel.
class LosingPComm : public FakePComm
{
public:
    bool lost = false;
    int sio_read(int port, char *buf, int len) override
    {
        if (lost && open.contains(port)) return sio::PortLost;
        return FakePComm::sio_read(port, buf, len);
    }
};

// The main window driven by clicks against a serial library that exists only in the test, on the
// virtual clock, its message boxes captured instead of shown: what the window's tests share.
class WindowFixture
{
protected:
    // Once per test case: the faces that draw the texts decide their sizes, as at start-up.
    static void setUpCase();
    // Before each test: the ports `present`, no settings, boxes captured, the virtual clock ticking.
    void setUp(const QSet<int> &present);
    void tearDown();

    std::unique_ptr<frmMain> makeWindow();
    template <class T> T *get(frmMain &w, const char *name)
    {
        return w.findChild<T *>(QString::fromLatin1(name));
    }
    void click(frmMain &w, const char *name);
    QString monitor(frmMain &w) { return get<QPlainTextEdit>(w, "txtMonitor")->toPlainText(); }
    // A control of the second-port window, which opens it first.
    template <class T> T *second(frmMain &w, const char *name)
    {
        if (!w.comm2() || !w.comm2()->isVisible()) click(w, "Command33");
        return w.comm2()->findChild<T *>(QString::fromLatin1(name));
    }
    // Waits until the reply handed to the channel has been taken and judged.
    bool replyTaken(frmMain &w)
    {
        return m_lib.toRead.isEmpty() && w.oComm()->DataLen() == 0 && !w.Timer1().isActive();
    }

    LosingPComm m_lib;
    FakeTick m_tick; // read off the virtual clock
    QList<ShownMessage> m_messages;
};
