/*
 * Captures console output by forking a child onto a pseudo-terminal. The child opens the console,
 * draws, closes it and exits, while the parent reads the master side to its end and then collects
 * the exit status; any status but 0 discards the output.
 */
#include "tests/support/terminal_output.h"

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace support {

namespace {

constexpr unsigned short kPaneColumns = 100;
constexpr unsigned short kPaneRows = 30;

std::string Drain(int master)
{
    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got > 0) {
            output.append(buffer, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            // A signal only interrupts the read. Any other error ends the output just as a zero
            // read does: Linux reports EIO once the child's side is closed.
            continue;
        } else {
            return output;
        }
    }
}

int Draw(const std::function<void(consoles::TerminalConsole&)>& draw)
{
    consoles::TerminalConsole console;
    if (!console.Open()) {
        return 1;
    }
    console.SetCursorShape(0);
    draw(console);
    console.Close();
    return 0;
}

}  // namespace

std::optional<std::string> TerminalOutput(const char* term,
                                          const std::function<void(consoles::TerminalConsole&)>& draw)
{
    int master = -1;
    winsize size{kPaneRows, kPaneColumns, 0, 0};
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) {
        return std::nullopt;
    }
    if (child == 0) {
        setenv("TERM", term, 1);
        // _exit skips the exit handlers and stdio buffers the child inherited from the test
        // program.
        _exit(Draw(draw));
    }
    // Must come before waitpid: a child blocked on a full terminal buffer would never exit.
    std::string output = Drain(master);
    close(master);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return output;
}

void PutConsoleCell(consoles::TerminalConsole& console, int column, int row, uint8_t code,
                    uint8_t attribute)
{
    // Column and row count from 0 here, with two bytes a cell: at 80 columns, column 3 of row 2
    // starts at byte 326.
    uint8_t* cell = console.TextBuffer() + (row * platform::kScreenColumns + column) * 2;
    cell[0] = code;
    cell[1] = attribute;
}

}  // namespace support
