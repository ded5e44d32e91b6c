// CIdent: the identity of the selected drive from its IDENTIFY DEVICE data.
#pragma once

#include <cstdint>

#include "ata/cata.h"

class CIdent : public virtual CAta {
public:
    // IDENTIFY DEVICE into the data-in buffer.
    uint8_t Identify();
    // Turns the first 512 bytes of the data-in buffer into the members below,
    // maker and model classification included.
    void ParseIdentify();
    // Maker check and supported-model search on m_modelKey.
    void MatchModel();
    // Sets m_capacityUnaddressable and rejects a KORVANE drive it applies to.
    void RejectUnaddressableCapacity(bool unaddressable);

    uint16_t m_cylinders = 0;
    uint16_t m_heads = 0;
    uint16_t m_sectorsPerTrack = 0;
    char m_serial[21] = {};
    uint16_t m_eccBytes = 0;
    char m_firmware[9] = {};
    char m_model[41] = {};
    uint16_t m_maxMultiple = 0;
    uint16_t m_pioTiming = 0;
    uint16_t m_fieldValidity = 0;
    uint16_t m_currentCylinders = 0;
    uint16_t m_currentHeads = 0;
    uint16_t m_currentSectors = 0;
    uint32_t m_currentCapacity = 0;
    uint16_t m_multipleSetting = 0;
    uint32_t m_capacity = 0;
    uint16_t m_multiwordDma = 0;
    uint16_t m_pioModes = 0;
    uint16_t m_minDmaCycle = 0;
    uint16_t m_recDmaCycle = 0;
    uint16_t m_minPioCycle = 0;
    uint16_t m_minPioIordyCycle = 0;
    uint16_t m_majorVersion = 0;
    uint16_t m_minorVersion = 0;
    uint16_t m_commandSet1 = 0;
    uint16_t m_commandSet2 = 0;
    uint16_t m_commandEnabled1 = 0;
    uint16_t m_commandEnabled2 = 0;
    uint16_t m_ultraDma = 0;
    uint16_t m_securityStatus = 0;
    uint8_t m_vendorByte = 0;
    char m_modelKey[25] = {};
    uint16_t m_family = 0;
    uint8_t m_otherSupplier = 0;
    // 1 = the 48-bit sector count (words 100-103) needs more than the 32-bit
    // LBAs the tests address; such a drive is never tested (m_otherSupplier
    // is set), since a verdict would cover only part of it.
    uint8_t m_capacityUnaddressable = 0;
};
