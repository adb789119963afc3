#pragma once
#include "module/dispatch.h"
#include "module/groups.h"
#include "module/host.h"
#include "regmap/guards.h"
#include "rtu/codec.h"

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
// sent or told. Its buttons and lists are those of `groups` (the main window's by default).
class FakeHost : public ModuleHost
{
public:
    explicit FakeHost(std::span<const ModuleGroup *const> groups = AllGroups()) : m_groups(groups) {}

    int dataCase = 0;
    QString station = QStringLiteral("01");
    QStringList sent;
    QStringList told;
    QHash<QString, QString> texts;
    QHash<QString, int> lists;
    QSet<QString> disabled;
    std::uint16_t restart = Guards::DefaultRestart;
    std::uint16_t commReset = Guards::DefaultCommReset;

    void setDataCase(int code) override { dataCase = code; }
    void SendCmd(const QByteArray &request) override
    {
        sent << GetHEXString(request);
    } // as the monitor shows it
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
    // As a real list: a position beyond its last entry leaves no choice.
    void setListIndex(const char *control, int index) override
    {
        const int n = entries(control);
        lists[QString::fromLatin1(control)] = n >= 0 && index >= n ? -1 : index;
    }
    void setEnabled(const char *control, bool enabled) override
    {
        if (enabled)
            disabled.remove(QString::fromLatin1(control));
        else
            disabled.insert(QString::fromLatin1(control));
    }
    std::uint16_t restartGuard() const override { return restart; }
    std::uint16_t commResetGuard() const override { return commReset; }

    // The row of `button` in this window's groups; nullptr when there is none.
    const Operation *row(const QString &button) const
    {
        for (const ModuleGroup *group : m_groups)
            for (const Operation &op : group->operations)
                if (QString::fromLatin1(op.button) == button) return &op;
        return nullptr;
    }
    // The row that decodes reply code `code`; nullptr when there is none.
    const Operation *decoderOf(int code) const
    {
        for (const ModuleGroup *group : m_groups)
            for (const Operation &op : group->operations)
                if (op.decode && op.code == code) return &op;
        return nullptr;
    }
    // How many entries list `control` has in its control table; -1 when it has none there.
    int entries(const char *control) const
    {
        for (const ModuleGroup *group : m_groups)
            for (const ControlRow &c : group->controls)
                if (c.kind == Kind::Combo && qstrcmp(c.name, control) == 0)
                    return c.items ? int(QString::fromUtf8(c.items).split(u'|').size()) : 0;
        return -1;
    }

    // Runs the click handler of `button`; false when no group has such a button.
    bool click(const QString &button)
    {
        const Operation *op = row(button);
        if (!op) return false;
        op->click(*this, *op);
        return true;
    }
    // The window's decoder table, its groups bound to this host.
    ReplyDispatch dispatch()
    {
        ReplyDispatch d;
        for (const ModuleGroup *group : m_groups)
            d.bind(*group, *this);
        return d;
    }
    // Runs the decoder the table binds to the current code, over a reply credited to it; false
    // when it has none.
    bool decode(const QByteArray &reply) { return dispatch().decode(dataCase, reply); }
    // Runs the rule `list` runs on `event`, as the window does; false when there is none.
    bool listEvent(const char *list, unsigned event)
    {
        for (const ModuleGroup *group : m_groups)
            for (const ListHook &hook : group->hooks)
                if (qstrcmp(hook.list, list) == 0 && (hook.events & event)) {
                    hook.run(*this);
                    return true;
                }
        return false;
    }

private:
    std::span<const ModuleGroup *const> m_groups;
};
