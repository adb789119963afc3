#pragma once
#include "registers.h"
#include "services/modulelink.h"

#include <QList>
#include <QTimer>

// The simulated module's registers behind a ModuleLink: each request is answered from the event
// loop, and logged.
class SimLink : public ModuleLink
{
public:
    kvsim::Registers module;
    std::optional<std::uint8_t> box = 1;
    QObject context; // answers still queued when the link goes are dropped with it
    struct Request
    {
        char kind; // 'r' or 'w'
        std::uint16_t first;
        std::size_t count;
        bool multiple;
    };
    QList<Request> log;
    // Writes to this address are refused with an exception.
    int refuse = -1;
    // Writes to this address are confirmed but not kept (a module that ignores them).
    int ignore = -1;
    // Requests answered before the line goes silent; -1: all.
    int answers = -1;
    bool silent() const { return answers >= 0 && log.size() > answers; }

    bool portOpen() const override { return true; }
    bool scanRunning() const override { return false; }
    std::optional<std::uint8_t> station() const override { return box; }
    int transactionMs(std::uint16_t) const override { return 0; }
    void read(std::uint8_t, std::uint16_t first, std::uint16_t count, Traffic, ReadDone done) override
    {
        log.append({'r', first, count, false});
        std::vector<std::uint16_t> out;
        const kvsim::Exception e = module.read(3, first, count, out);
        if (silent()) {
            QTimer::singleShot(0, &context, [done] { done(std::nullopt, QStringLiteral("无应答")); });
            return;
        }
        QTimer::singleShot(0, &context, [done, e, out] {
            if (e == kvsim::Exception::None)
                done(out, QString());
            else
                done(std::nullopt, QStringLiteral("非法数据地址"));
        });
    }
    void write(std::uint8_t, std::uint16_t first, const std::vector<std::uint16_t> &words, bool multiple,
               WriteDone done) override
    {
        log.append({'w', first, words.size(), multiple});
        QString why;
        if (silent()) {
            QTimer::singleShot(0, &context, [done] { done(Written::NoAnswer, QStringLiteral("无应答")); });
            return;
        }
        if (first == refuse)
            why = QStringLiteral("非法数据值");
        else if (first != ignore && module.write(first, words).error != kvsim::Exception::None)
            why = QStringLiteral("非法数据值");
        QTimer::singleShot(0, &context,
                           [done, why] { done(why.isEmpty() ? Written::Confirmed : Written::Refused, why); });
    }
};
