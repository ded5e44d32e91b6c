// The mass-storage controllers found through the PCI BIOS and the ports of
// their two channels.
#pragma once

#include <cstdint>

#include "ata/ata_regs.h"

struct ControllerEntry {
    uint16_t busDevFn = 0;
    uint8_t portMode = 0;
};

extern ControllerEntry g_controllers[ata::kMaxControllers];

// Number of controllers recorded in g_controllers, class code by class code.
uint16_t ScanPciControllers();
void ClassifyController(ControllerEntry& entry);

uint16_t PrimaryCommandBase(uint16_t index);
uint16_t PrimaryControlPort(uint16_t index);
uint16_t SecondaryCommandBase(uint16_t index);
uint16_t SecondaryControlPort(uint16_t index);
