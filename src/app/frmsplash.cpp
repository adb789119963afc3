#include "app/frmsplash.h"

#include "app/formbuilder.h"
#include "app/modopenfile.h"
#include "app/module1.h"
#include "lang/language.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {
// clang-format off
const ControlRow kSplash[] = {
    {Kind::Frame, "Frame1", nullptr, QT_TRANSLATE_NOOP("Form", "版权信息"), 0, 9630, 12030, 1005, 9},
    {Kind::Label, "Label1", "Frame1", "", 135, 270, 7260, 285, 9},
    {Kind::Label, "labURL", "Frame1", "", 5190, 540, 2160, 180, 9, Look::Right | Look::AutoSize},
};
// clang-format on
constexpr int kShowMainTick = 15;
constexpr int kCloseTick = 20;
} // namespace

frmSplash::frmSplash(std::function<void()> showMain, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_showMain(std::move(showMain))
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(FormBuilder::px(12015), FormBuilder::px(10680));
    // The picture's captions are drawn into it: one picture per language.
    m_picture.load(Language::Current() == Language::Lang::English ? QStringLiteral(":/assets/splash-en.jpg")
                                                                  : QStringLiteral(":/assets/splash.jpg"));

    m_form = std::make_unique<FormBuilder>(this, 9);
    m_form->build(kSplash);
    m_frame1 = m_form->get<QGroupBox>(QStringLiteral("Frame1"));
    m_label1 = m_form->get<QLabel>(QStringLiteral("Label1"));
    m_labURL = m_form->get<QLabel>(QStringLiteral("labURL"));
    m_frame1->setMouseTracking(true);
    m_labURL->setMouseTracking(true);
    m_frame1->installEventFilter(this);
    m_labURL->installEventFilter(this);
    m_labURL->setCursor(Qt::PointingHandCursor);

    m_timer1.setObjectName(QStringLiteral("Timer1"));
    m_timer1.setTimerType(Qt::PreciseTimer);
    m_timer1.setInterval(100);
    connect(&m_timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);

    Form_Load();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

frmSplash::~frmSplash() = default;

void frmSplash::Form_Load()
{
    m_label1->setText(QCoreApplication::translate("App", "KV7310 温度模拟量混合变送模块调试软件 Oxbenton") +
                      QStringLiteral(" ") + QStringLiteral("V1.0"));
    m_labURL->setText(Settings::MakerUrl());
    // Right-aligned and sized to its text: the right edge stays where the layout puts it.
    const QRect place = m_labURL->geometry();
    const int width = m_labURL->sizeHint().width();
    m_labURL->setGeometry(place.right() + 1 - width, place.top(), width,
                          std::max(place.height(), m_labURL->sizeHint().height()));
}

void frmSplash::Form_Activate()
{
    // Re-arming a running timer would restart its interval; only the enabled state changes.
    if (!Module1::IsStartup)
        m_timer1.stop();
    else if (!m_timer1.isActive())
        m_timer1.start();
}

void frmSplash::Timer1_Timer()
{
    ++m_splashTicks;
    if (m_splashTicks == kShowMainTick) {
        Module1::IsStartup = false;
        showMainOnce();
        // The timer's next tick was due from this tick's start: after a slow load it would come at
        // once. Counting anew from the end of the load keeps the splash up for half a second more.
        if (m_timer1.isActive()) m_timer1.start();
    }
    if (m_splashTicks == kCloseTick) {
        m_timer1.stop();
        m_splashTicks = 0;
        close();
    }
}

void frmSplash::Form_Click()
{
    m_timer1.stop();
    // A click before the main window came up must not leave the user with no window at all.
    if (!m_mainShown) {
        Module1::IsStartup = false;
        showMainOnce();
    }
    close();
}

void frmSplash::showMainOnce()
{
    if (m_mainShown) return;
    m_mainShown = true;
    if (m_showMain) m_showMain();
}

void frmSplash::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!m_picture.isNull()) painter.drawPixmap(0, 0, m_picture);
}

void frmSplash::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the picture counts; the copyright frame and its labels pass their clicks up to here.
    if (event->button() == Qt::LeftButton && !childAt(event->position().toPoint())) Form_Click();
}

void frmSplash::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Form_Activate(); // a window manager may never activate a splash window
}

bool frmSplash::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate) Form_Activate();
    return QWidget::event(event);
}

bool frmSplash::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        QPalette pal = m_labURL->palette();
        pal.setColor(QPalette::WindowText, watched == m_labURL ? QColor(0, 0, 255) : QColor(0, 0, 0));
        m_labURL->setPalette(pal);
        if (watched == m_labURL) return true; // not passed on to the frame, which would turn it black
    } else if (watched == m_labURL && event->type() == QEvent::MouseButtonRelease) {
        ModOpenFile::ShellOpen(m_labURL->text(), QString(), ModOpenFile::ShowNoActivate);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
