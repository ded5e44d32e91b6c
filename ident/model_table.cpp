// The KORVANE drives this program supports and what it needs to know of each
// family. A model string is "KORVANE " followed by the designation that the
// patterns below describe; a new model is one row in the group whose rule
// fits it.
#include "ident/model_table.h"

namespace {

// Compared: the first 4 characters.
constexpr ModelTableRow kRowsA[] = {
    // pattern        family
    {"KA20xxAT", 2506}, {"KA21xxAT", 2506}, {"KA30xxAT", 2533}, {"KA31xxAT", 2533},
    {"KB10xxAT", 2571}, {"KB12xxAT", 2571}, {"KB15xxAT", 2590},
};

// Compared: all 9 characters. Single models that differ from the rest of
// their series, so they stand before the series rows of group C.
constexpr ModelTableRow kRowsB[] = {
    // pattern        family
    {"KC40080AX", 2744}, {"KC40120AX", 2744}, {"KC40160AX", 2751},
    {"KE60250SX", 2893}, {"KE60320SX", 2893}, {"KE60500SX", 2902},
};

// Compared: the first 4 characters.
constexpr ModelTableRow kRowsC[] = {
    // pattern        family
    {"KC40xxxAx", 2738}, {"KC41xxxAx", 2738}, {"KC42xxxAx", 2760}, {"KD50xxxAx", 2812},
    {"KD51xxxAx", 2812}, {"KD52xxxAx", 2827}, {"KD53xxxSx", 2827}, {"KE60xxxSx", 2881},
    {"KE61xxxSx", 2881}, {"KE62xxxSx", 2915}, {"KF70xxxSx", 2966}, {"KF71xxxSx", 2966},
    {"KF72xxxSx", 2979}, {"KG80xxxSx", 3015}, {"KG81xxxSx", 3015}, {"KG82xxxSx", 3042},
    {"KH90xxxSx", 3068}, {"KH91xxxSx", 3068}, {"KH92xxxSx", 3087},
};

// Compared: the first 4 characters, and character 8 (S serial, P parallel
// interface) exactly. These families are refined from the drive's family byte.
constexpr ModelTableRow kRowsD[] = {
    // pattern        family
    {"KR10xxxSx", 3120}, {"KR10xxxPx", 3133}, {"KR11xxxSx", 3120},
    {"KR11xxxPx", 3133}, {"KT20xxxSx", 3156}, {"KT20xxxPx", 3171},
};

// Tried in this order: the narrower masks come before the wider rule of the
// same high nibble.
constexpr RefineRule kRefineRules[] = {
    // mask   value   family
    {0xFF, 0x31, 3124}, {0xF8, 0x38, 3128}, {0xF0, 0x30, 2881}, {0xFC, 0x44, 3137},
    {0xF0, 0x40, 3015}, {0xFE, 0x52, 3142}, {0xF0, 0x50, 3146}, {0xFF, 0x60, 3159},
    {0xF8, 0x68, 3163}, {0xF0, 0x60, 3087}, {0xE0, 0x80, 3167}, {0xFF, 0xA5, 2966},
};

// Families not listed here use sense bytes 4 and 5, log 0xA0 and no
// attribute check. Drives that report a family byte keep it at byte 2 of the
// error-information sector, so no family reached by refinement has its sense
// key there.
constexpr FamilyProfile kFamilyProfiles[] = {
    // family  refine  sense key  sense code  log    attribute check
    {2506, 0, 2, 12, 0x00, 0}, {2533, 0, 2, 12, 0x00, 0}, {2571, 0, 2, 13, 0x9E, 0},
    {2590, 0, 2, 13, 0x9E, 0}, {2738, 0, 2, 13, 0x9E, 0}, {2744, 0, 2, 13, 0x9E, 0},
    {2751, 0, 2, 13, 0xA0, 0}, {2893, 0, 4, 5, 0x9E, 1},  {3015, 0, 4, 5, 0xA0, 1},
    {3120, 1, 4, 5, 0xA0, 0},  {3133, 1, 4, 5, 0xA0, 0},  {3156, 1, 4, 5, 0xA0, 0},
    {3171, 1, 4, 5, 0xA0, 0},  {3124, 0, 4, 5, 0x9E, 0},  {3128, 0, 4, 5, 0x9E, 0},
    {3137, 0, 4, 5, 0x00, 0},  {3167, 0, 4, 5, 0x00, 0},
};

}  // namespace

constexpr std::array<ModelGroup, 4> g_modelTable = {{
    {kGroupA, kRowsA},
    {kGroupB, kRowsB},
    {kGroupC, kRowsC},
    {kGroupD, kRowsD},
}};

constexpr std::span<const RefineRule> g_refineRules = kRefineRules;
constexpr std::span<const FamilyProfile> g_familyProfiles = kFamilyProfiles;
