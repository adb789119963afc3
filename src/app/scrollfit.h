#pragma once
#include <QObject>
#include <QRect>
#include <QSize>

class QMenuBar;
class QScrollArea;
class QWidget;

// Keeps a fixed-layout window whole on a screen too small for it: its controls move onto a page
// of the form's own size inside a scroll area, so every position stays as laid out, and the
// window takes no more than the screen has room for. Where the form fits, the window is the
// form's size and its controls stay where they are. The window never opens partly off the screen.
class ScrollFit : public QObject
{
public:
    enum class Frame {
        Fixed,   // the window is the form's size, unless the screen is smaller
        Sizable, // the user may resize it; it opens at the form's size where that fits
    };
    // `form`: the window's whole content, a menu bar at its top included. Call once the form is
    // built; a menu bar stays above the scroll area, every other child goes onto its page.
    ScrollFit(QWidget *window, QSize form, Frame frame);

    // The scroll area, once the screen has been too small for the form; nullptr before.
    QScrollArea *area() const { return m_area; }
    // The room the window may take, frame included: the available area of its screen.
    void fitInto(const QRect &available);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refit();
    void ensureArea();
    void placeArea();
    QMenuBar *menuBar() const;
    int menuHeight() const;
    QMargins frameMargins() const;

    QWidget *m_window;
    QSize m_form;
    Frame m_frame;
    QScrollArea *m_area = nullptr; // a child of the window
    // Once shown, the window is placed only when the screen's room changes.
    bool m_placed = false;
};
