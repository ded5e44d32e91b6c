// The PCI BIOS find-class service and configuration mechanism #1, read only.
#pragma once

#include <cstdint>

// Status byte of the service (0x00 found); busDevFn is set only when found.
uint8_t PciFindClass(uint32_t classCode, uint16_t index, uint16_t& busDevFn);

// 0x00, or 0x87 (bad register number) for a word read at offset 3 of a
// doubleword or a doubleword read off a doubleword boundary: then no port
// is touched and value is left alone.
uint8_t PciReadConfigByte(uint16_t busDevFn, uint8_t reg, uint8_t& value);
uint8_t PciReadConfigWord(uint16_t busDevFn, uint8_t reg, uint16_t& value);
uint8_t PciReadConfigDword(uint16_t busDevFn, uint8_t reg, uint32_t& value);
