// The test record's read-modify-write against a log page of any content
// already on the drive: the host-specific log 0x9E is written only when it
// is empty or holds one of our records, and a written record reads back
// with our signature.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_pc.h"
#include "record/test_record.h"

namespace {

constexpr uint8_t kHostSpecificLog = 0x9E;
constexpr uint8_t kLogAddresses[] = {kHostSpecificLog, 0xA0};
constexpr std::size_t kRecordBytes = sizeof(record::TestRecord);

// A page counts as ours by its first kOwnedSignatureLength bytes alone; an all-zero page counts as
// empty.
bool OursToWrite(const std::vector<uint8_t>& page)
{
    return std::memcmp(page.data(), record::kSignature, record::kOwnedSignatureLength) == 0 ||
           std::all_of(page.begin(), page.end(), [](uint8_t b) { return b == 0; });
}

void FillRunState(fuzz::ByteFeed& feed, CHdvx& app)
{
    // The remainder keeps the count within the list, which bounds the loop below. m_badBlockCount
    // takes any byte and may disagree with it.
    app.m_snapshotCount = static_cast<uint8_t>(feed.Byte() % (record::kMaxBadBlockEntries + 1));
    app.m_badBlockCount = feed.Byte();
    for (uint8_t i = 0; i < app.m_snapshotCount; ++i) {
        for (uint8_t& byte : app.m_issuedRegs[i].bytes) byte = feed.Byte();
        for (uint8_t& byte : app.m_returnedRegs[i].bytes) byte = feed.Byte();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    fuzz::ByteFeed feed(data, size);
    const uint8_t logAddress = kLogAddresses[feed.Byte() & 1];
    std::vector<uint8_t> page(kRecordBytes);
    std::copy_n(feed.Rest(), std::min(feed.RestSize(), page.size()), page.begin());
    // The run state comes from the bytes after the page. Input that ends within the page leaves
    // this feed empty, so it yields zeros and no snapshots.
    fuzz::ByteFeed state(feed.Rest() + std::min(feed.RestSize(), page.size()),
                         feed.RestSize() - std::min(feed.RestSize(), page.size()));

    sim::DriveConfig drive = fuzz::KorvaneDrive();
    drive.logPages[logAddress] = page;
    fuzz::FuzzPc pc(drive);
    CHdvx& app = *pc.app;
    std::vector<DriveRecord> table(4);
    app.m_driveTable = table.data();
    app.m_logAddress = logAddress;
    FillRunState(state, app);
    const uint8_t saved = app.SaveRecord(0);
    // table is declared after pc and so is destroyed before the application, which must not keep
    // the pointer.
    app.m_driveTable = nullptr;

    const std::vector<uint8_t> after = pc.Drive().ExportState().logPages.at(logAddress);
    // The ownership rule binds only log 0x9E; a page at 0xA0 may be overwritten whatever it holds.
    const bool mayWrite = logAddress != kHostSpecificLog || OursToWrite(page);
    // SaveRecord must report success even when it leaves a foreign page alone, and that page must
    // then be unchanged byte for byte.
    if (!saved || (!mayWrite && after != page) ||
        (mayWrite && std::memcmp(after.data(), record::kSignature, sizeof record::kSignature) != 0)) {
        std::abort();
    }
    return 0;
}
