#pragma once
#include "app/configlink.h"
#include "services/trendlink.h"

class frmMain;

// The main window's line for the trend, backup and restore: their requests go through the
// window's transaction queue like a click's, under reply codes no window decodes.
class WindowLink : public Trend::TrendLink, public ConfigLink
{
public:
    // Reply codes of their own: the answers fill no control.
    static constexpr int TrendCode = 900;
    static constexpr int ConfigCode = 901;

    explicit WindowLink(frmMain &window) : m_window(window) {}

    bool portOpen() const override;
    bool scanRunning() const override;
    std::optional<std::uint8_t> station() const override;
    void readRegisters(std::uint8_t station, std::uint16_t first, std::uint16_t count,
                       Trend::TrendLink::ReadDone done) override;
    int transactionMs(std::uint16_t count) const override;

    void read(std::uint8_t station, std::uint16_t first, std::uint16_t count,
              ConfigLink::ReadDone done) override;
    void write(std::uint8_t station, std::uint16_t first, const std::vector<std::uint16_t> &words,
               bool multiple, WriteDone done) override;

private:
    void readBlock(std::uint8_t station, std::uint16_t first, std::uint16_t count, int code, bool echo,
                   ConfigLink::ReadDone done);

    frmMain &m_window;
};
