// The error-information sector with a family byte and sense bytes of any
// value at any place: the family refinement and the failure analysis of a
// failed command that read it.
#include <cstdlib>

#include "app/run_codes.h"
#include "diagnostics/failure_analysis.h"
#include "fuzz/fuzz_pc.h"

namespace {

bool KnownFailClass(uint8_t failClass)
{
    return failClass == run::kFailNone ||
           (failClass >= run::kFailTimeout && failClass <= run::kFailOther);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    fuzz::ByteFeed feed(data, size);
    sim::DriveConfig drive = fuzz::KorvaneDrive();
    drive.errorInfo.familyByte = feed.Byte();
    drive.errorInfo.senseKeyIndex =
        static_cast<uint16_t>((feed.Byte() << 8 | feed.Byte()) % ata::kSectorBytes);
    drive.errorInfo.senseCodeIndex =
        static_cast<uint16_t>((feed.Byte() << 8 | feed.Byte()) % ata::kSectorBytes);
    drive.errorInfo.initialSenseKey = feed.Byte();
    drive.errorInfo.initialSenseCode = feed.Byte();
    drive.errorInfoFails = (feed.Byte() & 1) != 0;
    fuzz::FuzzPc pc(drive);
    CHdvx& app = *pc.app;

    app.m_family = static_cast<uint16_t>(feed.Byte() << 8 | feed.Byte());
    app.RefineFamily();
    app.m_senseKeyIndex = feed.Byte();
    app.m_senseCodeIndex = feed.Byte();
    app.m_errorClass = feed.Byte();
    app.m_snapshotCount = static_cast<uint8_t>(feed.Byte() % (diag::kBadBlockListSize + 1));
    const uint8_t analysed = app.AnalyseFailure();
    if (app.m_snapshotCount > diag::kBadBlockListSize ||
        (!analysed && !KnownFailClass(app.m_failClass))) {
        std::abort();
    }
    return 0;
}
