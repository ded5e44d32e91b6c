/*
 * Checks the environment, reads the run mode from the arguments, runs the interactive or automatic
 * flow and turns its result into a closing text and the exit code. The environment checks come
 * first, so under Windows even wrong arguments end with exit code 0 and not 245. On DOS 6.20 the
 * video mode is switched for the run and put back before the closing text.
 */
#include "app/program_entry.h"

#include <cstdlib>

#include "app/chdvx.h"
#include "platform/platform.h"

namespace {

// AL of the multiplex check when no Windows runs: 0x00 or 0x80.
constexpr uint8_t kNoWindows = 0x00;
constexpr uint8_t kNoWindowsEnhanced = 0x80;

constexpr uint8_t kVideoModeGrey80 = 2;
constexpr uint8_t kVideoModeColour80 = 3;
constexpr uint8_t kVideoModeMono80 = 7;

constexpr uint8_t kDosMajor620 = 6;
constexpr uint8_t kDosMinor620 = 20;

constexpr uint8_t kAttrLightGrey = 0x07;
constexpr uint8_t kCursorNormal = 2;

// The interactive flow reports lack of memory as 1, the automatic flow with this value, so
// PrintClosingMessage has to know the mode as well as the result.
constexpr int kAutomaticNoMemory = 246;
constexpr int kParameterError = 245;

constexpr const char* kNotUnderWindows = "This program does not run under Windows environment.\n";
constexpr const char* kThankYou = "Thank you for using HDVX.\n";
constexpr const char* kRemoveDiskette =
    "Please remove DOS diskette from the PC and turn the power off.\n";
constexpr const char* kInsufficientMemory = "Insufficient Memory for HDVX program.\n";
constexpr const char* kParameterErrorText = "\nParameter Error! Please input correct parameters.\n";

bool IsTextMode(uint8_t mode)
{
    return mode == kVideoModeGrey80 || mode == kVideoModeColour80 || mode == kVideoModeMono80;
}

bool IsDos620(const platform::DosVersion& version)
{
    return version.major == kDosMajor620 && version.minor == kDosMinor620;
}

// A keyword matches only an argument that is exactly its letter, in either case.
bool IsKeyword(const char* argument, char keyword)
{
    if (argument == nullptr || argument[0] == '\0') {
        return false;
    }
    const char letter = argument[0];
    // For 'S' (83) the second comparison is with 83 - 65 + 97 = 115, which is 's'.
    const bool sameLetter = letter == keyword || letter == keyword - 'A' + 'a';
    return sameLetter && argument[1] == '\0';
}

int Run(RunMode mode)
{
    switch (mode) {
    case kRunInteractive:
        return theApp.RunInteractive();
    case kRunQuickOnly:
    case kRunQuickThenComprehensive:
        return theApp.RunAutomatic(mode);
    case kRunParameterError:
        break;
    }
    // Reached for kRunParameterError or a value outside the enumeration, as the other cases
    // return.
    return kParameterError;
}

void PrintClosingMessage(RunMode mode, int result)
{
    switch (mode) {
    case kRunInteractive:
        if (result == 0) {
            platform::WriteStdout(kThankYou);
            platform::WriteStdout(kRemoveDiskette);
        } else {
            platform::WriteStdout(kInsufficientMemory);
        }
        break;
    case kRunQuickOnly:
    case kRunQuickThenComprehensive:
        // Other automatic results print nothing here; they reach the caller only as the exit code.
        if (result == kAutomaticNoMemory) {
            platform::WriteStdout(kInsufficientMemory);
        }
        break;
    case kRunParameterError:
        platform::WriteStdout(kParameterErrorText);
        break;
    }
}

}  // namespace

uint8_t IsWindowsRunning() { return platform::WindowsCheck(); }

// A refused mode ends the process here, so the later steps of HdvxMain, such as clearing the
// screen again, do not run.
uint8_t CheckVideoMode()
{
    const uint8_t mode = platform::GetVideoMode();
    if (!IsTextMode(mode)) {
        platform::WriteStdout(kNotUnderWindows);
        std::exit(0);
    }
    return mode;
}

void SetVideoMode(uint8_t mode)
{
    if (IsTextMode(mode)) {
        platform::SetVideoMode(mode);
    }
}

RunMode ParseCommandLine(int argc, char** argv)
{
    // argv[0] counts, so S alone is argc 2 and S C is argc 3. S and S Q select the same run; an
    // argc of 0 or above 3 falls through to the parameter error.
    if (argc == 1) {
        return kRunInteractive;
    }
    if (argc == 2) {
        return IsKeyword(argv[1], 'S') ? kRunQuickOnly : kRunParameterError;
    }
    if (argc == 3 && IsKeyword(argv[1], 'S')) {
        if (IsKeyword(argv[2], 'Q')) {
            return kRunQuickOnly;
        }
        if (IsKeyword(argv[2], 'C')) {
            return kRunQuickThenComprehensive;
        }
    }
    return kRunParameterError;
}

int HdvxMain(int argc, char** argv)
{
    theApp.ClearScreen();
    const uint8_t windows = IsWindowsRunning();
    if (windows != kNoWindows && windows != kNoWindowsEnhanced) {
        platform::WriteStdout(kNotUnderWindows);
        return 0;
    }

    const uint8_t startMode = CheckVideoMode();
    const bool dos620 = IsDos620(platform::GetDosVersion());
    // startMode was read before this switch; reading it afterwards would restore mode 2 instead of
    // the mode found at the start.
    if (dos620) {
        SetVideoMode(kVideoModeGrey80);
    }

    const RunMode mode = ParseCommandLine(argc, argv);
    const int result = Run(mode);

    if (dos620) {
        SetVideoMode(startMode);
    }
    // Clearing comes before the closing text, which it would otherwise wipe.
    theApp.ClearScreen();
    theApp.SetTextAttr(kAttrLightGrey);
    theApp.SetCursorShape(kCursorNormal);
    PrintClosingMessage(mode, result);
    return result;
}
