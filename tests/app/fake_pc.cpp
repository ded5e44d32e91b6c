/*
 * Implements a PC without hardware behind it: port reads return all ones, port writes vanish and
 * no PCI device is found. Heap calls are real but counted, so a test can refuse one block and see
 * whether the others came back. The console keeps screen cells, cursor shape and standard output
 * for the test to read.
 */
#include "tests/app/fake_pc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8_t kFloatingBus = 0xFF;
constexpr uint8_t kPciDeviceNotFound = 0x86;
constexpr uint16_t kEscKeyWord = 0x011B;

}  // namespace

uint8_t FakeMachine::InByte(uint16_t) { return kFloatingBus; }
uint16_t FakeMachine::InWord(uint16_t) { return 0xFFFF; }
uint32_t FakeMachine::InDword(uint16_t) { return 0xFFFFFFFF; }
void FakeMachine::OutByte(uint16_t, uint8_t) {}
void FakeMachine::OutWord(uint16_t, uint16_t) {}
void FakeMachine::OutDword(uint16_t, uint32_t) {}

void FakeMachine::InsDwords(uint16_t, uint32_t* dest, uint32_t count)
{
    // count is in dwords, and filling by bytes gives 0xFFFFFFFF in each, the same as InDword.
    std::memset(dest, kFloatingBus, count * sizeof *dest);
}

void FakeMachine::OutsDwords(uint16_t, const uint32_t*, uint32_t) {}

// Every reading moves the clock on, so that no polling loop can wait forever.
uint32_t FakeMachine::BiosTicks() { return ++m_ticks; }
platform::RtcDateBcd FakeMachine::ReadRtcDate() { return {0x20, 0x06, 0x05, 0x15}; }
platform::RtcTimeBcd FakeMachine::ReadRtcTime() { return {0x10, 0x00, 0x00}; }

platform::PciFindResult FakeMachine::PciFindClass(uint32_t, uint16_t)
{
    return {kPciDeviceNotFound, 0};
}

uint8_t FakeMachine::GetVideoMode() { return videoMode; }

void FakeMachine::SetVideoMode(uint8_t mode)
{
    // The list holds requested modes in order, repeats included, but not the starting mode.
    videoModesSet.push_back(mode);
    videoMode = mode;
}

uint8_t FakeMachine::WindowsCheck() { return windowsAnswer; }
platform::DosVersion FakeMachine::GetDosVersion() { return dosVersion; }
int64_t FakeMachine::CalendarTime() { return 1149000000; }

void* FakeMachine::Allocate(std::size_t bytes)
{
    // Counting comes before the comparison, so the first request is number 1 and a failAllocation
    // of 0 matches none. A refused request is counted too, but does not raise blocksHeld.
    ++allocations;
    if (videoModeAtFirstAllocation < 0) {
        videoModeAtFirstAllocation = videoMode;
    }
    if (allocations == failAllocation) {
        return nullptr;
    }
    void* block = std::malloc(bytes);
    if (block != nullptr) {
        ++blocksHeld;
    }
    return block;
}

void FakeMachine::Release(void* block)
{
    // Releasing null must not lower blocksHeld, or the balance would hide a leaked block.
    if (block != nullptr) {
        --blocksHeld;
        std::free(block);
    }
}

uint8_t* FakeConsole::TextBuffer() { return cells.data(); }
void FakeConsole::SetCursorPosition(int, int) {}
void FakeConsole::SetCursorShape(int shape) { cursorShape = shape; }
// No key is ever waiting, yet ReadKey answers Esc at once, so a blocking read cannot hang a test.
bool FakeConsole::PeekKey(uint16_t&) { return false; }
uint16_t FakeConsole::ReadKey() { return kEscKeyWord; }
void FakeConsole::DelayMs(uint32_t) {}

void FakeConsole::WriteStdout(const char* text)
{
    stdoutText += text;
    if (echoToStderr) {
        std::fputs(text, stderr);
    }
}
