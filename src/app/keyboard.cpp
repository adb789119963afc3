#include "app/keyboard.h"

#include "app/returnkey.h"
#include "app/taborder.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QWheelEvent>

namespace {

// The longest list of the tool is the port list, COM1 to COM100; the popup keeps to the screen.
constexpr int kAllEntries = 100;

class Stepper : public QObject
{
public:
    explicit Stepper(QComboBox *list) : QObject(list), m_list(list) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        int direction = 0;
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->modifiers() & Qt::AltModifier) return false; // Alt+Down opens the list
            if (key->key() == Qt::Key_Down) direction = 1;
            if (key->key() == Qt::Key_Up) direction = -1;
        } else if (event->type() == QEvent::Wheel) {
            const int dy = static_cast<QWheelEvent *>(event)->angleDelta().y();
            direction = dy < 0 ? 1 : dy > 0 ? -1 : 0;
        }
        if (direction == 0 || !m_list->isEnabled()) return false;
        step(direction);
        return true;
    }

private:
    void step(int direction)
    {
        for (int i = m_list->currentIndex() + direction; i >= 0 && i < m_list->count(); i += direction) {
            m_list->setCurrentIndex(i);
            // As a choice by key: the list's rules run as for one made in the list.
            emit m_list->activated(i);
            emit m_list->textActivated(m_list->itemText(i));
            if (m_list->currentIndex() == i) return;
        }
    }

    QComboBox *m_list;
};

} // namespace

void SetUpKeyboard(QWidget *window, const QStringList &reading, const char *startFocus)
{
    SetReadingOrder(window, reading);
    PressButtonsOnReturn(window);
    for (QComboBox *list : window->findChildren<QComboBox *>())
        list->setMaxVisibleItems(kAllEntries);
    // Tab in the monitor moves on; the monitor never needed a tab character.
    for (QPlainTextEdit *box : window->findChildren<QPlainTextEdit *>())
        box->setTabChangesFocus(true);
    QWidget *first = startFocus ? window->findChild<QWidget *>(QString::fromLatin1(startFocus)) : nullptr;
    if (!first) {
        const QList<QWidget *> chain = ReadingChain(window, reading);
        if (!chain.isEmpty()) first = chain.first();
    }
    if (first) first->setFocus(Qt::OtherFocusReason);
}

void StepOverRefusedEntries(QComboBox *list)
{
    list->installEventFilter(new Stepper(list));
}
