// Register images, protocols, error classes and the named values of the ATA
// task file on the host's side, for CAta and the system code. The simulated
// machine keeps its own copy, written apart.
#pragma once

#include <cstdint>

// Register image of the next command: each register as its previous-content
// (HOB) byte followed by its current byte.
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

// Registers read back after the last command.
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

static_assert(sizeof(AtaCmdRegs) == 13 && sizeof(AtaRetRegs) == 12, "register images are plain bytes");

enum AtaProtocol : uint8_t {
    kProtocolNonData = 0,
    kProtocolPioIn = 1,
    kProtocolPioOut = 2,
};

enum AtaErrorClass : uint8_t {
    kErrorNone = 0,
    kErrorDrqAssertTimeout = 1,
    kErrorBsyClearTimeout = 2,
    kErrorDeviceNotReady = 3,
    kErrorDataUnderrun = 5,
    kErrorDataOverrun = 6,
    kErrorDeviceError = 8,
    kErrorDmaDataOverrun = 20,
    kErrorRecovered = 30,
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

// Status register bits.
inline constexpr uint8_t kStatusBsy = 0x80;
inline constexpr uint8_t kStatusDrdy = 0x40;
inline constexpr uint8_t kStatusDf = 0x20;
inline constexpr uint8_t kStatusDsc = 0x10;
inline constexpr uint8_t kStatusDrq = 0x08;
inline constexpr uint8_t kStatusErr = 0x01;

// Error register bits.
inline constexpr uint8_t kErrorBbk = 0x80;
inline constexpr uint8_t kErrorUnc = 0x40;
inline constexpr uint8_t kErrorIdnf = 0x10;
inline constexpr uint8_t kErrorAbrt = 0x04;
inline constexpr uint8_t kErrorTrack0NotFound = 0x02;
inline constexpr uint8_t kErrorAmnf = 0x01;

// Device register and device control register.
inline constexpr uint8_t kDeviceDev = 0x10;
inline constexpr uint8_t kDeviceMaster = 0x00;
inline constexpr uint8_t kDeviceLba = 0x40;
inline constexpr uint8_t kDevCtlSrst = 0x04;
inline constexpr uint8_t kDevCtlNien = 0x02;
inline constexpr uint8_t kDevCtlHob = 0x80;
inline constexpr uint8_t kDevCtlClear = 0x00;
// Bits 7 and 5 of the device register, set in every image HDVX builds.
inline constexpr uint8_t kDeviceDefault = 0xA0;

inline constexpr uint32_t kSectorBytes = 512;
inline constexpr uint32_t kDwordsPerSector = 128;
inline constexpr uint32_t kChannelCount = 8;
inline constexpr uint16_t kDefaultTimeoutSec = 60;
inline constexpr uint32_t kDefaultRemaining = 256;
// Sectors a PIO command moves when its count is 0.
inline constexpr uint32_t kSectorsOfCountZero28 = 256;
inline constexpr uint32_t kSectorsOfCountZero48 = 65536;
// The first DMA controller of a PC answers at ports 0x00-0x0F: a channel whose
// ports came out there (a BAR that reads 0) is never addressed.
inline constexpr uint16_t kFirstChannelPort = 0x10;

// Timing: the BIOS tick count runs at 18.2 Hz (182 ticks in 10 seconds) and
// returns to 0 at midnight.
inline constexpr uint32_t kTicksPerTenSeconds = 182;
inline constexpr uint32_t kTicksPerDay = 0x1800B0;
// Passes of the settling loop after device selection.
inline constexpr uint32_t kSelectSettlePasses = 100;
inline constexpr uint32_t kResetPulseMs = 1;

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

// SMART subcommands (features register) and the signature in LBA mid / high.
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

// PCI configuration mechanism #1 and the find-class service.
inline constexpr uint16_t kPciConfigAddress = 0xCF8;
inline constexpr uint16_t kPciConfigData = 0xCFC;
inline constexpr uint32_t kPciConfigEnable = 0x80000000;
inline constexpr uint8_t kPciSuccessful = 0x00;
inline constexpr uint8_t kPciBadRegisterNumber = 0x87;
inline constexpr uint8_t kPciRegVendorId = 0x00;
inline constexpr uint8_t kPciRegProgIf = 0x09;
inline constexpr uint8_t kPciRegSubclass = 0x0A;
inline constexpr uint8_t kPciRegBaseClass = 0x0B;
inline constexpr uint8_t kPciRegBar0 = 0x10;
inline constexpr uint8_t kPciRegBar1 = 0x14;
inline constexpr uint8_t kPciRegBar2 = 0x18;
inline constexpr uint8_t kPciRegBar3 = 0x1C;

inline constexpr uint16_t kVendorIntel = 0x8086;
inline constexpr uint8_t kClassMassStorage = 0x01;
inline constexpr uint8_t kSubclassIde = 0x01;
inline constexpr uint8_t kSubclassSata = 0x06;
inline constexpr uint8_t kSubclassOtherStorage = 0x80;
// IDE programming interface: both channels native and programmable.
inline constexpr uint8_t kProgIfIdeNativeBoth = 0x0F;
// SATA programming interface bits that select BAR addressing.
inline constexpr uint8_t kProgIfSataBarMask = 0x05;

// Class codes searched, in this order (base class, subclass, interface).
inline constexpr uint32_t kClassIdeCompat = 0x010100;
inline constexpr uint32_t kClassIdeCompatMaster = 0x010180;
inline constexpr uint32_t kClassIdeProgrammable = 0x01018A;
inline constexpr uint32_t kClassIdeNative = 0x01018F;
inline constexpr uint32_t kClassSataAhci = 0x010601;
inline constexpr uint32_t kClassRaid = 0x010400;
inline constexpr uint32_t kClassOtherStorage01 = 0x018001;
inline constexpr uint32_t kClassOtherStorage00 = 0x018000;

// Port modes of a controller.
inline constexpr uint8_t kPortModeLegacy = 0x00;
inline constexpr uint8_t kPortModeIntelIdeNative = 0xFF;
inline constexpr uint8_t kPortModeIntelSata = 0xF0;
inline constexpr uint8_t kPortModeOtherStorage = 0x80;
inline constexpr uint16_t kBarCommandMask = 0xFFF8;
inline constexpr uint16_t kBarControlMask = 0xFFFC;
inline constexpr uint16_t kControlPortOffset = 2;

inline constexpr uint16_t kMaxControllers = 16;

}  // namespace ata
