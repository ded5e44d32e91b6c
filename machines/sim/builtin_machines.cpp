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
    {"clean", R"json({
  "description": "a healthy 4 GB supported KORVANE drive at primary master: PASS, A000, then B000",
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KD51040AT",
          "firmware": "KD5.12",
          "sectorCount": 8000000,
          "lba48": false,
          "serial": "KV5CLEAN001"
        }
      }
    }
  ]
})json"},
    {"bad-block-outer", R"json({
  "description": "one unreadable sector in the outer area: WARNING D202, restorable (D010, then B000)",
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KD51040AT",
          "firmware": "KD5.12",
          "sectorCount": 8000000,
          "lba48": false,
          "serial": "KV5BAD1O001",
          "faults": {
            "sectors": [
              {
                "lba": 100000
              }
            ]
          }
        }
      }
    }
  ]
})json"},
    {"bad-blocks-outer-2", R"json({
  "description": "two unreadable sectors in the outer area: FAIL A101",
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KD51040AT",
          "firmware": "KD5.12",
          "sectorCount": 8000000,
          "lba48": false,
          "serial": "KV5BAD2O001",
          "faults": {
            "sectors": [
              {
                "lba": 100000
              },
              {
                "lba": 200000
              }
            ]
          }
        }
      }
    }
  ]
})json"},
    {"bad-block-quick-and-comp", R"json({
  "description": "one unreadable sector in the outer area and one in the middle: D202, then B101 in the COMPREHENSIVE TEST",
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KD51040AT",
          "firmware": "KD5.12",
          "sectorCount": 8000000,
          "lba48": false,
          "serial": "KV5BADQC001",
          "faults": {
            "sectors": [
              {
                "lba": 100000
              },
              {
                "lba": 4000000
              }
            ]
          }
        }
      }
    }
  ]
})json"},
    {"bad-blocks-comp-3", R"json({
  "description": "three unreadable sectors that only the COMPREHENSIVE TEST reads: A000, then WARNING E202, restorable (E010)",
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KD51040AT",
          "firmware": "KD5.12",
          "sectorCount": 8000000,
          "lba48": false,
          "serial": "KV5BAD3C001",
          "faults": {
            "sectors": [
              {
                "lba": 3000000
              },
              {
                "lba": 4000000
              },
              {
                "lba": 5000000
              }
            ]
          }
        }
      }
    }
  ]
})json"},
    {"bad-blocks-comp-5", R"json({
  "description": "five unreadable sectors that only the COMPREHENSIVE TEST reads: A000, then FAIL B101",
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KD51040AT",
          "firmware": "KD5.12",
          "sectorCount": 8000000,
          "lba48": false,
          "serial": "KV5BAD5C001",
          "faults": {
            "sectors": [
              {
                "lba": 3000000
              },
              {
                "lba": 4000000
              },
              {
                "lba": 5000000
              },
              {
                "lba": 6000000
              },
              {
                "lba": 7000000
              }
            ]
          }
        }
      }
    }
  ]
})json"},
    {"stays-bad-outer", R"json({
  "description": "one sector in the outer area that stays unreadable after a rewrite: D202, restoration fails (D111)",
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KD51040AT",
          "firmware": "KD5.12",
          "sectorCount": 8000000,
          "lba48": false,
          "serial": "KV5STAYO001",
          "faults": {
            "sectors": [
              {
                "lba": 100000,
                "staysBadAfterRewrite": true
              }
            ]
          }
        }
      }
    }
  ]
})json"},
    {"stays-bad-comp", R"json({
  "description": "one sector in the middle that stays unreadable after a rewrite: A000, E202, restoration fails (E111)",
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KD51040AT",
          "firmware": "KD5.12",
          "sectorCount": 8000000,
          "lba48": false,
          "serial": "KV5STAYC001",
          "faults": {
            "sectors": [
              {
                "lba": 4000000,
                "staysBadAfterRewrite": true
              }
            ]
          }
        }
      }
    }
  ]
})json"},
    {"log-unwritable", R"json({
  "description": "the test record log (0xA0) reads back other data than was written: FAIL A198, exit code 152",
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KD51040AT",
          "firmware": "KD5.12",
          "sectorCount": 8000000,
          "lba48": false,
          "serial": "KV5LOGW0001",
          "faults": {
            "corruptedLogWrites": [
              "0xA0"
            ]
          }
        }
      }
    }
  ]
})json"},
    {"smart-threshold-exceeded", R"json({
  "description": "SMART RETURN STATUS reports a threshold exceeded: the Pre-SMART Check fails (A106, exit code 6)",
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KD51040AT",
          "firmware": "KD5.12",
          "sectorCount": 8000000,
          "lba48": false,
          "serial": "KV5SMRT0001",
          "smart": {
            "status": "thresholdExceeded"
          }
        }
      }
    }
  ]
})json"},
    {"smart-attribute-at-threshold", R"json({
  "description": "a family with the attribute check whose pre-failure attribute 5 sits at its threshold: A131, exit code 49",
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KG80040SA",
          "serial": "KG8ATTR0001",
          "firmware": "KG8.02",
          "sectorCount": 8000000,
          "lba48": false,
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
        }
      }
    }
  ]
})json"},
    {"buffer-mismatch", R"json({
  "description": "READ BUFFER returns one byte changed: the Buffer Write/Read Test fails (A108, exit code 8)",
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KD51040AT",
          "firmware": "KD5.12",
          "sectorCount": 8000000,
          "lba48": false,
          "serial": "KV5BUFF0001",
          "faults": {
            "bufferCorruption": {
              "firstRead": 1,
              "offset": 100,
              "xorMask": "0x40"
            }
          }
        }
      }
    }
  ]
})json"},
    {"timeout", R"json({
  "description": "one sector in the outer area takes 70 s to fail, longer than the 60-second timeout: A104, exit code 4",
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KD51040AT",
          "firmware": "KD5.12",
          "sectorCount": 8000000,
          "lba48": false,
          "serial": "KV5SLOW0001",
          "timing": {
            "mediaErrorMicros": 70000000
          },
          "faults": {
            "sectors": [
              {
                "lba": 100000
              }
            ]
          }
        }
      }
    }
  ]
})json"},
    {"hardware-error", R"json({
  "description": "a sector in the outer area fails with a hardware error (sense key 4): A105, exit code 5",
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KD51040AT",
          "firmware": "KD5.12",
          "sectorCount": 8000000,
          "lba48": false,
          "serial": "KV5HARD0001",
          "faults": {
            "sectors": [
              {
                "lba": 100000,
                "senseKey": 4,
                "senseCode": "0x44"
              }
            ]
          }
        }
      }
    }
  ]
})json"},
    {"hardware-error-comp", R"json({
  "description": "a sector in the middle fails with a hardware error: A000, then the COMPREHENSIVE TEST fails (B105, exit code 5)",
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KD51040AT",
          "firmware": "KD5.12",
          "sectorCount": 8000000,
          "lba48": false,
          "serial": "KV5HARC0001",
          "faults": {
            "sectors": [
              {
                "lba": 4000000,
                "senseKey": 4,
                "senseCode": "0x44"
              }
            ]
          }
        }
      }
    }
  ]
})json"},
    {"error-info-fails-in-test", R"json({
  "description": "an unreadable sector in the outer area, and the error-information command is aborted: A199, exit code 153",
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KD51040AT",
          "firmware": "KD5.12",
          "sectorCount": 8000000,
          "lba48": false,
          "serial": "KV5EINF0001",
          "faults": {
            "sectors": [
              {
                "lba": 100000
              }
            ],
            "errorInfoFails": true
          }
        }
      }
    }
  ]
})json"},
    {"hangs-in-test", R"json({
  "description": "the drive hangs (BSY for ever) at its first READ VERIFY: the outer scan fails and the record cannot be saved (A198, exit code 152)",
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KD51040AT",
          "firmware": "KD5.12",
          "sectorCount": 8000000,
          "lba48": false,
          "serial": "KV5HANG0001",
          "faults": {
            "readiness": {
              "kind": "busyForever",
              "trigger": "opcode",
              "opcode": "0x40"
            }
          }
        }
      }
    }
  ]
})json"},
    {"locked", R"json({
  "description": "a security-locked supported drive: refused by the interactive program, tested by the automatic mode",
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KD51040AT",
          "firmware": "KD5.12",
          "sectorCount": 8000000,
          "lba48": false,
          "serial": "KV5LOCK0001",
          "securityWord": "0x0007"
        }
      }
    }
  ]
})json"},
    {"slave-only", R"json({
  "description": "a healthy supported drive attached only as primary slave: the automatic mode never tests it (240)",
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "slave": {
          "model": "KORVANE KD51040AT",
          "firmware": "KD5.12",
          "sectorCount": 8000000,
          "lba48": false,
          "serial": "KV5SLAV0001"
        }
      }
    }
  ]
})json"},
    {"unsupported-korvane", R"json({
  "description": "a KORVANE drive whose family byte no rule knows: NOT-SUPPORTED KORVANE HDD, exit code 242",
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KT20500P1",
          "serial": "KT2UNSUP001",
          "firmware": "KT2.01",
          "sectorCount": 8000000,
          "lba48": false,
          "errorInfo": {
            "familyByte": "0x20"
          }
        }
      }
    }
  ]
})json"},
    {"other-supplier", R"json({
  "description": "another supplier's drive at primary master: HDD (Other Supplier), exit code 241",
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "ORIONDISK OD4000A",
          "serial": "OD0000001",
          "firmware": "2.04",
          "sectorCount": 8000000,
          "lba48": false
        }
      }
    }
  ]
})json"},
    {"refine-error-info-fails", R"json({
  "description": "a refined-family KORVANE drive whose error-information command is aborted: listed as None, yet tested by the automatic mode",
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KR11100P4",
          "serial": "KR1EINF0001",
          "firmware": "KR1.02",
          "sectorCount": 8000000,
          "lba48": false,
          "errorInfo": {
            "familyByte": "0x45"
          },
          "faults": {
            "errorInfoFails": true
          }
        }
      }
    }
  ]
})json"},
    {"no-memory", R"json({
  "description": "a healthy supported drive on a PC whose heap refuses the first block: Insufficient Memory (1 or 246)",
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KD51040AT",
          "firmware": "KD5.12",
          "sectorCount": 8000000,
          "lba48": false,
          "serial": "KV5NMEM0001"
        }
      }
    }
  ],
  "heap": {
    "failAllocation": 1
  }
})json"},
    {"drives-0-and-3", R"json({
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KD51040AT",
          "firmware": "KD5.12",
          "sectorCount": 8000000,
          "lba48": false,
          "serial": "KV5POS00001"
        }
      },
      "secondary": {
        "slave": {
          "model": "KORVANE KD51040AT",
          "firmware": "KD5.12",
          "sectorCount": 8000000,
          "lba48": false,
          "serial": "KV5POS03001"
        }
      }
    }
  ],
  "description": "one legacy controller with supported drives at positions 0 and 3 (primary master, secondary slave)"
})json"},
    {"two-controllers", R"json({
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KD51040AT",
          "firmware": "KD5.12",
          "sectorCount": 8000000,
          "lba48": false,
          "serial": "KV5TWO00001"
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
      "secondary": {
        "master": {
          "model": "ORIONDISK OD4000A",
          "serial": "OD0000006",
          "firmware": "2.04",
          "sectorCount": 8000000,
          "lba48": false
        }
      }
    }
  ],
  "description": "a legacy IDE controller and an Intel native-mode controller, a drive on each: eight positions, the wide list"
})json"},
    {"refusals", R"json({
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KD51040AT",
          "firmware": "KD5.12",
          "sectorCount": 8000000,
          "lba48": false,
          "serial": "KV5REF00001"
        },
        "slave": {
          "model": "KORVANE KT20500P1",
          "serial": "KT2REF0001",
          "firmware": "KT2.01",
          "sectorCount": 8000000,
          "lba48": false,
          "errorInfo": {
            "familyByte": "0x20"
          }
        }
      },
      "secondary": {
        "master": {
          "model": "ORIONDISK OD4000A",
          "serial": "OD0000002",
          "firmware": "2.04",
          "sectorCount": 8000000,
          "lba48": false
        }
      }
    }
  ],
  "description": "a supported drive, a NOT-SUPPORTED KORVANE drive and another supplier's drive, for the refusal windows"
})json"},
    {"smart-exceeded-post-quick", R"json({
  "description": "SMART RETURN STATUS passes the Pre-SMART Check and reports a threshold exceeded from the second on: the QUICK TEST's Post-SMART Check fails (A107, exit code 7)",
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KD51040AT",
          "firmware": "KD5.12",
          "sectorCount": 8000000,
          "lba48": false,
          "serial": "KV5PSMT0001",
          "smart": {
            "exceededFromReturnStatus": 2
          }
        }
      }
    }
  ]
})json"},
    {"buffer-mismatch-with-sense", R"json({
  "description": "READ BUFFER returns one byte changed and the error information reports an unreadable sector from power-on: the mismatch stands (A103, exit code 3)",
  "controllers": [
    {
      "kind": "legacy-ide",
      "device": 7,
      "function": 1,
      "primary": {
        "master": {
          "model": "KORVANE KD51040AT",
          "firmware": "KD5.12",
          "sectorCount": 8000000,
          "lba48": false,
          "serial": "KV5BUFS0001",
          "errorInfo": {
            "initialSenseKey": 3,
            "initialSenseCode": "0x11"
          },
          "faults": {
            "bufferCorruption": {
              "firstRead": 1,
              "offset": 100,
              "xorMask": "0x40"
            }
          }
        }
      }
    }
  ]
})json"},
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
