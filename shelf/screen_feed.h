// The child's side of the screen feed: a child of a shelf run writes its
// 4,000-byte text buffer to a pipe its supervisor reads, whenever the screen
// has changed and at most once per interval. A frame is exactly one text
// buffer, smaller than PIPE_BUF, so each write is atomic and the reader needs
// no framing; a frame that would block is dropped, as the next one replaces it.
// A screen whose drive header or test title changed goes at once, so that
// even a test that ends within the interval shows its drive.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/platform.h"

namespace shelf {

inline constexpr std::size_t kFrameBytes = platform::kTextBufferBytes;
static_assert(kFrameBytes <= 4096, "a frame must be written atomically to a pipe");

class ScreenFeed {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Writes one frame; false when it could not (a full pipe, a closed reader).
    using FrameWriter = std::function<bool(const uint8_t* frame)>;

    static constexpr std::chrono::milliseconds kInterval{100};

    ScreenFeed(FrameWriter writer, Clock clock);

    // Called often (at every key poll): sends the screen when it differs from
    // the last frame sent and the interval since that frame has passed, or
    // when its header rows differ.
    void Offer(const uint8_t* screen);

private:
    bool HeaderChanged(const uint8_t* screen) const;

    FrameWriter m_writer;
    Clock m_clock;
    uint8_t m_sent[kFrameBytes] = {};
    bool m_anySent = false;
    std::chrono::steady_clock::time_point m_lastSend{};
};

// A writer to a non-blocking pipe descriptor.
ScreenFeed::FrameWriter PipeFrameWriter(int fd);

}  // namespace shelf
