#pragma once
#include "link.h"
#include "services/modulelink.h"

#include <QObject>

// kv7310ctl's line as the services see it: each request is carried out at once on the blocking
// link and told from the event loop, as a window's queue would tell it.
class JobLink : public ModuleLink
{
public:
    explicit JobLink(Link &link) : m_link(link) {}

    bool portOpen() const override { return true; }
    bool scanRunning() const override { return false; }
    std::optional<std::uint8_t> station() const override;
    int transactionMs(std::uint16_t count) const override;
    void read(std::uint8_t station, std::uint16_t first, std::uint16_t count, Traffic traffic,
              ReadDone done) override;
    void write(std::uint8_t station, std::uint16_t first, const std::vector<std::uint16_t> &words,
               bool multiple, WriteDone done) override;

private:
    Link &m_link;
    QObject m_context; // answers still queued when the link goes are dropped with it
};

class ConfigJob;
// Runs the event loop until `job` has finished; its error.
QString WaitForJob(ConfigJob &job);
