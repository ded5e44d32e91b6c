#include "platform/platform.h"

namespace platform {

namespace {

Machine* g_machine = nullptr;
Console* g_console = nullptr;
uint32_t g_randomState = 1;

}  // namespace

void Install(Machine* machine, Console* console)
{
    g_machine = machine;
    g_console = console;
}

uint8_t InByte(uint16_t port) { return g_machine->InByte(port); }
uint16_t InWord(uint16_t port) { return g_machine->InWord(port); }
uint32_t InDword(uint16_t port) { return g_machine->InDword(port); }
void OutByte(uint16_t port, uint8_t value) { g_machine->OutByte(port, value); }
void OutWord(uint16_t port, uint16_t value) { g_machine->OutWord(port, value); }
void OutDword(uint16_t port, uint32_t value) { g_machine->OutDword(port, value); }

void InsDwords(uint16_t port, uint32_t* dest, uint32_t count)
{
    g_machine->InsDwords(port, dest, count);
}

void OutsDwords(uint16_t port, const uint32_t* src, uint32_t count)
{
    g_machine->OutsDwords(port, src, count);
}

uint32_t BiosTicks() { return g_machine->BiosTicks(); }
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
    g_randomState = g_randomState * 1103515245u + 12345u;
    return static_cast<int>((g_randomState / 65536u) % 32768u);
}

void WriteStdout(const char* text) { g_console->WriteStdout(text); }
void DelayMs(uint32_t milliseconds) { g_console->DelayMs(milliseconds); }

uint8_t* TextBuffer() { return g_console->TextBuffer(); }
void SetCursorPosition(int column, int row) { g_console->SetCursorPosition(column, row); }
void SetCursorShape(int shape) { g_console->SetCursorShape(shape); }
bool PeekKey(uint16_t& keyWord) { return g_console->PeekKey(keyWord); }
uint16_t ReadKey() { return g_console->ReadKey(); }

}  // namespace platform
