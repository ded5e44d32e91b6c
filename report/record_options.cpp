/*
 * Reads the hdvx-record command line in one pass from left to right, then checks that the options
 * fit together. Each argument goes to Take, which sets flags, counts sources and may consume the
 * following argument through Value by moving the shared index. The first failure fills the error
 * text, which ends the loop and skips the later checks, so the caller gets one message. Checks on
 * combinations wait until after the loop because the options may come in any order.
 */
#include "report/record_options.h"

#include <charconv>
#include <string_view>
#include <system_error>
#include <vector>

namespace report {

namespace {

// Four controllers of four positions.
constexpr unsigned kLastPosition = 15;

class Parser {
public:
    // argc must be at least 1, since the range begins after argv[0]. The strings are copied once
    // and the vector is not changed afterwards, so the views handed to Take stay valid for the
    // whole run.
    Parser(int argc, const char* const* argv) : m_arguments(argv + 1, argv + argc) {}

    RecordOptionsParse Run()
    {
        // The index is a member and not a local of the loop, so that Value can step over the
        // argument it has consumed.
        for (m_index = 0; m_index < m_arguments.size() && m_result.error.empty(); ++m_index) {
            Take(m_arguments[m_index]);
        }
        // Help and version lift only the demand for exactly one source.
        if (m_result.error.empty() && !m_result.options.help && !m_result.options.version &&
            m_sources != 1) {
            Fail(m_sources == 0 ? "no source: give a DEVICE, --ports, --state FILE or --raw FILE"
                                : "more than one source: give one of DEVICE, --ports, --state, --raw");
        }
        // The source field starts as kPassThrough, so --machine without --state fails here whether
        // a DEVICE was named or not.
        if (m_result.error.empty() && m_machineGiven &&
            m_result.options.source != RecordSource::kState) {
            Fail("option --machine needs --state FILE");
        }
        // A dump holds a single page, so there is no drive to choose.
        if (m_result.error.empty() && m_positionGiven && m_result.options.source == RecordSource::kRaw) {
            Fail("option --position does not apply to --raw");
        }
        return m_result;
    }

private:
    void Take(std::string_view argument)
    {
        RecordOptions& options = m_result.options;
        if (argument == "--json") {
            options.json = true;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--ports") {
            Source(RecordSource::kPorts);
        } else if (argument == "--state" || argument == "--raw") {
            // The source is counted before its value is read. Two uses of the same option also
            // count as two sources, so "--raw a --raw b" is refused.
            Source(argument == "--state" ? RecordSource::kState : RecordSource::kRaw);
            Value(argument, options.path);
        } else if (argument == "--machine") {
            m_machineGiven = true;
            Value(argument, options.machine);
        } else if (argument == "--position") {
            m_positionGiven = true;
            // This test must follow the known options, since it catches everything else with a
            // leading dash, a lone "-" included.
            Position();
        } else if (argument.starts_with("-")) {
            Fail("unknown option " + std::string(argument));
        } else {
            Source(RecordSource::kPassThrough);
            options.path = argument;
        }
    }

    void Source(RecordSource source)
    {
        m_result.options.source = source;
        ++m_sources;
    }

    // Takes the next argument whatever it looks like, so "--raw --json" reads a file called
    // "--json". When it is missing or empty, the call fails and leaves the target as it was.
    bool Value(std::string_view name, std::string& value)
    {
        if (m_index + 1 >= m_arguments.size() || m_arguments[m_index + 1].empty()) {
            Fail("option " + std::string(name) + " needs a value");
            return false;
        }
        // Moving the index here keeps the loop in Run from reading the value as an option of its
        // own.
        value = m_arguments[++m_index];
        return true;
    }

    void Position()
    {
        std::string text;
        if (!Value("--position", text)) {
            return;
        }
        unsigned position = 0;
        const char* end = text.data() + text.size();
        // from_chars takes digits only: "-1", "+1" and " 1" fail at once, and a number too large
        // for unsigned is reported as an error. "3x" parses as 3 but stops before the end, which
        // the next line refuses along with 16 and above.
        const auto [rest, error] = std::from_chars(text.data(), end, position);
        if (error != std::errc() || rest != end || position > kLastPosition) {
            Fail("option --position: expected a drive position from 0 to 15, not " + text);
            return;
        }
        // The limit of 15 makes this narrowing lossless.
        m_result.options.position = static_cast<uint8_t>(position);
    }

    // Keeps the first message, the one nearest to the cause.
    void Fail(std::string message)
    {
        if (m_result.error.empty()) {
            m_result.error = std::move(message);
        }
    }

    std::vector<std::string> m_arguments;
    std::size_t m_index = 0;
    // Counts uses, not kinds, so that none and too many can get different messages.
    int m_sources = 0;
    // The options alone cannot show that these were given: "--machine default" and "--position 0"
    // leave the same values as no option at all.
    bool m_machineGiven = false;
    bool m_positionGiven = false;
    RecordOptionsParse m_result;
};

}  // namespace

RecordOptionsParse ParseRecordOptions(int argc, const char* const* argv)
{
    return Parser(argc, argv).Run();
}

std::string RecordUsage()
{
    return "usage: hdvx-record DEVICE [--json]\n"
           "       hdvx-record --ports [--position N] [--json]\n"
           "       hdvx-record --state FILE [--machine NAME|FILE] [--position N] [--json]\n"
           "       hdvx-record --raw FILE [--json]\n"
           "       hdvx-record -h | --help | --version\n"
           "\n"
           "Prints the test record that HDVX left in a drive's SMART log page, decoded.\n"
           "It only reads: no command that writes goes to the drive.\n"
           "  DEVICE               a whole disk (/dev/sda) or its sg node, reached through\n"
           "                       ATA PASS-THROUGH, with the device checks of hdvx-sat\n"
           "  --ports              the drive at --position on the legacy IDE ports of this\n"
           "                       PC, as hdvx reaches it (root; no kernel driver on them)\n"
           "  --state FILE         a simulated drive from an hdvx-sim --state file\n"
           "  --machine NAME|FILE  with --state: the machine it belongs to; default: default\n"
           "  --position N         the drive position (0 primary master, 1 primary slave,\n"
           "                       2 secondary master, 3 secondary slave, ...); default 0\n"
           "  --raw FILE           a 1,024-byte dump of the log page\n"
           "  --json               the record as JSON (docs/report-format.md)\n"
           "  -h, --help           this text\n"
           "  --version            the version\n"
           "\n"
           "Exit status: 0 record printed; 2 bad command line or the source cannot be\n"
           "used; 3 no drive answers at the position; 4 not a supported KORVANE drive;\n"
           "5 the drive's family keeps no record; 6 the drive refused to read the log\n"
           "page; 7 the page holds no HDVX record; 8 a record version this program does\n"
           "not know; 9 the raw file is shorter than a record.\n";
}

}  // namespace report
