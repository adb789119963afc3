#pragma once
#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (a logout, kill, Ctrl-C in the terminal the tool was started from)
// end the tool as the close box does: every window closes, the main window closing its port, so
// the serial lock files go with it. Only one may exist; while it does, it owns those signals.
// Elsewhere than on Unix it does nothing.
class CloseOnSignals : public QObject
{
public:
    explicit CloseOnSignals(QObject *parent = nullptr);
    ~CloseOnSignals() override;

private:
    void closeAll();

    QSocketNotifier *m_notifier = nullptr;
};
