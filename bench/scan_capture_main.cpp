// Runs the COMPREHENSIVE TEST on a simulated drive of the given size and
// prints what the comprehensive benchmark needs to know of it beforehand
// (bench/scan_capture.h).
//
//   hdvx_bench_scan_capture SECTORS
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ata/ata_regs.h"
#include "bench/port_recorder.h"
#include "bench/scan_capture.h"
#include "bench/scan_pc.h"
#include "platform/platform.h"

namespace {

bool IsReadVerify(uint8_t opcode)
{
    return opcode == ata::kCmdReadVerify || opcode == ata::kCmdReadVerifyExt;
}

// Lets the recorder stand in for the machine from the end of the captured
// READ VERIFY to the end of the next one.
bench::ScanCapture Capture(uint64_t sectors)
{
    bench::ScanPc pc(sectors);
    bench::RecordingMachine recorder(pc.machine);
    bench::ScanCapture capture;
    pc.machine.SetCommandObserver([&](const sim::DrivePlace&, const sim::IdeCommandEvent& e) {
        if (!IsReadVerify(e.regs.command)) {
            return;
        }
        ++capture.verifyCommands;
        if (capture.verifyCommands == bench::kCapturedCommand) {
            platform::Install(&recorder, &pc.console);
        } else if (capture.verifyCommands == bench::kCapturedCommand + 1) {
            platform::Install(&pc.machine, &pc.console);
        }
    });
    const uint64_t before = pc.machine.CommandCount();
    capture.passed = pc.RunComprehensiveTest();
    capture.commands = pc.machine.CommandCount() - before;
    capture.lba48 = pc.Lba48();
    capture.accesses = recorder.Accesses();
    return capture;
}

}  // namespace

int main(int argc, char** argv)
{
    char* end = nullptr;
    const unsigned long long sectors = argc == 2 ? std::strtoull(argv[1], &end, 10) : 0;
    if (argc != 2 || *end != '\0' || sectors == 0) {
        std::fprintf(stderr, "usage: hdvx_bench_scan_capture SECTORS\n");
        return 2;
    }
    std::fputs(bench::CaptureText(Capture(sectors)).c_str(), stdout);
    return 0;
}
