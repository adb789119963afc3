/*
 * Carries a Unix signal into the Qt event loop through a pipe: the handler writes a byte, a socket
 * notifier wakes on it, and closeAll() runs as ordinary code. The pipe and notifier are ready
 * before the handlers go in, and the handlers are removed before the pipe closes.
 */
#include "app/signals.h"

#include <QApplication>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// The handler only writes a byte; the event loop does the closing.
int g_pipe[2] = {-1, -1};

extern "C" void onSignal(int sig)
{
    // write() may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const char byte = static_cast<char>(sig);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

CloseOnSignals::CloseOnSignals(QObject *parent) : QObject(parent)
{
    if (::pipe(g_pipe) != 0) {
        qWarning("no pipe for the signal handler: SIGTERM ends the tool without closing its port");
        return;
    }
    // Non-blocking at both ends: a full pipe cannot hang the handler, and the draining read loop
    // ends once the pipe is empty.
    for (const int fd : g_pipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CloseOnSignals::closeAll);
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (const int sig : kSignals)
        ::sigaction(sig, &sa, nullptr);
}

CloseOnSignals::~CloseOnSignals()
{
    // No notifier means the pipe failed and no handler was installed.
    if (!m_notifier) return;
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (const int sig : kSignals)
        ::sigaction(sig, &sa, nullptr);
    delete m_notifier;
    for (int &fd : g_pipe) {
        ::close(fd);
        fd = -1;
    }
}

void CloseOnSignals::closeAll()
{
    // Emptied so the notifier does not fire again for the same bytes; several signals waiting
    // together close the windows once.
    char bytes[16];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    QApplication::closeAllWindows();
    // A window that is not up yet (the splash still showing) must not start the tool afresh.
    QCoreApplication::quit();
}

#else

CloseOnSignals::CloseOnSignals(QObject *parent) : QObject(parent) {}
CloseOnSignals::~CloseOnSignals() = default;
void CloseOnSignals::closeAll() {}

#endif
