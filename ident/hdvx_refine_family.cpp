/*
 * Settles the drive's final family, reading the error-information sector only where the profile
 * asks for it, and loads that family's sense offsets and log address.
 */
#include "app/chdvx.h"
#include "ident/family_lookup.h"

namespace {

// Where the drive reports its family byte in the error-information sector.
constexpr uint32_t kFamilyByteOffset = 2;

}  // namespace

uint8_t CHdvx::RefineFamily()
{
    if (FindProfile(m_family).needsRefinement) {
        if (!ReadErrorInfo()) {
            return 0;
        }
        const RefineRule* rule = FindRefineRule(m_readBuf[kFamilyByteOffset]);
        if (rule == nullptr) {
            m_otherSupplier = 1;
            m_family = 0;
            return 1;
        }
        m_family = rule->family;
    }
    // Looked up again, since m_family may have changed: 3120 with byte 0x31 is now 3124, whose log
    // is 0x9E, not 0xA0.
    const FamilyProfile& profile = FindProfile(m_family);
    m_senseKeyIndex = profile.senseKeyIndex;
    m_senseCodeIndex = profile.senseCodeIndex;
    m_logAddress = profile.logAddress;
    return 1;
}
