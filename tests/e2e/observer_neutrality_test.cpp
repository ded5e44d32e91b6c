// The run observer hears a run without changing it: the same commands to the
// drives, the same port, clock and console accesses, the same screens and
// exit code, with the launcher's recorder installed as without an observer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "machines/sim/command_trace.h"
#include "platform/run_observer.h"
#include "report/run_recorder.h"
#include "tests/e2e/e2e_pc.h"

namespace {

// What one run leaves to compare: the result of RunHdvx, one text line per drive command in the
// order issued, and a count of machine accesses. Two runs match only if all of these are equal.
struct Observed {
    e2e::Run run;
    std::vector<std::string> trace;
    uint64_t accesses = 0;
};

// Builds a fresh machine for each call, so a second run starts from the same drives as the first.
// A null observer gives the unobserved run.
Observed RunWith(const std::string& machine, const std::string& keys,
                 const std::vector<std::string>& arguments, platform::RunObserver* observer)
{
    Observed observed;
    e2e::Setup setup{e2e::BuiltinMachine(machine), keys, arguments, {}, {}};
    setup.prepare = [&](sim::SimMachine& simulated) {
        // The trace is taken at the simulated drives, below the run observer, so both runs are
        // measured by the same means whether or not an observer is installed.
        simulated.SetCommandObserver(
            [&](const sim::DrivePlace& place, const sim::IdeCommandEvent& event) {
                observed.trace.push_back(sim::TraceLine(place, event));
            });
        platform::InstallObserver(observer);
    };
    // The cells are ignored; only how often the callback fires matters. An observer that made one
    // extra access would raise the count even if no drive command changed.
    setup.watch = [&](const e2e::Cells&) { ++observed.accesses; };
    observed.run = e2e::RunHdvx(setup);
    // The observer belongs to the caller, so it is uninstalled before returning and cannot leak
    // into the next run.
    platform::InstallObserver(nullptr);
    return observed;
}

struct NeutralityCase {
    const char* what;
    const char* machine;
    std::vector<std::string> keys;
    std::vector<std::string> arguments;
};

TEST(RunObserver, ARecordedRunDoesWhatAnUnobservedOneDoes)
{
    const NeutralityCase cases[] = {
        {"a bad block restored, then the COMPREHENSIVE TEST",
         "bad-block-quick-and-comp",
         {"ENTER", "ENTER", "ENTER", "ENTER", "ESC", "ENTER"},
         {}},
        {"SMART attributes read, automatic", "smart-attribute-at-threshold", {}, {"S"}},
        {"a record that cannot be saved", "log-unwritable", {}, {"S", "C"}},
        {"the survey of eight drives of every kind", "families", {"ESC", "ENTER"}, {}},
        {"a locked drive chosen", "locked", {"ENTER", "ENTER", "ESC", "ENTER"}, {}},
    };
    for (const NeutralityCase& c : cases) {
        // No arguments means an interactive run, which tells KeyScript which kind of script to
        // build. Both runs get the same script.
        const std::string keys = e2e::KeyScript(c.arguments.empty(), c.keys);
        report::RunRecorder recorder;
        const Observed plain = RunWith(c.machine, keys, c.arguments, nullptr);
        const Observed recorded = RunWith(c.machine, keys, c.arguments, &recorder);

        // Guards against an empty comparison: if the recorder heard nothing, the equalities below
        // would hold without proving anything about observing.
        EXPECT_FALSE(recorder.Run().drives.empty()) << c.what << ": the recorder heard the run";
        EXPECT_EQ(recorded.run.exitCode, plain.run.exitCode) << c.what;
        EXPECT_EQ(recorded.run.stdoutText, plain.run.stdoutText) << c.what;
        EXPECT_EQ(recorded.trace, plain.trace) << c.what;
        EXPECT_EQ(recorded.accesses, plain.accesses) << c.what << ": port, clock and console accesses";
        EXPECT_EQ(recorded.run.screensAtKeys, plain.run.screensAtKeys) << c.what;
        EXPECT_EQ(recorded.run.finalScreen, plain.run.finalScreen) << c.what;
    }
}

}  // namespace
