#include <cstring>

#include "ident/cident.h"
#include "ident/identify_words.h"

namespace {

using namespace ident;

uint16_t Word(const uint8_t* data, uint32_t k)
{
    return static_cast<uint16_t>(data[2 * k + 1] << 8 | data[2 * k]);
}

// Low word first.
uint32_t Dword(const uint8_t* data, uint32_t k)
{
    return static_cast<uint32_t>(Word(data, k + 1)) << 16 | Word(data, k);
}

// ATA string order: the high byte of each word is the earlier character.
// Nothing is trimmed; the terminating NUL comes from the zero fill.
template <std::size_t N>
void CopyAtaString(char (&dest)[N], const uint8_t* data, uint32_t firstWord)
{
    constexpr uint32_t kWords = (N - 1) / 2;
    std::memset(dest, 0, N);
    for (uint32_t i = 0; i < kWords; ++i) {
        const uint32_t k = firstWord + i;
        dest[2 * i] = static_cast<char>(data[2 * k + 1]);
        dest[2 * i + 1] = static_cast<char>(data[2 * k]);
    }
}

}  // namespace

// A drive larger than 32-bit LBAs reach would pass its COMPREHENSIVE TEST
// on the low part alone: a KORVANE drive of that size counts as a model this
// version does not support.
void CIdent::RejectUnaddressableCapacity(bool unaddressable)
{
    m_capacityUnaddressable = unaddressable ? 1 : 0;
    if (unaddressable && m_otherSupplier == 0) {
        m_otherSupplier = 1;
        m_family = 0;
    }
}

void CIdent::ParseIdentify()
{
    const uint8_t* data = m_readBuf;

    m_cylinders = Word(data, kIdCylinders);
    m_heads = Word(data, kIdHeads);
    m_sectorsPerTrack = Word(data, kIdSectorsPerTrack);
    CopyAtaString(m_serial, data, kIdSerial);
    m_eccBytes = Word(data, kIdEccBytes);
    CopyAtaString(m_firmware, data, kIdFirmware);
    CopyAtaString(m_model, data, kIdModel);

    std::memset(m_modelKey, 0, sizeof m_modelKey);
    std::memcpy(m_modelKey, m_model, sizeof m_modelKey - 1);
    MatchModel();

    m_maxMultiple = Word(data, kIdMaxMultiple);
    m_pioTiming = Word(data, kIdPioTiming);
    m_fieldValidity = Word(data, kIdFieldValidity);
    m_currentCylinders = Word(data, kIdCurrentCylinders);
    m_currentHeads = Word(data, kIdCurrentHeads);
    m_currentSectors = Word(data, kIdCurrentSectors);
    m_currentCapacity = Dword(data, kIdCurrentCapacity);
    m_multipleSetting = Word(data, kIdMultipleSetting);
    // The validity bits of word 83 are not consulted: drives that set bit 10
    // are trusted to fill words 100-103.
    const bool lba48 = (Word(data, kIdCommandSet2) & kCommandSet2Lba48) != 0;
    m_capacity = Dword(data, lba48 ? kIdLba48Capacity : kIdLbaCapacity);
    RejectUnaddressableCapacity(lba48 && Dword(data, kIdLba48CapacityHigh) != 0);
    m_multiwordDma = Word(data, kIdMultiwordDma);
    m_pioModes = Word(data, kIdPioModes);
    m_minDmaCycle = Word(data, kIdMinDmaCycle);
    m_recDmaCycle = Word(data, kIdRecDmaCycle);
    m_minPioCycle = Word(data, kIdMinPioCycle);
    m_minPioIordyCycle = Word(data, kIdMinPioIordyCycle);
    m_majorVersion = Word(data, kIdMajorVersion);
    m_minorVersion = Word(data, kIdMinorVersion);
    m_commandSet1 = Word(data, kIdCommandSet1);
    m_commandSet2 = Word(data, kIdCommandSet2);
    m_commandEnabled1 = Word(data, kIdCommandEnabled1);
    m_commandEnabled2 = Word(data, kIdCommandEnabled2);
    m_ultraDma = Word(data, kIdUltraDma);
    m_securityStatus = Word(data, kIdSecurityStatus);
    m_vendorByte = data[2 * kIdVendorWord];
}
