// The Buffer Write/Read Test: patterns written into the drive's sector
// buffer and read back, without touching the media.
#include <cstring>

#include "app/chdvx.h"
#include "app/run_codes.h"

namespace {

constexpr uint32_t kPatternBytes = ata::kSectorBytes;
constexpr int kRepetitions = 5;
constexpr uint8_t kPlainDevice = 0xA0;

enum Pattern { kAllZero, kAllOne, kCounting, kPatternCount };

void FillPattern(uint8_t* buffer, int pattern)
{
    switch (pattern) {
    case kAllZero:
        std::memset(buffer, 0x00, kPatternBytes);
        break;
    case kAllOne:
        std::memset(buffer, 0xFF, kPatternBytes);
        break;
    default:
        // Counts 0 to 15 over and over, so byte 17 holds 1: a byte that lands one place off shows
        // here, while the two constant patterns would hide it.
        for (uint32_t k = 0; k < kPatternBytes; ++k) buffer[k] = static_cast<uint8_t>(k % 16);
        break;
    }
}

}  // namespace

// Returns 0 for a failed command or a mismatch, and 1 for a pass as well as for an abort, so the
// caller has to ask for the abort itself, as RunQuickTest does with AbortBetweenPhases.
uint8_t CHdvx::BufferTest()
{
    // Three patterns of five repetitions make 15 write and read pairs when nothing stops the loop.
    for (int pattern = kAllZero; pattern < kPatternCount; ++pattern) {
        for (int repetition = 0; repetition < kRepetitions; ++repetition) {
            FillPattern(m_writeBuf, pattern);
            SetRegs28(0, 1, 0, 0, 0, kPlainDevice, ata::kCmdWriteBuffer);
            if (!Exec28(m_cmdRegs, kProtocolPioOut)) return 0;
            SetRegs28(0, 1, 0, 0, 0, kPlainDevice, ata::kCmdReadBuffer);
            if (!Exec28(m_cmdRegs, kProtocolPioIn)) return 0;
            if (CompareBuffers(0, 0, kPatternBytes) != 0) {
                m_failClass = run::kFailMismatch;
                return 0;
            }
            if (AbortInsidePhase()) return 1;
        }
        if (AbortInsidePhase()) return 1;
    }
    return 1;
}
