// hdvx-record: prints the test record that HDVX left on a drive, decoded. The
// drive is reached as HDVX reaches it (pass-through, the legacy ports, or a
// simulated drive with its state), or the record comes from a raw dump; only
// reading commands go to a drive.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/chdvx.h"
#include "app/run_limits.h"
#include "consoles/headless_console.h"
#include "launch/program_info.h"
#include "machines/linux/driver_guard.h"
#include "machines/linux/linux_machine.h"
#include "machines/linux/port_privilege.h"
#include "machines/sat/device_opening.h"
#include "machines/sat/sat_machine.h"
#include "machines/sim/drive_state_file.h"
#include "machines/sim/machine_source.h"
#include "machines/sim/sim_machine.h"
#include "platform/platform.h"
#include "record/record_decoder.h"
#include "report/record_document.h"
#include "report/record_options.h"
#include "report/record_reader.h"

namespace {

constexpr const char* kName = "hdvx-record";

// These are the process's exit codes, so a changed number changes what a calling script sees. The
// failure codes leave through Fail, apart from a bad command line, for which main returns
// kCannotUse itself.
enum ExitStatus : int {
    kPrinted = 0,
    kCannotUse = 2,
    kNoDrive = 3,
    kNotSupported = 4,
    kNoRecordKept = 5,
    kLogReadFailed = 6,
    kNoRecord = 7,
    kUnknownVersion = 8,
    kTruncated = 9,
};

// Owns machine and console, while platform::Install gets bare pointers to them, so both must
// outlive every use of the application object. description goes into the JSON document; text names
// the drive in messages and in the text output.
struct Source {
    std::unique_ptr<platform::Machine> machine;
    std::unique_ptr<consoles::HeadlessConsole> console;
    report::Json description;
    std::string text;
};

// Never destroyed: the application object may release its buffers through
// the machine after main has returned.
Source* g_source = nullptr;

// Callers rely on this not returning: the failure cases in the switches of ReadPage and Print have
// no break. std::exit leaves the callers' local objects undestroyed.
[[noreturn]] void Fail(int status, const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", kName, message.c_str());
    std::exit(status);
}

// No key can come here, so a wait would last for ever; the console gets this as its callback for
// that case, and the program ends.
[[noreturn]] void NeverWaits(const std::string& where)
{
    Fail(kCannotUse, "unexpected wait for a key: " + where);
}

// The key feed has no key to give. The caller picks how a delay passes: simulated time for a state
// file, real time for a drive.
std::unique_ptr<consoles::HeadlessConsole> QuietConsole(std::function<void(uint32_t)> delay)
{
    consoles::KeyFeed noKeys{
        [] { return std::optional<uint16_t>(); },
        [] {},
        [] { return false; },
    };
    return std::make_unique<consoles::HeadlessConsole>(std::move(noKeys), std::move(delay), NeverWaits);
}

void RealTimeDelay(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Builds the machine from its description first, then loads the saved drive states into it.
Source SimulatedDrive(const report::RecordOptions& options)
{
    std::error_code ignored;
    // With an error_code the test returns false instead of throwing, so a missing path, an
    // unreadable one and a directory all end the same way.
    if (!std::filesystem::is_regular_file(options.path, ignored)) {
        Fail(kCannotUse, "option --state: no state file " + options.path);
    }
    sim::DescriptionParse parse = sim::LoadMachineSource(options.machine);
    if (!parse.error.empty()) {
        Fail(kCannotUse, "option --machine: " + parse.error);
    }
    auto machine = std::make_unique<sim::SimMachine>(parse.machine);
    if (const std::string error = sim::LoadDriveStates(*machine, options.path); !error.empty()) {
        Fail(kCannotUse, "option --state: " + error);
    }
    // Refers to the machine itself, not to the unique_ptr, so the console's delay stays valid
    // after the pointer moves into source. The machine must live as long as that delay can be
    // called.
    sim::SimMachine& clock = *machine;
    Source source;
    // A delay of 5 ms moves the simulated clock on by 5000 without waiting. The product is taken
    // in 64 bits, since 32 bits would overflow from 4294968 ms on.
    source.console = QuietConsole([&clock](uint32_t ms) { clock.Clock().Advance(uint64_t{ms} * 1000); });
    source.description = {{"kind", "state"}, {"file", options.path}, {"machine", options.machine}};
    source.text = "drive " + std::to_string(options.position) + " of " + options.path;
    source.machine = std::move(machine);
    return source;
}

// Gets the port privilege, then checks that the ports are free, and builds the machine after both.
// Each of the two gives an empty text on success, otherwise the reason to stop.
Source LegacyPortDrive(const report::RecordOptions& options)
{
    if (const std::string denied = linuxpc::RequestPortAccess(); !denied.empty()) {
        Fail(kCannotUse, denied);
    }
    const std::string refusal = linuxpc::RefusalText(linuxpc::CheckPortsFree(linuxpc::GuardPaths{}));
    if (!refusal.empty()) {
        Fail(kCannotUse, refusal);
    }
    Source source;
    source.machine = std::make_unique<linuxpc::LinuxMachine>();
    source.console = QuietConsole(RealTimeDelay);
    source.description = {{"kind", "legacy-ports"}};
    source.text = "drive " + std::to_string(options.position) + " on the IDE ports";
    return source;
}

// Only reading commands go to the disk, so a disk the system uses may be read.
Source PassThroughDrive(const report::RecordOptions& options)
{
    sat::SatOptions readOnly;
    readOnly.allowMounted = true;
    readOnly.allowMember = true;
    sat::OpenedDevice opened = sat::OpenDevice(options.path, readOnly, sat::SystemPaths{});
    if (!opened.error.empty()) {
        Fail(kCannotUse, opened.error);
    }
    // Filled with push_back, because a unique_ptr cannot be copied out of an initializer list.
    std::vector<std::unique_ptr<sat::PassThroughTransport>> transports;
    transports.push_back(std::move(opened.transport));
    Source source;
    source.machine = std::make_unique<sat::SatMachine>(std::move(transports));
    source.console = QuietConsole(RealTimeDelay);
    source.description = {{"kind", "pass-through"}, {"device", options.path}};
    source.text = options.path;
    return source;
}

// main handles a raw dump before this, so kRaw is listed just to name the enumerator; pass-through
// breaks out to the return below.
Source OpenSource(const report::RecordOptions& options)
{
    switch (options.source) {
    case report::RecordSource::kState:
        return SimulatedDrive(options);
    case report::RecordSource::kPorts:
        return LegacyPortDrive(options);
    case report::RecordSource::kPassThrough:
    case report::RecordSource::kRaw:
        break;
    }
    return PassThroughDrive(options);
}

std::string Hex(uint8_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// The page of the drive, or the end of the program saying why there is none.
std::vector<uint8_t> ReadPage(const report::RecordOptions& options, const Source& source,
                              uint8_t& logAddress)
{
    // Comes before anything is asked of theApp, which takes its buffers and reaches the drive
    // through the installed machine.
    platform::Install(source.machine.get(), source.console.get());
    if (!theApp.AllocBuffers(runlimits::kReadBufferBytes, runlimits::kWriteBufferBytes)) {
        Fail(kCannotUse, "no memory");
    }
    const report::DriveRecordRead read = report::ReadDriveRecord(theApp, options.position);
    // Adds the model when the drive gave one; kNoDrive uses the plain source text, as no drive
    // answered.
    const std::string drive = source.text + (read.model.empty() ? "" : " (" + read.model + ")");
    // Just kRead goes on to the return; each other outcome ends the program with its own exit
    // code, so logAddress is set on success alone.
    switch (read.outcome) {
    case report::ReadOutcome::kRead:
        break;
    case report::ReadOutcome::kNoDrive:
        Fail(kNoDrive, source.text + ": no drive answers");
    case report::ReadOutcome::kNotSupported:
        Fail(kNotSupported, drive + ": not a supported KORVANE drive, so HDVX keeps no record on it");
    case report::ReadOutcome::kNoRecordKept:
        Fail(kNoRecordKept, drive + ": its drive family keeps no test record");
    case report::ReadOutcome::kLogReadFailed:
        Fail(kLogReadFailed, drive + ": the drive refused SMART READ LOG of log " +
                                 Hex(read.logAddress) + " (" + read.error +
                                 "), so its record cannot be read");
    }
    logAddress = read.logAddress;
    return read.page;
}

// Takes the whole file whatever its length; DecodeRecord, called in Print, finds out whether it is
// long enough for a record.
std::vector<uint8_t> ReadRaw(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Fail(kCannotUse, "option --raw: cannot read " + path);
    }
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Also true for a page of no bytes. Print uses it just to word the message; the exit code is
// kNoRecord either way.
bool IsEmpty(const std::vector<uint8_t>& page)
{
    return std::all_of(page.begin(), page.end(), [](uint8_t b) { return b == 0; });
}

// Common end of the raw and the drive path. It writes to stdout after the decoding has succeeded,
// so a record that cannot be decoded leaves stdout empty.
int Print(const report::RecordOptions& options, const std::vector<uint8_t>& page,
          const report::Json& description, const std::string& sourceText, uint8_t logAddress)
{
    const record::RecordDecode decode = record::DecodeRecord(page);
    switch (decode.status) {
    case record::DecodeStatus::kDecoded:
        break;
    case record::DecodeStatus::kTruncated:
        Fail(kTruncated, sourceText + ": " + std::to_string(page.size()) +
                             " bytes, shorter than a record (" +
                             std::to_string(sizeof(record::TestRecord)) + ")");
    case record::DecodeStatus::kNoSignature:
        Fail(kNoRecord,
             sourceText + (IsEmpty(page)
                               ? ": the log page is empty: it holds no HDVX test record"
                               : ": the log page holds no HDVX test record (no XTHDVX signature)"));
    case record::DecodeStatus::kUnknownVersion:
        Fail(kUnknownVersion,
             sourceText + ": an HDVX record of version " + std::to_string(decode.record.versionMajor) +
                 "." + std::to_string(decode.record.versionMinor) + ", which this program cannot read");
    }
    if (options.json) {
        // A path that is no UTF-8 still gives a document.
        const report::Json document = report::RecordJson(decode.record, description, logAddress);
        // Without the replace handler dump would throw on bytes that are no UTF-8; with it they
        // become replacement characters.
        std::fputs((document.dump(2, ' ', false, report::Json::error_handler_t::replace) + "\n").c_str(),
                   stdout);
    } else {
        std::fputs(report::RecordText(decode.record, sourceText, logAddress).c_str(), stdout);
    }
    return kPrinted;
}

}  // namespace

int main(int argc, char** argv)
{
    const report::RecordOptionsParse parse = report::ParseRecordOptions(argc, argv);
    // Help and version come before the error test, so they are answered even when the parse
    // reports an error too.
    if (parse.options.help) {
        std::fputs(report::RecordUsage().c_str(), stdout);
        return kPrinted;
    }
    if (parse.options.version) {
        std::fputs(launch::VersionText(kName).c_str(), stdout);
        return kPrinted;
    }
    if (!parse.error.empty()) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", kName, parse.error.c_str(), kName);
        return kCannotUse;
    }
    const report::RecordOptions& options = parse.options;
    // A dump needs no machine and no installed platform; its log address is passed as 0.
    if (options.source == report::RecordSource::kRaw) {
        return Print(options, ReadRaw(options.path), {{"kind", "raw"}, {"file", options.path}},
                     options.path, 0);
    }
    g_source = new Source(OpenSource(options));
    uint8_t logAddress = 0;
    const std::vector<uint8_t> page = ReadPage(options, *g_source, logAddress);
    return Print(options, page, g_source->description, g_source->text, logAddress);
}
