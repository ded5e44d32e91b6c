// What a launcher does when it runs as a child of a shelf run: its console
// feeds the screen to the supervisor and its keys end the test on a stop
// request. Shared by hdvx-sim and hdvx-sat.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "consoles/checked_console.h"
#include "consoles/headless_console.h"
#include "shelf/child_link.h"
#include "shelf/screen_feed.h"

// The keys of the child's console, stop keys included when it is a child.
inline consoles::KeyFeed ShelfChildKeys(const std::optional<int>& feedFd, consoles::KeyFeed keys)
{
    if (!feedFd) {
        return keys;
    }
    shelf::AcceptStopRequests();
    return shelf::WithStopKeys(std::move(keys));
}

// The child's screen feed and the console that offers the screen to it
// whenever HDVX polls a key or waits: the points between drive commands,
// where a screen is complete.
struct ShelfChildScreen {
    std::unique_ptr<shelf::ScreenFeed> feed;
    std::unique_ptr<consoles::CheckedConsole> console;
};

// The console HDVX gets: the headless one, behind the feed when it is a child.
inline platform::Console* ShelfChildConsole(const std::optional<int>& feedFd,
                                            platform::Console& headless, ShelfChildScreen& screen)
{
    if (!feedFd) {
        return &headless;
    }
    screen.feed = std::make_unique<shelf::ScreenFeed>(shelf::PipeFrameWriter(*feedFd),
                                                      [] { return std::chrono::steady_clock::now(); });
    screen.console = std::make_unique<consoles::CheckedConsole>(
        headless, [&headless, feed = screen.feed.get()] { feed->Offer(headless.TextBuffer()); });
    return screen.console.get();
}
