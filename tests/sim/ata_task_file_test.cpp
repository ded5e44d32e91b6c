// The host's ATA values and the simulated machine's are written apart, each
// from the ATA standard; a difference between them is a mistake on one side
// that the simulated tests alone would never show.
#include <gtest/gtest.h>

#include <cstdint>

#include "ata/ata_regs.h"
#include "machines/sim/ata_task_file.h"

namespace {

// Both sides are held as 32-bit values, so constants declared with different integer types can
// share one table. The entries are filled in with braces, which do not allow narrowing: a constant
// too large for the field is an error and is not cut short.
struct SharedValue {
    const char* name;
    uint32_t host;
    uint32_t drive;
};

// One name yields the printed text and both constants, so an entry cannot pair two different ones.
// The leading :: starts each lookup at the global namespace and keeps ata and sim::ata apart. A
// constant must have the same name on both sides, as otherwise the test does not compile.
#define BOTH_SIDES(name) \
    SharedValue { #name, ::ata::name, ::sim::ata::name }

TEST(AtaTaskFile, EveryValueTheDriveAnswersByIsTheHostsToo)
{
    // The table is kept by hand, so a constant added to both headers is compared only once it has
    // a line here.
    const SharedValue values[] = {
        BOTH_SIDES(kRegData),
        BOTH_SIDES(kRegFeatureError),
        BOTH_SIDES(kRegCount),
        BOTH_SIDES(kRegLbaLow),
        BOTH_SIDES(kRegLbaMid),
        BOTH_SIDES(kRegLbaHigh),
        BOTH_SIDES(kRegDevice),
        BOTH_SIDES(kRegCommandStatus),
        BOTH_SIDES(kPrimaryCommandBase),
        BOTH_SIDES(kPrimaryControlPort),
        BOTH_SIDES(kSecondaryCommandBase),
        BOTH_SIDES(kSecondaryControlPort),
        BOTH_SIDES(kClassIdeCompatMaster),
        BOTH_SIDES(kClassIdeNative),
        BOTH_SIDES(kStatusBsy),
        BOTH_SIDES(kStatusDrdy),
        BOTH_SIDES(kStatusDf),
        BOTH_SIDES(kStatusDsc),
        BOTH_SIDES(kStatusDrq),
        BOTH_SIDES(kStatusErr),
        BOTH_SIDES(kErrorUnc),
        BOTH_SIDES(kErrorIdnf),
        BOTH_SIDES(kErrorAbrt),
        BOTH_SIDES(kDeviceDev),
        BOTH_SIDES(kDeviceLba),
        BOTH_SIDES(kDeviceDefault),
        BOTH_SIDES(kDevCtlSrst),
        BOTH_SIDES(kDevCtlHob),
        BOTH_SIDES(kSectorBytes),
        BOTH_SIDES(kCmdReadSectors),
        BOTH_SIDES(kCmdReadSectorsExt),
        BOTH_SIDES(kCmdWriteSectors),
        BOTH_SIDES(kCmdWriteSectorsExt),
        BOTH_SIDES(kCmdReadVerify),
        BOTH_SIDES(kCmdReadVerifyExt),
        BOTH_SIDES(kCmdSeek),
        BOTH_SIDES(kCmdSmart),
        BOTH_SIDES(kCmdReadBuffer),
        BOTH_SIDES(kCmdWriteBuffer),
        BOTH_SIDES(kCmdIdentify),
        BOTH_SIDES(kCmdSetFeatures),
        BOTH_SIDES(kCmdErrorInfo),
        BOTH_SIDES(kSmartReadData),
        BOTH_SIDES(kSmartReadThresholds),
        BOTH_SIDES(kSmartReadLog),
        BOTH_SIDES(kSmartWriteLog),
        BOTH_SIDES(kSmartEnable),
        BOTH_SIDES(kSmartReturnStatus),
        BOTH_SIDES(kSmartSignatureMid),
        BOTH_SIDES(kSmartSignatureHigh),
        BOTH_SIDES(kSmartExceededMid),
        BOTH_SIDES(kSmartExceededHigh),
        BOTH_SIDES(kFeatureDisableLookAhead),
        BOTH_SIDES(kFeatureDisableWriteCache),
        BOTH_SIDES(kFeatureEnableLookAhead),
        BOTH_SIDES(kFeatureEnableWriteCache),
        BOTH_SIDES(kErrorInfoLbaMid),
        BOTH_SIDES(kErrorInfoLbaHigh),
    };
    // EXPECT_EQ lets the loop go on after a difference, so one run lists all that differ, each by
    // its name. In the output the drive's value comes first and the host's second.
    for (const SharedValue& value : values) {
        EXPECT_EQ(value.drive, value.host) << value.name;
    }
}

}  // namespace
