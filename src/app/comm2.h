#pragma once
#include <QWidget>

class frmMain;

// The second-port settings window; it works through the main window's request cycle.
class COMM2 : public QWidget
{
    Q_OBJECT
public:
    explicit COMM2(frmMain &main);

private:
    [[maybe_unused]] frmMain &m_main; // its operations act on the main window
};
