// The shortest bytes that take the terminal's cursor from one cell to
// another, chosen among the moves its terminfo entry offers (an absolute
// address, a column or row address, relative steps, carriage return), the
// way ncurses' own cursor optimisation weighs them: by their length.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

namespace consoles {

class CursorMoves {
public:
    // Reads the terminal's moves; after ncurses has set the terminal up.
    void Configure();
    // The bytes that move from a known place (fromRow >= 0) or from
    // anywhere (fromRow < 0) to row, column. Empty when nothing need move.
    std::string Cheapest(int fromRow, int fromColumn, int row, int column) const;
    // The cost, in bytes, of Cheapest.
    std::size_t Cost(int fromRow, int fromColumn, int row, int column) const
    {
        return Cheapest(fromRow, fromColumn, row, column).size();
    }

private:
    // second < 0: a capability of one parameter.
    const std::optional<std::string>& Formatted(const char* capability, int first, int second) const;
    std::optional<std::string> WithParameter(const char* capability, int value) const;
    // Each empty when the terminal has no such move.
    std::optional<std::string> Vertical(int fromRow, int row) const;
    std::optional<std::string> Horizontal(int fromColumn, int column) const;

    // A line feed moves only down when the terminal driver does not turn it
    // into a carriage return and a line feed.
    bool m_lineFeedMovesDown = false;
    // A carriage return goes to the margin unless the driver makes it a
    // line feed.
    bool m_returnStaysOnRow = false;
    struct FormattedKey {
        const char* capability;
        int first;
        int second;
        bool operator==(const FormattedKey&) const = default;
    };
    struct FormattedKeyHash {
        std::size_t operator()(const FormattedKey& key) const
        {
            return std::hash<const char*>()(key.capability) ^
                   (static_cast<std::size_t>(key.first) << 20 | static_cast<std::size_t>(key.second + 1));
        }
    };
    // Every move formatted so far, by capability and parameters.
    mutable std::unordered_map<FormattedKey, std::optional<std::string>, FormattedKeyHash> m_formatted;
};

}  // namespace consoles
