// What a child's screen says about its run: the test and phase that run now,
// how far that phase's share of the progress bar is painted, the drive named
// in the test screen's header, and whether the quit question is open. Read
// from the cells where the test screens put them; a screen that is no test
// screen (the title banner, a cleared screen) gives no test.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace shelf {

enum class TestKind : uint8_t { kNone, kQuick, kComprehensive };

struct ScreenProgress {
    TestKind test = TestKind::kNone;
    // A short name of the running phase; empty when none is highlighted.
    std::string phase;
    // 0..100 of the running phase's share of the bar; none for the SMART
    // checks, which paint no share.
    std::optional<int> phasePercent;
    // Code page 437 bytes as the header shows them, blanks trimmed.
    std::string model;
    std::string serial;
    bool askingToQuit = false;
};

ScreenProgress ReadScreenProgress(const uint8_t* frame);

}  // namespace shelf
