// The child's screen feed: a changed screen goes at once or after the
// interval, an unchanged one never again, a new drive header at once.
#include "shelf/screen_feed.h"

#include <chrono>
#include <vector>

#include <gtest/gtest.h>

#include "tests/shelf/screen_frame.h"

namespace {

using namespace std::chrono_literals;
using shelf::ScreenFeed;
using shelf_test::ScreenFrame;
using TimePoint = std::chrono::steady_clock::time_point;

class ScreenFeedTest : public ::testing::Test {
protected:
    ScreenFeed MakeFeed()
    {
        return ScreenFeed(
            [this](const uint8_t* frame) {
                // A refused frame is not recorded, so m_sent counts delivered frames alone.
                if (!m_writerWorks) {
                    return false;
                }
                m_sent.emplace_back(frame, frame + shelf::kFrameBytes);
                return true;
            },
            [this] { return m_now; });
    }

    // Compares the whole screen, characters and attributes alike. The empty check comes first
    // because back() on an empty vector is undefined.
    bool LastSentIs(const ScreenFrame& frame) const
    {
        return !m_sent.empty() &&
               m_sent.back() == std::vector<uint8_t>(frame.cells, frame.cells + sizeof frame.cells);
    }

    TimePoint m_now{std::chrono::seconds(1000)};
    bool m_writerWorks = true;
    std::vector<std::vector<uint8_t>> m_sent;
};

TEST_F(ScreenFeedTest, ChangesWithinTheIntervalWaitForIt)
{
    ScreenFeed feed = MakeFeed();
    ScreenFrame screen;
    feed.Offer(screen.cells);
    ASSERT_EQ(m_sent.size(), 1u);

    screen.Painted(19, 15, 10);
    // One millisecond short of the interval the changed screen is held. One more makes the elapsed
    // time exactly kInterval, and the next offer sends it, so the limit itself counts as reached.
    m_now += ScreenFeed::kInterval - 1ms;
    feed.Offer(screen.cells);
    EXPECT_EQ(m_sent.size(), 1u);

    m_now += 1ms;
    feed.Offer(screen.cells);
    ASSERT_EQ(m_sent.size(), 2u);
    EXPECT_TRUE(LastSentIs(screen));

    // Unchanged: nothing more, however long it stays.
    m_now += 10 * ScreenFeed::kInterval;
    feed.Offer(screen.cells);
    EXPECT_EQ(m_sent.size(), 2u);
}

TEST_F(ScreenFeedTest, ANewDriveHeaderOrTestTitleGoesAtOnce)
{
    ScreenFeed feed = MakeFeed();
    ScreenFrame screen;
    feed.Offer(screen.cells);
    // The clock stands still in this test, so neither this send nor the one after the title change
    // can be due to the interval.
    screen.Text(55, 7, "KORVANE KD50080AT", 0x71);
    feed.Offer(screen.cells);
    ASSERT_EQ(m_sent.size(), 2u);
    screen.Text(36, 10, "COMPREHENSIVE TEST", 0x2E);
    feed.Offer(screen.cells);
    EXPECT_EQ(m_sent.size(), 3u);
    EXPECT_TRUE(LastSentIs(screen));
}

TEST_F(ScreenFeedTest, AFrameThatCouldNotBeWrittenIsOfferedAgain)
{
    ScreenFeed feed = MakeFeed();
    ScreenFrame screen;
    m_writerWorks = false;
    feed.Offer(screen.cells);
    EXPECT_TRUE(m_sent.empty());
    // Neither the screen nor the time has changed since the failed write. The frame goes out now
    // only if the failure left it counted as unsent.
    m_writerWorks = true;
    feed.Offer(screen.cells);
    EXPECT_EQ(m_sent.size(), 1u);
}

}  // namespace
