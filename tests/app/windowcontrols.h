#pragma once
// The window's controls read and set by name, as the end-to-end tests drive them.
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace WindowControls {

// Sets a box's text, or a list's entry by "#index".
inline void Enter(const QWidget &window, const QString &control, const QString &value)
{
    if (auto *combo = window.findChild<QComboBox *>(control))
        combo->setCurrentIndex(value.mid(1).toInt());
    else
        window.findChild<QLineEdit *>(control)->setText(value);
}

// The text a box or a list shows.
inline QString Shown(const QWidget &window, const QString &control)
{
    if (auto *combo = window.findChild<QComboBox *>(control)) return combo->currentText();
    return window.findChild<QLineEdit *>(control)->text();
}

} // namespace WindowControls
