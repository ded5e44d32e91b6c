// The entry of HDVX: the environment checks, the run mode from the command
// line, the run, the closing message and the exit code.
#pragma once

#include <cstdint>

enum RunMode : uint8_t {
    kRunInteractive = 1,
    kRunQuickOnly = 2,
    kRunQuickThenComprehensive = 3,
    kRunParameterError = 4,
};

// The launchers call this once the machine and the console are installed;
// argv[0] is the program name.
int HdvxMain(int argc, char** argv);

// AL of the multiplex Windows check.
uint8_t IsWindowsRunning();
// The current text mode (2, 3 or 7); any other mode ends the process with
// exit code 0 through std::exit.
uint8_t CheckVideoMode();
void SetVideoMode(uint8_t mode);
RunMode ParseCommandLine(int argc, char** argv);
