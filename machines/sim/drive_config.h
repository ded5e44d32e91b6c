// Everything a machine description can say about one simulated ATA drive:
// identity, capacity, SMART data, logs, timing and faults. Plain data; the
// defaults describe a healthy 80 GB drive with 48-bit addressing.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "machines/sim/ata_task_file.h"

namespace sim {

// Sense keys and additional sense codes the drive reports in its
// error-information sector (SCSI conventions).
inline constexpr uint8_t kSenseKeyNone = 0x00;
inline constexpr uint8_t kSenseKeyMediumError = 0x03;
inline constexpr uint8_t kSenseKeyHardwareError = 0x04;
inline constexpr uint8_t kSenseKeyIllegalRequest = 0x05;
inline constexpr uint8_t kSenseCodeNone = 0x00;
inline constexpr uint8_t kSenseCodeNotReady = 0x04;
inline constexpr uint8_t kSenseCodeUnrecoveredRead = 0x11;
inline constexpr uint8_t kSenseCodeLbaOutOfRange = 0x21;
inline constexpr uint8_t kSenseCodeInternalTargetFailure = 0x44;

// One entry of the SMART READ DATA sector (12 bytes from offset 2).
struct SmartAttributeEntry {
    uint8_t id = 0;
    uint16_t flags = 0;
    uint8_t value = 0;
    uint8_t worst = 0;
    uint64_t raw = 0;  // low 48 bits are sent, bytes 5 to 10 of the entry
};

// One entry of the SMART READ ATTRIBUTE THRESHOLDS sector.
struct SmartThresholdEntry {
    uint8_t id = 0;
    uint8_t threshold = 0;
};

enum class SmartStatus : uint8_t { kOk, kThresholdExceeded };

// SMART RETURN STATUS leaves exactly this LBA mid/high pair instead of the
// one smartStatus gives; the defaults are those of a drive in order.
struct SmartStatusRegisters {
    bool enabled = false;
    uint8_t lbaMid = ata::kSmartSignatureMid;
    uint8_t lbaHigh = ata::kSmartSignatureHigh;
};

// Where the drive puts its bytes in the 512-byte error-information sector.
// The sense bytes are written after the family byte, so where a sense index
// is 2 the sense byte is what the host reads there.
struct ErrorInfoLayout {
    uint8_t familyByte = 0;
    uint16_t senseKeyIndex = 4;
    uint16_t senseCodeIndex = 5;
    // The sense the sector reports until a media command fails.
    uint8_t initialSenseKey = kSenseKeyNone;
    uint8_t initialSenseCode = kSenseCodeNone;
};

// A sector the drive cannot read. Defaults: an unreadable sector (UNC, medium
// error 3 / 0x11). A hardware error is senseKey 4 with a code of choice.
// Rewriting the sector clears the fault unless staysBadAfterRewrite.
struct SectorFault {
    uint64_t lba = 0;
    uint8_t error = ata::kErrorUnc;
    uint8_t senseKey = kSenseKeyMediumError;
    uint8_t senseCode = kSenseCodeUnrecoveredRead;
    bool staysBadAfterRewrite = false;
};

enum class ReadinessFaultKind : uint8_t {
    kNone,
    kBusyForever,  // BSY never clears
    kNeverReady,   // BSY clear, DRDY and DSC clear
    kDeviceFault,  // DF set
};

enum class FaultTrigger : uint8_t {
    kReset,          // from power-on and after every reset
    kCommandNumber,  // at the Nth command the drive receives (1-based, from power-on)
    kOpcode,         // at the first command with the opcode
};

// A drive that stops answering. Once triggered it stays so, resets included.
// With kBusyForever the triggering command never ends; with the other kinds
// it and every later command are aborted and the status shows the fault.
struct ReadinessFault {
    ReadinessFaultKind kind = ReadinessFaultKind::kNone;
    FaultTrigger trigger = FaultTrigger::kReset;
    uint32_t commandNumber = 0;
    uint8_t opcode = 0;
};

// READ BUFFER returns the buffer with one byte changed, from the Nth READ
// BUFFER command on (1-based, counted from power-on).
struct BufferCorruption {
    bool enabled = false;
    uint32_t firstRead = 1;
    uint16_t offset = 511;
    uint8_t xorMask = 0x01;
};

struct DriveConfig {
    std::string model = "SIMULATED ATA DRIVE";  // 40 characters, blank-padded
    std::string serial = "SIM00000001";         // 20 characters
    std::string firmware = "1.00";              // 8 characters
    uint64_t sectorCount = 156301488;
    bool lba48 = true;
    uint16_t securityWord = 0;  // IDENTIFY word 128

    SmartStatus smartStatus = SmartStatus::kOk;
    // From this SMART RETURN STATUS on (1-based, counted from power-on) the
    // status is threshold exceeded; 0: smartStatus alone decides.
    uint32_t smartExceededFromReturnStatus = 0;
    SmartStatusRegisters smartStatusRegisters;
    std::vector<SmartAttributeEntry> smartAttributes = {
        {0x01, 0x000F, 100, 100, 0},  {0x03, 0x0003, 97, 97, 0},  {0x05, 0x0033, 100, 100, 0},
        {0x09, 0x0032, 99, 99, 1200}, {0xC2, 0x0022, 60, 45, 40},
    };
    std::vector<SmartThresholdEntry> smartThresholds = {
        {0x01, 6}, {0x03, 0}, {0x05, 36}, {0x09, 0}, {0xC2, 0},
    };

    ErrorInfoLayout errorInfo;
    // SMART log pages by log address; a page reads as zero bytes past its end.
    std::map<uint8_t, std::vector<uint8_t>> logPages;

    // Virtual latencies: command overhead, average seek (paid when a media
    // command does not continue where the last one ended), media transfer
    // rate in MB/s (bytes per microsecond), retries on a failing sector, reset.
    uint32_t commandMicros = 50;
    uint32_t seekMicros = 8000;
    uint32_t mediaRateMBps = 100;
    uint32_t mediaErrorMicros = 300000;
    uint32_t resetMicros = 10000;

    // Faults.
    std::vector<SectorFault> sectorFaults;
    ReadinessFault readinessFault;
    std::set<uint8_t> drqStuckOpcodes;  // DRQ stays set after the last block
    std::set<uint8_t> noDrqOpcodes;     // data command ends at once: no DRQ, no ERR
    BufferCorruption bufferCorruption;
    std::set<uint8_t> abortedOpcodes;
    std::set<uint8_t> abortedSmartSubcommands;
    std::set<uint8_t> abortedLogAddresses;
    std::set<uint8_t> abortedFeatures;     // SET FEATURES subcommands
    std::set<uint8_t> corruptedLogWrites;  // log addresses whose last written byte reads back inverted
    std::set<uint64_t>
        corruptedSectorWrites;    // LBAs whose written sector reads back with its last byte inverted
    bool errorInfoFails = false;  // the error-information command is aborted
};

}  // namespace sim
