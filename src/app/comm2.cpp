#include "app/comm2.h"

#include "app/formbuilder.h"
#include "app/frmmain.h"
#include "module/groups.h"

#include <QCloseEvent>

COMM2::COMM2(frmMain &main) : QWidget(nullptr, Qt::Window), WidgetHost(this, 9), m_main(main)
{
    setObjectName(QStringLiteral("COMM2"));
    setWindowTitle(QStringLiteral("Form1"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(FormBuilder::px(3405), FormBuilder::px(3060));
    for (const ModuleGroup *group : SecondPortGroups()) {
        attach(*group);
        m_main.registerDecoders(*group, this);
    }
}

void COMM2::closeEvent(QCloseEvent *event)
{
    // The lists go with the window: a reply that completes later is only echoed.
    for (const ModuleGroup *group : SecondPortGroups())
        m_main.registerDecoders(*group, nullptr);
    event->accept();
}

void COMM2::setDataCase(int code)
{
    m_main.setDataCase(code);
}

void COMM2::SendCmd(const QString &sCmd)
{
    m_main.SendCmd(sCmd);
}

QString COMM2::stationPrefix()
{
    return QStringLiteral("00"); // every request of this window goes to station 00
}

std::uint16_t COMM2::restartGuard() const
{
    return m_main.restartGuard();
}

std::uint16_t COMM2::commResetGuard() const
{
    return m_main.commResetGuard();
}
