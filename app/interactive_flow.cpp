#include "app/chdvx.h"

namespace {

constexpr uint32_t kReadBufferBytes = 65536;
constexpr uint32_t kWriteBufferBytes = 32768;
constexpr uint8_t kNoMemory = 1;

}  // namespace

// Only the transfer buffers so far: the disclaimer, the survey, the
// configuration list and the test flow are still to come.
uint8_t CHdvx::RunInteractive()
{
    if (!AllocBuffers(kReadBufferBytes, kWriteBufferBytes)) {
        return kNoMemory;
    }
    FreeBuffers();
    return 0;
}
