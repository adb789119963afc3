#pragma once
#include "module/host.h"
#include "rtu/match.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <functional>
#include <optional>

class Transaction;

// The decoder table of the reply codes: which row decodes the reply to a code, into which
// window's controls. Each window binds its groups while it is open; a reply whose code has no
// bound decoder is only echoed.
class ReplyDispatch
{
public:
    // Every answer `master` credits to a request is decoded under the request's code, before the
    // monitor shows it. The table must outlive the master's last answer.
    void attach(Transaction &master);

    struct Binding
    {
        ModuleHost *host;
        const ModuleGroup *group;
        const Operation *row;
    };

    void bind(const ModuleGroup &group, ModuleHost &host);
    void unbind(const ModuleGroup &group);
    // Every group bound to `host` goes (the window is going).
    void unbind(const ModuleHost &host);

    // Runs the decoder bound to `code` over a reply credited to it; false when none is bound.
    bool decode(int code, const QByteArray &reply) const;
    // Judges `received` against `request` (the frame as written) and, when it is the request's
    // good answer, decodes it under `code`. `credited` runs first when the reply answers the
    // request (an exception too): a decoder may let other events run.
    using Credited = std::function<void(const ReplyMatch &)>;
    ReplyMatch dispatch(int code, const QByteArray &request, const QByteArray &received,
                        const Credited &credited = {}) const;

    // The bound row whose request `frame` is, by function and register (any channel); none when
    // no bound group sends it.
    std::optional<Binding> rowOf(const QByteArray &frame) const;

private:
    QHash<int, Binding> m_decoders;
    QList<std::pair<const ModuleGroup *, ModuleHost *>> m_groups;
};
