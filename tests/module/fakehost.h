#pragma once
#include "groups.h"
#include "host.h"

#include <QHash>
#include <QSet>
#include <QStringList>

// A function-03 reply carrying `dataHex`, with a dummy CRC: the decoders never look at it.
inline QByteArray Reply03(const char *dataHex)
{
    const QByteArray data = QByteArray::fromHex(dataHex);
    return QByteArray::fromHex("0103") + char(data.size()) + data + QByteArray::fromHex("0000");
}

// A window without widgets: control texts, list selections and enables by name, and what was
// sent or told.
class FakeHost : public ModuleHost
{
public:
    int dataCase = 0;
    QString station = QStringLiteral("01");
    QStringList sent;
    QStringList told;
    QHash<QString, QString> texts;
    QHash<QString, int> lists;
    QSet<QString> disabled;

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
    void setListIndex(const char *control, int index) override
    {
        lists[QString::fromLatin1(control)] = index;
    }
    void setEnabled(const char *control, bool enabled) override
    {
        if (enabled)
            disabled.remove(QString::fromLatin1(control));
        else
            disabled.insert(QString::fromLatin1(control));
    }

    // The row of `button` in any group of the main window; nullptr when there is none.
    static const Operation *row(const QString &button)
    {
        for (const ModuleGroup *group : AllGroups())
            for (const Operation &op : group->operations)
                if (QString::fromLatin1(op.button) == button) return &op;
        return nullptr;
    }
    // The row that decodes reply code `code`; nullptr when there is none.
    static const Operation *decoderOf(int code)
    {
        for (const ModuleGroup *group : AllGroups())
            for (const Operation &op : group->operations)
                if (op.decode && op.code == code) return &op;
        return nullptr;
    }

    // Runs the click handler of `button`; false when no group has such a button.
    bool click(const QString &button)
    {
        const Operation *op = row(button);
        if (!op) return false;
        op->click(*this, *op);
        return true;
    }
    // Runs the decoder of the current code; false when it has none.
    bool decode(const QByteArray &reply)
    {
        const Operation *op = decoderOf(dataCase);
        if (!op) return false;
        op->decode(*this, *op, reply);
        return true;
    }
};
