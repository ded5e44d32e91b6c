// Look-ups in the family refinement rules and the family profiles.
#pragma once

#include <cstdint>

#include "ident/model_table.h"

// The profile of a family; a family not listed (0 among them) gets the
// default profile.
const FamilyProfile& FindProfile(uint16_t family);

// The first rule that takes the family byte, or null when none does.
const RefineRule* FindRefineRule(uint8_t familyByte);
