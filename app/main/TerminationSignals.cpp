/*
 * A handler for the three signals writes each signal's number as one byte into one end of a global
 * socket pair. A notifier on the other end wakes the event loop, and readPending drains the bytes
 * and emits Received once for each.
 */
#include "app/main/TerminationSignals.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace lumaroll {

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

// The socket pair's ends: the handler writes to [0], the notifier reads [1].
std::array<int, 2> gPipe = {-1, -1};

void onSignal(int number) {
    // Each of the three numbers fits in one byte; errno is restored so the code the signal
    // interrupted still sees its own value.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = write(gPipe[0], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // With non-blocking ends, the handler's write cannot stall, and readPending's loop stops once
    // read finds nothing left.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gPipe.data()) != 0) {
        throw std::runtime_error("Cannot watch for termination signals");
    }
    notifier_ = std::make_unique<QSocketNotifier>(gPipe[1], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readPending(); });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals) {
        sigaction(number, &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals() {
    for (const int number : kSignals) {
        std::signal(number, SIG_DFL);
    }
    notifier_.reset();
    close(gPipe[0]);
    close(gPipe[1]);
    gPipe = {-1, -1};
}

void TerminationSignals::readPending() {
    unsigned char byte = 0;
    while (read(gPipe[1], &byte, 1) == 1) {
        emit Received(byte);
    }
}

} // namespace lumaroll
