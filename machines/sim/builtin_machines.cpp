// A new built-in machine is one more entry: a name and its description.
#include "machines/sim/builtin_machines.h"


namespace sim {

namespace {

constexpr BuiltinMachine kMachines[] = {
    {"default", R"({
  "description": "one legacy IDE controller: a healthy supported KORVANE drive at primary master, another supplier's drive at secondary master",
  "controllers": [
    {"kind": "legacy-ide", "device": 7, "function": 1,
     "primary": {"master": {"model": "KORVANE KD50080AT", "serial": "KV0A1B2C3D", "firmware": "KD5.10"}},
     "secondary": {"master": {"model": "ORIONDISK OD8000A", "serial": "OD1234567", "firmware": "2.04",
                              "sectorCount": 156301488}}}
  ]
})"},
    {"empty", R"({
  "description": "one legacy IDE controller without drives",
  "controllers": [{"kind": "legacy-ide", "device": 7, "function": 1}]
})"},
    {"no-pci", R"({
  "description": "no mass-storage controller at all",
  "controllers": []
})"},
    {"hung", R"({
  "description": "legacy IDE: the KORVANE drive at primary master never clears BSY",
  "controllers": [
    {"kind": "legacy-ide", "device": 7, "function": 1,
     "primary": {"master": {"model": "KORVANE KD50080AT", "serial": "KV0HUNG001",
                            "faults": {"readiness": {"kind": "busyForever", "trigger": "reset"}}}}}
  ]
})"},
    {"intel-native", R"({
  "description": "an Intel IDE controller in native mode (0x8F): the KORVANE drive answers only at its BARs",
  "controllers": [
    {"kind": "intel-native-ide", "device": 31, "function": 1,
     "bars": ["0xD001", "0xD101", "0xD201", "0xD301"],
     "primary": {"master": {"model": "KORVANE KD50080AT", "serial": "KV0NATIVE1"}}}
  ]
})"},
    {"sata-and-raid", R"({
  "description": "a RAID controller listed before an Intel SATA controller, a KORVANE drive on each; the scan finds SATA first",
  "controllers": [
    {"kind": "raid", "device": 3,
     "primary": {"master": {"model": "KORVANE KE60250SX", "serial": "KVRAID0001"}}},
    {"kind": "intel-sata", "device": 31, "function": 2,
     "primary": {"master": {"model": "KORVANE KG80160SA", "serial": "KVSATA0001", "sectorCount": 312581808}}}
  ]
})"},
    {"two-legacy", R"({
  "description": "two legacy IDE controllers sharing the legacy ports; the first answers there",
  "controllers": [
    {"kind": "legacy-ide", "device": 7, "function": 1,
     "primary": {"master": {"model": "KORVANE KD50080AT", "serial": "KV0FIRST01"}}},
    {"kind": "legacy-ide", "vendorId": "0x1106", "deviceId": "0x0571", "device": 17, "function": 1,
     "primary": {"master": {"model": "KORVANE KD50080AT", "serial": "KV0SECOND1"}}}
  ]
})"},
};

}  // namespace

std::span<const BuiltinMachine> BuiltinMachines() { return kMachines; }

const BuiltinMachine* FindBuiltinMachine(std::string_view name)
{
    for (const BuiltinMachine& machine : kMachines) {
        if (machine.name == name) {
            return &machine;
        }
    }
    return nullptr;
}

}  // namespace sim
