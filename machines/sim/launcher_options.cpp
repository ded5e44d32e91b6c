/*
 * Parses the launcher's command line in one pass from left to right into LauncherOptions. Plain
 * text options and flags are looked up in two tables that point at the field to set, while options
 * needing a check or conversion have their own branches. Each branch reports success as a bool,
 * and the first failure ends the pass with its message in the result. Rules about combinations of
 * options are checked after the pass, when every option has been seen.
 */
#include "machines/sim/launcher_options.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "launch/option_value.h"
#include "machines/sim/wall_clock_pacer.h"

namespace sim {

namespace {

// The member pointer lets a single branch of Run store any of these options. The fields are
// optionals, so a field that holds a value also shows that its option was already given.
struct ValueOption {
    std::string_view name;
    std::optional<std::string> LauncherOptions::*field;
};

// The size must match the list: a larger one would leave entries with an empty name and a null
// member pointer.
constexpr std::array<ValueOption, 6> kValueOptions = {{
    {"--keys", &LauncherOptions::keys},
    {"--key-file", &LauncherOptions::keyFile},
    {"--screen", &LauncherOptions::screenFile},
    {"--trace", &LauncherOptions::traceFile},
    {"--state", &LauncherOptions::stateFile},
    {"--report", &LauncherOptions::reportFile},
}};

struct FlagOption {
    std::string_view name;
    bool LauncherOptions::*field;
};

// Two names may share a field, as -h and --help do. Flags are not checked for repetition, since
// setting one twice changes nothing.
constexpr std::array<FlagOption, 6> kFlagOptions = {{
    {"--list-machines", &LauncherOptions::listMachines},
    {"--headless", &LauncherOptions::headless},
    {"--help", &LauncherOptions::help},
    {"-h", &LauncherOptions::help},
    {"--version", &LauncherOptions::version},
    {"--quiet", &LauncherOptions::quiet},
}};

// Used for one parse. m_index is a member rather than a loop local because Value passes it to
// launch::TakeOptionValue together with the argument array.
class Parser {
public:
    Parser(int argc, const char* const* argv) : m_argc(argc), m_argv(argv) {}

    LauncherParse Run()
    {
        // The machine field starts out as "default", so its content cannot tell whether --machine
        // was given; this flag does.
        bool machineSeen = false;
        for (m_index = 1; m_index < m_argc; ++m_index) {
            const std::string_view argument = m_argv[m_index];
            // Everything after "--" is copied unread, even words that look like launcher options
            // or a second "--".
            if (argument == "--") {
                for (int rest = m_index + 1; rest < m_argc; ++rest) {
                    m_result.options.hdvxArguments.emplace_back(m_argv[rest]);
                }
                break;
            }
            const launch::OptionWord word = launch::SplitOptionWord(argument);
            const std::string_view name = word.name;
            bool ok = false;
            if (name == "--machine") {
                ok = !Repeated(name, machineSeen) && Value(word, m_result.options.machine);
                machineSeen = true;
            } else if (name == "--speed") {
                ok = Speed(word);
            } else if (name == "--screen-at-command") {
                ok = ScreenAtCommand(word);
            } else if (const ValueOption* option = FindValueOption(name)) {
                std::optional<std::string>& field = m_result.options.*(option->field);
                std::string value;
                // Repeated looks at the field before it is overwritten below. The field is
                // assigned even on failure, which is harmless because Run then returns with the
                // error set.
                ok = !Repeated(name, field.has_value()) && Value(word, value);
                field = std::move(value);
            } else if (const FlagOption* flag = FindFlagOption(name)) {
                // Fail returns false, so a flag with an inline value makes ok false and leaves the
                // message behind.
                ok = !word.inlineValue || Fail("option " + std::string(name) + " takes no value");
                // --help and --version do not end the pass, so a later bad argument still produces
                // an error.
                m_result.options.*(flag->field) = true;
            } else if (argument.starts_with("-")) {
                ok = Fail("unknown option " + std::string(argument));
            } else {
                ok = Fail("unexpected argument " + std::string(argument) +
                          " (HDVX's own arguments go after --)");
            }
            if (!ok) {
                return m_result;
            }
        }
        // Tested only now because the two options may come in either order. If this rule and the
        // next are both broken, this one is reported, as Fail keeps the first message.
        if (m_result.options.keys && m_result.options.keyFile) {
            Fail("options --keys and --key-file exclude each other");
        }
        if (m_result.options.screenAtCommand && !m_result.options.screenFile) {
            Fail("option --screen-at-command needs --screen FILE");
        }
        return m_result;
    }

private:
    // Needs an exact name; null lets the chain in Run go on to the next kind of option.
    static const ValueOption* FindValueOption(std::string_view name)
    {
        for (const ValueOption& option : kValueOptions) {
            if (option.name == name) {
                return &option;
            }
        }
        return nullptr;
    }

    static const FlagOption* FindFlagOption(std::string_view name)
    {
        for (const FlagOption& option : kFlagOptions) {
            if (option.name == name) {
                return &option;
            }
        }
        return nullptr;
    }

    // True means the option was given before and the error is recorded. When seen is false, the
    // short circuit skips Fail and no message is set.
    bool Repeated(std::string_view name, bool seen)
    {
        return seen && !Fail("option " + std::string(name) + " given twice");
    }

    bool Speed(const launch::OptionWord& word)
    {
        std::string text;
        LauncherOptions& options = m_result.options;
        // --speed sets either speed or unpaced, so both are checked: "--speed 10 --speed max"
        // counts as given twice.
        if (Repeated(word.name, options.speed.has_value() || options.unpaced) || !Value(word, text)) {
            return false;
        }
        if (text == "max") {
            options.unpaced = true;
            return true;
        }
        double speed = 0;
        const char* end = text.data() + text.size();
        // The fixed format stops at an exponent, so "1e3" leaves "e3" unread and is refused. The
        // isfinite test is needed for NaN, which would pass both range comparisons since each is
        // false for it.
        const auto [rest, error] = std::from_chars(text.data(), end, speed, std::chars_format::fixed);
        if (error != std::errc() || rest != end || !std::isfinite(speed) ||
            speed < WallClockPacer::kMinSpeed || speed > WallClockPacer::kMaxSpeed) {
            return Fail(
                "option --speed: expected a factor from 0.01 to 1000000 (1 = real time) or max, not " +
                text);
        }
        options.speed = speed;
        return true;
    }

    bool ScreenAtCommand(const launch::OptionWord& word)
    {
        std::string text;
        if (Repeated(word.name, m_result.options.screenAtCommand.has_value()) || !Value(word, text)) {
            return false;
        }
        uint64_t count = 0;
        const char* end = text.data() + text.size();
        const auto [rest, error] = std::from_chars(text.data(), end, count);
        // Refuses 0, trailing characters, a minus sign and numbers beyond 64 bits. The last two
        // come back from from_chars as an error code.
        if (error != std::errc() || rest != end || count == 0) {
            return Fail("option --screen-at-command: expected a number of commands from 1, not " + text);
        }
        m_result.options.screenAtCommand = count;
        return true;
    }

    // An empty value counts as a missing one, so callers that get true have at least one character
    // to work with.
    bool Value(const launch::OptionWord& word, std::string& value)
    {
        value = launch::TakeOptionValue(word, m_argc, m_argv, m_index);
        return !value.empty() || Fail(launch::MissingValueError(word.name));
    }

    // Keeps the first message and ignores later ones. The constant false lets callers use it as
    // the right side of || or in a return statement.
    bool Fail(std::string message)
    {
        if (m_result.error.empty()) {
            m_result.error = std::move(message);
        }
        return false;
    }

    // Argument array borrowed from the caller, which must keep it alive while Run is working.
    int m_argc;
    const char* const* m_argv;
    int m_index = 1;
    LauncherParse m_result;
};

}  // namespace

LauncherParse ParseLauncherOptions(int argc, const char* const* argv)
{
    return Parser(argc, argv).Run();
}

// The speed range is spelled out here and in the message of Speed, not taken from
// WallClockPacer::kMinSpeed and kMaxSpeed, and the exit statuses repeat the constants of the
// header. A change to any of these has to be made in the text too.
std::string LauncherUsage()
{
    return "usage: hdvx-sim [machine options] [-- HDVX arguments]\n"
           "\n"
           "Runs HDVX on a simulated PC. Machine options:\n"
           "  --machine NAME|FILE  a built-in machine, or a machine description file\n"
           "                       (JSON, see docs/machine-format.md); default: default\n"
           "  --list-machines      list the built-in machines and exit\n"
           "  --keys SCRIPT        keys for a headless run, e.g. \"ENTER @cmd=500 F10 Y\"\n"
           "  --key-file FILE      the key script read from a file\n"
           "  --headless           no terminal: the screen stays in memory (so too when\n"
           "                       stdin or stdout is no terminal, or with a key script)\n"
           "  --screen FILE        at exit, write the final screen (text, then attributes)\n"
           "  --trace FILE         one line per ATA command the drives execute\n"
           "  --state FILE         the drives' persistent state: read at start when the\n"
           "                       file exists, written at exit\n"
           "  --speed FACTOR|max   pace virtual time to the wall clock, to watch a test:\n"
           "                       1 = real time, 10 = ten times faster (0.01 to 1000000);\n"
           "                       max: as fast as the host runs. Default: 1 for the\n"
           "                       interactive program on a terminal, else max\n"
           "  --report FILE        at exit, write the JSON report of the run\n"
           "                       (docs/report-format.md)\n"
           "  --quiet              no verdict line per tested drive on standard error\n"
           "  --screen-at-command N\n"
           "                       write the --screen file when the drives have executed\n"
           "                       N commands instead of at exit (the final screen when\n"
           "                       the run ends before)\n"
           "  -h, --help           this text\n"
           "  --version            the version\n"
           "\n"
           "Key script: key names ENTER ESC TAB SPACE LEFT RIGHT UP DOWN PGUP PGDN F1..F10,\n"
           "single letters and digits, KEY*N repeats; @cmd=N holds the next key until the\n"
           "drives have executed N commands, @t=S until virtual time S seconds; # comments.\n"
           "See docs/key-script.md.\n"
           "\n"
           "Exit status: HDVX's own, 2 for a bad machine option, 125 when HDVX waits\n"
           "for a key and the key script has none left.\n";
}

}  // namespace sim
