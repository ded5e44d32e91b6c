/*
 * Takes an application object through finding one drive and reading its SMART log page, and
 * reports how far it got. Identify settles the outcome first, and the log command is sent only
 * when that outcome is kRead. The steps share state through the application object, so their order
 * matters.
 */
#include "report/record_reader.h"

#include <cstring>

#include "app/chdvx.h"
#include "app/configuration_list.h"
#include "app/run_limits.h"
#include "record/test_record.h"
#include "report/drive_text.h"

namespace report {

namespace {

constexpr uint8_t kLogSectors = 2;
constexpr uint8_t kLogDevice = 0x00;

bool ReadLogPage(CHdvx& app)
{
    app.SetRegs28(ata::kSmartReadLog, kLogSectors, app.m_logAddress, ata::kSmartSignatureMid,
                  ata::kSmartSignatureHigh, kLogDevice, ata::kCmdSmart);
    // The explicit count applies to this one command; it is switched off again before the result
    // is judged, so a failed read does not leave it on.
    app.m_useExplicitCount = 1;
    app.m_explicitCount = kLogSectors;
    const uint8_t read = app.Exec28(app.m_cmdRegs, kProtocolPioIn);
    app.m_useExplicitCount = 0;
    return read != 0;
}

// The drive at the position identified and classified as the survey does.
ReadOutcome Identify(CHdvx& app, uint8_t position, DriveRecordRead& result)
{
    app.m_timeoutSec = runlimits::kSurveyTimeoutSec;
    app.ScanControllers();
    app.SelectDrive(position);
    if (!app.ResetAndWait() || !app.IdentifyOwnDrive()) {
        return ReadOutcome::kNoDrive;
    }
    // Filled before the support checks, so a refused drive can still be named.
    result.model = DriveText(app.m_model);
    result.serial = DriveText(app.m_serial);
    if (!configlist::HasMakerName(app.m_model) || app.m_otherSupplier) {
        return ReadOutcome::kNotSupported;
    }
    if (!app.RefineFamily() || app.m_otherSupplier) {
        return ReadOutcome::kNotSupported;
    }
    return app.m_logAddress == 0 ? ReadOutcome::kNoRecordKept : ReadOutcome::kRead;
}

}  // namespace

DriveRecordRead ReadDriveRecord(CHdvx& app, uint8_t position)
{
    DriveRecordRead result;
    result.outcome = Identify(app, position, result);
    if (result.outcome != ReadOutcome::kRead) {
        return result;
    }
    result.logAddress = app.m_logAddress;
    app.m_timeoutSec = runlimits::kTestTimeoutSec;
    if (!ReadLogPage(app)) {
        result.outcome = ReadOutcome::kLogReadFailed;
        result.error = app.m_errorText;
        return result;
    }
    // Copied out, so the result does not depend on later use of the buffer.
    result.page.assign(app.m_readBuf, app.m_readBuf + sizeof(record::TestRecord));
    return result;
}

}  // namespace report
