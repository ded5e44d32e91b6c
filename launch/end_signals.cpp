/*
 * Turns the end signals into a flag that ordinary code polls, and later ends the process by the
 * signal itself.
 */
#include "launch/end_signals.h"

#include <csignal>
#include <cstdlib>

namespace launch {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t g_caught = 0;

void RecordSignal(int signalNumber) { g_caught = signalNumber; }

}  // namespace

void CatchEndSignals()
{
    struct sigaction action {};
    action.sa_handler = RecordSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (const int signalNumber : kEndSignals) {
        sigaction(signalNumber, &action, nullptr);
    }
}

int CaughtEndSignal() { return g_caught; }

void DieBySignal(int signalNumber)
{
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
    // Reached only if the raise did not end the process, as when the signal is blocked; SIGTERM
    // then exits with 128 + 15 = 143.
    std::_Exit(128 + signalNumber);
}

}  // namespace launch
