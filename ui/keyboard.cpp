/*
 * Passes key queries to the platform; peeking leaves the key queued and reading takes it out.
 */
#include "platform/platform.h"
#include "ui/cdispctl.h"

namespace {

constexpr uint16_t kZeroWordKey = 0xFFFF;

}  // namespace

uint16_t CDispCtl::PeekKey()
{
    uint16_t keyWord = 0;
    if (!platform::PeekKey(keyWord)) {
        return 0;
    }
    // Zero means no key, so a waiting zero word is reported as 0xFFFF; otherwise FlushKeys would
    // stop at it.
    return keyWord == 0 ? kZeroWordKey : keyWord;
}

uint16_t CDispCtl::ReadKeyWord() { return platform::ReadKey(); }

uint8_t CDispCtl::KeyAvailable()
{
    uint16_t keyWord = 0;
    return platform::PeekKey(keyWord) ? 1 : 0;
}

uint8_t CDispCtl::ReadKeyChar() { return static_cast<uint8_t>(ReadKeyWord() & 0xFF); }

void CDispCtl::FlushKeys()
{
    while (PeekKey() != 0) {
        ReadKeyWord();
    }
}
