/*
 * Finds a family's profile and a family byte's refinement rule by scanning two tables in order; an
 * unknown family gets the default profile, an unmatched byte a null pointer.
 */
#include "ident/family_lookup.h"

namespace {

constexpr FamilyProfile kDefaultProfile = {
    .family = 0,
    .needsRefinement = 0,
    .senseKeyIndex = 4,
    .senseCodeIndex = 5,
    .logAddress = 0xA0,
    .attributeCheck = 0,
};

}  // namespace

const FamilyProfile& FindProfile(uint16_t family)
{
    for (const FamilyProfile& profile : g_familyProfiles) {
        if (profile.family == family) {
            return profile;
        }
    }
    return kDefaultProfile;
}

const RefineRule* FindRefineRule(uint8_t familyByte)
{
    // The first match wins, so table order decides between rules whose masks overlap.
    for (const RefineRule& rule : g_refineRules) {
        if ((familyByte & rule.mask) == rule.value) {
            return &rule;
        }
    }
    return nullptr;
}
