/*
 * Passes the free functions on to the machine and console that Install put in two shared pointers.
 * Random numbers are the exception: they are computed here from a single state.
 */
#include "platform/platform.h"

namespace platform {

namespace detail {

// Null until Install runs, which must therefore come before the first forwarded call.
Machine* g_machine = nullptr;
Console* g_console = nullptr;

}  // namespace detail

namespace {

using detail::g_console;
using detail::g_machine;
// Starting at 1 makes an unseeded run give the same numbers as SeedRandom(1).
uint32_t g_randomState = 1;

}  // namespace

// Keeps only the pointers: the caller's objects must stay alive while calls are forwarded to them.
void Install(Machine* machine, Console* console)
{
    g_machine = machine;
    g_console = console;
}

RtcDateBcd ReadRtcDate() { return g_machine->ReadRtcDate(); }
RtcTimeBcd ReadRtcTime() { return g_machine->ReadRtcTime(); }

PciFindResult PciFindClass(uint32_t classCode, uint16_t index)
{
    return g_machine->PciFindClass(classCode, index);
}

uint8_t GetVideoMode() { return g_machine->GetVideoMode(); }
void SetVideoMode(uint8_t mode) { g_machine->SetVideoMode(mode); }
uint8_t WindowsCheck() { return g_machine->WindowsCheck(); }
DosVersion GetDosVersion() { return g_machine->GetDosVersion(); }

int64_t CalendarTime() { return g_machine->CalendarTime(); }
void* Allocate(std::size_t bytes) { return g_machine->Allocate(bytes); }
void Release(void* block) { g_machine->Release(block); }

// The C library's portable generator, so that a seeded run repeats exactly
// on every machine.
void SeedRandom(uint32_t seed) { g_randomState = seed; }

int Random()
{
    // Unsigned arithmetic wraps modulo 2^32, which the sequence relies on. From state 1 the new
    // state is 1103527590, and dropping its low 16 bits returns 16838.
    g_randomState = g_randomState * 1103515245u + 12345u;
    return static_cast<int>((g_randomState / 65536u) % 32768u);
}

void WriteStdout(const char* text) { g_console->WriteStdout(text); }
void DelayMs(uint32_t milliseconds) { g_console->DelayMs(milliseconds); }

uint8_t* TextBuffer() { return g_console->TextBuffer(); }
void SetCursorPosition(int column, int row) { g_console->SetCursorPosition(column, row); }
void SetCursorShape(int shape) { g_console->SetCursorShape(shape); }
uint16_t ReadKey() { return g_console->ReadKey(); }

}  // namespace platform
