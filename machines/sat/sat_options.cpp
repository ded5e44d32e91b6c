/*
 * Turns the launcher's command line into options, devices and arguments for HDVX, and supplies the
 * usage text. One index walks argv: the first loop takes the launcher's words up to "--", and the
 * second passes on what follows without interpreting it. The first bad option ends the parse with
 * its message in error; the devices are counted after both loops.
 */
#include "machines/sat/sat_options.h"

#include <string_view>

#include "launch/report_option.h"

namespace sat {

SatOptionsParse ParseSatOptions(int argc, const char* const* argv)
{
    SatOptionsParse parse;
    SatOptions& options = parse.options;
    int i = 1;
    // Devices and options may be mixed: /dev/sda --quiet /dev/sdb -- S Q gives two devices, quiet
    // set, and the HDVX arguments S and Q.
    for (; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Steps past the separator so that it is not passed on; a second "--" is an ordinary HDVX
        // argument. Without a separator i ends at argc and the second loop copies nothing.
        if (argument == "--") {
            ++i;
            break;
        }
        if (argument == kAllowMountedOption) {
            options.allowMounted = true;
        } else if (argument == kAllowMemberOption) {
            options.allowMember = true;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--quiet") {
            options.quiet = true;
        } else if (launch::IsReportOption(argument)) {
            parse.error = launch::TakeReportOption(argc, argv, i, options.reportFile);
            if (!parse.error.empty()) {
                return parse;
            }
        } else if (argument.starts_with("-")) {
            parse.error = "unknown option " + std::string(argument);
            return parse;
        } else {
            options.devices.emplace_back(argument);
        }
    }
    for (; i < argc; ++i) {
        options.hdvxArguments.emplace_back(argv[i]);
    }
    // Help and version need no device, so they return before the device checks; an unknown option
    // ahead of "--" has already failed by then.
    if (options.help || options.version) {
        return parse;
    }
    // Sixteen devices pass and seventeen are refused; a device named twice counts twice.
    if (options.devices.empty()) {
        parse.error = "no DEVICE given";
    } else if (options.devices.size() > kMaxDevices) {
        parse.error = "at most " + std::to_string(kMaxDevices) +
                      " devices (four controllers of four drive positions)";
    }
    return parse;
}

std::string SatUsage()
{
    // The first literal becomes a std::string because + cannot join a literal to a const char*.
    // The two risk options come from the constants the parser compares with.
    return std::string(
               "Usage: hdvx-sat DEVICE... [OPTION...] [-- HDVX arguments]\n"
               "HDVX on drives reached through the kernel's SCSI/ATA translation (ATA PASS-THROUGH):\n"
               "SATA drives on AHCI controllers, drives in USB enclosures that translate ATA.\n"
               "\n"
               "DEVICE is a whole disk (/dev/sda) or its SCSI generic node (/dev/sg0). The devices\n"
               "become drive positions 0, 1, 2, ... in the order given (positions 0-3 on the first\n"
               "controller); automatic mode (-- S, -- S Q, -- S C) tests the first.\n"
               "\n"
               "HDVX writes to the drives: a test record into a SMART log page, and, in the\n"
               "interactive program after you agree, zeros over the unreadable sectors it restores.\n"
               "So a disk in use by this system is refused unless you accept the risk:\n"
               "  ") +
           kAllowMountedOption +
           "\n"
           "      test a disk with a mounted file system or active swap on it\n"
           "  " +
           kAllowMemberOption +
           "\n"
           "      test a disk that is part of a RAID (md) or LVM / device-mapper set\n"
           "  --report FILE\n"
           "      at exit, write the JSON report of the run (docs/report-format.md)\n"
           "  --quiet\n"
           "      no verdict line per tested drive on standard error\n"
           "  -h, --help   this text\n"
           "  --version    the version\n"
           "\n"
           "Needs root (or read-write access to the device nodes). Exit status: HDVX's, or 2\n"
           "when a device cannot be used.\n";
}

}  // namespace sat
