/*
 * Checks the constant tables that turn a model name, and for some drives a family byte, into a
 * family code, together with the lookups FindProfile and FindRefineRule. Lookups take the first
 * match, so the order of groups and rules is part of the data. The tests also hold the tables to
 * each other: a family of group D needs refinement, and the families that the refine rules yield
 * do not. No drive is simulated.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "ident/family_lookup.h"
#include "ident/model_table.h"

namespace {

// Both bounds are inclusive. Family 0, which a model without a matching row gets, lies outside
// them.
constexpr uint16_t kLowestFamily = 2506;
constexpr uint16_t kHighestFamily = 3171;

// Collects the families of a group as a set, so one that several rows share counts once.
std::set<uint16_t> FamiliesOfGroup(MatchGroup group)
{
    std::set<uint16_t> families;
    for (const ModelGroup& g : g_modelTable) {
        if (g.group == group) {
            for (const ModelTableRow& row : g.rows) {
                families.insert(row.family);
            }
        }
    }
    return families;
}

// 38 rows: A rows 1-7, B 8-13, C 14-32, D 33-38.
TEST(ModelTableTest, GroupsComeInMatchOrderWithTheirRows)
{
    // Fatal on a mismatch, because the loop below indexes four groups.
    ASSERT_EQ(g_modelTable.size(), 4u);
    // B has to precede C: KC40120AX matches a row in each and must get 2744 from B, not 2738 from
    // the series row.
    const MatchGroup groups[] = {kGroupA, kGroupB, kGroupC, kGroupD};
    const std::size_t rows[] = {7, 6, 19, 6};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(g_modelTable[i].group, groups[i]) << i;
        EXPECT_EQ(g_modelTable[i].rows.size(), rows[i]) << i;
    }
}

TEST(ModelTableTest, EveryFamilyCodeLiesInTheRange)
{
    for (const ModelGroup& group : g_modelTable) {
        for (const ModelTableRow& row : group.rows) {
            EXPECT_GE(row.family, kLowestFamily) << row.pattern;
            EXPECT_LE(row.family, kHighestFamily) << row.pattern;
            // Nine characters are the longest designation compared, characters 9 to 17 of the
            // model string.
            EXPECT_LE(std::strlen(row.pattern), 9u) << row.pattern;
        }
    }
    for (const RefineRule& rule : g_refineRules) {
        EXPECT_GE(rule.family, kLowestFamily);
        EXPECT_LE(rule.family, kHighestFamily);
    }
}

// A group-B row compares all nine characters, so it may hold no varying
// position.
TEST(ModelTableTest, GroupBPatternsAreWholeDesignations)
{
    for (const ModelTableRow& row : g_modelTable[1].rows) {
        EXPECT_EQ(std::strlen(row.pattern), 9u) << row.pattern;
        // The search is case-sensitive, so the capital X of a designation such as KE60320SX does
        // not count as a varying position.
        EXPECT_EQ(std::strchr(row.pattern, 'x'), nullptr) << row.pattern;
    }
}

TEST(ModelTableTest, ExactlyTheGroupDFamiliesNeedRefinement)
{
    const std::set<uint16_t> groupD = FamiliesOfGroup(kGroupD);
    for (const MatchGroup group : {kGroupA, kGroupB, kGroupC}) {
        // The flag belongs to the family and not to the row, so a family shared between group D
        // and another group would force refinement on both.
        for (const uint16_t family : FamiliesOfGroup(group)) {
            EXPECT_FALSE(FindProfile(family).needsRefinement) << family;
            EXPECT_EQ(groupD.count(family), 0u) << family;
        }
    }
    for (const uint16_t family : groupD) {
        EXPECT_TRUE(FindProfile(family).needsRefinement) << family;
    }
    // Walking the profiles as well catches a flag set on a family that no model row yields.
    for (const FamilyProfile& profile : g_familyProfiles) {
        EXPECT_EQ(profile.needsRefinement != 0, groupD.count(profile.family) == 1) << profile.family;
    }
    // A refined family is final, and its sense bytes do not lie where the
    // drive reports the family byte.
    for (const RefineRule& rule : g_refineRules) {
        EXPECT_FALSE(FindProfile(rule.family).needsRefinement) << rule.family;
        EXPECT_NE(FindProfile(rule.family).senseKeyIndex, 2) << rule.family;
        EXPECT_NE(FindProfile(rule.family).senseCodeIndex, 2) << rule.family;
    }
}

// A rule that an earlier, wider rule covers completely could never apply.
TEST(ModelTableTest, EveryRefineRuleTakesSomeFamilyByte)
{
    std::set<const RefineRule*> taking;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int byte = 0; byte < 256; ++byte) {
        taking.insert(FindRefineRule(static_cast<uint8_t>(byte)));
    }
    for (const RefineRule& rule : g_refineRules) {
        // Compares addresses, so FindRefineRule has to return pointers into g_refineRules and not
        // to copies.
        EXPECT_EQ(taking.count(&rule), 1u) << std::hex << int{rule.mask} << " " << int{rule.value};
    }
}

TEST(ModelTableTest, UnlistedFamiliesGetTheDefaultProfile)
{
    // 0 stands for a model that no row matches; 2812 is a family without a profile of its own.
    for (const uint16_t family : {uint16_t{0}, uint16_t{2812}}) {
        const FamilyProfile& profile = FindProfile(family);
        EXPECT_EQ(profile.needsRefinement, 0);
        EXPECT_EQ(profile.senseKeyIndex, 4);
        EXPECT_EQ(profile.senseCodeIndex, 5);
        EXPECT_EQ(profile.logAddress, 0xA0);
        EXPECT_EQ(profile.attributeCheck, 0);
    }
}

TEST(ModelTableTest, RefineRulesApplyInListOrder)
{
    struct Case {
        uint8_t familyByte;
        uint16_t family;
    };
    // The narrow rules take their bytes before the wider rule of the same
    // high nibble takes the rest.
    const Case cases[] = {
        {0x31, 3124}, {0x3A, 3128}, {0x30, 2881}, {0x37, 2881}, {0x46, 3137}, {0x40, 3015},
        {0x4F, 3015}, {0x60, 3159}, {0x6C, 3163}, {0x61, 3087}, {0x9F, 3167}, {0xA5, 2966},
    };
    // For example 0x3A hits a narrow rule and gives 3128, while 0x30 and 0x37 fall through to the
    // wider rule and give 2881.
    for (const Case& c : cases) {
        const RefineRule* rule = FindRefineRule(c.familyByte);
        ASSERT_NE(rule, nullptr) << std::hex << int{c.familyByte};
        EXPECT_EQ(rule->family, c.family) << std::hex << int{c.familyByte};
    }
    // 0xA4 is the neighbour of the matching 0xA5, so that rule must look at the low bits too.
    for (const uint8_t unmatched : {0x00, 0x2F, 0x70, 0xA4, 0xFF}) {
        EXPECT_EQ(FindRefineRule(unmatched), nullptr) << std::hex << int{unmatched};
    }
}

}  // namespace
