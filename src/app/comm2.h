#pragma once
#include "app/widgethost.h"

#include <QWidget>

class frmMain;

// The second-port settings window. It has no channel of its own: its codes go into the main
// window's DataCase, its requests through the main window's SendCmd, and the main window decodes
// the replies into its lists while it is open.
class COMM2 : public QWidget, public WidgetHost
{
    Q_OBJECT
public:
    explicit COMM2(frmMain &main);

    void setDataCase(int code) override;
    void SendCmd(const QString &sCmd) override;
    QString stationPrefix() override;
    std::uint16_t restartGuard() const override;
    std::uint16_t commResetGuard() const override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    frmMain &m_main;
};
