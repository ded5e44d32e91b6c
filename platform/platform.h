// The narrow platform layer: every service HDVX needs of a PC and its BIOS.
// The system code calls only these free functions; each executable installs a
// machine (ports, BIOS, clocks, heap) and a console (text buffer, keys,
// delays, standard output) at start, and the functions forward to them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr std::size_t kTextBufferBytes = kScreenColumns * kScreenRows * 2;

struct RtcDateBcd {
    uint8_t century = 0;
    uint8_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
};

struct RtcTimeBcd {
    uint8_t hours = 0;
    uint8_t minutes = 0;
    uint8_t seconds = 0;
};

struct DosVersion {
    uint8_t major = 0;
    uint8_t minor = 0;
};

// Answer of the PCI BIOS find-class service: AH and BX.
struct PciFindResult {
    uint8_t status = 0;
    uint16_t busDevFn = 0;
};

// The hardware and BIOS side of a PC.
class Machine {
public:
    virtual ~Machine() = default;

    virtual uint8_t InByte(uint16_t port) = 0;
    virtual uint16_t InWord(uint16_t port) = 0;
    virtual uint32_t InDword(uint16_t port) = 0;
    virtual void OutByte(uint16_t port, uint8_t value) = 0;
    virtual void OutWord(uint16_t port, uint16_t value) = 0;
    virtual void OutDword(uint16_t port, uint32_t value) = 0;
    // 32-bit string port I/O (REP INSD / REP OUTSD).
    virtual void InsDwords(uint16_t port, uint32_t* dest, uint32_t count) = 0;
    virtual void OutsDwords(uint16_t port, const uint32_t* src, uint32_t count) = 0;

    // Interrupt 0x1A: AH = 0x00 tick count (18.2 Hz since midnight),
    // AH = 0x04 date and AH = 0x02 time in packed BCD, AX = 0xB103 find class.
    virtual uint32_t BiosTicks() = 0;
    virtual RtcDateBcd ReadRtcDate() = 0;
    virtual RtcTimeBcd ReadRtcTime() = 0;
    virtual PciFindResult PciFindClass(uint32_t classCode, uint16_t index) = 0;

    // Interrupt 0x10 AH = 0x0F / 0x00, interrupt 0x2F AX = 0x1600 (AL), DOS version.
    virtual uint8_t GetVideoMode() = 0;
    virtual void SetVideoMode(uint8_t mode) = 0;
    virtual uint8_t WindowsCheck() = 0;
    virtual DosVersion GetDosVersion() = 0;

    // Seconds since 1970-01-01 00:00:00, as the C library's time() gives them.
    virtual int64_t CalendarTime() = 0;

    // Heap blocks; null when no memory is available.
    virtual void* Allocate(std::size_t bytes) = 0;
    virtual void Release(void* block) = 0;
};

// The screen, keyboard and timing side.
class Console {
public:
    virtual ~Console() = default;

    // The 4000-byte colour text buffer: 80 x 25 cells, character then attribute.
    virtual uint8_t* TextBuffer() = 0;
    // BIOS cursor position (0-based column and row) and shape (0 hidden, 2 normal).
    virtual void SetCursorPosition(int column, int row) = 0;
    virtual void SetCursorShape(int shape) = 0;

    // Interrupt 0x16 AH = 0x01: true and the key word when a key waits.
    virtual bool PeekKey(uint16_t& keyWord) = 0;
    // Interrupt 0x16 AH = 0x00: waits for a key and removes it.
    virtual uint16_t ReadKey() = 0;

    virtual void DelayMs(uint32_t milliseconds) = 0;

    // Text for standard output; a console that owns the terminal holds it
    // back until the terminal is restored.
    virtual void WriteStdout(const char* text) = 0;
};

void Install(Machine* machine, Console* console);

namespace detail {
// The installed machine and console: every port access and every tick read
// of HDVX goes to the machine, and the scans poll the console for a key after
// every command, so those forwarders are inline.
extern Machine* g_machine;
extern Console* g_console;
}  // namespace detail

// Ports.
inline uint8_t InByte(uint16_t port) { return detail::g_machine->InByte(port); }
inline uint16_t InWord(uint16_t port) { return detail::g_machine->InWord(port); }
inline uint32_t InDword(uint16_t port) { return detail::g_machine->InDword(port); }
inline void OutByte(uint16_t port, uint8_t value) { detail::g_machine->OutByte(port, value); }
inline void OutWord(uint16_t port, uint16_t value) { detail::g_machine->OutWord(port, value); }
inline void OutDword(uint16_t port, uint32_t value) { detail::g_machine->OutDword(port, value); }
inline void InsDwords(uint16_t port, uint32_t* dest, uint32_t count)
{
    detail::g_machine->InsDwords(port, dest, count);
}
inline void OutsDwords(uint16_t port, const uint32_t* src, uint32_t count)
{
    detail::g_machine->OutsDwords(port, src, count);
}

// BIOS services.
inline uint32_t BiosTicks() { return detail::g_machine->BiosTicks(); }
RtcDateBcd ReadRtcDate();
RtcTimeBcd ReadRtcTime();
PciFindResult PciFindClass(uint32_t classCode, uint16_t index);
uint8_t GetVideoMode();
void SetVideoMode(uint8_t mode);
uint8_t WindowsCheck();
DosVersion GetDosVersion();

// C library services.
int64_t CalendarTime();
void* Allocate(std::size_t bytes);
void Release(void* block);
void SeedRandom(uint32_t seed);
// 0..32767, the C library's rand().
int Random();
void WriteStdout(const char* text);
void DelayMs(uint32_t milliseconds);

// Console.
uint8_t* TextBuffer();
void SetCursorPosition(int column, int row);
void SetCursorShape(int shape);
inline bool PeekKey(uint16_t& keyWord) { return detail::g_console->PeekKey(keyWord); }
uint16_t ReadKey();

}  // namespace platform
