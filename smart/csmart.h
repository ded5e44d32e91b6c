// CSmart: the drive's SMART attribute and threshold tables and the commands
// that fill them.
#pragma once

#include <cstdint>

#include "ata/cata.h"
#include "smart/smart_results.h"
#include "smart/smart_tables.h"

class CSmart : public virtual CAta {
public:
    CSmart() = default;
    ~CSmart();
    CSmart(const CSmart&) = delete;
    CSmart& operator=(const CSmart&) = delete;

    uint8_t SmartCommand(AtaProtocol protocol, uint8_t subcommand);
    uint8_t ReadSmartTable(uint8_t subcommand, uint8_t* scratch);
    void ParseSmartSector(uint8_t subcommand, uint8_t* scratch);
    // smart::kAttributesRead or the code of the step that failed.
    uint8_t ReadAttributes();

    SmartAttribute* m_attributes = nullptr;
    SmartThreshold* m_thresholds = nullptr;

private:
    uint8_t PrepareTables();
};
