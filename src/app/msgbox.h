#pragma once
#include <QString>
#include <functional>

class QWidget;

// Every message box of the tool goes through here, so tests can capture them.
enum class MsgIcon { NoIcon, Information, Warning, Critical, Question };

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

// A modal question with Yes and No (No the default); true for Yes. While a hook is set the question
// goes to it instead, and the answer is the one SetConfirmAnswer gave (Yes unless told).
bool Confirm(QWidget *parent, const QString &text, const QString &title = QString());
void SetConfirmAnswer(bool yes);

// While a hook is set, messages go to it instead of a modal box. Returns the previous hook.
using MessageHook = std::function<void(const ShownMessage &)>;
MessageHook SetMessageHook(MessageHook hook);
