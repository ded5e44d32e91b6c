// The result notices of the interactive test flow: what each says, in which
// colour, and which detail line it carries.
#pragma once

#include <cstdint>

#include "app/run_state.h"

namespace notice {

enum Notice : uint8_t {
    kSaveFailed,
    kQuickFailed,
    kQuickBadBlock,
    kRestorationDeclined,
    kNotRestored,
    kComprehensiveOffer,
    kQuickOnlyRestored,
    kQuickOnly,
    kComprehensiveFailed,
    kComprehensiveBadBlocks,
    kComprehensiveRestored,
    kComprehensivePassedRestored,
    kComprehensivePassed,
};

// Shows a notice about the drive: 1 for Yes or an acknowledged notice, 0 for
// No or ESC.
uint8_t Show(Notice which, const DriveRecord& drive);

// The offer of the COMPREHENSIVE TEST with its estimate; its first line says
// whether the QUICK TEST's bad block was restored. 1 when the user accepts.
uint8_t OfferComprehensiveTest(bool restoredInQuick, uint16_t minutes, const DriveRecord& drive);

}  // namespace notice
