#include "app/scrollfit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace {
// A frame the window manager has not drawn yet: a title bar and thin borders.
constexpr QMargins kGuessedFrame(4, 30, 4, 4);
} // namespace

ScrollFit::ScrollFit(QWidget *window, QSize form, Frame frame)
    : QObject(window), m_window(window), m_form(form), m_frame(frame)
{
    window->installEventFilter(this);
    fitInto(window->screen() ? window->screen()->availableGeometry() : QRect(QPoint(0, 0), form));
}

void ScrollFit::ensureArea()
{
    if (m_area) return;
    // The page is inside the window before the controls move, so Tab keeps its order.
    QList<QWidget *> chain;
    for (QWidget *w = m_window->nextInFocusChain(); w && w != m_window; w = w->nextInFocusChain())
        chain << w;
    QWidget *focus = m_window->focusWidget();
    const QList<QWidget *> children = m_window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // A menu bar stays on the window, above the area; the page starts at its foot.
    const int top = menuHeight();

    m_area = new QScrollArea(m_window);
    m_area->setObjectName(QStringLiteral("formArea"));
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setFocusPolicy(Qt::NoFocus);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("formPage"));
    page->setFixedSize(m_form - QSize(0, top));
    m_area->setWidget(page);
    for (QWidget *child : children) {
        if (child->isWindow() || qobject_cast<QMenuBar *>(child)) continue;
        const QRect place = child->geometry();
        const bool hidden = child->isHidden();
        child->setParent(page);
        child->setGeometry(place.translated(0, -top));
        child->setHidden(hidden);
    }
    placeArea();
    m_area->show();
    for (qsizetype i = 1; i < chain.size(); ++i)
        if (chain[i - 1]->window() == m_window && chain[i]->window() == m_window)
            QWidget::setTabOrder(chain[i - 1], chain[i]);
    if (focus && focus->window() == m_window) focus->setFocus(Qt::OtherFocusReason);
}

QMenuBar *ScrollFit::menuBar() const
{
    return m_window->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly);
}

int ScrollFit::menuHeight() const
{
    const QMenuBar *bar = menuBar();
    return bar && !bar->isHidden() ? bar->geometry().bottom() + 1 : 0;
}

void ScrollFit::placeArea()
{
    if (!m_area) return;
    const int top = menuHeight();
    if (QMenuBar *bar = menuBar()) bar->resize(m_window->width(), bar->height());
    m_area->setGeometry(0, top, m_window->width(), m_window->height() - top);
}

QMargins ScrollFit::frameMargins() const
{
    const QWindow *handle = m_window->windowHandle();
    return handle && m_window->isVisible() ? handle->frameMargins() : kGuessedFrame;
}

void ScrollFit::fitInto(const QRect &available)
{
    const QMargins frame = frameMargins();
    const QSize room = available.marginsRemoved(frame).size();
    const int bar = m_window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_window);
    // A bar for one direction takes room from the other.
    const bool needV = m_form.height() > room.height();
    const bool needH = m_form.width() + (needV ? bar : 0) > room.width();
    const bool needV2 = needV || m_form.height() + (needH ? bar : 0) > room.height();
    const QSize full(m_form.width() + (needV2 ? bar : 0), m_form.height() + (needH ? bar : 0));
    const QSize size(std::min(full.width(), room.width()), std::min(full.height(), room.height()));
    const bool fits = !needV2 && !needH;

    if (!fits) ensureArea();
    if (fits && m_frame == Frame::Fixed) {
        m_window->setFixedSize(m_form);
    } else if (m_frame == Frame::Fixed) {
        // Too small a screen: the window may be resized, up to the size that shows the whole form.
        m_window->setMinimumSize(QSize(std::min(size.width(), 160), std::min(size.height(), 120)));
        m_window->setMaximumSize(full);
        m_window->resize(size);
    } else if (!fits || !m_placed) {
        m_window->resize(fits ? m_form : size);
    }
    placeArea();

    // Centred on a window that has not been shown; afterwards only pulled back inside the room.
    QRect outer(m_window->pos(),
                m_window->size() + QSize(frame.left() + frame.right(), frame.top() + frame.bottom()));
    if (!m_placed && m_frame == Frame::Fixed) outer.moveCenter(available.center());
    outer.moveLeft(std::clamp(outer.left(), available.left(),
                              std::max(available.left(), available.right() + 1 - outer.width())));
    outer.moveTop(std::clamp(outer.top(), available.top(),
                             std::max(available.top(), available.bottom() + 1 - outer.height())));
    if (outer.topLeft() != m_window->pos()) m_window->move(outer.topLeft());
}

void ScrollFit::refit()
{
    if (const QScreen *screen = m_window->screen()) fitInto(screen->availableGeometry());
    m_placed = true;
}

bool ScrollFit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Resize:
            placeArea();
            break;
        case QEvent::Show:
            // The frame's true size is known once the window is on the screen.
            QTimer::singleShot(0, this, &ScrollFit::refit);
            if (QWindow *handle = m_window->windowHandle())
                connect(handle, &QWindow::screenChanged, this, &ScrollFit::refit, Qt::UniqueConnection);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
