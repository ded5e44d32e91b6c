#include "tests/support/progress_bytes.h"

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "consoles/terminal_console.h"

namespace support {

namespace {

constexpr int kBarRow = 19;
constexpr int kBarColumn = 15;
constexpr int kBarCells = 50;
constexpr uint8_t kShade = 0xB1;
constexpr uint8_t kBarAttr = 0x2F;
constexpr uint8_t kCellAttr = 0x99;
constexpr unsigned short kPaneColumns = 100;
constexpr unsigned short kPaneRows = 30;

void PutCell(consoles::TerminalConsole& console, int column, uint8_t code, uint8_t attribute)
{
    uint8_t* cell = console.TextBuffer() + (kBarRow * platform::kScreenColumns + column) * 2;
    cell[0] = code;
    cell[1] = attribute;
}

int DrawBar(int cells, bool spread)
{
    consoles::TerminalConsole console;
    if (!console.Open()) {
        return 1;
    }
    console.SetCursorShape(0);
    for (int i = 0; i < kBarCells; ++i) {
        PutCell(console, kBarColumn + i, kShade, kBarAttr);
    }
    console.Refresh();
    for (int i = 0; i < cells; ++i) {
        const int step = spread ? 2 : 1;
        PutCell(console, kBarColumn + (i * step) % kBarCells, ' ', kCellAttr);
        console.Refresh();
    }
    console.Close();
    return 0;
}

std::size_t DrainBytes(int master)
{
    std::size_t total = 0;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got > 0) {
            total += static_cast<std::size_t>(got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            return total;
        }
    }
}

}  // namespace

std::size_t ProgressRunBytes(const char* term, int cells, bool spread)
{
    int master = -1;
    winsize size{kPaneRows, kPaneColumns, 0, 0};
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) {
        return 0;
    }
    if (child == 0) {
        setenv("TERM", term, 1);
        _exit(DrawBar(cells, spread));
    }
    const std::size_t total = DrainBytes(master);
    close(master);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? total : 0;
}

double BytesPerProgressCell(const char* term, int cells, bool spread)
{
    const std::size_t none = ProgressRunBytes(term, 0, spread);
    const std::size_t filled = ProgressRunBytes(term, cells, spread);
    return static_cast<double>(filled - none) / cells;
}

}  // namespace support
