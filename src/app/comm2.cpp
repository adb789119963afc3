#include "app/comm2.h"

#include "app/formbuilder.h"
#include "app/keyboard.h"
#include "app/scrollfit.h"
#include "app/sendrequest.h"
#include "module/dispatch.h"
#include "module/groups.h"
#include "transaction/transaction.h"

#include <QCloseEvent>

COMM2::COMM2(Transaction &transaction, ReplyDispatch &decoders, std::uint16_t restartGuard,
             std::uint16_t commResetGuard)
    : QWidget(nullptr, Qt::Window), WidgetHost(this, 9), m_transaction(&transaction), m_decoders(&decoders),
      m_restartGuard(restartGuard), m_commResetGuard(commResetGuard)
{
    setObjectName(QStringLiteral("COMM2"));
    setWindowTitle(QStringLiteral("Form1"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(FormBuilder::px(3405), FormBuilder::px(3060));
    for (const ModuleGroup *group : SecondPortGroups()) {
        attach(*group);
        decoders.bind(*group, *this);
    }
    new ScrollFit(this, size(), ScrollFit::Frame::Sizable);
    SetUpKeyboard(this, {});
}

COMM2::~COMM2()
{
    unbind();
    hide(); // as the main window: the lists' focus-loss rules run while the window is whole
}

void COMM2::closeEvent(QCloseEvent *event)
{
    // The lists go with the window: a reply that completes later is only echoed.
    unbind();
    event->accept();
}

void COMM2::unbind()
{
    if (m_transaction) m_decoders->unbind(*this);
}

void COMM2::SendCmd(const QByteArray &request)
{
    const int code = m_clickCode;
    m_clickCode = 0;
    if (m_transaction) SendRequest(this, *m_transaction, *m_decoders, code, request);
}

QString COMM2::stationPrefix()
{
    return QStringLiteral("00"); // every request of this window goes to station 00
}
