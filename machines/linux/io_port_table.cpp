/*
 * Turns the text of the port table into a flat list of ranges in which each entry knows the index
 * of the range around it. ParseLine reads one line by taking pieces off the front of a
 * string_view: indent, first port, last port, name. ParseIoPorts then derives the parents from the
 * depths. IsPciAddress uses the same front-taking approach to recognise names that are device
 * addresses.
 */
#include "machines/linux/io_port_table.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <sstream>
#include <string_view>

namespace linuxpc {

namespace {

constexpr int kIndentPerDepth = 2;
constexpr std::string_view kNameSeparator = " : ";
constexpr int kHexBase = 16;
constexpr std::size_t kPciDomainMinDigits = 4;
constexpr std::size_t kPciBusDigits = 2;
constexpr std::size_t kPciSlotDigits = 2;
constexpr char kPciLastFunction = '7';

std::size_t HexDigitsAtFront(std::string_view text, std::size_t maxDigits)
{
    std::size_t digits = 0;
    while (digits < text.size() && digits < maxDigits &&
           std::isxdigit(static_cast<unsigned char>(text[digits])) != 0) {
        ++digits;
    }
    return digits;
}

// Takes the run of hex digits at the front of text; nothing when there is
// none or it does not fit 32 bits.
std::optional<uint32_t> TakeHex(std::string_view& text)
{
    const std::size_t digits = HexDigitsAtFront(text, text.size());
    uint32_t value = 0;
    // With no digits from_chars reports an invalid argument, and with a value such as 100000000 a
    // result out of range; both end as nullopt, and text is left as it was.
    const auto [end, error] = std::from_chars(text.data(), text.data() + digits, value, kHexBase);
    if (error != std::errc() || end != text.data() + digits) {
        return std::nullopt;
    }
    text.remove_prefix(digits);
    return value;
}

bool TakeLiteral(std::string_view& text, std::string_view literal)
{
    if (!text.starts_with(literal)) {
        return false;
    }
    text.remove_prefix(literal.size());
    return true;
}

// "<indent><first>-<last> : <name>"
std::optional<IoPortEntry> ParseLine(std::string_view line)
{
    // A line that is blank throughout makes the search return npos; min turns that into the line's
    // length, and TakeHex then refuses the empty rest.
    const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
    line.remove_prefix(indent);
    const auto first = TakeHex(line);
    if (!first || !TakeLiteral(line, "-")) {
        return std::nullopt;
    }
    const auto last = TakeHex(line);
    if (!last || !TakeLiteral(line, kNameSeparator)) {
        return std::nullopt;
    }
    IoPortEntry entry;
    entry.depth = static_cast<int>(indent) / kIndentPerDepth;
    entry.first = *first;
    entry.last = *last;
    entry.name = std::string(line);
    return entry;
}

// minDigits to maxDigits hex digits at the front of text, then the
// separator; consumed when present.
bool TakeHexField(std::string_view& text, std::size_t minDigits, std::size_t maxDigits, char separator)
{
    const std::size_t digits = HexDigitsAtFront(text, maxDigits);
    // The length is tested before text[digits] is read. When maxDigits is 2, a third digit stands
    // where the separator should be, so the field is refused.
    if (digits < minDigits || digits == text.size() || text[digits] != separator) {
        return false;
    }
    text.remove_prefix(digits + 1);
    return true;
}

}  // namespace

std::vector<IoPortEntry> ParseIoPorts(const std::string& text)
{
    std::vector<IoPortEntry> entries;
    std::vector<int> open;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        auto entry = ParseLine(line);
        if (!entry) {
            continue;
        }
        // The stack open holds the chain of ranges around the current line. For depths 0, 1, 1, 0
        // the third entry pops the second and gets parent 0, and the fourth pops the rest and gets
        // -1. Indices are kept rather than pointers because entries moves its storage as it grows.
        while (!open.empty() && entries[static_cast<std::size_t>(open.back())].depth >= entry->depth) {
            open.pop_back();
        }
        entry->parent = open.empty() ? -1 : open.back();
        open.push_back(static_cast<int>(entries.size()));
        entries.push_back(std::move(*entry));
    }
    return entries;
}

bool IsPciAddress(const std::string& name)
{
    std::string_view rest = name;
    // For "0000:00:01.1" the three calls take "0000:", "00:" and "01.", leaving "1" for the
    // function test below. The domain may have more than four digits; bus and slot have exactly
    // two.
    if (!TakeHexField(rest, kPciDomainMinDigits, rest.size(), ':') ||
        !TakeHexField(rest, kPciBusDigits, kPciBusDigits, ':') ||
        !TakeHexField(rest, kPciSlotDigits, kPciSlotDigits, '.')) {
        return false;
    }
    return rest.size() == 1 && rest[0] >= '0' && rest[0] <= kPciLastFunction;
}

}  // namespace linuxpc
