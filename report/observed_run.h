// What an observer gathered of one HDVX run, per drive position and per
// test, in the order it happened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/run_observer.h"

namespace report {

struct ObservedResult {
    uint16_t code = 0;
    char suffix[2] = {};
    uint8_t verdict = 0;
};

struct ObservedSmartRead {
    platform::ObservedSmartCheck check = platform::ObservedSmartCheck::kPre;
    platform::ObservedSmartStatus status = platform::ObservedSmartStatus::kUnavailable;
    std::vector<platform::ObservedSmartAttribute> attributes;
};

struct ObservedBadBlockState {
    platform::ObservedBadBlock block;
    bool restored = false;
};

struct ObservedSaveAttempt {
    uint8_t logAddress = 0;
    platform::ObservedSave outcome = platform::ObservedSave::kNotKept;
};

struct TestObservation {
    platform::ObservedTest test = platform::ObservedTest::kQuick;
    bool aborted = false;
    // Every code recorded for the test, the last one standing.
    std::vector<ObservedResult> results;
    std::optional<platform::ObservedTimes> times;
    std::vector<ObservedBadBlockState> badBlocks;
    std::vector<ObservedSmartRead> smart;
    // The last attempt to save the record after an outcome of this test.
    std::optional<ObservedSaveAttempt> save;
};

struct DriveObservation {
    uint8_t position = 0;
    platform::ObservedKind kind = platform::ObservedKind::kNoDrive;
    bool locked = false;
    std::string model;
    std::string serial;
    std::string firmware;
    uint64_t capacity = 0;
    bool lba48 = false;
    uint8_t logAddress = 0;
    std::vector<TestObservation> tests;
};

struct ObservedRun {
    // By position, in the order the program first met them.
    std::vector<DriveObservation> drives;
};

}  // namespace report
