/*
 * Builds a DriveConfig from one drive's JSON object by overwriting the struct's defaults field by
 * field. ReadDriveConfig reads identity and capacity first, then hands each nested section to a
 * reader that writes into the same config. That order matters: the fault readers bound their LBAs
 * by the sector count, which has to be read and checked by then. A value that breaks a rule ends
 * the whole read with a DescriptionError that carries the field's path. ReadLogPage and
 * ReadSectorFault stand outside the anonymous namespace because the state file is read with them
 * too.
 */
#include "machines/sim/drive_config_json.h"

#include "machines/sim/json_fields.h"

namespace sim {

namespace {

constexpr std::size_t kModelLength = 40;
constexpr std::size_t kSerialLength = 20;
constexpr std::size_t kFirmwareLength = 8;
// 268435455 sectors, so the highest LBA is 0x0FFFFFFE and fits the 28 bits of a command without
// 48-bit addressing.
constexpr uint64_t kMaxLba28Sectors = 0x0FFFFFFF;
constexpr uint64_t kMaxLba48Sectors = 0xFFFFFFFFFFFF;
// Entries a SMART data or threshold sector has room for.
constexpr std::size_t kSmartEntries = 30;
constexpr uint64_t kMaxLogSectors = 255;

[[noreturn]] void Fail(const std::string& path, const std::string& message)
{
    throw DescriptionError(path + ": " + message);
}

// A list given replaces the whole default list.
template <typename Entry, typename ReadEntry>
void ReadSmartList(JsonFields& smart, const char* name, std::vector<Entry>& list, ReadEntry readEntry)
{
    if (!smart.Has(name)) {
        return;
    }
    // Cleared before reading, so that no default entry is left among the given ones; an empty
    // array leaves the drive without entries.
    list.clear();
    smart.Array(name, [&list, &readEntry](const nlohmann::json& value, const std::string& path) {
        JsonFields fields(value, path);
        // Each entry starts from the struct's own zeros, not from the default list's entry of the
        // same id: {"id": 5} alone gives flags, value, worst and raw of 0. Ids are not compared,
        // so a repeated id is kept twice.
        Entry entry;
        readEntry(fields, entry);
        fields.RejectUnknown();
        list.push_back(entry);
    });
    // Thirty attribute entries of 12 bytes from offset 2 take bytes 2 to 361 of the sector.
    if (list.size() > kSmartEntries) {
        Fail(smart.PathOf(name), "at most 30 entries");
    }
}

void ReadSmart(JsonFields& smart, DriveConfig& config)
{
    std::size_t status = 0;
    smart.Choice("status", {"ok", "thresholdExceeded"}, status);
    config.smartStatus = status == 0 ? SmartStatus::kOk : SmartStatus::kThresholdExceeded;
    smart.Unsigned("exceededFromReturnStatus", config.smartExceededFromReturnStatus);
    // A drive that already reports the threshold as exceeded has no later point at which to start.
    // Zero means no such point, so it goes with either status.
    if (config.smartExceededFromReturnStatus != 0 &&
        config.smartStatus == SmartStatus::kThresholdExceeded) {
        Fail(smart.PathOf("exceededFromReturnStatus"), "excludes \"status\": \"thresholdExceeded\"");
    }
    ReadSmartList(smart, "attributes", config.smartAttributes,
                  [](JsonFields& fields, SmartAttributeEntry& entry) {
                      fields.Unsigned("id", entry.id);
                      fields.Unsigned("flags", entry.flags);
                      fields.Unsigned("value", entry.value);
                      fields.Unsigned("worst", entry.worst);
                      // The entry sends 48 bits of the raw value; a larger number is refused here
                      // instead of losing its high bits later.
                      fields.UnsignedUpTo("raw", entry.raw, 0xFFFFFFFFFFFF);
                  });
    // Reaching this callback is what turns the fixed registers on. An object that names just one
    // of the two leaves the other at its default signature byte.
    smart.Object("statusRegisters", [&config](JsonFields& f) {
        SmartStatusRegisters& fixed = config.smartStatusRegisters;
        fixed.enabled = true;
        f.Unsigned("lbaMid", fixed.lbaMid);
        f.Unsigned("lbaHigh", fixed.lbaHigh);
    });
    ReadSmartList(smart, "thresholds", config.smartThresholds,
                  [](JsonFields& fields, SmartThresholdEntry& entry) {
                      fields.Unsigned("id", entry.id);
                      fields.Unsigned("threshold", entry.threshold);
                  });
}

void ReadErrorInfo(JsonFields& info, ErrorInfoLayout& layout)
{
    info.Unsigned("familyByte", layout.familyByte);
    // Both indexes have to fall inside the 512-byte sector, so 511 is the highest allowed.
    info.UnsignedUpTo("senseKeyIndex", layout.senseKeyIndex, ata::kSectorBytes - 1);
    info.UnsignedUpTo("senseCodeIndex", layout.senseCodeIndex, ata::kSectorBytes - 1);
    info.Unsigned("initialSenseKey", layout.initialSenseKey);
    info.Unsigned("initialSenseCode", layout.initialSenseCode);
}

void ReadLogPages(const nlohmann::json& pages, const std::string& path, DriveConfig& config)
{
    // The keys are log addresses, not a fixed set of field names, so the object is walked directly
    // and its kind checked here.
    if (!pages.is_object()) {
        Fail(path, "expected an object of log address: bytes");
    }
    for (const auto& [address, bytes] : pages.items()) {
        const std::string pagePath = path + "." + address;
        // The key is text such as "0xA0"; the limit of 0xFF makes the narrowing cast lossless.
        // Keys that parse to the same address share one map entry, and the one walked last stays.
        const auto log = static_cast<uint8_t>(JsonUnsigned(address, pagePath, 0xFF));
        config.logPages[log] = ReadLogPage(bytes, pagePath);
    }
}

void ReadTiming(JsonFields& timing, DriveConfig& config)
{
    timing.Unsigned("commandMicros", config.commandMicros);
    timing.Unsigned("seekMicros", config.seekMicros);
    timing.Unsigned("mediaRateMBps", config.mediaRateMBps);
    timing.Unsigned("mediaErrorMicros", config.mediaErrorMicros);
    timing.Unsigned("resetMicros", config.resetMicros);
    // The rate is in bytes per microsecond, so a 512-byte sector at 100 takes about 5
    // microseconds; at 0 a transfer would have no finite time.
    if (config.mediaRateMBps == 0) {
        Fail(timing.PathOf("mediaRateMBps"), "must be at least 1");
    }
}

void ReadReadiness(JsonFields& readiness, ReadinessFault& fault)
{
    std::size_t kind = 0;
    readiness.Choice("kind", {"none", "busyForever", "neverReady", "deviceFault"}, kind);
    // The index into the names becomes the enum value, so the names must keep the order of
    // ReadinessFaultKind: "neverReady" is index 2 and kNeverReady is 2. The trigger below depends
    // on FaultTrigger in the same way.
    fault.kind = static_cast<ReadinessFaultKind>(kind);
    std::size_t trigger = 0;
    readiness.Choice("trigger", {"reset", "command", "opcode"}, trigger);
    fault.trigger = static_cast<FaultTrigger>(trigger);
    readiness.Unsigned("commandNumber", fault.commandNumber);
    readiness.Unsigned("opcode", fault.opcode);
    // Commands count from 1 and the default is 0, so a number left out and a 0 given are both
    // caught here.
    if (fault.trigger == FaultTrigger::kCommandNumber && fault.commandNumber == 0) {
        Fail(readiness.PathOf("commandNumber"), "needed (1 or more) with trigger \"command\"");
    }
    // Presence is tested, not the value, because 0 is also what the field holds when it was left
    // out.
    if (fault.trigger == FaultTrigger::kOpcode && !readiness.Has("opcode")) {
        Fail(readiness.PathOf("opcode"), "needed with trigger \"opcode\"");
    }
}

void ReadBufferCorruption(JsonFields& corruption, BufferCorruption& fault)
{
    fault.enabled = true;
    corruption.Unsigned("firstRead", fault.firstRead);
    corruption.UnsignedUpTo("offset", fault.offset, ata::kSectorBytes - 1);
    corruption.Unsigned("xorMask", fault.xorMask);
    // Reads count from 1, and a mask of 0 would leave the byte unchanged. When both are 0 the
    // message names firstRead.
    if (fault.firstRead == 0 || fault.xorMask == 0) {
        Fail(corruption.PathOf(fault.firstRead == 0 ? "firstRead" : "xorMask"), "must not be 0");
    }
}

void ReadFaults(JsonFields& faults, DriveConfig& config)
{
    faults.Array("sectors", [&config](const nlohmann::json& value, const std::string& path) {
        // Faults are kept in the order given, and a repeated LBA is not merged.
        config.sectorFaults.push_back(ReadSectorFault(value, path, config.sectorCount));
    });
    faults.Object("readiness", [&config](JsonFields& f) { ReadReadiness(f, config.readinessFault); });
    faults.ByteSet("drqStuckOpcodes", config.drqStuckOpcodes);
    faults.ByteSet("noDrqOpcodes", config.noDrqOpcodes);
    faults.Object("bufferCorruption",
                  [&config](JsonFields& f) { ReadBufferCorruption(f, config.bufferCorruption); });
    faults.ByteSet("abortedOpcodes", config.abortedOpcodes);
    faults.ByteSet("abortedSmartSubcommands", config.abortedSmartSubcommands);
    faults.ByteSet("abortedLogAddresses", config.abortedLogAddresses);
    faults.ByteSet("abortedFeatures", config.abortedFeatures);
    faults.ByteSet("corruptedLogWrites", config.corruptedLogWrites);
    faults.Array(
        "corruptedSectorWrites", [&config](const nlohmann::json& value, const std::string& path) {
            // LBAs do not fit a set of bytes, so this list is read entry by entry; a repeated LBA
            // counts once.
            config.corruptedSectorWrites.insert(JsonUnsigned(value, path, config.sectorCount - 1));
        });
    faults.Bool("errorInfoFails", config.errorInfoFails);
}

}  // namespace

std::vector<uint8_t> ReadLogPage(const nlohmann::json& value, const std::string& path)
{
    std::vector<uint8_t> data = JsonBytes(value, path);
    // The limit is 255 * 512 = 130560 bytes. Nothing here asks for whole sectors, since a page
    // reads as zeros past its end.
    if (data.size() > kMaxLogSectors * ata::kSectorBytes) {
        Fail(path, "at most 255 sectors");
    }
    return data;
}

SectorFault ReadSectorFault(const nlohmann::json& value, const std::string& path, uint64_t sectorCount)
{
    JsonFields fields(value, path);
    SectorFault fault;
    // The default LBA of 0 is a real sector, so leaving the field out must not pass for naming it.
    fields.Require("lba");
    // The last LBA is one below the count: 156301488 sectors allow up to 156301487. The caller has
    // to pass at least 1, as 0 would wrap around to the largest 64-bit number and lift the limit.
    fields.UnsignedUpTo("lba", fault.lba, sectorCount - 1);
    fields.Unsigned("error", fault.error);
    fields.Unsigned("senseKey", fault.senseKey);
    fields.Unsigned("senseCode", fault.senseCode);
    fields.Bool("staysBadAfterRewrite", fault.staysBadAfterRewrite);
    fields.RejectUnknown();
    return fault;
}

DriveConfig ReadDriveConfig(const nlohmann::json& drive, const std::string& path)
{
    DriveConfig config;
    JsonFields fields(drive, path);
    fields.ByteString("model", config.model, kModelLength);
    fields.ByteString("serial", config.serial, kSerialLength);
    fields.ByteString("firmware", config.firmware, kFirmwareLength);
    fields.UnsignedUpTo("sectorCount", config.sectorCount, kMaxLba48Sectors);
    fields.Bool("lba48", config.lba48);
    fields.Unsigned("securityWord", config.securityWord);
    // Has to come before the faults are read, which subtract 1 from this count.
    if (config.sectorCount == 0) {
        Fail(fields.PathOf("sectorCount"), "must be at least 1");
    }
    // Needs both fields, so it waits until lba48 is read: 0x10000000 sectors pass with it and fail
    // without.
    if (!config.lba48 && config.sectorCount > kMaxLba28Sectors) {
        Fail(fields.PathOf("sectorCount"), "more than 0x0FFFFFFF sectors needs \"lba48\": true");
    }
    fields.Object("smart", [&config](JsonFields& f) { ReadSmart(f, config); });
    fields.Object("errorInfo", [&config](JsonFields& f) { ReadErrorInfo(f, config.errorInfo); });
    if (const nlohmann::json* pages = fields.Field("logPages")) {
        ReadLogPages(*pages, fields.PathOf("logPages"), config);
    }
    fields.Object("timing", [&config](JsonFields& f) { ReadTiming(f, config); });
    fields.Object("faults", [&config](JsonFields& f) { ReadFaults(f, config); });
    // No list of known names is handed over, so this call belongs after the last field is read; a
    // new field has to be read above it.
    fields.RejectUnknown();
    return config;
}

}  // namespace sim
