#include "stopsignal.h"

#include "cli.h"
#include "files/safewrite.h"

#include <QCoreApplication>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_wakeFd = -1;
volatile std::sig_atomic_t g_stop = 0;

void onStop(int signal)
{
    g_stop = signal;
    if (g_wakeFd >= 0) {
        const char c = 1;
        [[maybe_unused]] const ssize_t n = ::write(g_wakeFd, &c, 1);
    }
}

} // namespace

StopSignal::~StopSignal()
{
    g_wakeFd = -1;
    if (m_read >= 0) ::close(m_read);
    if (m_write >= 0) ::close(m_write);
}

bool StopSignal::install(QString &error)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = QCoreApplication::translate("Ctl", "无法等待中断信号: ") + SystemError();
        return false;
    }
    m_read = fds[0];
    m_write = fds[1];
    g_wakeFd = m_write;
    struct sigaction sa = {};
    sa.sa_handler = onStop;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    return true;
}

int StopSignal::received()
{
    return g_stop;
}

int StopSignal::exitCode()
{
    return g_stop == SIGINT ? Exit::Interrupted : 128 + static_cast<int>(g_stop);
}
