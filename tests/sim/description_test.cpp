/*
 * Feeds JSON machine descriptions to the parser and checks its result, which carries an error text
 * and a machine. Malformed inputs must yield an error that holds the path of the field and the
 * reason; accepted ones must leave the error empty and fill in controllers, channels and drives.
 * The last two tests run the same parser over the descriptions built into the program, found by
 * name or walked as a list.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "machines/sim/builtin_machines.h"
#include "machines/sim/machine_description.h"

namespace {

// Each input breaks one rule, often by a single step: lba 1000 fails on a drive of 1000 sectors,
// whose last sector is 999; the model has 41 characters against a limit of 40; 0x10000000 is one
// sector more than a drive without lba48 may have; 65 brackets pass the limit of 64 levels. Paths
// run from the top level down, with array elements counted from 0.
TEST(Description, ErrorsNameTheField)
{
    // The JSON is a std::string because the nesting case is put together at run time. The message
    // is only a part of the expected error, so wording after it may change freely but the path and
    // the start of the reason may not.
    const struct {
        std::string json;
        const char* message;
    } cases[] = {
        {R"({"controllers": [)", "not valid JSON"},
        {R"({"controlers": []})", "controlers: unknown field"},
        {R"({"controllers": [{"kind": "scsi"}]})", "controllers[0].kind: expected one of"},
        {R"({"controllers": [{"device": 3}]})", "controllers[0].kind: missing"},
        {R"({"controllers": [{"kind": "custom", "classCode": "0x010400"}]})",
         "controllers[0].vendorId: needed for kind \"custom\""},
        {R"({"controllers": [{"kind": "legacy-ide", "device": 32}]})",
         "controllers[0].device: 32 is out of range"},
        {R"({"controllers": [{"kind": "legacy-ide"}, {"kind": "raid", "primary": {"master": {"sectorCount": -5}}}]})",
         "controllers[1].primary.master.sectorCount: expected a whole number"},
        {R"({"controllers": [{"kind": "legacy-ide", "primary": {"slave": {"modle": "X"}}}]})",
         "controllers[0].primary.slave.modle: unknown field"},
        {R"({"controllers": [{"kind": "legacy-ide", "primary": {"master": {"model": "0123456789012345678901234567890123456789X"}}}]})",
         "controllers[0].primary.master.model: at most 40 characters"},
        {R"({"controllers": [{"kind": "legacy-ide", "primary": {"master": {"sectorCount": 1000, "faults": {"sectors": [{"lba": 1000}]}}}}]})",
         "controllers[0].primary.master.faults.sectors[0].lba: 1000 is out of range"},
        {R"({"controllers": [{"kind": "legacy-ide", "primary": {"master": {"sectorCount": 1000, "faults": {"corruptedSectorWrites": [5, 1000]}}}}]})",
         "controllers[0].primary.master.faults.corruptedSectorWrites[1]: 1000 is out of range"},
        {R"({"controllers": [{"kind": "legacy-ide", "primary": {"master": {"lba48": false, "sectorCount": "0x10000000"}}}]})",
         "controllers[0].primary.master.sectorCount: more than 0x0FFFFFFF sectors needs"},
        {R"({"controllers": [{"kind": "legacy-ide", "primary": {"master": {"faults": {"readiness": {"kind": "busyForever", "trigger": "command"}}}}}]})",
         "controllers[0].primary.master.faults.readiness.commandNumber: needed"},
        {R"({"controllers": [{"kind": "legacy-ide", "primary": {"master": {"logPages": {"0xA0": "0G"}}}}]})",
         "controllers[0].primary.master.logPages.0xA0: 'G' is not a hex digit"},
        {R"({"controllers": [{"kind": "legacy-ide", "device": 5}, {"kind": "raid", "device": 5}]})",
         "controllers[1]: same bus, device and function as controllers[0]"},
        {R"({"clock": {"date": "2005-02-29"}})", "clock.date: not a real date"},
        {R"({"clock": {"time": "9:30"}})", "clock.time: expected \"HH:MM:SS\""},
        {R"({"dosVersion": "6.2"})", "dosVersion: expected \"MAJOR.MM\""},
        {R"({"videoMode": 256})", "videoMode: 256 is out of range"},
        {R"({"heap": {"failAllocation": true}})", "heap.failAllocation: expected a whole number"},
        {R"({"videoMode": 1e400})", "videoMode: a number too large to hold"},
        {R"({"controllers": [{"kind": "legacy-ide"}, {"kind": "raid", "bars": [1, 122.116688E720]}]})",
         "controllers[1].bars[1]: a number too large to hold"},
        {"1e400", "the top level: a number too large to hold"},
        {R"({"videoMode": 3, "videoMode": 7})", "videoMode: given twice in one object"},
        {std::string(65, '[') + std::string(65, ']'), "nested deeper than 64 levels"},
        {R"({"controllers": [{"kind": "legacy-ide", "primary": {"master": {"model": "A"}, "master": {}}}]})",
         "controllers[0].primary.master: given twice in one object"},
        {R"({"controllers": [{"kind": "legacy-ide", "primary": {"master": {"faults": {"sectors": [{"lba": 1}, {"lbaa": 2}]}}}}]})",
         "controllers[0].primary.master.faults.sectors[1].lbaa: unknown field"},
        {R"({"controllers": [{"knid": "legacy-ide"}]})", "controllers[0].knid: unknown field"},
    };
    for (const auto& c : cases) {
        const sim::DescriptionParse parse = sim::ParseMachineDescription(c.json);
        // An input that is wrongly accepted fails here too, as an empty error contains none of the
        // messages. EXPECT lets the remaining cases run, and the printed JSON tells which one
        // failed.
        EXPECT_NE(parse.error.find(c.message), std::string::npos) << c.json << "\n -> " << parse.error;
    }
}

// A kind alone must give a usable identity, and a field given beside it must replace just that
// part. The five controllers go from pure presets to ones with their own class code, vendor, BARs
// and address.
TEST(Description, KindsPresetIdentityAndBarsAndFieldsOverrideThem)
{
    const sim::DescriptionParse parse = sim::ParseMachineDescription(R"({"controllers": [
        {"kind": "legacy-ide"},
        {"kind": "intel-native-ide"},
        {"kind": "intel-sata", "classCode": "0x010185"},
        {"kind": "raid", "vendorId": "0x105A", "bars": ["0xB001"]},
        {"kind": "other-storage", "bus": 3, "device": 1, "function": 2}]})");
    // Stop here on an error: the checks below index into the controllers and would mean nothing
    // after a failed parse.
    ASSERT_EQ(parse.error, "");
    const auto& c = parse.machine.controllers;
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0].pci.vendorId, 0x8086);
    EXPECT_EQ(c[0].pci.classCode, 0x010180u);
    EXPECT_EQ(c[0].pci.bars[0], 0u) << "a legacy controller's BARs read 0";
    EXPECT_EQ(c[1].pci.classCode, 0x01018Fu);
    // Bit 0 of a PCI BAR is set for I/O space and clear for memory space, so an assigned port
    // range has to read back odd.
    EXPECT_EQ(c[1].pci.bars[0] & 1u, 1u) << "assigned I/O BARs";
    EXPECT_NE(c[1].pci.bars[0], c[2].pci.bars[0]) << "every controller its own ports";
    EXPECT_EQ(c[2].pci.vendorId, 0x8086);
    // The class code given in the JSON wins, while the vendor checked just above still comes from
    // the preset.
    EXPECT_EQ(c[2].pci.classCode, 0x010185u);
    EXPECT_EQ(c[3].pci.vendorId, 0x105A);
    EXPECT_EQ(c[3].pci.classCode, 0x010400u);
    EXPECT_EQ(c[3].pci.bars[0], 0xB001u);
    // The list gave one BAR, and the rest read 0 instead of getting assigned ports. The check on
    // decoded ports at the end depends on this.
    EXPECT_EQ(c[3].pci.bars[1], 0u);
    EXPECT_EQ(c[4].pci.classCode, 0x018000u);
    // Bus in the high byte, then five bits of device and three of function: 3 << 8 | 1 << 3 | 2 =
    // 0x030A.
    EXPECT_EQ(c[4].pci.BusDevFn(), 0x030A);
    // Neither controller names an address, so the parser must place them apart; two at the same
    // address are an error.
    EXPECT_NE(c[0].pci.BusDevFn(), c[1].pci.BusDevFn());

    // The class code 0x010180 leaves both channels in compatibility mode, so the secondary channel
    // answers at the fixed ports 0x170 and 0x376 even though the BARs read 0.
    const std::optional<sim::ChannelPorts> legacy = sim::DecodedPorts(c[0], sim::kSecondaryChannel);
    ASSERT_TRUE(legacy);
    EXPECT_EQ(legacy->commandBase, 0x170);
    EXPECT_EQ(legacy->controlPort, 0x376);
    // BAR0 holds an address but BAR1 does not. A channel needs both its command and its control
    // ports, so the result is empty, not half filled.
    const std::optional<sim::ChannelPorts> raid = sim::DecodedPorts(c[3], sim::kPrimaryChannel);
    EXPECT_FALSE(raid) << "BAR1 reads 0";
}

// One drive sets fields of every group at once, and the checks follow the order of the JSON. A new
// drive field belongs in both places.
TEST(Description, EveryDriveFieldIsRead)
{
    // Numbers come in both accepted forms, plain and as hex strings. Log page keys are strings by
    // the nature of JSON, so "160" is read as decimal and means page 0xA0; page contents may be a
    // hex string, with spaces allowed, or an array of byte values.
    const sim::DescriptionParse parse =
        sim::ParseMachineDescription(R"({"controllers": [{"kind": "legacy-ide",
      "secondary": {"slave": {
        "model": "KORVANE \u001b[2J\u00c9", "serial": "  S1", "firmware": "F1",
        "sectorCount": "0x20000000", "lba48": true, "securityWord": 4,
        "smart": {"status": "thresholdExceeded", "statusRegisters": {"lbaMid": "0xF4"},
                  "attributes": [{"id": 5, "flags": "0x33", "value": 1, "worst": 1, "raw": 70000}],
                  "thresholds": [{"id": 5, "threshold": 36}]},
        "errorInfo": {"familyByte": "0x31", "senseKeyIndex": 2, "senseCodeIndex": 13},
        "logPages": {"0x9E": "00 11 22", "160": [1, 2]},
        "timing": {"commandMicros": 1, "seekMicros": 2, "mediaRateMBps": 3, "mediaErrorMicros": 4, "resetMicros": 5},
        "faults": {
          "sectors": [{"lba": 100}, {"lba": 200, "error": "0x40", "senseKey": 4, "senseCode": "0x44",
                       "staysBadAfterRewrite": true}],
          "readiness": {"kind": "neverReady", "trigger": "opcode", "opcode": "0xEC"},
          "drqStuckOpcodes": ["0x20"], "noDrqOpcodes": ["0x30"],
          "bufferCorruption": {"firstRead": 2, "offset": 7, "xorMask": "0x80"},
          "abortedOpcodes": ["0x70"], "abortedSmartSubcommands": ["0xD5"], "abortedLogAddresses": ["0xA0"],
          "abortedFeatures": ["0x82"], "corruptedLogWrites": ["0x9E"],
          "corruptedSectorWrites": [300, "0x1FFFFFFF"], "errorInfoFails": true}}}}]})");
    ASSERT_EQ(parse.error, "");
    // A reference into the parse result, which therefore has to stay alive to the end of the test.
    const std::optional<sim::DriveConfig>& drive =
        parse.machine.controllers[0].channels[sim::kSecondaryChannel].drives[sim::kSlavePosition];
    // An empty position is an empty optional, so this must hold before anything is read through
    // it.
    ASSERT_TRUE(drive);
    EXPECT_EQ(drive->model, "KORVANE \x1B[2J\xC9");
    EXPECT_EQ(drive->serial, "  S1");
    EXPECT_EQ(drive->firmware, "F1");
    // Above 0x0FFFFFFF sectors, which is accepted only because lba48 is true in the same object.
    EXPECT_EQ(drive->sectorCount, 0x20000000u);
    EXPECT_EQ(drive->securityWord, 4);
    EXPECT_EQ(drive->smartStatus, sim::SmartStatus::kThresholdExceeded);
    // The JSON has no such switch; giving the statusRegisters object turns it on.
    EXPECT_TRUE(drive->smartStatusRegisters.enabled);
    EXPECT_EQ(drive->smartStatusRegisters.lbaMid, 0xF4);
    EXPECT_EQ(drive->smartStatusRegisters.lbaHigh, 0xC2) << "the byte not given keeps its default";
    ASSERT_EQ(drive->smartAttributes.size(), 1u);
    EXPECT_EQ(drive->smartAttributes[0].flags, 0x33);
    // 70000 does not fit in 16 bits, so a raw value cut to a word would show as 4464.
    EXPECT_EQ(drive->smartAttributes[0].raw, 70000u);
    ASSERT_EQ(drive->smartThresholds.size(), 1u);
    EXPECT_EQ(drive->smartThresholds[0].threshold, 36);
    EXPECT_EQ(drive->errorInfo.familyByte, 0x31);
    EXPECT_EQ(drive->errorInfo.senseKeyIndex, 2);
    EXPECT_EQ(drive->errorInfo.senseCodeIndex, 13);
    EXPECT_EQ(drive->logPages.at(0x9E), (std::vector<uint8_t>{0x00, 0x11, 0x22}));
    EXPECT_EQ(drive->logPages.at(0xA0), (std::vector<uint8_t>{1, 2}));
    // The five timings are 1 to 5, and 1 + 2 + 3 + 4 + 5 = 15.
    EXPECT_EQ(drive->commandMicros + drive->seekMicros + drive->mediaRateMBps + drive->mediaErrorMicros +
                  drive->resetMicros,
              15u);
    ASSERT_EQ(drive->sectorFaults.size(), 2u);
    // The first fault gives only its lba and so shows the defaults; the second overrides them.
    EXPECT_EQ(drive->sectorFaults[0].senseKey, 3) << "an unreadable sector by default";
    EXPECT_EQ(drive->sectorFaults[0].senseCode, 0x11);
    EXPECT_EQ(drive->sectorFaults[1].senseCode, 0x44);
    EXPECT_TRUE(drive->sectorFaults[1].staysBadAfterRewrite);
    EXPECT_EQ(drive->readinessFault.kind, sim::ReadinessFaultKind::kNeverReady);
    EXPECT_EQ(drive->readinessFault.trigger, sim::FaultTrigger::kOpcode);
    EXPECT_EQ(drive->readinessFault.opcode, 0xEC);
    EXPECT_TRUE(drive->drqStuckOpcodes.contains(0x20));
    EXPECT_TRUE(drive->noDrqOpcodes.contains(0x30));
    // As with the status registers, the presence of the object enables the corruption.
    EXPECT_TRUE(drive->bufferCorruption.enabled);
    EXPECT_EQ(drive->bufferCorruption.offset, 7);
    EXPECT_TRUE(drive->abortedOpcodes.contains(0x70));
    EXPECT_TRUE(drive->abortedSmartSubcommands.contains(0xD5));
    EXPECT_TRUE(drive->abortedLogAddresses.contains(0xA0));
    EXPECT_TRUE(drive->abortedFeatures.contains(0x82));
    EXPECT_TRUE(drive->corruptedLogWrites.contains(0x9E));
    // 0x1FFFFFFF is the last sector of this drive, the highest value the range check lets through.
    EXPECT_EQ(drive->corruptedSectorWrites, (std::set<uint64_t>{300, 0x1FFFFFFF}));
    EXPECT_TRUE(drive->errorInfoFails);
    // A position the JSON does not mention stays without a drive.
    EXPECT_FALSE(
        parse.machine.controllers[0].channels[sim::kPrimaryChannel].drives[sim::kMasterPosition]);
}

// Walks the list itself, so a machine added to it is covered with no change here.
TEST(Description, EveryBuiltinMachineParsesAndSaysWhatItIs)
{
    // A known name gives a pointer and an unknown one null, which callers have to check before
    // they use the result.
    ASSERT_NE(sim::FindBuiltinMachine("default"), nullptr);
    EXPECT_EQ(sim::FindBuiltinMachine("nonesuch"), nullptr);
    for (const sim::BuiltinMachine& builtin : sim::BuiltinMachines()) {
        const sim::DescriptionParse parse = sim::ParseMachineDescription(builtin.json);
        // EXPECT and the name in the message let one run report each broken machine.
        EXPECT_EQ(parse.error, "") << builtin.name;
        EXPECT_FALSE(parse.machine.summary.empty()) << builtin.name;
    }
}

TEST(Description, TheDefaultMachineHasAKorvaneDriveAndAnotherSuppliersDrive)
{
    // The lookup is dereferenced at once, so a machine named "default" has to stay in the list.
    const sim::DescriptionParse parse =
        sim::ParseMachineDescription(sim::FindBuiltinMachine("default")->json);
    // Guards the index on the next line: a failed parse could leave no controllers.
    ASSERT_EQ(parse.machine.controllers.size(), 1u);
    const sim::ControllerDescription& controller = parse.machine.controllers[0];
    EXPECT_EQ(controller.pci.classCode, 0x010180u);
    const auto& master = controller.channels[sim::kPrimaryChannel].drives[sim::kMasterPosition];
    const auto& other = controller.channels[sim::kSecondaryChannel].drives[sim::kMasterPosition];
    ASSERT_TRUE(master);
    ASSERT_TRUE(other);
    // rfind with position 0 tries only the start of the string, so a result of 0 means that the
    // model begins with this text.
    EXPECT_EQ(master->model.rfind("KORVANE ", 0), 0u);
    // The trailing space is left out here, which makes the check stricter: no model starting with
    // the bare word passes either.
    EXPECT_NE(other->model.rfind("KORVANE", 0), 0u);
}

}  // namespace
