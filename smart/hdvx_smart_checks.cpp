#include "app/chdvx.h"
#include "ident/family_lookup.h"

namespace {

enum class SmartStatus : uint8_t {
    kUnavailable,  // ENABLE OPERATIONS or RETURN STATUS failed
    kGood,
    kThresholdExceeded,
};

SmartStatus ReturnStatus(CSmart& drive)
{
    if (!drive.SmartCommand(kProtocolNonData, ata::kSmartEnable) ||
        !drive.SmartCommand(kProtocolNonData, ata::kSmartReturnStatus)) {
        return SmartStatus::kUnavailable;
    }
    if (drive.m_retRegs.lbaMid == ata::kSmartExceededMid &&
        drive.m_retRegs.lbaHigh == ata::kSmartExceededHigh) {
        return SmartStatus::kThresholdExceeded;
    }
    return SmartStatus::kGood;
}

}  // namespace

uint8_t CHdvx::PreSmartCheck()
{
    if (ReturnStatus(*this) == SmartStatus::kThresholdExceeded) {
        return smart::kThresholdExceeded;
    }
    return smart::kCheckPassed;
}

uint8_t CHdvx::PostSmartCheck()
{
    const SmartStatus status = ReturnStatus(*this);
    if (status == SmartStatus::kThresholdExceeded) {
        return smart::kThresholdExceeded;
    }
    if (status == SmartStatus::kUnavailable || !FindProfile(m_family).attributeCheck) {
        return smart::kCheckPassed;
    }
    const uint8_t read = ReadAttributes();
    if (read != smart::kAttributesRead) {
        return read;
    }
    // Attribute and threshold entries pair by position, not by id.
    for (uint32_t i = 0; i < smart::kTableEntries; ++i) {
        if ((m_attributes[i].flags & smart::kFlagPreFailure) != 0 &&
            m_thresholds[i].threshold >= m_attributes[i].worst) {
            return smart::kAttributeAtThreshold;
        }
    }
    return smart::kCheckPassed;
}
