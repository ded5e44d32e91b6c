/*
 * Chooses the pace of a run and words it for the line shown during the run and the note at exit.
 * An empty speed means unpaced throughout: RunSpeed returns it, and the text functions turn it
 * into "as fast as the host" instead of a factor.
 */
#include "machines/sim/clock_note.h"

#include <charconv>
#include <cstdio>

namespace sim {

namespace {

constexpr uint64_t kMicrosPerSecond = 1000000;

std::string FactorText(double speed)
{
    char text[32];
    // Without a precision, to_chars writes the shortest digits that read back as the same value:
    // 10 gives "10" and 0.5 gives "0.5". A number too long for the buffer becomes a question mark.
    const auto [end, error] = std::to_chars(text, text + sizeof text, speed, std::chars_format::fixed);
    return error == std::errc() ? std::string(text, end) : std::string("?");
}

std::string PaceText(std::optional<double> speed)
{
    if (!speed) {
        return "as fast as the host can (--speed max)";
    }
    const std::string factor = FactorText(*speed);
    const std::string pace = *speed == 1 ? "real time" : factor + " x real time";
    return "at " + pace + " (--speed " + factor + ")";
}

std::string ClockTimeText(uint64_t micros)
{
    // Hours do not wrap at a day: 90,000 seconds print as 25:00:00.
    const uint64_t seconds = micros / kMicrosPerSecond;
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu",
                  static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60),
                  static_cast<unsigned long long>(seconds % 60));
    return text;
}

}  // namespace

std::optional<double> RunSpeed(const LauncherOptions& options, bool onTerminal)
{
    // unpaced wins over a speed given as well, and either wins over the default pace, which needs
    // both a terminal and an empty HDVX argument list.
    if (options.unpaced) {
        return std::nullopt;
    }
    if (options.speed) {
        return options.speed;
    }
    const bool interactive = options.hdvxArguments.empty();
    if (onTerminal && interactive) {
        return kWatchableSpeed;
    }
    return std::nullopt;
}

std::string ClockNoteLine(const std::string& machine, std::optional<double> speed)
{
    return "Simulated PC (machine " + machine + "): its clock runs " + PaceText(speed);
}

std::string ClockNoteAtExit(const std::string& machine, std::optional<double> speed,
                            uint64_t virtualMicros)
{
    const std::string ran =
        speed ? "ran " + PaceText(speed) : "ran as fast as the host could (--speed max)";
    return "hdvx-sim: the PC was simulated (machine " + machine + "); its clock " + ran + ", " +
           ClockTimeText(virtualMicros) + " of virtual time.\n" +
           "hdvx-sim: --speed FACTOR sets the pace (1 = real time, 10 = ten times faster), --speed max "
           "runs as "
           "fast as the host can.\n";
}

}  // namespace sim
