/*
 * Prepares recorded port accesses for replay and replays them. WithSelectSettles adds the settling
 * loops, TraceLine and ParseTraceLine carry entries as text from one program to another, and
 * Replay issues them through the platform functions, so a machine must be installed by then.
 */
#include "bench/port_trace.h"

#include <sstream>

#include "ata/ata_regs.h"
#include "ata/select_settle.h"

namespace bench {

namespace {

// Keeps the replayed reads from being optimised away.
volatile uint32_t g_readSink = 0;

// Looks at the value alone; the caller's comparison of ports ties the write to the device
// register.
bool SelectsDevice(const PortAccess& access)
{
    return access.kind == PortAccess::kOut8 &&
           (access.value == ata::kDeviceMaster || access.value == ata::kDeviceDev);
}

}  // namespace

std::vector<PortAccess> WithSelectSettles(const std::vector<PortAccess>& accesses)
{
    std::vector<PortAccess> marked;
    for (std::size_t i = 0; i < accesses.size(); ++i) {
        marked.push_back(accesses[i]);
        const PortAccess& access = accesses[i];
        // The read must directly follow the selection, one port above it: 0x10 written to 0x1F6
        // and then a read of 0x1F7 adds a loop, a read of 0x3F6 does not.
        if (i > 0 && access.kind == PortAccess::kIn8 && SelectsDevice(accesses[i - 1]) &&
            access.port == accesses[i - 1].port + 1) {
            marked.push_back({PortAccess::kSettle, 0, 0});
        }
    }
    return marked;
}

std::string TraceLine(const PortAccess& access)
{
    // The kind is written as its number, so both ends need the same enumerator order: kOut8 of 16
    // to port 502 becomes "3 502 16".
    return std::to_string(access.kind) + " " + std::to_string(access.port) + " " +
           std::to_string(access.value);
}

std::optional<PortAccess> ParseTraceLine(const std::string& line)
{
    std::istringstream in(line);
    unsigned kind = 0;
    unsigned port = 0;
    uint32_t value = 0;
    std::string rest;
    // Text after the third number rejects the line. The bound on kind relies on kSettle being the
    // last enumerator.
    if (!(in >> kind >> port >> value) || (in >> rest) || kind > PortAccess::kSettle ||
        port > UINT16_MAX) {
        return std::nullopt;
    }
    return PortAccess{static_cast<PortAccess::Kind>(kind), static_cast<uint16_t>(port), value};
}

void Replay(const std::vector<PortAccess>& accesses, uint64_t times)
{
    // 16384 doublewords shared by all string transfers: input overwrites them and output sends
    // whatever they hold, not the recorded data.
    static uint32_t scratch[65536 / 4];
    uint32_t sink = 0;
    for (uint64_t i = 0; i < times; ++i) {
        for (const PortAccess& a : accesses) {
            switch (a.kind) {
            case PortAccess::kIn8:
                sink += platform::InByte(a.port);
                break;
            case PortAccess::kIn16:
                sink += platform::InWord(a.port);
                break;
            case PortAccess::kIn32:
                sink += platform::InDword(a.port);
                break;
            case PortAccess::kOut8:
                platform::OutByte(a.port, static_cast<uint8_t>(a.value));
                break;
            case PortAccess::kOut16:
                platform::OutWord(a.port, static_cast<uint16_t>(a.value));
                break;
            case PortAccess::kOut32:
                platform::OutDword(a.port, a.value);
                break;
            case PortAccess::kIns:
                platform::InsDwords(a.port, scratch, a.value);
                break;
            case PortAccess::kOuts:
                platform::OutsDwords(a.port, scratch, a.value);
                break;
            case PortAccess::kSettle:
                ata::CountSelectSettle();
                break;
            }
        }
    }
    // Stored once at the end, so that the timed loop has no volatile write for each access.
    g_readSink = sink;
}

}  // namespace bench
