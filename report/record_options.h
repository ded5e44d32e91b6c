// The command line of hdvx-record: one source of a test record, and how to
// print it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace report {

enum class RecordSource : uint8_t {
    kPassThrough,  // a DEVICE reached through SCSI/ATA translation
    kPorts,        // the drives on the legacy IDE ports of this PC
    kState,        // a simulated drive from an hdvx-sim --state file
    kRaw,          // a 1,024-byte dump of the log page
};

struct RecordOptions {
    RecordSource source = RecordSource::kPassThrough;
    // The DEVICE, the --state file or the --raw file.
    std::string path;
    // With --state: the machine whose drives the state belongs to.
    std::string machine = "default";
    uint8_t position = 0;
    bool json = false;
    bool help = false;
    bool version = false;
};

struct RecordOptionsParse {
    RecordOptions options;
    // Empty on success, else a message naming the option.
    std::string error;
};

// argv[0] is the program's name and is skipped.
RecordOptionsParse ParseRecordOptions(int argc, const char* const* argv);

std::string RecordUsage();

}  // namespace report
