#pragma once
#include "app/widgethost.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>

class ReplyDispatch;
class Transaction;

// The second-port settings window. It has no channel of its own: its requests go through the
// main window's transaction, which decodes their replies into this window's lists while it is open.
class COMM2 : public QWidget, public WidgetHost
{
    Q_OBJECT
public:
    COMM2(Transaction &transaction, ReplyDispatch &decoders, std::uint16_t restartGuard,
          std::uint16_t commResetGuard);
    ~COMM2() override;

    void setDataCase(int code) override { m_clickCode = code; }
    void SendCmd(const QByteArray &request) override;
    QString stationPrefix() override;
    std::uint16_t restartGuard() const override { return m_restartGuard; }
    std::uint16_t commResetGuard() const override { return m_commResetGuard; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void unbind();

    // The main window's; its decoders live while its transaction does.
    QPointer<Transaction> m_transaction;
    ReplyDispatch *m_decoders;
    std::uint16_t m_restartGuard;
    std::uint16_t m_commResetGuard;
    int m_clickCode = 0;
};
