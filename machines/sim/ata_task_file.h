// The ATA task file as the simulated machine knows it, written from the ATA
// standard for the drive model's side of the wire: register images, register
// offsets, the legacy port bases, status and error bits, opcodes and the
// fixed values of the commands the drive answers. The system code keeps its
// own copy on the host's side; a drive that took the host's values would
// agree with any mistake in them. Inside namespace sim, ata:: and the
// register images are these, never the system's.
#pragma once

#include <cstdint>

namespace sim {

// The registers latched when the command register is written: each register
// as its previous-content (HOB) byte followed by its current byte, and the
// device control register at that moment.
struct AtaCmdRegs {
    uint8_t featureHob = 0;
    uint8_t feature = 0;
    uint8_t countHob = 0;
    uint8_t count = 0;
    uint8_t lbaLowHob = 0;
    uint8_t lbaLow = 0;
    uint8_t lbaMidHob = 0;
    uint8_t lbaMid = 0;
    uint8_t lbaHighHob = 0;
    uint8_t lbaHigh = 0;
    uint8_t device = 0;
    uint8_t command = 0;
    uint8_t devCtl = 0;
};

// The registers a device leaves when a command ends.
struct AtaRetRegs {
    uint8_t countHob = 0;
    uint8_t count = 0;
    uint8_t lbaLowHob = 0;
    uint8_t lbaLow = 0;
    uint8_t lbaMidHob = 0;
    uint8_t lbaMid = 0;
    uint8_t lbaHighHob = 0;
    uint8_t lbaHigh = 0;
    uint8_t device = 0;
    uint8_t error = 0;
    uint8_t status = 0;
    uint8_t altStatus = 0;
};

namespace ata {

// Offsets from the command block base.
inline constexpr uint16_t kRegData = 0;
inline constexpr uint16_t kRegFeatureError = 1;
inline constexpr uint16_t kRegCount = 2;
inline constexpr uint16_t kRegLbaLow = 3;
inline constexpr uint16_t kRegLbaMid = 4;
inline constexpr uint16_t kRegLbaHigh = 5;
inline constexpr uint16_t kRegDevice = 6;
inline constexpr uint16_t kRegCommandStatus = 7;

// Legacy channel ports.
inline constexpr uint16_t kPrimaryCommandBase = 0x1F0;
inline constexpr uint16_t kPrimaryControlPort = 0x3F6;
inline constexpr uint16_t kSecondaryCommandBase = 0x170;
inline constexpr uint16_t kSecondaryControlPort = 0x376;

// PCI class codes (base class, subclass, interface) of IDE controllers: both
// channels at the legacy ports with bus mastering, and both native.
inline constexpr uint32_t kClassIdeCompatMaster = 0x010180;
inline constexpr uint32_t kClassIdeNative = 0x01018F;

// Status register bits.
inline constexpr uint8_t kStatusBsy = 0x80;
inline constexpr uint8_t kStatusDrdy = 0x40;
inline constexpr uint8_t kStatusDf = 0x20;
inline constexpr uint8_t kStatusDsc = 0x10;
inline constexpr uint8_t kStatusDrq = 0x08;
inline constexpr uint8_t kStatusErr = 0x01;

// Error register bits.
inline constexpr uint8_t kErrorUnc = 0x40;
inline constexpr uint8_t kErrorIdnf = 0x10;
inline constexpr uint8_t kErrorAbrt = 0x04;

// Device register and device control register.
inline constexpr uint8_t kDeviceDev = 0x10;
inline constexpr uint8_t kDeviceLba = 0x40;
// Bits 7 and 5 of the device register, which older drives read as 1.
inline constexpr uint8_t kDeviceDefault = 0xA0;
inline constexpr uint8_t kDevCtlSrst = 0x04;
inline constexpr uint8_t kDevCtlHob = 0x80;

inline constexpr uint32_t kSectorBytes = 512;

// Opcodes.
inline constexpr uint8_t kCmdReadSectors = 0x20;
inline constexpr uint8_t kCmdReadSectorsExt = 0x24;
inline constexpr uint8_t kCmdWriteSectors = 0x30;
inline constexpr uint8_t kCmdWriteSectorsExt = 0x34;
inline constexpr uint8_t kCmdReadVerify = 0x40;
inline constexpr uint8_t kCmdReadVerifyExt = 0x42;
inline constexpr uint8_t kCmdSeek = 0x70;
inline constexpr uint8_t kCmdSmart = 0xB0;
inline constexpr uint8_t kCmdReadBuffer = 0xE4;
inline constexpr uint8_t kCmdWriteBuffer = 0xE8;
inline constexpr uint8_t kCmdIdentify = 0xEC;
inline constexpr uint8_t kCmdSetFeatures = 0xEF;
inline constexpr uint8_t kCmdErrorInfo = 0xFB;

// SMART subcommands (features register) and the signature in LBA mid / high,
// and the pair RETURN STATUS leaves when a threshold is exceeded.
inline constexpr uint8_t kSmartReadData = 0xD0;
inline constexpr uint8_t kSmartReadThresholds = 0xD1;
inline constexpr uint8_t kSmartReadLog = 0xD5;
inline constexpr uint8_t kSmartWriteLog = 0xD6;
inline constexpr uint8_t kSmartEnable = 0xD8;
inline constexpr uint8_t kSmartReturnStatus = 0xDA;
inline constexpr uint8_t kSmartSignatureMid = 0x4F;
inline constexpr uint8_t kSmartSignatureHigh = 0xC2;
inline constexpr uint8_t kSmartExceededMid = 0xF4;
inline constexpr uint8_t kSmartExceededHigh = 0x2C;

// SET FEATURES subcommands.
inline constexpr uint8_t kFeatureDisableLookAhead = 0x55;
inline constexpr uint8_t kFeatureDisableWriteCache = 0x82;
inline constexpr uint8_t kFeatureEnableLookAhead = 0xAA;
inline constexpr uint8_t kFeatureEnableWriteCache = 0x02;

// The error-information command's fixed registers.
inline constexpr uint8_t kErrorInfoLbaMid = 0x01;
inline constexpr uint8_t kErrorInfoLbaHigh = 0x80;

}  // namespace ata
}  // namespace sim
