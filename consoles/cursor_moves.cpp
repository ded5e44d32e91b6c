// Finds the shortest byte string that takes the cursor to a cell. Cheapest sets the absolute
// address against a vertical move followed by a horizontal one, each of them the shortest of
// several candidates; a move the terminal lacks is an empty optional and drops out of the
// comparison. Formatted moves are cached under the address of their capability, so Configure has
// to run after each terminal setup, both to forget old addresses and to read the driver modes that
// decide whether line feed and carriage return can be used.
#define NCURSES_WIDECHAR 1
#include "consoles/cursor_moves.h"

#include <curses.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>
#include <optional>

namespace consoles {

namespace {

using Move = std::optional<std::string>;

// More single steps than this are never shorter than a parameter.
constexpr int kMostSteps = 8;

// terminfo gives a null pointer for an absent string and -1 for a cancelled one; neither can be
// read as text.
bool Present(const char* capability)
{
    return capability != nullptr && capability != reinterpret_cast<const char*>(-1);
}

Move Steps(const char* capability, int count)
{
    if (!Present(capability) || count > kMostSteps) {
        return std::nullopt;
    }
    std::string steps;
    for (int i = 0; i < count; ++i) {
        steps += capability;
    }
    return steps;
}

Move Shortest(std::initializer_list<Move> moves)
{
    Move best;
    for (const Move& move : moves) {
        // Strictly shorter, so on a tie the earlier candidate stays, which is the absolute address
        // where there is one.
        if (move && (!best || move->size() < best->size())) {
            best = move;
        }
    }
    return best;
}

Move Join(const Move& first, const Move& second)
{
    if (!first || !second) {
        return std::nullopt;
    }
    return *first + *second;
}

}  // namespace

void CursorMoves::Configure()
{
    m_formatted.clear();
    termios modes{};
    const bool known = tcgetattr(STDOUT_FILENO, &modes) == 0;
    const bool translated = (modes.c_oflag & OPOST) != 0 && (modes.c_oflag & ONLCR) != 0;
    // If the modes cannot be read, both flags stay false and the two moves that depend on the
    // driver are given up.
    m_lineFeedMovesDown = known && !translated;
    m_returnStaysOnRow = known && !((modes.c_oflag & OPOST) != 0 && (modes.c_oflag & OCRNL) != 0);
}

// tiparm formats through printf on every call, and one drawing weighs
// several moves for each stretch it writes: each move is formatted once.
// The terminal's strings stay where ncurses put them until the next
// Configure.
// A capability tiparm cannot format offers no move.
const Move& CursorMoves::Formatted(const char* capability, int first, int second) const
{
    // The entry goes in empty, so a capability that fails to format is remembered as absent and
    // not tried again. The returned reference survives later insertions, because an unordered_map
    // does not move its elements; only Configure ends it.
    const auto [entry, added] = m_formatted.try_emplace({capability, first, second});
    if (added) {
        const char* move = second < 0 ? tiparm(capability, first) : tiparm(capability, first, second);
        if (move != nullptr) {
            entry->second = move;
        }
    }
    return entry->second;
}

Move CursorMoves::WithParameter(const char* capability, int value) const
{
    if (!Present(capability)) {
        return std::nullopt;
    }
    return Formatted(capability, value, -1);
}

Move CursorMoves::Vertical(int fromRow, int row) const
{
    const int down = row - fromRow;
    if (down == 0) {
        return std::string();
    }
    if (down < 0) {
        return Shortest({WithParameter(row_address, row), WithParameter(parm_up_cursor, -down),
                         Steps(cursor_up, -down)});
    }
    // Translated to a carriage return and line feed, this step would also lose the column that
    // Horizontal counts from.
    const bool lineFeed = Present(cursor_down) && std::strcmp(cursor_down, "\n") == 0;
    const Move lineSteps = lineFeed && !m_lineFeedMovesDown ? std::nullopt : Steps(cursor_down, down);
    return Shortest({WithParameter(row_address, row), WithParameter(parm_down_cursor, down), lineSteps});
}

Move CursorMoves::Horizontal(int fromColumn, int column) const
{
    const int across = column - fromColumn;
    if (across == 0) {
        return std::string();
    }
    const Move fromTheMargin =
        column == 0 ? std::string()
                    : Shortest({WithParameter(parm_right_cursor, column), Steps(cursor_right, column)});
    const Move carriageReturn = Present(carriage_return) && m_returnStaysOnRow
                                    ? Join(std::string(carriage_return), fromTheMargin)
                                    : std::nullopt;
    // With a one-byte cursor_left, going from column 10 to 7 takes three bytes, against four for
    // "ESC [ 3 D".
    if (across < 0) {
        return Shortest({WithParameter(column_address, column), WithParameter(parm_left_cursor, -across),
                         Steps(cursor_left, -across), carriageReturn});
    }
    return Shortest({WithParameter(column_address, column), WithParameter(parm_right_cursor, across),
                     Steps(cursor_right, across)});
}

std::string CursorMoves::Cheapest(int fromRow, int fromColumn, int row, int column) const
{
    if (fromRow == row && fromColumn == column) {
        return {};
    }
    Move address;
    if (Present(cursor_address)) {
        address = Formatted(cursor_address, row, column);
    }
    // The relative moves need a known starting place, so from anywhere only the absolute address
    // will do.
    if (fromRow < 0) {
        return address.value_or(std::string());
    }
    return Shortest({address, Join(Vertical(fromRow, row), Horizontal(fromColumn, column))})
        .value_or(std::string());
}

}  // namespace consoles
