// A 512-byte IDENTIFY DEVICE sector built word by word, for feeding
// CIdent::ParseIdentify.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class IdentifyData {
public:
    void SetWord(uint32_t k, uint16_t value)
    {
        m_bytes[2 * k] = static_cast<uint8_t>(value & 0xFF);
        m_bytes[2 * k + 1] = static_cast<uint8_t>(value >> 8);
    }

    void SetDword(uint32_t k, uint32_t value)
    {
        SetWord(k, static_cast<uint16_t>(value & 0xFFFF));
        SetWord(k + 1, static_cast<uint16_t>(value >> 16));
    }

    // ATA string order, blank-padded to the field: the high byte of each word
    // holds the earlier character.
    void SetString(uint32_t firstWord, uint32_t words, const std::string& text)
    {
        std::string padded = text;
        padded.resize(2 * words, ' ');
        for (uint32_t i = 0; i < words; ++i) {
            m_bytes[2 * (firstWord + i) + 1] = static_cast<uint8_t>(padded[2 * i]);
            m_bytes[2 * (firstWord + i)] = static_cast<uint8_t>(padded[2 * i + 1]);
        }
    }

    void SetModel(const std::string& model) { SetString(27, 20, model); }

    uint8_t* Bytes() { return m_bytes.data(); }

private:
    std::array<uint8_t, 512> m_bytes{};
};
