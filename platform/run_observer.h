// What a launcher may learn of a run while it happens. HDVX tells the
// installed observer each fact at the moment it has established it, from
// values it already holds: no notification reads a port, a clock or a key,
// so a run does the same with an observer as without one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace platform {

// How the program classified a drive position.
enum class ObservedKind : uint8_t {
    kNoDrive,
    kSupported,
    kOtherSupplier,
    kNotSupported,
};

enum class ObservedTest : uint8_t {
    kQuick,
    kComprehensive,
};

enum class ObservedSmartCheck : uint8_t {
    kPre,
    kPost,
};

// The answer to SMART RETURN STATUS in a check.
enum class ObservedSmartStatus : uint8_t {
    kUnavailable,
    kGood,
    kThresholdExceeded,
};

// What became of the test record after a recorded outcome.
enum class ObservedSave : uint8_t {
    kNotKept,         // the drive's family keeps no record
    kWritten,         // written and read back unchanged
    kForeignLogLeft,  // the log holds another program's data: left alone
    kFailed,          // a log command failed or the read-back differed
};

struct ObservedDrive {
    uint8_t position = 0;
    ObservedKind kind = ObservedKind::kNoDrive;
    // Zero-terminated IDENTIFY strings, empty for no drive.
    const char* model = "";
    const char* serial = "";
    const char* firmware = "";
    uint64_t capacity = 0;
    bool lba48 = false;
    // 0: the family keeps no test record.
    uint8_t logAddress = 0;
};

inline constexpr std::size_t kObservedRegisterBytes = 14;

// One kept bad block: the registers issued and returned (the test record's
// snapshot form) and the sense bytes of the drive's error information.
struct ObservedBadBlock {
    uint8_t listIndex = 0;
    uint8_t issued[kObservedRegisterBytes] = {};
    uint8_t returned[kObservedRegisterBytes] = {};
    uint8_t senseKey = 0;
    uint8_t senseCode = 0;
};

struct ObservedSmartAttribute {
    uint8_t id = 0;
    uint8_t flags = 0;
    uint8_t current = 0;
    uint8_t worst = 0;
    uint8_t threshold = 0;
};

struct ObservedClockTime {
    uint8_t hours = 0;
    uint8_t minutes = 0;
    uint8_t seconds = 0;
};

// A test's real-time-clock stamps (packed BCD) and its elapsed time.
struct ObservedTimes {
    RtcDateBcd startDate;
    RtcTimeBcd startTime;
    RtcDateBcd endDate;
    RtcTimeBcd endTime;
    ObservedClockTime elapsed;
};

class RunObserver {
public:
    virtual ~RunObserver() = default;

    virtual void DriveFound(const ObservedDrive& drive) = 0;
    // The drive is in the security locked mode and is not tested.
    virtual void DriveLocked(uint8_t position) = 0;
    virtual void TestStarted(uint8_t position, ObservedTest test) = 0;
    virtual void SmartStatusRead(ObservedSmartCheck check, ObservedSmartStatus status) = 0;
    virtual void SmartAttributesRead(const ObservedSmartAttribute* attributes, std::size_t count) = 0;
    virtual void BadBlockKept(const ObservedBadBlock& block) = 0;
    virtual void BadBlockRestored(uint8_t listIndex) = 0;
    virtual void TestAborted(uint8_t position) = 0;
    // resultCode: stage << 8 | detail; verdict: 0 pass, 1 fail, 2 done.
    virtual void ResultRecorded(uint8_t position, uint16_t resultCode, const char (&suffix)[2],
                                uint8_t verdict) = 0;
    virtual void TestTimed(const ObservedTimes& times) = 0;
    virtual void RecordSaved(uint8_t position, uint8_t logAddress, ObservedSave outcome) = 0;
};

// The launcher's observer, or none (nullptr). Until one is installed every
// notification goes nowhere.
void InstallObserver(RunObserver* observer);
RunObserver& Observer();

}  // namespace platform
