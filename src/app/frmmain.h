#pragma once
#include "comm2.h"
#include "host.h"

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

class cComm;
class FormBuilder;
class PComm;
class TickSource;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

// The working window: port panel, station address, monitor and the module operations' frames.
class frmMain : public QWidget, public ModuleHost
{
    Q_OBJECT
public:
    frmMain(PComm &lib, TickSource &tick, QWidget *parent = nullptr);
    ~frmMain() override;

    // Sent and received frames are echoed while true.
    bool AllowMonitor = false;
    // The reply code of the awaited answer.
    int DataCase = 0;
    // The last reply taken from the channel.
    QByteArray ReplyBytes;

    void SendCmd(const QString &sCmd) override;
    void SetButtonState();
    void AppendMonitor(const QString &text);
    // -2048 and the like: the signed word of two reply bytes.
    void byte_to_Integer(float &result, std::uint8_t high, std::uint8_t low) const;

    cComm *oComm() const { return m_oComm.get(); }
    QTimer &Timer1() { return m_timer1; }
    QWidget *control(const QString &name) const;
    COMM2 *comm2() const { return m_comm2; }

    // ModuleHost
    void setDataCase(int code) override { DataCase = code; }
    QString stationPrefix() override;
    void tell(const QString &text) override;
    QString text(const char *control) const override;
    void setText(const char *control, const QString &text) override;
    int listIndex(const char *control) const override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void Form_Unload();
    void cmdOpenPort_Click();
    void cmdClosePort_Click();
    void Command23_Click();
    void Command33_Click();
    void oComm_OnComm();
    void oComm_PortLost();
    void Timer1_Timer();
    void ProcessReply();
    void addGroup(const ModuleGroup &group);
    void setLineSettingsEnabled(bool enabled);

    template <class T> T *ctl(const char *name) const;

    TickSource &m_tick;
    PComm &m_lib;
    std::unique_ptr<FormBuilder> m_form;
    std::unique_ptr<cComm> m_oComm;
    QTimer m_timerPCComm;
    QTimer m_timer1;
    QHash<int, void (*)(ModuleHost &, const QByteArray &)> m_decoders;
    QPointer<COMM2> m_comm2;
    bool m_unloaded = false;
};
