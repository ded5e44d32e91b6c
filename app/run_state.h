// The record types of the application object's run state.
#pragma once

#include <cstdint>

struct DriveRecord {
    uint8_t verdict = 0;
    uint8_t kind = 0;
    uint8_t tested = 0;
    char model[41] = {};
    char serial[21] = {};
    char firmware[9] = {};
    uint16_t resultCode = 0;
    char codeSuffix[2] = {};
};

// Packed BCD, as the real-time clock delivers it; year holds the century in
// its high byte.
struct RtcDate {
    uint8_t day = 0;
    uint8_t month = 0;
    uint16_t year = 0;
};

struct RtcTime {
    uint8_t hours = 0;
    uint8_t minutes = 0;
    uint8_t seconds = 0;
};

struct ClockTime {
    uint8_t hours = 0;
    uint8_t minutes = 0;
    uint8_t seconds = 0;
};

// The 14 task-file bytes of a failed command, issued or returned form.
struct RegSnapshot {
    uint8_t bytes[14] = {};
};
