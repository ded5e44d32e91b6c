// SimDrive: an ATA hard disk model behind an IDE channel. Its commands are
// the rows of sim_command_table.h; the commands HDVX issues, 28- and
// 48-bit, with the errors a real drive gives: ABRT for what it does not
// support or is told to refuse, IDNF for an address past the end, UNC with
// the failing LBA in the LBA registers for an unreadable sector.
//
// Storage is sparse: only written sectors are kept; an unwritten sector
// reads as its own LBA, a little-endian 64-bit number repeated 64 times.
//
// Latency of a media command: commandMicros, plus seekMicros unless it starts
// where the previous media command ended, plus its bytes at mediaRateMBps,
// plus mediaErrorMicros when it meets a faulty sector.
//
// The error-information sector (opcode 0xFB) describes the last failed media
// command (read, verify, write, seek): its sense key and code, or the
// described initial sense (zeros unless told) when none has failed since
// power-on; successful commands leave it as it is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "machines/sim/ata_device.h"
#include "machines/sim/drive_config.h"
#include "machines/sim/sim_command_table.h"

namespace sim {

using SectorData = std::array<uint8_t, ata::kSectorBytes>;

// What a run leaves on the drive, for the next run to find.
struct SimDriveState {
    std::map<uint8_t, std::vector<uint8_t>> logPages;
    std::map<uint64_t, SectorData> rewrittenSectors;
    std::vector<SectorFault> badSectors;
};

class SimDrive final : public AtaDevice, private AtaBlockSource {
public:
    explicit SimDrive(DriveConfig config);

    AtaCompletion Reset() override;
    std::optional<AtaCompletion> Start(const AtaCommand& command) override;
    AtaCompletion Complete(const AtaCommand& command, std::vector<uint8_t>& data) override;

    const DriveConfig& Config() const { return m_config; }
    SimDriveState ExportState() const;
    // Replaces the logs, written sectors and faults by those of an earlier run.
    void ImportState(const SimDriveState& state);

    std::size_t StoredSectorCount() const { return m_sectors.size(); }
    bool ReadLookAheadEnabled() const { return m_lookAhead; }
    bool WriteCacheEnabled() const { return m_writeCache; }

private:
    friend const CommandRow* FindCommandRow(uint8_t opcode);

    std::optional<AtaCompletion> ReadinessCheck(const AtaCommand& command);
    std::optional<AtaCompletion> Admit(const AtaCommand& command, const CommandRow& row);
    std::optional<AtaCompletion> AdmitMedia(const AtaCommand& command, const CommandRow& row);
    std::optional<AtaCompletion> AdmitSmart(const AtaCommand& command, const CommandRow& row);
    std::optional<AtaCompletion> AdmitSetFeatures(const AtaCommand& command, const CommandRow& row);
    std::optional<AtaCompletion> AdmitErrorInfo(const AtaCommand& command, const CommandRow& row);

    AtaCompletion CmdIdentify(const AtaCommand& command, std::vector<uint8_t>& data);
    AtaCompletion CmdSmart(const AtaCommand& command, std::vector<uint8_t>& data);
    AtaCompletion CmdErrorInfo(const AtaCommand& command, std::vector<uint8_t>& data);
    AtaCompletion CmdSetFeatures(const AtaCommand& command, std::vector<uint8_t>& data);
    AtaCompletion CmdWriteBuffer(const AtaCommand& command, std::vector<uint8_t>& data);
    AtaCompletion CmdReadBuffer(const AtaCommand& command, std::vector<uint8_t>& data);
    AtaCompletion CmdReadVerify(const AtaCommand& command, std::vector<uint8_t>& data);
    AtaCompletion CmdReadSectors(const AtaCommand& command, std::vector<uint8_t>& data);
    AtaCompletion CmdWriteSectors(const AtaCommand& command, std::vector<uint8_t>& data);
    AtaCompletion CmdSeek(const AtaCommand& command, std::vector<uint8_t>& data);

    AtaCompletion SmartReturnStatus(const AtaCommand& command);
    AtaCompletion SmartReadLog(const AtaCommand& command, std::vector<uint8_t>& data);
    AtaCompletion SmartWriteLog(const AtaCommand& command, const std::vector<uint8_t>& data);

    AtaCompletion Success(const AtaCommand& command, uint64_t micros) const;
    AtaCompletion Failure(const AtaCommand& command, uint8_t error, uint64_t micros) const;
    AtaCompletion Aborted(const AtaCommand& command) const;
    static AtaCompletion WithError(AtaCompletion completion, uint8_t error);
    AtaCompletion MediaFailure(const AtaCommand& command, const SectorFault& fault, uint64_t micros);
    uint8_t ReadyStatus() const;

    // The sectors of a read, made as the host reads them.
    void FillBlock(uint32_t block, uint8_t* dst) override;

    const SectorFault* FirstFaultIn(uint64_t lba, uint64_t count) const;
    uint64_t MediaMicros(uint64_t lba, uint64_t sectors);
    void FillSector(uint64_t lba, uint8_t* dst) const;
    void SetSense(uint8_t key, uint8_t code);

    DriveConfig m_config;
    // The media rate at least 1 MB/s, and the transfer time of the last
    // sector count asked: a scan asks the same count command after command,
    // and the division costs more than the rest of the command's timing.
    uint64_t m_mediaRate;
    uint64_t m_rateSectors = 0;
    uint64_t m_rateMicros = 0;
    std::map<uint64_t, SectorData> m_sectors;
    std::map<uint64_t, SectorFault> m_faults;
    std::map<uint8_t, std::vector<uint8_t>> m_logs;
    SectorData m_buffer{};
    uint32_t m_commandNumber = 0;
    uint32_t m_bufferReads = 0;
    uint32_t m_returnStatusCount = 0;
    uint64_t m_nextLba = 0;
    uint64_t m_readLba = 0;  // the first sector of the read in transfer
    bool m_faultActive = false;
    bool m_lookAhead = true;
    bool m_writeCache = true;
    uint8_t m_senseKey;
    uint8_t m_senseCode;
};

}  // namespace sim
