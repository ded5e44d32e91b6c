// Draws a known screen through the terminal console and reports what it
// sees, for the real-terminal test: terminal_demo RESULT_FILE keys|clear|wait.
// "keys" ends after two keys, "clear" blanks the screen after them as a
// program does before its closing message, "wait" reads keys until killed.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "consoles/terminal_console.h"

namespace {

void Put(consoles::TerminalConsole& console, int column, int row, const uint8_t* bytes,
         std::size_t count, uint8_t attribute)
{
    uint8_t* cells = console.TextBuffer();
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t offset = ((row - 1) * 80 + (column - 1 + i)) * 2;
        cells[offset] = bytes[i];
        cells[offset + 1] = attribute;
    }
}

void DrawKnownScreen(consoles::TerminalConsole& console)
{
    uint8_t top[20];
    uint8_t middle[20];
    uint8_t bottom[20];
    std::memset(top, 0xCD, sizeof top);
    std::memset(middle, ' ', sizeof middle);
    std::memset(bottom, 0xCD, sizeof bottom);
    top[0] = 0xC9;
    top[19] = 0xBB;
    bottom[0] = 0xC8;
    bottom[19] = 0xBC;
    middle[0] = middle[19] = 0xBA;
    const uint8_t shades[] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF};
    std::memcpy(middle + 2, shades, sizeof shades);
    Put(console, 1, 1, top, sizeof top, 0x1E);
    Put(console, 1, 2, middle, sizeof middle, 0x1E);
    Put(console, 1, 3, bottom, sizeof bottom, 0x1E);
    const uint8_t model[] = {'M',  'O',  'D',  'E',  'L', 0x1B, '[', '2', 'J',  0x07, 0x08, 0x0D, 0x0A,
                             0x9B, 0x00, 0x7F, 0x1B, ']', '0',  ';', 'X', 0x07, 'E',  'N',  'D'};
    Put(console, 1, 5, model, sizeof model, 0x70);
    const uint8_t blink[] = {'B', 'L', 'I', 'N', 'K'};
    Put(console, 1, 7, blink, sizeof blink, 0x9E);
    const uint8_t single[] = {0xDA, 0xC4, 0xC4, 0xBF, ' ', 0xC0, 0xC4, 0xC4, 0xD9};
    Put(console, 1, 9, single, sizeof single, 0x4F);
    const uint8_t bright[] = {'S', 'A', 'M', 'E'};
    Put(console, 1, 11, bright, sizeof bright, 0x7F);
}

void Blank(consoles::TerminalConsole& console)
{
    uint8_t* cells = console.TextBuffer();
    for (std::size_t offset = 0; offset < platform::kTextBufferBytes; offset += 2) {
        cells[offset] = ' ';
        cells[offset + 1] = 0x07;
    }
}

int g_resultFd = -1;

// A handler installed before the console opens, as a launcher's release of
// what it holds: the console's own handler must hand the signal on to it.
void EarlierHandler(int signalNumber)
{
    static const char kLine[] = "EARLIER HANDLER\n";
    if (write(g_resultFd, kLine, sizeof kLine - 1) < 0) {
        _exit(3);
    }
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: terminal_demo RESULT_FILE keys|clear|wait\n");
        return 2;
    }
    std::FILE* result = std::fopen(argv[1], "w");
    if (result == nullptr) {
        return 2;
    }
    g_resultFd = fileno(result);
    for (const int signalNumber : {SIGTERM, SIGHUP, SIGSEGV}) {
        signal(signalNumber, EarlierHandler);
    }
    consoles::TerminalConsole console;
    if (!console.Open()) {
        std::fprintf(result, "FAIL %s\n", console.FailureText().c_str());
        std::fclose(result);
        return 2;
    }
    console.SetCursorShape(0);
    DrawKnownScreen(console);
    console.WriteStdout("held-back text\n");
    console.DelayMs(10);
    std::fprintf(result, "READY %d\n", static_cast<int>(getpid()));
    std::fflush(result);
    const bool clear = std::strcmp(argv[2], "clear") == 0;
    const bool keys = clear || std::strcmp(argv[2], "keys") == 0;
    for (int read = 0; !keys || read < 2; ++read) {
        std::fprintf(result, "KEY %04X\n", console.ReadKey());
        std::fflush(result);
    }
    if (clear) {
        Blank(console);
    }
    std::fprintf(result, "END\n");
    std::fclose(result);
    return 0;
}
