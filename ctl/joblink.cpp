/*
 * Carries a job's reads and writes over the blocking link. The exchange is over before read or
 * write returns, but its answer is queued on a zero timer and reaches the callback only when the
 * event loop runs, which WaitForJob sees to.
 */
#include "joblink.h"

#include "services/configjob.h"

#include <QEventLoop>
#include <QTimer>

std::optional<std::uint8_t> JobLink::station() const
{
    return std::uint8_t(m_link.line().station);
}

int JobLink::transactionMs(std::uint16_t) const
{
    return m_link.line().timeoutMs;
}

void JobLink::read(std::uint8_t station, std::uint16_t first, std::uint16_t count, Traffic, ReadDone done)
{
    m_link.setStation(station);
    std::vector<std::uint16_t> words;
    const bool ok = m_link.read(3, first, count, words);
    // The text is copied now, since another request may replace the link's error before the timer
    // fires.
    const QString why = ok ? QString() : m_link.error();
    QTimer::singleShot(0, &m_context, [done, ok, words, why] {
        if (ok)
            done(words, QString());
        else
            done(std::nullopt, why);
    });
}

// The unnamed flag has no effect here: Link::write gets only the address and the words.
void JobLink::write(std::uint8_t station, std::uint16_t first, const std::vector<std::uint16_t> &words, bool,
                    WriteDone done)
{
    m_link.setStation(station);
    const bool ok = m_link.write(first, words);
    // A reply that is none (an exception, a garbled frame) is the module's refusal; its read-back
    // tells what it holds.
    const Written w = ok                        ? Written::Confirmed
                      : m_link.lastWasNoReply() ? Written::NoAnswer
                                                : Written::Refused;
    const QString why = ok ? QString() : m_link.error();
    QTimer::singleShot(0, &m_context, [done, w, why] { done(w, why); });
}

QString WaitForJob(ConfigJob &job)
{
    QString error;
    QEventLoop loop;
    QObject::connect(&job, &ConfigJob::finished, &loop, [&](const QString &e) {
        error = e;
        loop.quit();
    });
    // A job that has already ended would not emit finished again, and the loop would never quit;
    // the error returned is then empty.
    if (job.running()) loop.exec();
    return error;
}
