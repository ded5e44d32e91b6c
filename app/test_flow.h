// The truth values one interactive test run of a drive carries from the
// QUICK TEST to the COMPREHENSIVE TEST.
#pragma once

#include <cstdint>

#include "app/chdvx.h"

struct CHdvx::TestFlowFlags {
    uint8_t quickResult = 0;
    uint8_t comprehensiveResult = 0;
    uint8_t restorationResult = 0;
    uint8_t restoredInQuick = 0;
};
