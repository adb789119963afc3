/*
 * Puts one shared event filter on the push buttons a window has at the time of the call; a button
 * added later is not covered.
 */
#include "app/returnkey.h"

#include <QKeyEvent>
#include <QPushButton>

namespace {

class ReturnPresses : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        // The keypad's Enter carries KeypadModifier and still counts; with Ctrl, Shift or Alt the
        // key passes on untouched.
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        auto *button = qobject_cast<QPushButton *>(watched);
        if (!button || !button->isEnabled()) return false;
        // A key held down repeats: one request per press, not a flood on the line.
        if (!key->isAutoRepeat()) button->click();
        // Repeats are swallowed too, so they don't travel on to the parent.
        return true;
    }
};

} // namespace

void PressButtonsOnReturn(QWidget *window)
{
    auto *filter = new ReturnPresses(window);
    for (QPushButton *button : window->findChildren<QPushButton *>())
        button->installEventFilter(filter);
}
