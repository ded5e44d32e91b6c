// A tmux pane read back with its escapes (capture-pane -e) as cells: the
// glyph of each column (a letter of the line-drawing set as the glyph tmux
// shows for it) and the colours and attributes it shows.
#pragma once

#include <string>
#include <vector>

namespace support {

struct PaneCell {
    std::string glyph;
    // ANSI colour numbers 0-15; -1 the terminal's default.
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool blink = false;
};

// One row of cells for each line; the attributes carry on from one line to
// the next, as tmux writes them.
std::vector<std::vector<PaneCell>> StyledPaneCells(const std::string& capture);

}  // namespace support
