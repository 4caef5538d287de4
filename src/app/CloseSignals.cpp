#include "CloseSignals.h"

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qm {

namespace {

int g_pipe[2] = {-1, -1};
QPointer<QWidget> g_window;
volatile std::sig_atomic_t g_requested = 0;

void OnSignal(int) {
    g_requested = 1;
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[0], &byte, 1);
    errno = saved;
}

// Closes the modal windows one by one (each ends its own event loop), then the main window. A
// window that stays open (the clerk chose to keep an unsaved note) keeps the program open too.
void CloseWindows(int attempts) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != g_window && attempts > 0) {
        if (!modal->close()) return;
        QTimer::singleShot(0, qApp, [attempts] { CloseWindows(attempts - 1); });
        return;
    }
    if (g_window)
        g_window->close();
    else
        QCoreApplication::quit();
}

} // namespace

bool CloseRequested() {
    return g_requested != 0;
}

bool InstallCloseSignals(QWidget* mainWindow) {
    g_window = mainWindow;
    if (g_pipe[0] >= 0) return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) return false;
    ::fcntl(g_pipe[0], F_SETFL, ::fcntl(g_pipe[0], F_GETFL) | O_NONBLOCK);

    auto* notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char buffer[64];
        while (::read(g_pipe[1], buffer, sizeof buffer) > 0) {
        }
        CloseWindows(50);
    });
    ::fcntl(g_pipe[1], F_SETFL, ::fcntl(g_pipe[1], F_GETFL) | O_NONBLOCK);

    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool ok = true;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ok = ::sigaction(signal, &action, nullptr) == 0 && ok;
    return ok;
}

} // namespace qm
