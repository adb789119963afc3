/*
 * Shows messages and questions in modal boxes, or passes them to a hook when one is set. Both
 * paths start from the same ShownMessage, so a hook receives the text, icon and title that the box
 * would show. The hook and the preset answer are shared by the whole process without a lock.
 */
#include "app/msgbox.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {
MessageHook &hook()
{
    // Created on first use, so a hook can be set even during static initialisation.
    static MessageHook h;
    return h;
}

bool &confirmAnswer()
{
    static bool yes = true;
    return yes;
}
} // namespace

QString AppTitle()
{
    return QCoreApplication::translate("App", "KV7310 调试软件");
}

void ShowMessage(QWidget *parent, const QString &text, MsgIcon icon, const QString &title)
{
    const ShownMessage msg{text, icon, title.isEmpty() ? AppTitle() : title};
    if (hook()) {
        hook()(msg);
        return;
    }
    const QMessageBox::Icon boxIcon = icon == MsgIcon::NoIcon        ? QMessageBox::NoIcon
                                      : icon == MsgIcon::Information ? QMessageBox::Information
                                      : icon == MsgIcon::Warning     ? QMessageBox::Warning
                                      : icon == MsgIcon::Question    ? QMessageBox::Question
                                                                     : QMessageBox::Critical;
    QMessageBox box(boxIcon, msg.title, msg.text, QMessageBox::Ok, parent);
    box.exec();
}

bool Confirm(QWidget *parent, const QString &text, const QString &title)
{
    const ShownMessage msg{text, MsgIcon::Question, title.isEmpty() ? AppTitle() : title};
    if (hook()) {
        hook()(msg);
        return confirmAnswer();
    }
    QMessageBox box(QMessageBox::Question, msg.title, msg.text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    // Escape or closing the box counts as No.
    return box.exec() == QMessageBox::Yes;
}

// The answer stays in force until the next call, even when the hook is changed.
void SetConfirmAnswer(bool yes)
{
    confirmAnswer() = yes;
}

MessageHook SetMessageHook(MessageHook h)
{
    // Returned so that the caller can put it back; an empty hook restores the real boxes.
    MessageHook previous = std::move(hook());
    hook() = std::move(h);
    return previous;
}
