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
    {"families", R"({
  "description": "two controllers, eight drives: several KORVANE families (refined, not supported, attribute-checked, every log address), a lower-case maker name, another supplier, a locked drive",
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KR10250S2",
          "serial": "KR1A0250S2",
          "firmware": "KR1.04",
          "sectorCount": 488397168,
          "errorInfo": {
            "familyByte": "0x3A"
          }
        },
        "slave": {
          "model": "KORVANE KT20500P1",
          "serial": "KT2B0500P1",
          "firmware": "KT2.01",
          "sectorCount": 976773168,
          "errorInfo": {
            "familyByte": "0x20"
          }
        }
      },
      "secondary": {
        "master": {
          "model": "KORVANE KE60320SX",
          "serial": "KE6C0320SX",
          "firmware": "KE6.30",
          "sectorCount": 625142448
        },
        "slave": {
          "model": "KORVANE KA2040AT",
          "serial": "  KA20D040AT",
          "firmware": "KA2.11",
          "sectorCount": 78165360,
          "lba48": false,
          "errorInfo": {
            "senseKeyIndex": 2,
            "senseCodeIndex": 12
          }
        }
      }
    },
    {
      "kind": "intel-native-ide",
      "device": 31,
      "function": 1,
      "bars": [
        "0xD001",
        "0xD101",
        "0xD201",
        "0xD301"
      ],
      "primary": {
        "master": {
          "model": "KORVANE KG80160SA",
          "serial": "KG8E0160SA",
          "firmware": "KG8.02",
          "sectorCount": 312581808,
          "smart": {
            "attributes": [
              {
                "id": 1,
                "flags": "0x000F",
                "value": 100,
                "worst": 100
              },
              {
                "id": 5,
                "flags": "0x0033",
                "value": 40,
                "worst": 36
              },
              {
                "id": 9,
                "flags": "0x0032",
                "value": 99,
                "worst": 99,
                "raw": 1200
              }
            ],
            "thresholds": [
              {
                "id": 1,
                "threshold": 6
              },
              {
                "id": 5,
                "threshold": 36
              },
              {
                "id": 9,
                "threshold": 0
              }
            ]
          }
        },
        "slave": {
          "model": "korvane kc40120ax",
          "serial": "KC4F0120AX",
          "firmware": "KC4.00",
          "sectorCount": 234441648,
          "errorInfo": {
            "senseKeyIndex": 2,
            "senseCodeIndex": 13
          }
        }
      },
      "secondary": {
        "master": {
          "model": "ORIONDISK OD8000A",
          "serial": "OD7654321",
          "firmware": "2.04",
          "sectorCount": 156301488
        },
        "slave": {
          "model": "KORVANE KF70200SA",
          "serial": "KF7G0200SA",
          "firmware": "KF7.10",
          "sectorCount": 390721968,
          "securityWord": "0x0007"
        }
      }
    }
  ]
})"},
    {"error-info-fails", R"({
  "description": "legacy IDE: the KORVANE drive at primary master rejects the error-information command; a healthy KORVANE drive at secondary master",
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KR11100P4",
          "serial": "KR1H0100P4",
          "firmware": "KR1.02",
          "sectorCount": 195371568,
          "errorInfo": {
            "familyByte": "0x45"
          },
          "faults": {
            "errorInfoFails": true
          }
        }
      },
      "secondary": {
        "master": {
          "model": "KORVANE KE60320SX",
          "serial": "KE6J0320SX",
          "firmware": "KE6.30",
          "sectorCount": 625142448
        }
      }
    }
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
