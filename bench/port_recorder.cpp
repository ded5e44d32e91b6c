#include "bench/port_recorder.h"

#include "ata/ata_regs.h"
#include "ata/select_settle.h"

namespace bench {

uint8_t RecordingMachine::InByte(uint16_t port)
{
    Note(PortAccess::kIn8, port, 0);
    return Target().InByte(port);
}

uint16_t RecordingMachine::InWord(uint16_t port)
{
    Note(PortAccess::kIn16, port, 0);
    return Target().InWord(port);
}

uint32_t RecordingMachine::InDword(uint16_t port)
{
    Note(PortAccess::kIn32, port, 0);
    return Target().InDword(port);
}

void RecordingMachine::OutByte(uint16_t port, uint8_t value)
{
    Note(PortAccess::kOut8, port, value);
    Target().OutByte(port, value);
}

void RecordingMachine::OutWord(uint16_t port, uint16_t value)
{
    Note(PortAccess::kOut16, port, value);
    Target().OutWord(port, value);
}

void RecordingMachine::OutDword(uint16_t port, uint32_t value)
{
    Note(PortAccess::kOut32, port, value);
    Target().OutDword(port, value);
}

void RecordingMachine::InsDwords(uint16_t port, uint32_t* dest, uint32_t count)
{
    Note(PortAccess::kIns, port, count);
    Target().InsDwords(port, dest, count);
}

void RecordingMachine::OutsDwords(uint16_t port, const uint32_t* src, uint32_t count)
{
    Note(PortAccess::kOuts, port, count);
    Target().OutsDwords(port, src, count);
}

namespace {

// Keeps the replayed reads from being optimised away.
volatile uint32_t g_readSink = 0;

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
        if (i > 0 && access.kind == PortAccess::kIn8 && SelectsDevice(accesses[i - 1]) &&
            access.port == accesses[i - 1].port + 1) {
            marked.push_back({PortAccess::kSettle, 0, 0});
        }
    }
    return marked;
}

void Replay(const std::vector<PortAccess>& accesses, uint64_t times)
{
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
    g_readSink = sink;
}

}  // namespace bench
