/*
 * Routes replies to decoders. Binding a group records its window and indexes the rows that have a
 * decoder by reply code; an answer from the attached master, or one judged by dispatch, then looks
 * up its code and runs that row's decoder on the host it was bound with. The table keeps plain
 * pointers to groups, rows and hosts, so a window must unbind before it goes away.
 */
#include "module/dispatch.h"

#include "transaction/transaction.h"

#include <cstdint>

void ReplyDispatch::attach(Transaction &master)
{
    QObject::connect(&master, &Transaction::replied, &master,
                     [this](const Transaction::Result &r) { decode(r.code, r.reply); });
}

void ReplyDispatch::bind(const ModuleGroup &group, ModuleHost &host)
{
    // Binding a group again replaces its old entries instead of listing it twice. A code that
    // another group already holds goes to the group bound last, since insert overwrites.
    unbind(group);
    m_groups.append({&group, &host});
    for (const Operation &row : group.operations)
        if (row.decode) m_decoders.insert(row.code, Binding{&host, &group, &row});
}

void ReplyDispatch::unbind(const ModuleGroup &group)
{
    m_groups.removeIf([&group](const auto &g) { return g.first == &group; });
    m_decoders.removeIf([&group](const auto &it) { return it.value().group == &group; });
}

void ReplyDispatch::unbind(const ModuleHost &host)
{
    m_groups.removeIf([&host](const auto &g) { return g.second == &host; });
    m_decoders.removeIf([&host](const auto &it) { return it.value().host == &host; });
}

bool ReplyDispatch::decode(int code, const QByteArray &reply) const
{
    const auto it = m_decoders.constFind(code);
    if (it == m_decoders.constEnd()) return false;
    it->row->decode(*it->host, *it->row, reply);
    return true;
}

ReplyMatch ReplyDispatch::dispatch(int code, const QByteArray &request, const QByteArray &received,
                                   const Credited &credited) const
{
    const ReplyMatch m = MatchReply(request, received);
    if (credited && (m.fit == ReplyFit::Good || m.fit == ReplyFit::Exception)) credited(m);
    // An exception answer carries no register data: decoding it would show its CRC as a value.
    if (m.fit == ReplyFit::Good) decode(code, m.reply);
    return m;
}

std::optional<ReplyDispatch::Binding> ReplyDispatch::rowOf(const QByteArray &frame) const
{
    // Station, function and the two register bytes are the least that can name a row.
    if (frame.size() < 4) return std::nullopt;
    const int function = static_cast<std::uint8_t>(frame[1]);
    const int reg = static_cast<std::uint8_t>(frame[2]) << 8 | static_cast<std::uint8_t>(frame[3]);
    for (const auto &[group, host] : m_groups)
        for (const Operation &row : group->operations) {
            // A row with a register count of 0 never matches.
            if (row.request.function != function || row.request.count == 0) continue;
            // Step 0 means one register; otherwise the four channels 0 to 3 are tried, so base 100
            // with step 2 matches 100, 102, 104 and 106.
            const int channels = row.request.step == 0 ? 1 : 4;
            for (int ch = 0; ch < channels; ++ch)
                if (RegisterOf(row.request, ch) == reg) return Binding{host, group, &row};
        }
    return std::nullopt;
}
