// Bytes the terminal console sends per progress cell, for each terminal
// type it meets most: terminal_bench [CELLS].
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "tests/support/progress_bytes.h"

namespace {

void PrintCellBytes(const char* term, const char* label, int cells)
{
    std::printf("%-22s %12.1f %12.1f\n", label, support::BytesPerProgressCell(term, cells, false),
                support::BytesPerProgressCell(term, cells, true));
}

}  // namespace

int main(int argc, char** argv)
{
    const int cells = argc > 1 ? std::atoi(argv[1]) : 20;
    if (cells <= 0) {
        std::fprintf(stderr, "usage: hdvx_bench_terminal [CELLS]\n");
        return 2;
    }
    std::printf("%-22s %12s %12s\n", "TERM", "in place", "with a move");
    for (const char* term : {"xterm-256color", "linux", "tmux-256color", "screen-256color"}) {
        PrintCellBytes(term, term, cells);
    }
    // The Linux console itself, with its PC character set.
    setenv("HDVX_LINUX_CONSOLE", "1", 1);
    PrintCellBytes("linux", "linux (Linux console)", cells);
    unsetenv("HDVX_LINUX_CONSOLE");
    return 0;
}
