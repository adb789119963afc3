#pragma once
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <functional>

class QGroupBox;
class QLabel;
class FormBuilder;

// The borderless start-up picture; its 100 ms timer brings up the main window at tick 15 and
// closes the splash at tick 20.
class frmSplash : public QWidget
{
    Q_OBJECT
public:
    // `showMain` loads and shows the main window; it is called at most once.
    explicit frmSplash(std::function<void()> showMain, QWidget *parent = nullptr);
    ~frmSplash() override;

    int SplashTicks() const { return m_splashTicks; }
    QTimer &Timer1() { return m_timer1; }

    void Timer1_Timer();
    void Form_Click();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void Form_Activate();
    void showMainOnce();

    std::function<void()> m_showMain;
    bool m_mainShown = false;
    int m_splashTicks = 0;
    QTimer m_timer1;
    QPixmap m_picture;
    std::unique_ptr<FormBuilder> m_form;
    QGroupBox *m_frame1 = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_labURL = nullptr;
};
