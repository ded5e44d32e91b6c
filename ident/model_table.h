// The supported-model configuration: the model table in match order, the
// family refinement rules and the family profiles.
#pragma once

#include <array>
#include <cstdint>
#include <span>

// A model designation after the maker's name: leading characters, lower-case
// x for positions that vary within the family, a suffix. NUL-padded.
struct ModelTableRow {
    char pattern[15];
    uint16_t family;
};

// Which pattern positions a row compares with the model.
enum MatchGroup : uint8_t {
    kGroupA,  // the first 4 characters, ignoring case
    kGroupB,  // all 9 characters, ignoring case
    kGroupC,  // the first 4 characters, ignoring case
    kGroupD,  // the first 4 ignoring case, and character 8 exactly
};

struct ModelGroup {
    MatchGroup group;
    std::span<const ModelTableRow> rows;
};

// Maps the family byte of the error-information sector to a refined family:
// the first rule with (byte & mask) == value applies.
struct RefineRule {
    uint8_t mask;
    uint8_t value;
    uint16_t family;
};

struct FamilyProfile {
    uint16_t family;
    uint8_t needsRefinement;
    uint8_t senseKeyIndex;
    uint8_t senseCodeIndex;
    // SMART log of the test record; 0x00 keeps no record.
    uint8_t logAddress;
    // The Post-SMART Check also compares attributes with their thresholds.
    uint8_t attributeCheck;
};

// The rows of the four groups, searched in this order.
extern const std::array<ModelGroup, 4> g_modelTable;
extern const std::span<const RefineRule> g_refineRules;
extern const std::span<const FamilyProfile> g_familyProfiles;
