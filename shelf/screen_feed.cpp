/*
 * Filters the screens a child offers and writes the chosen ones to a pipe. Offer compares each
 * screen with m_sent, which is updated only after the writer reports success, so a dropped frame
 * leaves the old copy in place and a later call can try again.
 */
#include "shelf/screen_feed.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <utility>

namespace shelf {

namespace {

// Rows 7 to 10: the test screen's drive header and the test window's title.
constexpr std::size_t kHeaderOffset = 6 * platform::kScreenColumns * 2;
constexpr std::size_t kHeaderBytes = 4 * platform::kScreenColumns * 2;

}  // namespace

ScreenFeed::ScreenFeed(FrameWriter writer, Clock clock)
    : m_writer(std::move(writer)), m_clock(std::move(clock))
{
}

void ScreenFeed::Offer(const uint8_t* screen)
{
    const std::chrono::steady_clock::time_point now = m_clock();
    // After a frame at 0 ms, a change outside the header offered at 40 ms is held back, and a call
    // at 100 ms may send it.
    if (m_anySent && now - m_lastSend < kInterval && !HeaderChanged(screen)) {
        return;
    }
    if (m_anySent && std::memcmp(m_sent, screen, kFrameBytes) == 0) {
        return;
    }
    if (!m_writer(screen)) {
        return;
    }
    std::memcpy(m_sent, screen, kFrameBytes);
    m_anySent = true;
    m_lastSend = now;
}

bool ScreenFeed::HeaderChanged(const uint8_t* screen) const
{
    return std::memcmp(m_sent + kHeaderOffset, screen + kHeaderOffset, kHeaderBytes) != 0;
}

ScreenFeed::FrameWriter PipeFrameWriter(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) {
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    }
    return [fd](const uint8_t* frame) {
        return write(fd, frame, kFrameBytes) == static_cast<ssize_t>(kFrameBytes);
    };
}

}  // namespace shelf
