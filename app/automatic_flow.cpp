#include "app/chdvx.h"

namespace {

constexpr uint32_t kReadBufferBytes = 65536;
constexpr uint32_t kWriteBufferBytes = 32768;
constexpr uint16_t kNoMemory = 246;

}  // namespace

// Only the transfer buffers so far: the drive check, the tests, the record
// and the exit codes of their outcomes are still to come.
uint16_t CHdvx::RunAutomatic([[maybe_unused]] uint8_t runMode)
{
    if (!AllocBuffers(kReadBufferBytes, kWriteBufferBytes)) {
        return kNoMemory;
    }
    FreeBuffers();
    return 0;
}
