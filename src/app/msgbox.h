#pragma once
#include <QString>
#include <functional>

class QWidget;

// Every message box of the tool goes through here, so tests can capture them.
enum class MsgIcon { NoIcon, Information, Warning, Critical };

struct ShownMessage
{
    QString text;
    MsgIcon icon;
    QString title;
};

// The title of boxes that name none of their own.
QString AppTitle();

// A modal box with an OK button and, unless asked for, no icon; an empty title shows AppTitle().
void ShowMessage(QWidget *parent, const QString &text, MsgIcon icon = MsgIcon::NoIcon,
                 const QString &title = QString());

// While a hook is set, messages go to it instead of a modal box. Returns the previous hook.
using MessageHook = std::function<void(const ShownMessage &)>;
MessageHook SetMessageHook(MessageHook hook);
