/*
 * Checks how a failed command is classified and recorded. Most tests let a scan run into a
 * simulated fault, so that AnalyseFailure is reached the way the application reaches it; the
 * others set the error class or register images by hand and call one method directly. After a
 * failure the drive is asked for error information with command 0xFB, and its sense bytes help
 * decide between a fail class and a bad block to keep. A kept block fills the same index of
 * m_issuedRegs and m_returnedRegs. m_snapshotCount counts the entries of the list, m_badBlockCount
 * those of the current test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "record/test_record.h"
#include "tests/diagnostics/phase_pc.h"

namespace {

using phasepc::BadSector;
using phasepc::Drive;
using phasepc::PhasePc;

constexpr uint32_t k80GbSectors = 156301488;

// Starts from an ordinary bad sector and replaces only its sense bytes, so the command fails at
// the same place but is classified differently.
sim::SectorFault Fault(uint64_t lba, uint8_t key, uint8_t code)
{
    sim::SectorFault fault = BadSector(lba);
    fault.senseKey = key;
    fault.senseCode = code;
    return fault;
}

// The hardware test comes before the bad-block test.
TEST(AnalyseFailure, SenseBytesDecideTheClass)
{
    struct Case {
        uint8_t key;
        uint8_t code;
        uint8_t failClass;
    };
    // Key 4 gives class 3 even with code 0x11, and code 0x04 gives it even with key 3. Pairs that
    // are neither a hardware fault nor a bad block end in class 7.
    const Case cases[] = {
        {4, 0x11, 3}, {3, 0x04, 3}, {4, 0x44, 3}, {3, 0x31, 7}, {5, 0x21, 7},
    };
    for (const Case& c : cases) {
        PhasePc pc(Drive(k80GbSectors, {Fault(1000, c.key, c.code)}));
        EXPECT_EQ(pc.app->ScanOuterArea(), 0);
        EXPECT_EQ(pc.app->m_failClass, c.failClass) << int{c.key} << "/" << int{c.code};
        EXPECT_EQ(pc.app->m_phase, 3);
        // A failure with a class is not a bad block: nothing is counted and the list stays empty.
        EXPECT_EQ(pc.app->m_badBlockCount, 0);
        EXPECT_EQ(pc.app->m_snapshotCount, 0);
        // Read verify 0, 256, 512, the failing 768, then the error information.
        ASSERT_EQ(pc.trace.size(), 5u);
        EXPECT_EQ(pc.trace.back().event.regs.command, 0xFB);
    }
}

TEST(AnalyseFailure, FailedErrorInformationCommandGivesClassSix)
{
    sim::DriveConfig drive = Drive(k80GbSectors, {BadSector(1000)});
    drive.errorInfoFails = true;
    PhasePc pc(drive);
    EXPECT_EQ(pc.app->ScanOuterArea(), 0);
    // Without the error information the sector cannot be judged, so even a plain bad sector ends
    // the scan and is not kept.
    EXPECT_EQ(pc.app->m_failClass, 6);
    EXPECT_EQ(pc.app->m_snapshotCount, 0);
}

// The command itself ran out of time: class 2 unless the drive's sector
// names a hardware fault, which is tested first.
TEST(AnalyseFailure, TimedOutCommandGivesClassTwo)
{
    for (const uint8_t errorClass : {kErrorBsyClearTimeout, kErrorDeviceNotReady}) {
        PhasePc pc(Drive(1000));
        // No command has been issued here, so the drive has no fault to report and the error class
        // set by hand decides.
        pc.app->m_errorClass = errorClass;
        EXPECT_EQ(pc.app->AnalyseFailure(), 0);
        EXPECT_EQ(pc.app->m_failClass, 2) << int{errorClass};
    }
    for (const uint8_t key : {3, 4}) {
        PhasePc pc(Drive(1000, {Fault(10, key, key == 3 ? 0x11 : 0x44)}));
        pc.app->SetLbaCommand(0x40, 0, 256);
        // The command has to fail first, so that the drive holds sense bytes for sector 10.
        // Issuing it also sets m_errorClass, which is why the timeout is written afterwards.
        ASSERT_EQ(pc.app->IssueLbaCommand(0), 0);
        pc.app->m_errorClass = kErrorBsyClearTimeout;
        EXPECT_EQ(pc.app->AnalyseFailure(), 0);
        // Key 3 leaves the timeout's class 2 standing, while key 4 overrides it with class 3.
        EXPECT_EQ(pc.app->m_failClass, key == 3 ? 2 : 3) << int{key};
        EXPECT_EQ(pc.app->m_snapshotCount, 0);
    }
}

// Faults at 1000, 2000 and so on up to count x 1000, far enough apart that no block of 256 sectors
// holds two.
std::vector<sim::SectorFault> BadSectorsEvery1000(int count)
{
    std::vector<sim::SectorFault> faults;
    for (int k = 1; k <= count; ++k) faults.push_back(BadSector(1000u * k));
    return faults;
}

// Rebuilds a 28-bit address from a kept entry: the low four bits of the device byte are bits 24 to
// 27. It does not use the previous bytes, so it suits entries in 28-bit form only.
uint32_t ReturnedLba(const RegSnapshot& s)
{
    return uint32_t{s.bytes[record::kSnapDevice] & 0x0Fu} << 24 |
           uint32_t{s.bytes[record::kSnapLbaHigh]} << 16 | uint32_t{s.bytes[record::kSnapLbaMid]} << 8 |
           s.bytes[record::kSnapLbaLow];
}

TEST(AnalyseFailure, NineKeptBlocksLetTheScanFinishTheTenthEndsIt)
{
    {
        PhasePc pc(Drive(k80GbSectors, BadSectorsEvery1000(9)));
        EXPECT_EQ(pc.app->ScanOuterArea(), 1);
        EXPECT_EQ(pc.app->m_badBlockCount, 9);
        EXPECT_EQ(pc.app->m_snapshotCount, 9);
        // The scan resumes at 9001 after the ninth fault. Its last block starts at 306,985; the
        // next would start at 307,241, beyond the area's 307,200 sectors.
        EXPECT_EQ(pc.WithOpcode(0x40).back()->lba, 9001u + 1164 * 256);
    }
    {
        PhasePc pc(Drive(k80GbSectors, BadSectorsEvery1000(10)));
        EXPECT_EQ(pc.app->ScanOuterArea(), 0);
        EXPECT_EQ(pc.app->m_failClass, 4);
        EXPECT_EQ(pc.app->m_badBlockCount, 10);
        EXPECT_EQ(pc.app->m_snapshotCount, 10);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(ReturnedLba(pc.app->m_returnedRegs[i]), 1000u * (i + 1)) << i;
            EXPECT_EQ(pc.app->m_issuedRegs[i].bytes[record::kSnapCommandOrStatus], 0x40) << i;
            EXPECT_EQ(pc.app->m_issuedRegs[i].bytes[record::kSnapPhase], 3) << i;
        }
        // The scan ends at the tenth: nothing after its error information.
        EXPECT_EQ(pc.trace.back().event.regs.command, 0xFB);
        // Blocks from 9001 on start at 9257, 9513 and 9769; the last of these covers sector 10,000
        // and is the final read.
        EXPECT_EQ(pc.WithOpcode(0x40).back()->lba, 9001u + 3 * 256);
    }
}

// The list of one drive carries over from the QUICK to the COMPREHENSIVE
// TEST; the count is the current test's. A sector the QUICK TEST kept
// that is bad again is a block of the later test too.
TEST(AnalyseFailure, BlockOfALaterTestIsAppended)
{
    PhasePc pc(Drive(1000, {BadSector(750)}), 18);
    // Builds by hand the entry an earlier test would have left: phase 3 and sector 750, which is
    // 0x2EE.
    pc.app->m_snapshotCount = 1;
    pc.app->m_returnedRegs[0].bytes[record::kSnapPhase] = 3;
    pc.app->m_returnedRegs[0].bytes[record::kSnapLbaLow] = 0xEE;
    pc.app->m_returnedRegs[0].bytes[record::kSnapLbaMid] = 0x02;
    pc.app->m_returnedRegs[0].bytes[record::kSnapDevice] = 0xE0;
    ASSERT_EQ(ReturnedLba(pc.app->m_returnedRegs[0]), 750u);
    EXPECT_EQ(pc.app->ScanAllArea(), 1);
    // The same address is stored again because the held entry belongs to the earlier test, so the
    // list grows to two while this test's own count is one.
    EXPECT_EQ(pc.app->m_snapshotCount, 2);
    EXPECT_EQ(pc.app->m_badBlockCount, 1);
    EXPECT_EQ(pc.app->m_returnedRegs[0].bytes[record::kSnapPhase], 3);
    EXPECT_EQ(ReturnedLba(pc.app->m_returnedRegs[1]), 750u);
    EXPECT_EQ(pc.app->m_returnedRegs[1].bytes[record::kSnapPhase], 7);
}

// On a drive smaller than both areas the inner scan reads what the outer
// one read: the sector both meet is one bad block.
TEST(AnalyseFailure, SectorMetByBothScansIsKeptOnce)
{
    PhasePc pc(Drive(1000, {BadSector(600)}));
    EXPECT_EQ(pc.app->ScanOuterArea(), 1);
    EXPECT_EQ(pc.app->ScanInnerArea(), 1);
    EXPECT_EQ(pc.app->m_badBlockCount, 1);
    EXPECT_EQ(pc.app->m_snapshotCount, 1);
    // Both scans ask for the error information; the repeated sector is recognised after that and
    // dropped. The entry keeps phase 3, from the scan that met it first.
    EXPECT_EQ(pc.WithOpcode(0xFB).size(), 2u);
    EXPECT_EQ(pc.app->m_returnedRegs[0].bytes[record::kSnapPhase], 3);
}

// A list that is already full takes no entry past its tenth.
TEST(AnalyseFailure, FullListTakesNoFurtherEntry)
{
    // With nine held, the new block becomes the tenth and is counted. With ten held, it is neither
    // stored nor counted, but the scan still ends with class 4.
    for (const uint8_t held : {9, 10}) {
        PhasePc pc(Drive(1000, {BadSector(300)}), 18);
        pc.app->m_snapshotCount = held;
        RegSnapshot before[10];
        std::memcpy(before, pc.app->m_returnedRegs, sizeof before);
        EXPECT_EQ(pc.app->ScanAllArea(), 0);
        EXPECT_EQ(pc.app->m_failClass, 4);
        EXPECT_EQ(pc.app->m_snapshotCount, 10);
        EXPECT_EQ(pc.app->m_badBlockCount, held == 9 ? 1 : 0);
        // With nine held, the tenth entry is expected to change, so only the first nine are
        // compared.
        const int untouched = held == 9 ? 9 : 10;
        EXPECT_EQ(std::memcmp(before, pc.app->m_returnedRegs, sizeof(RegSnapshot) * untouched), 0);
    }
}

TEST(FailedLba, AddressFromTheReturnedRegisters)
{
    struct Case {
        uint8_t lba48;
        uint8_t device;
        uint8_t lbaLowHob;
        uint32_t lba;
    };
    // In 28-bit form the top four bits come from the low half of the device byte: 0xEA and 0xFA
    // both give 0xA, and the previous byte 0x77 is ignored. In 48-bit form the previous low byte
    // gives bits 24 to 31, and the 0xF in device 0xEF is ignored.
    const Case cases[] = {
        {0, 0xEA, 0x00, 0x0ABCDEF1},
        {0, 0xFA, 0x77, 0x0ABCDEF1},
        {1, 0xE0, 0x12, 0x12BCDEF1},
        {1, 0xEF, 0xFF, 0xFFBCDEF1},
    };
    for (const Case& c : cases) {
        PhasePc pc(Drive(1000));
        pc.app->m_lba48 = c.lba48;
        pc.app->m_retRegs.device = c.device;
        pc.app->m_retRegs.lbaHigh = 0xBC;
        pc.app->m_retRegs.lbaMid = 0xDE;
        pc.app->m_retRegs.lbaLow = 0xF1;
        pc.app->m_retRegs.lbaLowHob = c.lbaLowHob;
        EXPECT_EQ(pc.app->FailedLba(), c.lba) << std::hex << c.lba;
    }
}

// Distinct values in every register image byte show where each one lands.
TEST(TakeSnapshot, EveryByteOfBothKindsInBothForms)
{
    PhasePc pc(Drive(1000));
    CHdvx& app = *pc.app;
    app.m_phase = 7;
    app.m_cmdRegs = {0x91, 0x11, 0x92, 0x12, 0x93, 0x13, 0x94, 0x14, 0x95, 0x15, 0x16, 0x17, 0x18};
    app.m_retRegs.countHob = 0xA2;
    app.m_retRegs.count = 0x22;
    app.m_retRegs.lbaLowHob = 0xA3;
    app.m_retRegs.lbaLow = 0x23;
    app.m_retRegs.lbaMidHob = 0xA4;
    app.m_retRegs.lbaMid = 0x24;
    app.m_retRegs.lbaHighHob = 0xA5;
    app.m_retRegs.lbaHigh = 0x25;
    app.m_retRegs.device = 0x26;
    app.m_retRegs.error = 0x21;
    app.m_retRegs.status = 0x27;
    app.m_retRegs.altStatus = 0x28;
    struct Case {
        uint8_t lba48;
        CHdvx::SnapshotKind kind;
        uint8_t bytes[14];
    };
    // Byte 0 is the phase, 1 to 7 are the current registers, 8 is zero and 9 to 13 are the
    // previous bytes. Byte 9 stays zero in a returned image, since the error register has no
    // previous value. Device control (0x18) and alternate status (0x28) must appear nowhere.
    const Case cases[] = {
        {0, CHdvx::kSnapshotIssued, {7, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0, 0, 0, 0, 0, 0}},
        {1,
         CHdvx::kSnapshotIssued,
         {7, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0, 0x91, 0x92, 0x93, 0x94, 0x95}},
        {0, CHdvx::kSnapshotReturned, {7, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0, 0, 0, 0, 0, 0}},
        {1,
         CHdvx::kSnapshotReturned,
         {7, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0, 0, 0xA2, 0xA3, 0xA4, 0xA5}},
    };
    for (const Case& c : cases) {
        app.m_lba48 = c.lba48;
        const RegSnapshot snapshot = app.TakeSnapshot(c.kind);
        for (int b = 0; b < 14; ++b) {
            EXPECT_EQ(snapshot.bytes[b], c.bytes[b])
                << "48-bit " << int{c.lba48} << " kind " << int{c.kind} << " byte " << b;
        }
    }
}

TEST(TakeSnapshot, FortyEightBitFormCarriesThePreviousBytes)
{
    constexpr uint32_t kSectors = 0x20000000;
    PhasePc pc(Drive(kSectors, {BadSector(0x12345678)}));
    pc.app->m_phase = 4;
    // The 256 sectors from 0x12345600 include the bad one at 0x12345678, so issued and returned
    // addresses differ in the low byte only.
    pc.app->SetLbaCommand(0x42, 0x12345600, 256);
    ASSERT_EQ(pc.app->IssueLbaCommand(0), 0);
    EXPECT_EQ(pc.app->FailedLba(), 0x12345678u);

    const RegSnapshot issued = pc.app->TakeSnapshot(CHdvx::kSnapshotIssued);
    // The count 256 is 0x0100, split into 0x00 in byte 2 and 0x01 in byte 10; the top address byte
    // 0x12 is in byte 11.
    const uint8_t expectIssued[14] = {4, 0, 0x00, 0x00, 0x56, 0x34, 0xE0, 0x42, 0, 0, 0x01, 0x12, 0, 0};
    EXPECT_EQ(std::memcmp(issued.bytes, expectIssued, 14), 0);

    const RegSnapshot returned = pc.app->TakeSnapshot(CHdvx::kSnapshotReturned);
    EXPECT_EQ(returned.bytes[record::kSnapPhase], 4);
    EXPECT_EQ(returned.bytes[record::kSnapFeatureOrError], 0x40);
    EXPECT_EQ(returned.bytes[record::kSnapLbaLow], 0x78);
    EXPECT_EQ(returned.bytes[record::kSnapLbaMid], 0x56);
    EXPECT_EQ(returned.bytes[record::kSnapLbaHigh], 0x34);
    // Only the error bit of the status is tested; the other bits are left open.
    EXPECT_EQ(returned.bytes[record::kSnapCommandOrStatus] & 0x01, 0x01);
    EXPECT_EQ(returned.bytes[record::kSnapRestored], 0);
    EXPECT_EQ(returned.bytes[record::kSnapFeatureHob], 0);
    EXPECT_EQ(returned.bytes[record::kSnapLbaLowHob], 0x12);

    // In 28-bit form the previous bytes stay zero whatever the images hold.
    pc.app->m_lba48 = 0;
    const RegSnapshot issued28 = pc.app->TakeSnapshot(CHdvx::kSnapshotIssued);
    const RegSnapshot returned28 = pc.app->TakeSnapshot(CHdvx::kSnapshotReturned);
    for (int b = 9; b < 14; ++b) {
        EXPECT_EQ(issued28.bytes[b], 0) << b;
        EXPECT_EQ(returned28.bytes[b], 0) << b;
    }
}

}  // namespace
