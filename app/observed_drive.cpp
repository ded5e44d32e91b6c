/*
 * Copies the identity members of the application object into a record for the run observer, and
 * maps the survey's kind codes to the observer's own. The members describe one drive at a time, so
 * DriveFacts must be called while they hold the drive at position.
 */
#include "app/observed_drive.h"

#include "app/configuration_list.h"
#include "app/run_limits.h"

namespace observed {

platform::ObservedDrive DriveFacts(const CHdvx& app, uint8_t position, platform::ObservedKind kind)
{
    platform::ObservedDrive drive;
    drive.position = position;
    drive.kind = kind;
    // The members can still hold another drive here, so nothing is copied from them.
    if (kind == platform::ObservedKind::kNoDrive) {
        return drive;
    }
    drive.model = app.m_model;
    drive.serial = app.m_serial;
    drive.firmware = app.m_firmware;
    drive.capacity = app.m_capacity;
    // 0x0FFFFFFF itself still counts as 28-bit; 0x10000000 sets lba48.
    drive.lba48 = app.m_capacity > runlimits::kLargest28BitLba;
    drive.logAddress = kind == platform::ObservedKind::kSupported ? app.m_logAddress : 0;
    return drive;
}

platform::ObservedKind KindOf(uint8_t surveyKind)
{
    switch (surveyKind) {
    case configlist::kKindSupported:
        return platform::ObservedKind::kSupported;
    case configlist::kKindOtherSupplier:
        return platform::ObservedKind::kOtherSupplier;
    case configlist::kKindUnsupportedModel:
        return platform::ObservedKind::kNotSupported;
    default:
        return platform::ObservedKind::kNoDrive;
    }
}

}  // namespace observed
