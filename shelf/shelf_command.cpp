/*
 * Splits a launcher's command line into the parts of a shelf run and checks the HDVX part. Run
 * goes through the words twice: first to learn whether this is a shelf run, then to let Take sort
 * each word into m_command. The helpers return false once Fail has put a message in m_error, and
 * Run then returns that message without a command. AsksComprehensive and AutomaticModeError look
 * at the words that Run collected after "--".
 */
#include "shelf/shelf_command.h"

#include <charconv>
#include <string_view>

#include "launch/option_value.h"

namespace shelf {

namespace {

constexpr std::string_view kJobsOption = "--jobs";
constexpr std::string_view kReportOption = "--report";

class Parser {
public:
    Parser(int argc, const char* const* argv, bool allowAll)
        : m_argc(argc), m_argv(argv), m_allowAll(allowAll)
    {
    }

    ShelfParse Run()
    {
        // This has to be known before the second pass, because --report may stand before --each,
        // as in "--report r.json --each a". Words after "--" do not count, as they are HDVX's.
        for (int i = 1; i < m_argc && std::string_view(m_argv[i]) != "--"; ++i) {
            const std::string_view word = m_argv[i];
            m_shelfRun = m_shelfRun || word == kEachOption || (m_allowAll && word == kAllOption);
        }
        for (m_index = 1; m_index < m_argc; ++m_index) {
            const std::string_view word = m_argv[m_index];
            if (word == "--") {
                m_command.hdvxArguments.assign(m_argv + m_index + 1, m_argv + m_argc);
                break;
            }
            if (!Take(word)) {
                return {std::nullopt, m_error};
            }
        }
        // Neither a command nor an error: the command line asks for no shelf run, and the caller
        // can tell this from a mistake by the empty message.
        if (!m_each && !m_command.all) {
            return {};
        }
        // Reached by "--each --jobs 2", where the next word starts with "-" and so is no name.
        if (m_each && m_command.items.empty()) {
            return {std::nullopt, std::string("option ") + kEachOption + " needs at least one name"};
        }
        return {m_command, ""};
    }

private:
    bool Take(std::string_view word)
    {
        const launch::OptionWord option = launch::SplitOptionWord(word);
        if (word == kEachOption) {
            return Each();
        }
        // Without allowAll the word is not handled here and ends up among the launcher's own
        // options.
        if (word == kAllOption && m_allowAll) {
            return Once(m_command.all, word) && Excludes();
        }
        if (option.name == kJobsOption) {
            return Jobs(option);
        }
        // Outside a shelf run --report is left alone and kept with the launcher's own options.
        if (option.name == kReportOption && m_shelfRun) {
            std::string file;
            if (m_command.reportFile) {
                return Fail("option --report given twice");
            }
            if (!Value(option, file)) {
                return false;
            }
            m_command.reportFile = file;
            return true;
        }
        // The value of an unknown option, given as a word of its own, also lands here in its turn,
        // so the pair stays together and in order.
        m_command.launcherOptions.emplace_back(word);
        return true;
    }

    bool Each()
    {
        if (!Once(m_each, kEachOption) || !Excludes()) {
            return false;
        }
        // Looks one word ahead and stops with m_index on the last name, since Run's loop moves on
        // by one. "--each a b --jobs 2" takes a and b, and Run goes on at --jobs.
        while (m_index + 1 < m_argc && !std::string_view(m_argv[m_index + 1]).starts_with("-")) {
            m_command.items.emplace_back(m_argv[++m_index]);
        }
        return true;
    }

    bool Excludes()
    {
        // Called after either flag is set, so the clash is found whichever of the two options
        // comes first.
        return !(m_each && m_command.all) || Fail(std::string("options ") + kEachOption + " and " +
                                                  kAllOption + " exclude each other");
    }

    bool Once(bool& flag, std::string_view name)
    {
        if (flag) {
            return Fail("option " + std::string(name) + " given twice");
        }
        flag = true;
        return true;
    }

    bool Jobs(const launch::OptionWord& option)
    {
        std::string text;
        if (m_jobsSeen) {
            return Fail("option --jobs given twice");
        }
        m_jobsSeen = true;
        if (!Value(option, text)) {
            return false;
        }
        unsigned jobs = 0;
        const char* end = text.data() + text.size();
        const auto [rest, error] = std::from_chars(text.data(), end, jobs);
        // All the text must be a number: "4x" leaves a rest, "-1" does not parse as unsigned, and
        // a value too large sets the error. 0 is refused because ShelfCommand uses it for no
        // limit.
        if (error != std::errc() || rest != end || jobs == 0) {
            return Fail("option --jobs: expected a number of drives from 1, not " + text);
        }
        m_command.jobs = jobs;
        return true;
    }

    bool Value(const launch::OptionWord& option, std::string& value)
    {
        value = launch::TakeOptionValue(option, m_argc, m_argv, m_index);
        // An empty value counts as a missing one.
        return !value.empty() || Fail(launch::MissingValueError(option.name));
    }

    bool Fail(std::string message)
    {
        // Returns false so that a caller can store the message and give up in one statement.
        m_error = std::move(message);
        return false;
    }

    int m_argc;
    const char* const* m_argv;
    bool m_allowAll;
    int m_index = 1;
    bool m_shelfRun = false;
    bool m_each = false;
    bool m_jobsSeen = false;
    ShelfCommand m_command;
    std::string m_error;
};

bool IsLetter(const std::string& word, char letter)
{
    // The letter must be passed as a capital. For 'S' the second comparison is with 83 - 65 + 97 =
    // 115, which is 's'.
    return word.size() == 1 && (word[0] == letter || word[0] == letter - 'A' + 'a');
}

}  // namespace

ShelfParse ParseShelfCommand(int argc, const char* const* argv, bool allowAll)
{
    return Parser(argc, argv, allowAll).Run();
}

bool AsksComprehensive(const std::vector<std::string>& hdvxArguments)
{
    // The letters must be two separate words, so "SC" in one word does not count.
    return hdvxArguments.size() == 2 && IsLetter(hdvxArguments[0], 'S') &&
           IsLetter(hdvxArguments[1], 'C');
}

std::string AutomaticModeError(std::vector<std::string>& hdvxArguments)
{
    if (hdvxArguments.empty()) {
        // Changes the caller's list, so call this before the list is used for child command lines,
        // a title or a report.
        hdvxArguments = {"S"};
    }
    const bool automatic = (hdvxArguments.size() == 1 && IsLetter(hdvxArguments[0], 'S')) ||
                           (hdvxArguments.size() == 2 && IsLetter(hdvxArguments[0], 'S') &&
                            (IsLetter(hdvxArguments[1], 'Q') || IsLetter(hdvxArguments[1], 'C')));
    if (automatic) {
        return {};
    }
    return std::string(kEachOption) + " and " + kAllOption +
           " run HDVX's automatic mode: after -- give S, S Q or S C";
}

std::string ShelfUsage(bool allowAll, const std::string& itemName)
{
    std::string usage = "  --each " + itemName + "...  HDVX's automatic mode on each " + itemName +
                        ", each in a process of its own, all at once\n";
    if (allowAll) {
        usage +=
            "  --all           the same on every whole disk that answers ATA IDENTIFY and passes the\n"
            "                  safety checks; the others are listed with the reason\n";
    }
    // hdvx-sim has no --all, and its help names none.
    const std::string modes = allowAll ? "--each or --all" : "--each";
    usage += "  --jobs N        with " + modes + ": at most N drives at once (default: all)\n" +
             "  --report FILE   with " + modes +
             ": one JSON report of every drive (docs/shelf-report.md)\n" + "  With " + modes +
             " the exit status is 0 when every drive passed, 1 when any failed,\n" +
             "  3 when none failed and any could not be tested to its end, 2 for a launcher error.\n";
    return usage;
}

}  // namespace shelf
