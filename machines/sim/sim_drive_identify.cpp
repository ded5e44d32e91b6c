/*
 * Builds the 512-byte IDENTIFY DEVICE sector from a DriveConfig and two feature switches.
 * BuildIdentifyData clears the sector, then fixed words, geometry, strings, capacity and command
 * sets go in, nearly all through PutWord. Words that nothing writes stay zero. The integrity word
 * goes in last because its checksum has to cover the finished sector. No state is kept between
 * calls.
 */
#include "machines/sim/sim_drive_identify.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "machines/sim/sector_checksum.h"

namespace sim {
namespace {

// Word indices.
constexpr int kWordConfig = 0;
constexpr int kWordCylinders = 1;
constexpr int kWordHeads = 3;
constexpr int kWordSectorsPerTrack = 6;
constexpr int kWordSerial = 10;
constexpr int kWordBufferType = 20;
constexpr int kWordBufferSize = 21;
constexpr int kWordEccBytes = 22;
constexpr int kWordFirmware = 23;
constexpr int kWordModel = 27;
constexpr int kWordMaxMultiple = 47;
constexpr int kWordCapabilities = 49;
constexpr int kWordCapabilities2 = 50;
constexpr int kWordPioTiming = 51;
constexpr int kWordFieldValidity = 53;
constexpr int kWordCurrentCylinders = 54;
constexpr int kWordCurrentHeads = 55;
constexpr int kWordCurrentSectors = 56;
constexpr int kWordCurrentCapacity = 57;
constexpr int kWordMultipleSetting = 59;
constexpr int kWordLba28Capacity = 60;
constexpr int kWordMultiwordDma = 63;
constexpr int kWordPioModes = 64;
constexpr int kWordCycleTimes = 65;
constexpr int kWordMajorVersion = 80;
constexpr int kWordMinorVersion = 81;
constexpr int kWordCommandSet1 = 82;
constexpr int kWordCommandSet2 = 83;
constexpr int kWordCommandSetExt = 84;
constexpr int kWordEnabled1 = 85;
constexpr int kWordEnabled2 = 86;
constexpr int kWordEnabledExt = 87;
constexpr int kWordUltraDma = 88;
constexpr int kWordLba48Capacity = 100;
constexpr int kWordSecurity = 128;
constexpr int kWordIntegrity = 255;

constexpr int kSerialWords = 10;
constexpr int kFirmwareWords = 4;
constexpr int kModelWords = 20;

constexpr uint16_t kFixedDisk = 0x0040;
constexpr uint16_t kDefaultHeads = 16;
constexpr uint16_t kDefaultSectorsPerTrack = 63;
// The reported cylinder count stops here, which limits the CHS capacity to 16383 * 16 * 63 =
// 16514064 sectors.
constexpr uint16_t kMaxCylinders = 16383;
constexpr uint16_t kCapLbaDmaIordy = 0x0B00;
// Bit 14 set with bit 15 clear tells the host that the word holds valid information.
constexpr uint16_t kValidityBit14 = 0x4000;
constexpr uint16_t kFieldsValid = 0x0007;
constexpr uint16_t kSetSmart = 0x0001;
constexpr uint16_t kSetSecurity = 0x0002;
constexpr uint16_t kSetWriteCache = 0x0020;
constexpr uint16_t kSetLookAhead = 0x0040;
constexpr uint16_t kSetLba48 = 0x0400;
constexpr uint16_t kSetFlushCache = 0x1000;
constexpr uint32_t kLba28Max = 0x0FFFFFFF;
constexpr uint16_t kIntegritySignature = 0xA5;

// Word n takes bytes 2n and 2n + 1, low byte first: word 60 is bytes 120 and 121. The index is not
// checked, so it must stay within 0 to 255.
void PutWord(uint8_t* sector, int word, uint16_t value)
{
    sector[2 * word] = static_cast<uint8_t>(value);
    sector[2 * word + 1] = static_cast<uint8_t>(value >> 8);
}

// ATA string order: the first character of a pair in the high byte.
void PutString(uint8_t* sector, int word, int words, const std::string& text)
{
    // Text that is too long loses its tail; short or empty text is filled with spaces, so both
    // characters of each pair exist in the loop. "AB1" is stored as B, A, space, 1, then spaces.
    std::string padded = text.substr(0, static_cast<std::size_t>(words) * 2);
    padded.resize(static_cast<std::size_t>(words) * 2, ' ');
    for (int k = 0; k < words; ++k) {
        sector[2 * (word + k)] = static_cast<uint8_t>(padded[2 * k + 1]);
        sector[2 * (word + k) + 1] = static_cast<uint8_t>(padded[2 * k]);
    }
}

// One cylinder is 16 * 63 = 1008 sectors, and a last partial cylinder is not counted. 1000000
// sectors give 992 cylinders and a CHS capacity of 999936 (0xF4200), stored as 0x4200 and then
// 0x000F.
void PutGeometry(uint8_t* sector, uint64_t sectors)
{
    const uint64_t perCylinder = uint64_t{kDefaultHeads} * kDefaultSectorsPerTrack;
    // The limit is applied in 64 bits before the cast; otherwise 65536 cylinders would be reported
    // as 0.
    const auto cylinders =
        static_cast<uint16_t>(std::min<uint64_t>(sectors / perCylinder, kMaxCylinders));
    const uint32_t chsCapacity = uint32_t{cylinders} * kDefaultHeads * kDefaultSectorsPerTrack;
    PutWord(sector, kWordCylinders, cylinders);
    PutWord(sector, kWordHeads, kDefaultHeads);
    PutWord(sector, kWordSectorsPerTrack, kDefaultSectorsPerTrack);
    PutWord(sector, kWordCurrentCylinders, cylinders);
    PutWord(sector, kWordCurrentHeads, kDefaultHeads);
    PutWord(sector, kWordCurrentSectors, kDefaultSectorsPerTrack);
    PutWord(sector, kWordCurrentCapacity, static_cast<uint16_t>(chsCapacity));
    PutWord(sector, kWordCurrentCapacity + 1, static_cast<uint16_t>(chsCapacity >> 16));
}

// The 28-bit field saturates while the 48-bit field holds the full count. 300000000 sectors
// (0x11E1A300) give 0x0FFFFFFF in words 60 and 61, and 0xA300, 0x11E1, 0, 0 in words 100 to 103.
void PutCapacity(uint8_t* sector, uint64_t sectors)
{
    const auto lba28 = static_cast<uint32_t>(std::min<uint64_t>(sectors, kLba28Max));
    PutWord(sector, kWordLba28Capacity, static_cast<uint16_t>(lba28));
    PutWord(sector, kWordLba28Capacity + 1, static_cast<uint16_t>(lba28 >> 16));
    for (int k = 0; k < 4; ++k) {
        PutWord(sector, kWordLba48Capacity + k, static_cast<uint16_t>(sectors >> (16 * k)));
    }
}

// The supported sets are fixed apart from LBA48, which follows the config; the enabled bits for
// write cache and look-ahead follow the features passed in. With both on, word 85 is 0x0061, and
// with the write cache off 0x0041, while word 82 stays 0x0063.
void PutCommandSets(uint8_t* sector, const DriveConfig& config, IdentifyFeatures features)
{
    const uint16_t set1 = kSetSmart | kSetSecurity | kSetWriteCache | kSetLookAhead;
    const uint16_t set2 = kValidityBit14 | kSetFlushCache | (config.lba48 ? kSetLba48 : 0);
    const uint16_t enabled1 = kSetSmart | (features.writeCache ? kSetWriteCache : 0) |
                              (features.readLookAhead ? kSetLookAhead : 0);
    PutWord(sector, kWordCommandSet1, set1);
    PutWord(sector, kWordCommandSet2, set2);
    PutWord(sector, kWordCommandSetExt, kValidityBit14);
    PutWord(sector, kWordEnabled1, enabled1);
    // Word 86 repeats the support bits without the validity mark: 0x5400 becomes 0x1400 on an
    // LBA48 drive.
    PutWord(sector, kWordEnabled2, static_cast<uint16_t>(set2 & ~kValidityBit14));
    PutWord(sector, kWordEnabledExt, kValidityBit14);
}

// The signature is the low byte of word 255 and must be in place first, because the checksum in
// the high byte includes it.
void PutIntegrity(uint8_t* sector)
{
    sector[2 * kWordIntegrity] = kIntegritySignature;
    PutSectorChecksum(sector);
}

}  // namespace

void BuildIdentifyData(const DriveConfig& config, IdentifyFeatures features, uint8_t* sector)
{
    std::memset(sector, 0, ata::kSectorBytes);
    PutWord(sector, kWordConfig, kFixedDisk);
    PutGeometry(sector, config.sectorCount);
    PutString(sector, kWordSerial, kSerialWords, config.serial);
    PutWord(sector, kWordBufferType, 3);
    PutWord(sector, kWordBufferSize, 0x4000);
    PutWord(sector, kWordEccBytes, 4);
    PutString(sector, kWordFirmware, kFirmwareWords, config.firmware);
    PutString(sector, kWordModel, kModelWords, config.model);
    PutWord(sector, kWordMaxMultiple, 0x8010);
    PutWord(sector, kWordCapabilities, kCapLbaDmaIordy);
    PutWord(sector, kWordCapabilities2, kValidityBit14);
    PutWord(sector, kWordPioTiming, 0x0200);
    PutWord(sector, kWordFieldValidity, kFieldsValid);
    PutWord(sector, kWordMultipleSetting, 0x0110);
    PutCapacity(sector, config.sectorCount);
    PutWord(sector, kWordMultiwordDma, 0x0007);
    PutWord(sector, kWordPioModes, 0x0003);
    for (int k = 0; k < 4; ++k) {
        PutWord(sector, kWordCycleTimes + k, 120);
    }
    PutWord(sector, kWordMajorVersion, 0x007E);
    PutWord(sector, kWordMinorVersion, 0x0000);
    PutCommandSets(sector, config, features);
    PutWord(sector, kWordUltraDma, 0x003F);
    PutWord(sector, kWordSecurity, config.securityWord);
    PutIntegrity(sector);
}

}  // namespace sim
