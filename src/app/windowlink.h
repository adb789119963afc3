#pragma once
#include "services/modulelink.h"
#include "services/writenotes.h"
#include "transaction/transaction.h"

#include <QString>
#include <memory>

class QObject;
class Transaction;
class PortLine;

// The main window's line for the services: their requests go through the window's transaction
// queue like a click's, under reply codes no window decodes.
class WindowLink : public ModuleLink
{
public:
    // Reply codes of their own: the answers fill no control.
    static constexpr int TrendCode = 900;
    static constexpr int ConfigCode = 901;

    // What the link reads of the window.
    struct Window
    {
        Transaction &transaction;
        std::function<const PortLine *()> line;
        std::function<bool()> scanning;
        std::function<QString()> stationText; // the station box
        QObject *context;                     // refusals are told from the event loop while it lives
    };
    explicit WindowLink(Window window) : m_window(std::move(window)) {}

    bool portOpen() const override;
    bool scanRunning() const override;
    std::optional<std::uint8_t> station() const override;
    int transactionMs(std::uint16_t count) const override;
    void setWriteNote(WriteNote note) override { m_note = std::move(note); }

    // Every request of the window that ended: a write becomes a mark of the trend, a read tells
    // what a later write changes. The restore's own writes are one mark, `note`d at its end.
    void requestEnded(const Transaction::Result &result);
    void note(const QString &text);
    // Drops every request that waits, as the line has gone: a backup or restore under way tells
    // `reason` instead of a cancel the user never made.
    void dropAll(const QString &reason);
    void read(std::uint8_t station, std::uint16_t first, std::uint16_t count, Traffic traffic,
              ReadDone done) override;
    void write(std::uint8_t station, std::uint16_t first, const std::vector<std::uint16_t> &words,
               bool multiple, WriteDone done) override;

private:
    Window m_window;
    WriteNote m_note;
    Trend::WriteNotes m_writes;
    // Shared with the requests' callbacks, which the transaction may run after the link is gone.
    std::shared_ptr<QString> m_dropped = std::make_shared<QString>();
};
