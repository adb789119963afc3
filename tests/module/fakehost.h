#pragma once
#include "host.h"

#include <QHash>
#include <QStringList>

// A window without widgets: control texts and list selections by name, and what was sent or told.
class FakeHost : public ModuleHost
{
public:
    int dataCase = 0;
    QString station = QStringLiteral("01");
    QStringList sent;
    QStringList told;
    QHash<QString, QString> texts;
    QHash<QString, int> lists;

    void setDataCase(int code) override { dataCase = code; }
    void SendCmd(const QString &sCmd) override { sent << sCmd; }
    QString stationPrefix() override { return station; }
    void tell(const QString &text) override { told << text; }
    QString text(const char *control) const override { return texts.value(QString::fromLatin1(control)); }
    void setText(const char *control, const QString &text) override
    {
        texts[QString::fromLatin1(control)] = text;
    }
    int listIndex(const char *control) const override
    {
        return lists.value(QString::fromLatin1(control), -1);
    }

    // Runs the click handler of `button`; false when the group has no such button.
    bool click(const ModuleGroup &group, const QString &button)
    {
        for (const Operation &op : group.operations)
            if (QString::fromLatin1(op.button) == button) {
                op.click(*this);
                return true;
            }
        return false;
    }
    // Runs the decoder of the current code; false when it has none.
    bool decode(const ModuleGroup &group, const QByteArray &reply)
    {
        for (const Decoder &d : group.decoders)
            if (d.code == dataCase) {
                d.decode(*this, reply);
                return true;
            }
        return false;
    }
};
