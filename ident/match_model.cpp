#include <cstddef>

#include "ident/cident.h"
#include "ident/model_table.h"

namespace {

constexpr char kMakerName[] = "KORVANE";
constexpr std::size_t kMakerNameLength = sizeof kMakerName - 1;
// The designation begins after the maker's name and one blank.
constexpr std::size_t kDesignationStart = kMakerNameLength + 1;
constexpr std::size_t kSeriesLength = 4;
constexpr std::size_t kModelLength = 9;
// Group D also compares this pattern position, exactly.
constexpr std::size_t kInterfacePosition = 7;

char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Length-limited comparison ignoring the case of ASCII letters; stops at a
// NUL that both strings have at the same position.
bool EqualIgnoringCase(const char* a, const char* b, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) {
            return false;
        }
        if (a[i] == '\0') {
            return true;
        }
    }
    return true;
}

bool RowMatches(MatchGroup group, const ModelTableRow& row, const char* designation)
{
    switch (group) {
    case kGroupB:
        return EqualIgnoringCase(row.pattern, designation, kModelLength);
    case kGroupD:
        return EqualIgnoringCase(row.pattern, designation, kSeriesLength) &&
               row.pattern[kInterfacePosition] == designation[kInterfacePosition];
    case kGroupA:
    case kGroupC:
        return EqualIgnoringCase(row.pattern, designation, kSeriesLength);
    }
    return false;
}

}  // namespace

void CIdent::MatchModel()
{
    m_otherSupplier = 1;
    if (!EqualIgnoringCase(m_modelKey, kMakerName, kMakerNameLength)) {
        return;
    }
    m_otherSupplier = 0;
    m_family = 0;
    const char* designation = m_modelKey + kDesignationStart;
    for (const ModelGroup& group : g_modelTable) {
        for (const ModelTableRow& row : group.rows) {
            if (RowMatches(group.group, row, designation)) {
                m_family = row.family;
                return;
            }
        }
    }
}
