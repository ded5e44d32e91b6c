// Reading the test record that a drive holds, through the machine installed
// behind the platform layer, the way HDVX finds it: the drive at a position
// identified, its family from IDENTIFY and the model table, then SMART READ
// LOG of the family's log page. Only reading commands go to the drive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CHdvx;

namespace report {

enum class ReadOutcome : uint8_t {
    kRead,
    kNoDrive,
    kNotSupported,
    kNoRecordKept,
    kLogReadFailed,
};

struct DriveRecordRead {
    ReadOutcome outcome = ReadOutcome::kNoDrive;
    std::string model;
    std::string serial;
    uint8_t logAddress = 0;
    // The whole log page (1,024 bytes) when it was read.
    std::vector<uint8_t> page;
    // What the drive answered to a failed command, e.g. "Aborted Command".
    std::string error;
};

// app: an application object whose transfer buffers are held.
DriveRecordRead ReadDriveRecord(CHdvx& app, uint8_t position);

}  // namespace report
