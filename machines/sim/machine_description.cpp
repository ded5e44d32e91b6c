/*
 * Builds a MachineDescription from JSON text and works out which I/O ports a controller's channels
 * answer at. ReadMachine goes down through controllers, channels, drives and the clock, and the
 * readers throw on bad input with the path of the field; ParseMachineDescription turns that into
 * an error string. Fields left out keep their defaults, or get values derived from the
 * controller's kind and its place in the array. The choice between legacy ports and BARs is made
 * in UsesBars alone, so the BARs assigned while reading agree with the ports decoded later.
 */
#include "machines/sim/machine_description.h"

#include <charconv>

#include "machines/sim/ata_task_file.h"
#include "machines/sim/drive_config_json.h"
#include "machines/sim/json_fields.h"
#include "machines/sim/json_text.h"

namespace sim {

namespace {

// A PCI class code holds the base class, the subclass and the programming interface, one byte each
// from the top: 0x010180 masked with this gives 0x000100, the IDE subclass.
constexpr uint32_t kSubclassMask = 0x00FF00;
constexpr uint32_t kSubclassIde = 0x000100;
// Bits 0 and 2 of an IDE programming interface tell whether the primary and the secondary channel
// are in native mode, that is, decoded through BARs.
constexpr uint8_t kProgIfPrimaryNative = 0x01;
constexpr uint8_t kProgIfSecondaryNative = 0x04;
// The masks strip the flag bits and align the base to 8 command ports or 4 control ports. Being 16
// bits wide, they also drop the upper half of the BAR.
constexpr uint16_t kCommandBaseMask = 0xFFF8;
constexpr uint16_t kControlBlockMask = 0xFFFC;
constexpr uint16_t kAltStatusOffset = 2;

// BARs given to BAR-decoded controllers whose description leaves them out:
// a 64-port window per controller from 0xC000 on.
constexpr uint32_t kFirstAssignedPort = 0xC000;
// Four BARs at a stride of 0x10 fill one window of 0x40. With at most 64 controllers the windows
// run from 0xC000 to 0xCFFF without overlapping.
constexpr uint32_t kAssignedWindow = 0x40;
constexpr uint32_t kAssignedBarStride = 0x10;
constexpr std::size_t kMaxControllers = 64;
// Automatic addresses use devices 16 to 31, the upper half of a bus, and then move on to the next
// bus.
constexpr uint8_t kAutoFirstDevice = 0x10;
constexpr uint8_t kAutoDevicesPerBus = 16;

struct ControllerKind {
    const char* name;
    uint16_t vendorId;
    uint16_t deviceId;
    uint32_t classCode;
};

// Starting values per kind, which the description can override field by field. The names are
// offered to Choice in this order, and the index it gives selects the row here.
constexpr ControllerKind kKinds[] = {
    {"legacy-ide", 0x8086, 0x7010, 0x010180},    {"intel-native-ide", 0x8086, 0x24CB, 0x01018F},
    {"intel-sata", 0x8086, 0x24D1, 0x010601},    {"raid", 0x1095, 0x3112, 0x010400},
    {"other-storage", 0x1095, 0x0680, 0x018000}, {"custom", 0, 0, 0},
};

[[noreturn]] void Fail(const std::string& path, const std::string& message)
{
    throw DescriptionError(path + ": " + message);
}

// An explicit decode setting wins over the class code. With auto, a subclass other than IDE uses
// BARs, and an IDE controller is judged per channel: interface 0x80 has neither native bit, so
// both channels are legacy, while 0x8F has both, so both use BARs.
bool UsesBars(const ControllerDescription& controller, int channel)
{
    switch (controller.decode) {
    case ChannelDecode::kLegacy:
        return false;
    case ChannelDecode::kBars:
        return true;
    case ChannelDecode::kAuto:
        break;
    }
    if ((controller.pci.classCode & kSubclassMask) != kSubclassIde) {
        return true;
    }
    const uint8_t progIf = controller.pci.classCode & 0xFF;
    return (progIf & (channel == kPrimaryChannel ? kProgIfPrimaryNative : kProgIfSecondaryNative)) != 0;
}

// The whole text must be consumed. The number of characters is not checked here; callers that need
// a fixed width cut the text to it first.
std::optional<int> ParseFixedDigits(std::string_view text)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// "YYYY-MM-DD" and "HH:MM:SS".
std::optional<std::array<int, 3>> ParseTriple(const std::string& text, char separator,
                                              std::size_t firstWidth)
{
    // Beyond the first part come two separators and two parts of two characters: 4 + 6 = 10 for a
    // date, 2 + 6 = 8 for a time. Testing the length first keeps the separator lookups within the
    // text.
    const std::size_t length = firstWidth + 6;
    if (text.size() != length || text[firstWidth] != separator || text[firstWidth + 3] != separator) {
        return std::nullopt;
    }
    const auto a = ParseFixedDigits(std::string_view(text).substr(0, firstWidth));
    const auto b = ParseFixedDigits(std::string_view(text).substr(firstWidth + 1, 2));
    const auto c = ParseFixedDigits(std::string_view(text).substr(firstWidth + 4, 2));
    if (!a || !b || !c) {
        return std::nullopt;
    }
    return std::array<int, 3>{*a, *b, *c};
}

// Date and time can be given separately; a missing or empty one leaves the clock's own values in
// place.
void ReadClock(JsonFields& fields, ClockStart& clock)
{
    std::string date;
    std::string time;
    fields.String("date", date);
    fields.String("time", time);
    if (!date.empty()) {
        const auto parts = ParseTriple(date, '-', 4);
        if (!parts) {
            Fail(fields.PathOf("date"), "expected \"YYYY-MM-DD\"");
        }
        clock.year = (*parts)[0];
        clock.month = (*parts)[1];
        clock.day = (*parts)[2];
    }
    if (!time.empty()) {
        const auto parts = ParseTriple(time, ':', 2);
        if (!parts) {
            Fail(fields.PathOf("time"), "expected \"HH:MM:SS\"");
        }
        clock.hours = (*parts)[0];
        clock.minutes = (*parts)[1];
        clock.seconds = (*parts)[2];
    }
    // Checks the merged clock, defaults included, after both parts are stored. The error points at
    // the date when there is one, otherwise at the time.
    if (!IsValidClockStart(clock)) {
        Fail(fields.PathOf(date.empty() ? "time" : "date"),
             "not a real date 1980..2099 and time of day");
    }
}

platform::DosVersion ParseDosVersion(const std::string& text, const std::string& path)
{
    const std::size_t dot = text.find('.');
    const auto major = dot == std::string::npos
                           ? std::nullopt
                           : ParseFixedDigits(std::string_view(text).substr(0, dot));
    // The minor part must be exactly two characters: "6.20" has its dot at 1 and length 4 and
    // gives 6 and 20, while "6.2" is refused rather than read as minor 2.
    const auto minor = dot == std::string::npos || text.size() != dot + 3
                           ? std::nullopt
                           : ParseFixedDigits(std::string_view(text).substr(dot + 1));
    if (!major || !minor || *major > 0xFF) {
        Fail(path, "expected \"MAJOR.MM\" such as \"6.20\" or \"7.10\"");
    }
    return {static_cast<uint8_t>(*major), static_cast<uint8_t>(*minor)};
}

void ReadChannel(JsonFields& fields, ChannelDescription& channel)
{
    const char* positions[] = {"master", "slave"};
    for (int position = kMasterPosition; position <= kSlavePosition; ++position) {
        const nlohmann::json* drive = fields.Field(positions[position]);
        // A null drive is treated like an absent one, so the position is left as it was.
        if (drive != nullptr && !drive->is_null()) {
            channel.drives[position] = ReadDriveConfig(*drive, fields.PathOf(positions[position]));
        }
    }
}

void ReadBars(const nlohmann::json& bars, const std::string& path, PciFunction& pci)
{
    if (!bars.is_array() || bars.size() > kPciBarCount) {
        Fail(path, "expected an array of up to 4 BAR values");
    }
    // Cleared first so that a short array leaves the remaining BARs at zero, which DecodedPorts
    // treats as no ports. The values are stored as written, including the I/O space bit, which is
    // not added here.
    pci.bars = {};
    for (std::size_t i = 0; i < bars.size(); ++i) {
        pci.bars[i] = static_cast<uint32_t>(
            JsonUnsigned(bars[i], path + "[" + std::to_string(i) + "]", 0xFFFFFFFF));
    }
}

// BARs 0 and 1 belong to the primary channel, 2 and 3 to the secondary, hence bar / 2. Controller
// 1 has its base at 0xC040, so its secondary command BAR is 0xC060 plus the I/O space bit. BARs of
// a legacy channel are set to zero.
void AssignBars(std::size_t index, ControllerDescription& controller)
{
    const uint32_t base = kFirstAssignedPort + static_cast<uint32_t>(index) * kAssignedWindow;
    for (uint32_t bar = 0; bar < kPciBarCount; ++bar) {
        const bool used = UsesBars(controller, static_cast<int>(bar / 2));
        controller.pci.bars[bar] = used ? (base + bar * kAssignedBarStride) | kPciBarIoSpace : 0;
    }
}

ControllerDescription ReadController(const nlohmann::json& value, const std::string& path,
                                     std::size_t index)
{
    JsonFields fields(value, path);
    ControllerDescription controller;
    std::vector<std::string> kindNames;
    for (const ControllerKind& kind : kKinds) {
        kindNames.emplace_back(kind.name);
    }
    // Only records the requirement; RejectUnknown raises the error further down. Until then a
    // missing kind is read on as the first entry of kKinds.
    fields.Require("kind");
    std::size_t kindIndex = 0;
    fields.Choice("kind", kindNames, kindIndex);
    const ControllerKind& kind = kKinds[kindIndex];
    controller.kind = kind.name;
    controller.pci.vendorId = kind.vendorId;
    controller.pci.deviceId = kind.deviceId;
    controller.pci.classCode = kind.classCode;
    // Controller 17 gets bus 1, device 0x11. This is set before the fields are read, so an
    // explicit bus or device replaces it.
    controller.pci.bus = static_cast<uint8_t>(index / kAutoDevicesPerBus);
    controller.pci.device = static_cast<uint8_t>(kAutoFirstDevice + index % kAutoDevicesPerBus);
    fields.Unsigned("bus", controller.pci.bus);
    fields.UnsignedUpTo("device", controller.pci.device, 31);
    fields.UnsignedUpTo("function", controller.pci.function, 7);
    fields.Unsigned("vendorId", controller.pci.vendorId);
    fields.Unsigned("deviceId", controller.pci.deviceId);
    fields.Unsigned("revision", controller.pci.revision);
    fields.UnsignedUpTo("classCode", controller.pci.classCode, 0xFFFFFF);
    std::size_t decode = 0;
    fields.Choice("decode", {"auto", "legacy", "bars"}, decode);
    // The cast requires the three names above to stand in the order of the ChannelDecode values.
    controller.decode = static_cast<ChannelDecode>(decode);
    if (const nlohmann::json* bars = fields.Field("bars")) {
        ReadBars(*bars, fields.PathOf("bars"), controller.pci);
    } else {
        // Must follow the reading of classCode and decode, since UsesBars depends on both.
        AssignBars(index, controller);
    }
    fields.Object("primary", [&controller](JsonFields& f) {
        ReadChannel(f, controller.channels[kPrimaryChannel]);
    });
    fields.Object("secondary", [&controller](JsonFields& f) {
        ReadChannel(f, controller.channels[kSecondaryChannel]);
    });
    fields.RejectUnknown();
    // The custom row of kKinds is all zeros, so these two must come from the description; deviceId
    // may be left out and then stays 0. Has is used because the values alone cannot tell a given 0
    // from a missing field.
    if (controller.kind == "custom") {
        for (const char* needed : {"vendorId", "classCode"}) {
            if (!fields.Has(needed)) {
                Fail(fields.PathOf(needed), "needed for kind \"custom\"");
            }
        }
    }
    return controller;
}

MachineDescription ReadMachine(const nlohmann::json& root)
{
    MachineDescription machine;
    JsonFields fields(root, "");
    fields.String("description", machine.summary);
    fields.Array("controllers", [&machine](const nlohmann::json& value, const std::string& path) {
        if (machine.controllers.size() == kMaxControllers) {
            Fail(path, "at most 64 controllers");
        }
        // The size before the push is the new controller's index, from which its automatic address
        // and ports follow.
        machine.controllers.push_back(ReadController(value, path, machine.controllers.size()));
        const PciFunction& added = machine.controllers.back().pci;
        // Compares with the earlier controllers only; i + 1 leaves out the one just added. An
        // automatic address can also clash with one written in the description.
        for (std::size_t i = 0; i + 1 < machine.controllers.size(); ++i) {
            if (machine.controllers[i].pci.BusDevFn() == added.BusDevFn()) {
                Fail(path, "same bus, device and function as controllers[" + std::to_string(i) + "]");
            }
        }
    });
    fields.Object("clock", [&machine](JsonFields& f) { ReadClock(f, machine.clock); });
    std::string dos;
    fields.String("dosVersion", dos);
    if (!dos.empty()) {
        machine.dosVersion = ParseDosVersion(dos, fields.PathOf("dosVersion"));
    }
    fields.Unsigned("videoMode", machine.videoMode);
    fields.Unsigned("windowsAnswer", machine.windowsAnswer);
    fields.Object("heap",
                  [&machine](JsonFields& f) { f.Unsigned("failAllocation", machine.failAllocation); });
    // Has to come after the last field is read, because a field not yet asked for counts as
    // unknown.
    fields.RejectUnknown();
    return machine;
}

}  // namespace

DescriptionParse ParseMachineDescription(std::string_view json)
{
    DescriptionParse parse;
    try {
        // The machine is assigned only when reading succeeds, so on an error parse.machine keeps
        // its initial value.
        parse.machine = ReadMachine(ParseJsonText(json));
    } catch (const DescriptionError& e) {
        parse.error = std::string("machine description: ") + e.what();
    } catch (const nlohmann::json::exception& e) {
        parse.error = std::string("machine description: ") + e.what();
    }
    return parse;
}

// Legacy channels get the fixed ports and their BARs are ignored. For the others, BARs 0xC001 and
// 0xC011 give command base 0xC000 and control port 0xC012, the control block plus 2.
std::optional<ChannelPorts> DecodedPorts(const ControllerDescription& controller, int channel)
{
    if (!UsesBars(controller, channel)) {
        return channel == kPrimaryChannel
                   ? ChannelPorts{ata::kPrimaryCommandBase, ata::kPrimaryControlPort}
                   : ChannelPorts{ata::kSecondaryCommandBase, ata::kSecondaryControlPort};
    }
    const uint32_t commandBar = controller.pci.bars[channel * 2];
    const uint32_t controlBar = controller.pci.bars[channel * 2 + 1];
    const auto commandBase = static_cast<uint16_t>(commandBar & kCommandBaseMask);
    const auto controlBlock = static_cast<uint16_t>(controlBar & kControlBlockMask);
    // Both BARs must be I/O BARs with a nonzero base after masking; if either is not, the channel
    // has no ports at all.
    if ((commandBar & kPciBarIoSpace) == 0 || (controlBar & kPciBarIoSpace) == 0 || commandBase == 0 ||
        controlBlock == 0) {
        return std::nullopt;
    }
    return ChannelPorts{commandBase, static_cast<uint16_t>(controlBlock + kAltStatusOffset)};
}

// Controller 0 with the primary channel and master position gives "c0.primary.master". Any channel
// or position other than primary or master is named secondary or slave.
std::string PositionName(int controller, int channel, int position)
{
    return "c" + std::to_string(controller) + (channel == kPrimaryChannel ? ".primary" : ".secondary") +
           (position == kMasterPosition ? ".master" : ".slave");
}

}  // namespace sim
