// SIGTERM, SIGINT and SIGHUP taken as a request to end the run: the handler
// only records the signal, and the launcher ends the run at its next check,
// outside the handler, where its files can be written whole. The process
// then dies by the signal, so that its parent sees how it ended.
#pragma once

namespace launch {

// Installs the recording handler for the three signals. A blocking read is
// interrupted rather than restarted, so that a wait for a key gets checked.
void CatchEndSignals();

// The recorded signal, 0 while none came.
int CaughtEndSignal();

// Gives the signal its usual course and does not return.
[[noreturn]] void DieBySignal(int signalNumber);

}  // namespace launch
