// Runs in QEMU's guest before the timed benchmark (hdvx_bench_qemu_scan):
// checks, access by access, that the bare loop makes exactly HDVX's port
// accesses for the scan's first READ VERIFY, and prints the drive's line.
// It is a program of its own so that the timed one, like hdvx, has the
// direct-port machine as its only machine: a recording machine beside it
// would keep link-time optimisation from inlining the machine's code into
// HDVX's port accesses, and the timing would no longer be hdvx's.
//
//   hdvx_bench_qemu_check
#include <cstdio>
#include <vector>

#include "bench/port_recorder.h"
#include "bench/qemu_guest_pc.h"
#include "platform/platform.h"

namespace {

constexpr const char* kProgram = "hdvx_bench_qemu_check";

// The installed machine's ports, each access noted.
struct RecordedPorts {
    uint8_t In8(uint16_t port)
    {
        accesses.push_back({bench::PortAccess::kIn8, port, 0});
        return platform::InByte(port);
    }
    void Out8(uint16_t port, uint8_t value)
    {
        accesses.push_back({bench::PortAccess::kOut8, port, value});
        platform::OutByte(port, value);
    }
    std::vector<bench::PortAccess> accesses;
};

}  // namespace

int main()
{
    bench::GuestPc pc(kProgram);
    bench::RecordingMachine recorder(pc.machine);
    platform::Install(&recorder, &pc.console);
    pc.app.SetLbaCommand(ata::kCmdReadVerify, 0, static_cast<uint16_t>(bench::kGuestScanBlock));
    const uint8_t issued = pc.app.IssueLbaCommand(kProtocolNonData);
    platform::Install(&pc.machine, &pc.console);
    RecordedPorts bare;
    bench::BareReadVerify(bare, bench::kGuestPrimary, 0, static_cast<uint8_t>(bench::kGuestScanBlock));
    if (!issued || recorder.Accesses() != bare.accesses) {
        bench::GuestFail(kProgram, "the bare loop's port accesses differ from HDVX's");
    }
    std::printf("%s\n", pc.Summary(bare.accesses.size()).c_str());
    return 0;
}
