// A small PC for the entry tests: it answers the environment checks as told,
// records video mode changes and standard output, and can refuse a heap block.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

class FakeMachine : public platform::Machine {
public:
    uint8_t InByte(uint16_t port) override;
    uint16_t InWord(uint16_t port) override;
    uint32_t InDword(uint16_t port) override;
    void OutByte(uint16_t port, uint8_t value) override;
    void OutWord(uint16_t port, uint16_t value) override;
    void OutDword(uint16_t port, uint32_t value) override;
    void InsDwords(uint16_t port, uint32_t* dest, uint32_t count) override;
    void OutsDwords(uint16_t port, const uint32_t* src, uint32_t count) override;

    uint32_t BiosTicks() override;
    platform::RtcDateBcd ReadRtcDate() override;
    platform::RtcTimeBcd ReadRtcTime() override;
    platform::PciFindResult PciFindClass(uint32_t classCode, uint16_t index) override;

    uint8_t GetVideoMode() override;
    void SetVideoMode(uint8_t mode) override;
    uint8_t WindowsCheck() override;
    platform::DosVersion GetDosVersion() override;

    int64_t CalendarTime() override;
    void* Allocate(std::size_t bytes) override;
    void Release(void* block) override;

    uint8_t windowsAnswer = 0x00;
    platform::DosVersion dosVersion{7, 10};
    uint8_t videoMode = 3;
    std::vector<uint8_t> videoModesSet;
    // 1-based number of the allocation to refuse; 0 refuses none.
    int failAllocation = 0;
    int allocations = 0;
    int blocksHeld = 0;
    // The video mode in force when the first heap block was asked for.
    int videoModeAtFirstAllocation = -1;

private:
    uint32_t m_ticks = 0;
};

class FakeConsole : public platform::Console {
public:
    uint8_t* TextBuffer() override;
    void SetCursorPosition(int column, int row) override;
    void SetCursorShape(int shape) override;
    bool PeekKey(uint16_t& keyWord) override;
    uint16_t ReadKey() override;
    void DelayMs(uint32_t milliseconds) override;
    void WriteStdout(const char* text) override;

    std::array<uint8_t, platform::kTextBufferBytes> cells{};
    int cursorShape = -1;
    std::string stdoutText;
    // Also copies standard output to stderr, where a death test can see it.
    bool echoToStderr = false;
};
