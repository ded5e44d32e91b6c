// The working data of one interactive run: a text line per drive position,
// the list entries pointing at them, the counts of the survey and the
// position the user chose.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/chdvx.h"

namespace configlist {

// 80 characters and the terminator.
inline constexpr std::size_t kLineSize = 81;
// Where the status and code begin; a refreshed line is cut here first.
inline constexpr std::size_t kStatusColumn = 54;
inline constexpr uint8_t kNoSelection = 0xFF;

inline constexpr uint8_t kKindSupported = 0;
inline constexpr uint8_t kKindOtherSupplier = 1;
inline constexpr uint8_t kKindNoDrive = 2;
inline constexpr uint8_t kKindUnsupportedModel = 3;

// True when the model begins with the maker's name, compared case-sensitively.
bool HasMakerName(const char* model);

// "  Drive %02d: None" and its blanks.
void WriteEmptyLine(char* line, uint8_t position);
// The line of a drive found by the survey, by its kind.
void WriteDriveLine(char* line, uint8_t position, const DriveRecord& drive);
// Cuts the line to its first 54 characters and appends the status word, five
// blanks and the code.
void WriteStatus(char* line, const DriveRecord& drive, uint8_t badBlockWarning);

// Lets the user pick a line: its position, or kNoSelection for ESC.
uint8_t ChooseDrive(const CHdvx::ConfigurationList& list, uint8_t wide);

}  // namespace configlist

struct CHdvx::ConfigurationList {
    uint16_t slotCount = 0;
    char (*lines)[configlist::kLineSize] = nullptr;
    const char** entries = nullptr;
    uint8_t makerCount = 0;
    uint8_t otherSupplierCount = 0;
    uint8_t selected = 0;
};
