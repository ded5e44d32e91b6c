/*
 * Turns the drive's SMART answers into one-byte check results. The pre check rests on the drive's
 * own RETURN STATUS verdict alone, while the post check also compares attributes with thresholds
 * for families whose profile asks for it. Both report the status to the run observer before acting
 * on it.
 */
#include "app/chdvx.h"
#include "ident/family_lookup.h"
#include "platform/run_observer.h"

namespace {

// kUnavailable: ENABLE OPERATIONS or RETURN STATUS failed.
using SmartStatus = platform::ObservedSmartStatus;

SmartStatus ReturnStatus(CSmart& drive)
{
    // The || stops at the first failure, so RETURN STATUS is sent only after ENABLE OPERATIONS has
    // succeeded.
    if (!drive.SmartCommand(kProtocolNonData, ata::kSmartEnable) ||
        !drive.SmartCommand(kProtocolNonData, ata::kSmartReturnStatus)) {
        return SmartStatus::kUnavailable;
    }
    // Both registers must match; any other pair counts as good.
    if (drive.m_retRegs.lbaMid == ata::kSmartExceededMid &&
        drive.m_retRegs.lbaHigh == ata::kSmartExceededHigh) {
        return SmartStatus::kThresholdExceeded;
    }
    return SmartStatus::kGood;
}

SmartStatus ObservedReturnStatus(CSmart& drive, platform::ObservedSmartCheck check)
{
    const SmartStatus status = ReturnStatus(drive);
    platform::Observer().SmartStatusRead(check, status);
    return status;
}

// Attribute and threshold entries pair by position, as the check reads them.
void ObserveAttributes(const CSmart& drive)
{
    platform::ObservedSmartAttribute attributes[smart::kTableEntries];
    for (uint32_t i = 0; i < smart::kTableEntries; ++i) {
        const SmartAttribute& attribute = drive.m_attributes[i];
        attributes[i] = {attribute.id, attribute.flags, attribute.current, attribute.worst,
                         drive.m_thresholds[i].threshold};
    }
    platform::Observer().SmartAttributesRead(attributes, smart::kTableEntries);
}

}  // namespace

uint8_t CHdvx::PreSmartCheck()
{
    // kUnavailable passes here, so a drive that does not answer is not failed for it.
    if (ObservedReturnStatus(*this, platform::ObservedSmartCheck::kPre) ==
        SmartStatus::kThresholdExceeded) {
        return smart::kThresholdExceeded;
    }
    return smart::kCheckPassed;
}

uint8_t CHdvx::PostSmartCheck()
{
    const SmartStatus status = ObservedReturnStatus(*this, platform::ObservedSmartCheck::kPost);
    if (status == SmartStatus::kThresholdExceeded) {
        return smart::kThresholdExceeded;
    }
    if (status == SmartStatus::kUnavailable || !FindProfile(m_family).attributeCheck) {
        return smart::kCheckPassed;
    }
    const uint8_t read = ReadAttributes();
    // The step codes 10, 11, 12 and 20 go out unchanged; none of them equals a check result.
    if (read != smart::kAttributesRead) {
        return read;
    }
    ObserveAttributes(*this);
    // Attribute and threshold entries pair by position, not by id.
    for (uint32_t i = 0; i < smart::kTableEntries; ++i) {
        // Equality already fails: threshold 51 with worst 51 is reported, with worst 52 it is not.
        // An all-zero entry is skipped by its clear flag bit, although 0 >= 0 holds.
        if ((m_attributes[i].flags & smart::kFlagPreFailure) != 0 &&
            m_thresholds[i].threshold >= m_attributes[i].worst) {
            return smart::kAttributeAtThreshold;
        }
    }
    return smart::kCheckPassed;
}
