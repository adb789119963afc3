/*
 * Gives each test a fresh fake serial library, empty settings, captured messages and a ticking
 * clock, then clicks the window's buttons by object name.
 */
#include "windowfixture.h"

#include "app/formbuilder.h"
#include "settings/settings.h"
#include "virtualclock.h"

#include <QPushButton>
#include <QSettings>
#include <QTest>

void WindowFixture::setUpCase()
{
    InstallFontSubstitutes();
}

void WindowFixture::setUp(const QSet<int> &present)
{
    m_lib = LosingPComm();
    m_lib.present = present;
    m_messages.clear();
    SetMessageHook([this](const ShownMessage &m) { m_messages << m; });
    Settings::Open()->clear();
    VirtualClock::instance()->setTick(&m_tick);
}

void WindowFixture::tearDown()
{
    // The hook holds this and the clock a pointer to m_tick, so both are detached before the
    // fixture goes.
    SetMessageHook({});
    VirtualClock::instance()->setTick(nullptr);
}

std::unique_ptr<frmMain> WindowFixture::makeWindow()
{
    auto w = std::make_unique<frmMain>(m_lib, m_tick);
    w->show();
    return w;
}

void WindowFixture::click(frmMain &w, const char *name)
{
    auto *button = get<QPushButton>(w, name);
    // A missing button fails the test but returns from click only, so the caller runs on.
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}
