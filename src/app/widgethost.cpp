#include "app/widgethost.h"

#include "app/formbuilder.h"
#include "app/msgbox.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <stdexcept>

namespace {
// Runs a list rule when the list (or the text field of an editable one) loses the focus.
class FocusLossFilter : public QObject
{
public:
    FocusLossFilter(QObject *parent, std::function<void()> run) : QObject(parent), m_run(std::move(run)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut) m_run();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_run;
};
} // namespace

int EffectiveIndex(const QComboBox *combo)
{
    if (!combo->isEditable()) return combo->currentIndex();
    const QString typed = combo->currentText();
    const int current = combo->currentIndex();
    if (current >= 0 && combo->itemText(current) == typed) return current;
    return combo->findText(typed, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

WidgetHost::WidgetHost(QWidget *window, double windowFontPt) : m_window(window), m_form(window, windowFontPt)
{
}

void WidgetHost::attach(const ModuleGroup &group)
{
    m_form.build(group.controls);
    for (const Operation &row : group.operations) {
        auto *button = m_form.get<QPushButton>(QString::fromLatin1(row.button));
        if (!button) throw std::logic_error(std::string("no button ") + row.button);
        QObject::connect(button, &QPushButton::clicked, m_window, [this, &row] { row.click(*this, row); });
    }
    for (const ListHook &hook : group.hooks) {
        auto *combo = m_form.get<QComboBox>(QString::fromLatin1(hook.list));
        if (!combo) throw std::logic_error(std::string("no list ") + hook.list);
        const auto run = [this, f = hook.run] { f(*this); };
        if (hook.events & ListEvent::Click) QObject::connect(combo, &QComboBox::activated, m_window, run);
        if (hook.events & ListEvent::TextChange)
            QObject::connect(combo, &QComboBox::currentTextChanged, m_window, run);
        if (hook.events & ListEvent::FocusLoss) {
            auto *filter = new FocusLossFilter(combo, run);
            combo->installEventFilter(filter);
            if (combo->lineEdit()) combo->lineEdit()->installEventFilter(filter);
        }
    }
}

QWidget *WidgetHost::widget(const char *name) const
{
    // A name no table of this window holds is a fault of the rows, not a user's: stop at once
    // rather than let a click do nothing.
    QWidget *w = m_form.find(QString::fromLatin1(name));
    if (!w)
        throw std::logic_error(std::string("no control ") + name + " in window " +
                               m_window->objectName().toStdString());
    return w;
}

void WidgetHost::tell(const QString &text)
{
    ShowMessage(m_window, text, MsgIcon::NoIcon);
}

QString WidgetHost::text(const char *name) const
{
    QWidget *w = widget(name);
    if (auto *edit = qobject_cast<QLineEdit *>(w)) return edit->text();
    if (auto *label = qobject_cast<QLabel *>(w)) return label->text();
    if (auto *combo = qobject_cast<QComboBox *>(w)) return combo->currentText();
    return QString();
}

void WidgetHost::setText(const char *name, const QString &value)
{
    QWidget *w = widget(name);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setText(value);
    else if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(value);
    else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        if (combo->isEditable())
            combo->setEditText(value);
        else
            combo->setCurrentIndex(combo->findText(value));
    }
}

int WidgetHost::listIndex(const char *name) const
{
    auto *combo = qobject_cast<QComboBox *>(widget(name));
    return combo ? EffectiveIndex(combo) : -1;
}

void WidgetHost::setListIndex(const char *name, int index)
{
    auto *combo = qobject_cast<QComboBox *>(widget(name));
    if (!combo) return;
    // A position beyond the last entry leaves no choice.
    const bool valid = index >= 0 && index < combo->count();
    combo->setCurrentIndex(valid ? index : -1);
    // Without a choice an editable list shows no text either, not even its start text.
    if (!valid && combo->isEditable()) combo->setEditText(QString());
}

void WidgetHost::setEnabled(const char *name, bool enabled)
{
    widget(name)->setEnabled(enabled);
}
