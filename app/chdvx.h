// CHdvx: the application object. It joins the display operations, the drive
// identification and the SMART checks over the one shared CAta, and holds the
// run state every flow, test and screen works on.
#pragma once

#include <cstdint>

#include "app/run_state.h"
#include "ident/cident.h"
#include "smart/csmart.h"
#include "ui/cdispctl.h"

class CHdvx : public CDispCtl, public CIdent, public CSmart {
public:
    // Run state.
    void ClearPhaseState();
    void ClearTestTimes();
    void ComputeTestTimes(ClockTime& start, ClockTime& end, ClockTime& elapsed);

    // Result codes.

    // Opening screens, abort question and drive header.

    // Identification and classification.

    // Survey, interactive flow and automatic mode.

    // Test runner, phases, sequences, failure analysis and restoration.

    // On-drive test record.

    DriveRecord* m_driveTable = nullptr;
    uint8_t m_userAbort = 0;
    uint8_t m_smartResult = 0;
    uint8_t m_failClass = 0;
    uint8_t m_badBlockWarning = 0;
    uint16_t m_compMinutes = 0;
    RtcDate m_startDate{};
    RtcDate m_endDate{};
    RtcDate m_recordDate{};
    RtcTime m_startTime{};
    RtcTime m_endTime{};
    RtcTime m_recordTime{};
    uint8_t m_lba48 = 0;
    uint16_t m_controllerCount = 0;
    RegSnapshot m_issuedRegs[10] = {};
    RegSnapshot m_returnedRegs[10] = {};
    uint8_t m_phase = 0;
    uint8_t m_snapshotCount = 0;
    uint8_t m_badBlockCount = 0;
    uint16_t m_driveMap = 0;
    ClockTime m_quickStart{};
    ClockTime m_quickEnd{};
    ClockTime m_quickElapsed{};
    ClockTime m_compStart{};
    ClockTime m_compEnd{};
    ClockTime m_compElapsed{};
    uint8_t m_senseKeyIndex = 0;
    uint8_t m_senseCodeIndex = 0;
    uint8_t m_logAddress = 0;
};

extern CHdvx theApp;
