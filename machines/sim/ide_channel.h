// One IDE channel at the register level: the task-file registers of its two
// positions, device selection, SRST, status and alternate status, HOB
// read-back, and PIO data blocks through the data port. The devices behind it
// execute whole commands (ata_device.h).
//
// Register files: every write to a command block register is latched by each
// attached device that is not busy, the old value moving into its HOB twin;
// reads come from the selected device. With device 0 present and device 1
// absent, selecting device 1 reads 0x00 from status and alternate status and
// device 0's registers elsewhere (device 0 answers for its missing slave).
// With no device answering (empty channel, or only device 1 present and
// device 0 selected) the bus floats: every register reads 0x7F (DD7 pulled
// down by the host), the data port all ones.
//
// Status: while a device is busy (command, SRST held, reset recovery, hung)
// its status reads BSY alone (0x80); during a data phase DRDY DSC DRQ; at the
// end the status the device posted. Status and alternate status read the
// same (no interrupt line is modelled; polling hosts never see a difference).
// Other registers read their contents also while BSY is set, so a host that
// gives up on a busy device still reads back what it wrote.
//
// Virtual time: each register access costs kPortAccessMicros; a string
// transfer costs its bytes at kPioBytesPerMicro. A status or alternate status
// read while the selected device is busy also lets the busy time run, by up
// to kBusyPollMicros, so polling reaches the end of a command in few passes
// and a hung device (BSY forever) runs out a 60-second timeout in 60,000
// polls. The channel advances the clock itself for its ports.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "machines/sim/ata_device.h"
#include "machines/sim/ata_task_file.h"
#include "machines/sim/virtual_clock.h"

namespace sim {

// One command as the channel saw it end. A command that never ends (hung
// device) is reported once when it is issued, with hung set and status BSY.
struct IdeCommandEvent {
    int device = 0;
    AtaCmdRegs regs;
    uint8_t status = 0;
    uint8_t error = 0;
    uint64_t virtualMicros = 0;
    bool hung = false;
};

class IdeChannel {
public:
    static constexpr uint64_t kPortAccessMicros = 1;
    static constexpr uint64_t kBusyPollMicros = 1000;
    static constexpr uint32_t kPioBytesPerMicro = 16;
    static constexpr uint8_t kFloatingBus = 0x7F;
    static constexpr uint8_t kAbsentSlaveStatus = 0x00;

    explicit IdeChannel(VirtualClock& clock);
    // A channel of a machine adds the commands it ends to the machine's one
    // count, which must outlive it.
    IdeChannel(VirtualClock& clock, uint64_t& commandsEnded);
    // The clock holds the channel's alarm.
    IdeChannel(const IdeChannel&) = delete;
    IdeChannel& operator=(const IdeChannel&) = delete;
    ~IdeChannel();

    // position 0 (master) or 1 (slave); the channel does not own the device,
    // which must outlive it. Attaching powers the device on (a reset).
    void Attach(int position, AtaDevice* device);
    bool HasDevice(int position) const;

    // offset 0 (data, low byte of a 16-bit access) to 7.
    uint8_t ReadCommandBlock(uint16_t offset) { return ReadCommandBlock(offset, m_clock); }
    void WriteCommandBlock(uint16_t offset, uint8_t value) { WriteCommandBlock(offset, value, m_clock); }
    uint8_t ReadControl() { return ReadControl(m_clock); }  // alternate status
    // The same for the owner of the clock the channel was made with, which
    // finds the clock without looking it up in the channel.
    uint8_t ReadCommandBlock(uint16_t offset, VirtualClock& clock);
    void WriteCommandBlock(uint16_t offset, uint8_t value, VirtualClock& clock);
    uint8_t ReadControl(VirtualClock& clock);
    void WriteControl(uint8_t value);  // device control: SRST, HOB

    uint16_t ReadData16();
    void WriteData16(uint16_t value);
    uint32_t ReadData32();
    void WriteData32(uint32_t value);
    void ReadDataDwords(uint32_t* dst, uint32_t count);
    void WriteDataDwords(const uint32_t* src, uint32_t count);

    void SetCommandObserver(std::function<void(const IdeCommandEvent&)> observer);
    // Commands ended: on this channel, or on every channel of its machine.
    uint64_t CommandCount() const { return *m_commandsEnded; }

private:
    // In this order so that one comparison tells whether a position latches
    // a register write: a device is there and not busy exactly from kIdle on.
    enum class Phase : uint8_t { kAbsent, kBusy, kHung, kResetHeld, kIdle, kDataIn, kDataOut, kDrqStuck };
    enum class AfterBusy : uint8_t { kFinish, kStartDataIn, kResetDone };

    static constexpr uint8_t kReadyBits = ata::kStatusDrdy | ata::kStatusDsc;
    static constexpr std::size_t kTaskFileBytes = 12;
    // The offsets whose writes latch a HOB twin while the HOB bit is clear.
    static constexpr uint8_t kHobTwinOffsets = 0b0011'1110;
    // Worked out in the width of an address, so that an access indexes the
    // task file with the offset as it comes.
    static constexpr std::size_t CurrentByte(uint16_t offset) { return 2 * std::size_t{offset} - 1; }
    static constexpr std::size_t HobByte(uint16_t offset) { return 2 * std::size_t{offset} - 2; }

    struct Position {
        AtaDevice* device = nullptr;
        // The registers of offsets 1..6 laid out as AtaCmdRegs lays them
        // out, each HOB twin before its current byte (the device register
        // has no twin), so that a command's image and a completion's
        // registers are copied whole instead of byte by byte.
        std::array<uint8_t, kTaskFileBytes> taskFile{};
        uint8_t error = 0;
        uint8_t status = 0;  // DRDY, DF, DSC, ERR as the device left them
        Phase phase = Phase::kAbsent;  // until a device is attached
        AfterBusy afterBusy = AfterBusy::kFinish;
        uint64_t busyUntil = 0;
        AtaCommand command;
        AtaCompletion completion;
        // The data phase: data-out blocks as the host writes them, data-in
        // blocks as the device filled them unless a source makes them; a
        // source's block that the host reads in parts is made into staged.
        std::vector<uint8_t> data;
        AtaBlockSource* source = nullptr;
        std::array<uint8_t, ata::kSectorBytes> staged{};
        uint32_t dataPos = 0;   // bytes moved
        uint32_t blockEnd = 0;  // end of the block in transfer
        uint32_t dataEnd = 0;   // end of the last block
    };

    // What the inline accesses call is kept out of line, also by link-time
    // optimisation, so that the accesses need no stack frame.
    void Charge(uint64_t micros);
    [[gnu::noinline]] void ReachMark();
    void SettleDue();
    void Settle(int position);
    void SetWake(uint64_t micros);
    static bool HoldsBsy(Phase phase);
    static bool AcceptsIn(Phase phase);
    static uint8_t StatusIn(Phase phase, uint8_t posted);
    uint8_t StatusOf(int position) const;
    uint8_t RegisterOf(uint16_t offset) const;
    uint8_t ReadBusyStatus(int position);
    uint8_t ViewedStatus() const;
    [[gnu::noinline]] uint8_t ReadRegisterAtMark(uint16_t offset);
    [[gnu::noinline]] uint8_t ReadUnviewed(uint16_t offset);
    [[gnu::noinline]] void WriteRegisterAtMark(uint16_t offset, uint8_t value);
    [[gnu::noinline]] void WriteRegister(uint16_t offset, uint8_t value);
    void Select(int position);
    void FindResponder();
    bool Accepts(int position) const;
    void LatchRegister(uint16_t offset, uint8_t value);
    void SetPhase(int position, Phase phase);

    // The view: what the common access reads and where it latches, kept so
    // that it asks nothing of the channel's state.
    void RefreshView();
    void RefreshRegisterView();
    [[gnu::noinline]] void ShowHob(bool hob);
    void RefreshStatusView();
    void ShowStatus(Phase phase, uint8_t posted);
    uint8_t* LatchTarget(int position, Phase phase);
    bool ViewAgrees(uint16_t offset) const;

    [[gnu::noinline]] void IssueCommand(int position, uint8_t opcode);
    void BeginBusy(int position, uint64_t micros, AfterBusy next);
    // Posts the position's completion, which the caller has stored.
    void PostCompletion(int position, AfterBusy next = AfterBusy::kFinish);
    void PostReset(int position, const AtaCompletion& completion);
    void Finish(int position);
    void LoadRegisters(Position& pos, const AtaRetRegs& regs);
    void Report(int position, bool hung);

    void StartDataOut(int position);
    bool TakeDataIn(Position& pos, const AtaCompletion& completion);
    void TransferStart(int position, Phase phase);
    void DataInBlockDone(int position);
    void DataOutBlockDone(int position);
    [[gnu::noinline]] void ChangeReset(bool held);
    void EnterReset();
    void LeaveReset();

    uint16_t NextDataInWord();
    void PutDataOutWord(uint16_t value);
    const uint8_t* DataInPart(Position& pos);
    void DeliverBlock(Position& pos, uint8_t* dst);
    void StepData(int position);

    VirtualClock& m_clock;
    // Due at the earliest end of a busy time still ahead.
    VirtualClock::Alarm m_wake;
    std::array<Position, 2> m_positions;
    static constexpr uint64_t kNever = VirtualClock::kNever;

    int m_selected = 0;
    int m_responder = -1;  // position that drives the bus, -1 when none
    uint8_t m_devCtl = 0;

    // What offsets 0..7 read now: the byte itself (a register of the
    // responder, its status as m_visibleStatus, or the constant of a floating
    // bus or an absent slave), or nullptr where the read takes the
    // out-of-line path (the data port, the status of a busy device). The
    // registers' entries follow the responder and the HOB bit
    // (RefreshRegisterView), the status entry the selection and the
    // responder's phase and posted status (RefreshStatusView, SetPhase), each
    // latch target its position's phase (SetPhase). Every change of these
    // refreshes its part, and a debug build checks each viewed read against
    // the state itself.
    std::array<const uint8_t*, 8> m_readView{};
    uint8_t m_visibleStatus = 0;
    // Bit n set: a write to offset n latches a HOB twin and nothing more
    // (offsets 1..5 while the HOB bit is clear).
    uint8_t m_latchOnlyWrites = 0;
    // The task file each position latches writes into: its own while it
    // accepts them, m_unlatched otherwise, so that a write stores into both
    // without asking either.
    std::array<uint8_t*, 2> m_latchInto{};
    std::array<uint8_t, kTaskFileBytes> m_unlatched{};
    uint64_t m_ownCommandsEnded = 0;
    uint64_t* m_commandsEnded = &m_ownCommandsEnded;
    std::function<void(const IdeCommandEvent&)> m_observer;
};

// ---- the host's register accesses ---------------------------------------
// Every access and every poll of a host runs through these, so they are
// inline and read or latch through the view; what the view leaves out (the
// data port, a poll of a busy device, a write to the device or command
// register or one that clears the HOB bit) and what happens rarely (the
// watcher's mark, the end of a busy time) is called out of line, as the last
// thing an access does, so that the common access needs no stack frame.

inline void IdeChannel::Charge(uint64_t micros)
{
    if (m_clock.AdvanceToMark(m_wake, micros)) [[unlikely]] {
        ReachMark();
    }
}

inline bool IdeChannel::HoldsBsy(Phase phase)
{
    return phase >= Phase::kBusy && phase <= Phase::kResetHeld;
}

inline bool IdeChannel::AcceptsIn(Phase phase) { return phase >= Phase::kIdle; }

// The status register in a phase, the device having posted `posted`.
inline uint8_t IdeChannel::StatusIn(Phase phase, uint8_t posted)
{
    switch (phase) {
    case Phase::kAbsent:
    case Phase::kIdle:
        return posted;
    case Phase::kBusy:
    case Phase::kHung:
    case Phase::kResetHeld:
        return ata::kStatusBsy;
    case Phase::kDataIn:
    case Phase::kDataOut:
        return (posted & kReadyBits) | ata::kStatusDrq;
    case Phase::kDrqStuck:
        return posted | ata::kStatusDrq;
    }
    return posted;
}

inline uint8_t IdeChannel::StatusOf(int position) const
{
    const Position& pos = m_positions[position];
    return StatusIn(pos.phase, pos.status);
}

inline uint8_t IdeChannel::ReadCommandBlock(uint16_t offset, VirtualClock& clock)
{
    assert(&clock == &m_clock);
    const uint8_t* viewed = m_readView[offset];
    if (clock.AdvanceToMark(m_wake, kPortAccessMicros)) [[unlikely]] {
        return ReadRegisterAtMark(offset);
    }
    if (viewed == nullptr) [[unlikely]] {
        return ReadUnviewed(offset);
    }
    assert(ViewAgrees(offset));
    return *viewed;
}

inline uint8_t IdeChannel::ReadControl(VirtualClock& clock)
{
    return ReadCommandBlock(ata::kRegCommandStatus, clock);
}

inline bool IdeChannel::Accepts(int position) const { return AcceptsIn(m_positions[position].phase); }

// Offsets 1..5: the current byte moves into its HOB twin.
inline void IdeChannel::LatchRegister(uint16_t offset, uint8_t value)
{
    for (uint8_t* taskFile : m_latchInto) {
        taskFile[HobByte(offset)] = taskFile[CurrentByte(offset)];
        taskFile[CurrentByte(offset)] = value;
    }
}

inline void IdeChannel::WriteCommandBlock(uint16_t offset, uint8_t value, VirtualClock& clock)
{
    assert(&clock == &m_clock);
    if (clock.AdvanceToMark(m_wake, kPortAccessMicros)) [[unlikely]] {
        WriteRegisterAtMark(offset, value);
        return;
    }
    if (((m_latchOnlyWrites >> offset) & 1) == 0) [[unlikely]] {
        WriteRegister(offset, value);
        return;
    }
    LatchRegister(offset, value);
}

}  // namespace sim
