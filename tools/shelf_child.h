// What a launcher does when it runs as a child of a shelf run: its console
// feeds the screen to the supervisor and its keys end the test on a stop
// request. Shared by hdvx-sim and hdvx-sat.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "consoles/headless_console.h"
#include "shelf/child_link.h"

// The keys of the child's console, stop keys included when it is a child.
inline consoles::KeyFeed ShelfChildKeys(const std::optional<int>& feedFd, consoles::KeyFeed keys)
{
    if (!feedFd) {
        return keys;
    }
    shelf::AcceptStopRequests();
    return shelf::WithStopKeys(std::move(keys));
}

// The console HDVX gets: the headless one, behind the feed when it is a child.
inline platform::Console* ShelfChildConsole(const std::optional<int>& feedFd, platform::Console& headless,
                                            std::unique_ptr<shelf::FeedingConsole>& holder)
{
    if (!feedFd) {
        return &headless;
    }
    holder = std::make_unique<shelf::FeedingConsole>(
        headless, shelf::ScreenFeed(shelf::PipeFrameWriter(*feedFd), [] { return std::chrono::steady_clock::now(); }));
    return holder.get();
}
