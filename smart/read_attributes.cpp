/*
 * Fills the attribute and threshold tables of a CSmart from the drive and returns a code for the
 * step that failed. All memory is obtained before the first command, so a shortage leaves the
 * drive untouched. The tables outlive the call as members, while the scratch area ends with it.
 */
#include <cstring>

#include "platform/platform.h"
#include "smart/csmart.h"

namespace {

// The scratch area of one ReadAttributes, released on every way out.
class ScratchArea {
public:
    ScratchArea() : m_bytes(static_cast<uint8_t*>(platform::Allocate(smart::kScratchBytes)))
    {
        if (m_bytes != nullptr) {
            std::memset(m_bytes, 0, smart::kScratchBytes);
        }
    }
    ~ScratchArea()
    {
        if (m_bytes != nullptr) {
            platform::Release(m_bytes);
        }
    }
    // A copy would release the same block a second time.
    ScratchArea(const ScratchArea&) = delete;
    ScratchArea& operator=(const ScratchArea&) = delete;

    uint8_t* Bytes() const { return m_bytes; }

private:
    uint8_t* m_bytes;
};

template <typename Entry>
Entry* AllocateTable()
{
    return static_cast<Entry*>(platform::Allocate(smart::kTableEntries * sizeof(Entry)));
}

}  // namespace

// The tables of an earlier call are reused, so repeated checks hold one pair.
uint8_t CSmart::PrepareTables()
{
    if (m_attributes == nullptr) {
        m_attributes = AllocateTable<SmartAttribute>();
    }
    if (m_thresholds == nullptr) {
        m_thresholds = AllocateTable<SmartThreshold>();
    }
    // If only one table could be allocated it stays in its member, where the next call reuses it
    // or the destructor releases it.
    if (m_attributes == nullptr || m_thresholds == nullptr) {
        return 0;
    }
    // Clearing both tables keeps entries of an earlier read from surviving when a later step
    // fails.
    std::memset(m_attributes, 0, smart::kTableEntries * sizeof(SmartAttribute));
    std::memset(m_thresholds, 0, smart::kTableEntries * sizeof(SmartThreshold));
    return 1;
}

uint8_t CSmart::ReadAttributes()
{
    ScratchArea scratch;
    if (scratch.Bytes() == nullptr || !PrepareTables()) {
        return smart::kNoMemory;
    }
    if (!SmartCommand(kProtocolNonData, ata::kSmartEnable)) {
        return smart::kEnableFailed;
    }
    if (!ReadSmartTable(ata::kSmartReadData, scratch.Bytes())) {
        return smart::kReadDataFailed;
    }
    if (!ReadSmartTable(ata::kSmartReadThresholds, scratch.Bytes())) {
        return smart::kReadThresholdsFailed;
    }
    return smart::kAttributesRead;
}
