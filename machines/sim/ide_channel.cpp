#include "machines/sim/ide_channel.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "machines/sim/ide_command_protocol.h"

namespace sim {
namespace {

constexpr uint8_t kPostedBits = ata::kStatusDrdy | ata::kStatusDf | ata::kStatusDsc | ata::kStatusErr;
constexpr uint16_t kDataAllOnes = 0xFFFF;

// The task file's HOB and current bytes of offsets 1..5 are the first bytes
// of a command's image; those of offsets 2..5 the first of a completion's.
constexpr std::size_t kCommandPairBytes = offsetof(AtaCmdRegs, device);
constexpr std::size_t kCompletionPairBytes = offsetof(AtaRetRegs, device);
static_assert(offsetof(AtaCmdRegs, featureHob) == 0 && offsetof(AtaCmdRegs, feature) == 1 &&
              offsetof(AtaCmdRegs, lbaHigh) == 9 && kCommandPairBytes == 10);
static_assert(std::is_trivially_copyable_v<AtaCmdRegs> && std::is_trivially_copyable_v<AtaRetRegs>);
static_assert(offsetof(AtaRetRegs, countHob) == 0 && offsetof(AtaRetRegs, count) == 1 &&
              offsetof(AtaRetRegs, lbaHigh) == 7 && kCompletionPairBytes == 8);

}  // namespace

IdeChannel::IdeChannel(VirtualClock& clock) : m_clock(clock)
{
    m_clock.HoldAlarm(m_wake);
    RefreshView();
}

IdeChannel::IdeChannel(VirtualClock& clock, uint64_t& commandsEnded) : IdeChannel(clock)
{
    m_commandsEnded = &commandsEnded;
}

IdeChannel::~IdeChannel() { m_clock.DropAlarm(m_wake); }

void IdeChannel::Attach(int position, AtaDevice* device)
{
    Position& pos = m_positions[position];
    pos = Position{};
    pos.device = device;
    FindResponder();
    RefreshView();
    if (device != nullptr) {
        PostReset(position, device->Reset());
    }
}

bool IdeChannel::HasDevice(int position) const { return m_positions[position].device != nullptr; }

void IdeChannel::SetCommandObserver(std::function<void(const IdeCommandEvent&)> observer)
{
    m_observer = std::move(observer);
}

// ---- the view ---------------------------------------------------------------

inline uint8_t* IdeChannel::LatchTarget(int position, Phase phase)
{
    return AcceptsIn(phase) ? m_positions[position].taskFile.data() : m_unlatched.data();
}

// The selected position is 0 or 1, so a responder that is the selected one
// is there.
inline void IdeChannel::RefreshStatusView()
{
    const int responder = m_responder;
    if (responder != m_selected) {
        m_readView[ata::kRegCommandStatus] = responder < 0 ? &kFloatingBus : &kAbsentSlaveStatus;
        return;
    }
    const Position& pos = m_positions[responder];
    ShowStatus(pos.phase, pos.status);
}

inline void IdeChannel::ShowStatus(Phase phase, uint8_t posted)
{
    if (HoldsBsy(phase)) {
        m_readView[ata::kRegCommandStatus] = nullptr;
        return;
    }
    m_visibleStatus = StatusIn(phase, posted);
    m_readView[ata::kRegCommandStatus] = &m_visibleStatus;
}

// Only the position's own latch target and, while it is the selected
// responder, the status entry follow its phase; the phase is passed on, so
// that a caller that knows it works out its status without a look-up.
inline void IdeChannel::SetPhase(int position, Phase phase)
{
    Position& pos = m_positions[position];
    pos.phase = phase;
    m_latchInto[position] = LatchTarget(position, phase);
    if (position == m_responder && position == m_selected) {
        ShowStatus(phase, pos.status);
    }
}

void IdeChannel::RefreshView()
{
    RefreshRegisterView();
    for (int position = 0; position < 2; ++position) {
        m_latchInto[position] = LatchTarget(position, m_positions[position].phase);
    }
    RefreshStatusView();
}

void IdeChannel::RefreshRegisterView()
{
    const bool hob = (m_devCtl & ata::kDevCtlHob) != 0;
    m_latchOnlyWrites = hob ? 0 : kHobTwinOffsets;
    const int responder = m_responder;
    if (responder < 0) {
        std::fill(m_readView.begin() + ata::kRegFeatureError,
                  m_readView.begin() + ata::kRegCommandStatus, &kFloatingBus);
        return;
    }
    const Position& pos = m_positions[responder];
    m_readView[ata::kRegFeatureError] = &pos.error;
    for (uint16_t offset = ata::kRegCount; offset <= ata::kRegLbaHigh; ++offset) {
        m_readView[offset] = &pos.taskFile[hob ? HobByte(offset) : CurrentByte(offset)];
    }
    m_readView[ata::kRegDevice] = &pos.taskFile[CurrentByte(ata::kRegDevice)];
}

// A host flips the HOB bit twice a 48-bit command, the responder staying:
// each twin lies just before its current byte, so the entries of offsets
// 2..5 move by one byte instead of being worked out again.
void IdeChannel::ShowHob(bool hob)
{
    m_latchOnlyWrites = hob ? 0 : kHobTwinOffsets;
    if (m_responder < 0) {
        return;
    }
    const std::ptrdiff_t step = hob ? -1 : 1;
    for (uint16_t offset = ata::kRegCount; offset <= ata::kRegLbaHigh; ++offset) {
        m_readView[offset] += step;
    }
}

// What the view stands for, taken from the state itself.
uint8_t IdeChannel::RegisterOf(uint16_t offset) const
{
    const int responder = m_responder;
    if (offset == ata::kRegCommandStatus && responder != m_selected) {
        return responder < 0 ? kFloatingBus : kAbsentSlaveStatus;
    }
    if (responder < 0) {
        return kFloatingBus;
    }
    const Position& pos = m_positions[responder];
    switch (offset) {
    case ata::kRegCommandStatus:
        return StatusOf(responder);
    case ata::kRegFeatureError:
        return pos.error;
    case ata::kRegDevice:
        return pos.taskFile[CurrentByte(offset)];
    default:
        return pos.taskFile[(m_devCtl & ata::kDevCtlHob) != 0 ? HobByte(offset) : CurrentByte(offset)];
    }
}

bool IdeChannel::ViewAgrees(uint16_t offset) const
{
    for (int position = 0; position < 2; ++position) {
        if ((m_latchInto[position] == m_positions[position].taskFile.data()) != Accepts(position)) {
            return false;
        }
    }
    const bool latchOnly = m_latchOnlyWrites != 0;
    return latchOnly == ((m_devCtl & ata::kDevCtlHob) == 0) && *m_readView[offset] == RegisterOf(offset);
}

// ---- time ---------------------------------------------------------------

// The watcher is told first, as when the clock advances by itself.
void IdeChannel::ReachMark()
{
    m_clock.TellWatcherIfDue();
    if (m_clock.NowMicros() >= m_wake.dueMicros) {
        SettleDue();
    }
}

// Ends every busy period that has run out; the wake alarm is due at the
// earliest end still ahead, so accesses in between cost one comparison.
void IdeChannel::SettleDue()
{
    uint64_t wake = kNever;
    for (int position = 0; position < 2; ++position) {
        Settle(position);
        const Position& pos = m_positions[position];
        if (pos.phase == Phase::kBusy) {
            wake = std::min(wake, pos.busyUntil);
        }
    }
    SetWake(wake);
}

void IdeChannel::SetWake(uint64_t micros) { m_clock.SetAlarm(m_wake, micros); }

void IdeChannel::Settle(int position)
{
    Position& pos = m_positions[position];
    if (pos.phase != Phase::kBusy || m_clock.NowMicros() < pos.busyUntil) {
        return;
    }
    switch (pos.afterBusy) {
    case AfterBusy::kStartDataIn:
        TransferStart(position, Phase::kDataIn);
        break;
    case AfterBusy::kFinish:
        Finish(position);
        break;
    case AfterBusy::kResetDone:
        LoadRegisters(pos, pos.completion.regs);
        SetPhase(position, Phase::kIdle);
        break;
    }
}

// ---- registers (the host's accesses are in the header) ----------------------

// A poll that stops short of the mark stops short of every busy time's end,
// which the mark never passes: the device is still busy. Otherwise the view
// holds what the poll reads, the polled device being the selected responder.
inline uint8_t IdeChannel::ReadBusyStatus(int position)
{
    const Position& pos = m_positions[position];
    if (pos.phase != Phase::kBusy) {
        m_clock.Advance(kBusyPollMicros);
        return ViewedStatus();
    }
    const uint64_t left = pos.busyUntil - std::min(pos.busyUntil, m_clock.NowMicros());
    if (!m_clock.AdvanceToMark(m_wake, std::min(left, kBusyPollMicros))) {
        return ata::kStatusBsy;
    }
    ReachMark();
    return ViewedStatus();
}

// BSY alone where the view holds no status.
inline uint8_t IdeChannel::ViewedStatus() const
{
    const uint8_t* status = m_readView[ata::kRegCommandStatus];
    return status != nullptr ? *status : ata::kStatusBsy;
}

uint8_t IdeChannel::ReadRegisterAtMark(uint16_t offset)
{
    ReachMark();
    const uint8_t* viewed = m_readView[offset];
    if (viewed == nullptr) {
        return ReadUnviewed(offset);
    }
    assert(ViewAgrees(offset));
    return *viewed;
}

uint8_t IdeChannel::ReadUnviewed(uint16_t offset)
{
    if (offset == ata::kRegData) {
        return static_cast<uint8_t>(NextDataInWord());
    }
    return ReadBusyStatus(m_responder);
}

void IdeChannel::WriteRegisterAtMark(uint16_t offset, uint8_t value)
{
    ReachMark();
    WriteRegister(offset, value);
}

// Every write the view does not take as a plain latch, and every write at
// the mark.
void IdeChannel::WriteRegister(uint16_t offset, uint8_t value)
{
    if (offset == ata::kRegData) {
        PutDataOutWord(value);
        return;
    }
    if ((m_devCtl & ata::kDevCtlHob) != 0) {
        m_devCtl &= static_cast<uint8_t>(~ata::kDevCtlHob);
        ShowHob(false);
    }
    if (offset == ata::kRegCommandStatus) {
        if (Accepts(m_selected)) {
            IssueCommand(m_selected, value);
        }
        return;
    }
    if (offset != ata::kRegDevice) {
        LatchRegister(offset, value);
        return;
    }
    Select((value & ata::kDeviceDev) != 0 ? 1 : 0);
    for (uint8_t* taskFile : m_latchInto) {
        taskFile[CurrentByte(ata::kRegDevice)] = value;
    }
}

// Only a change of selection or of the devices attached changes the
// responder.
void IdeChannel::Select(int position)
{
    if (position == m_selected) {
        return;
    }
    m_selected = position;
    FindResponder();
    RefreshView();
}

void IdeChannel::FindResponder()
{
    if (m_positions[m_selected].device != nullptr) {
        m_responder = m_selected;
    } else if (m_selected == 1 && m_positions[0].device != nullptr) {
        m_responder = 0;
    } else {
        m_responder = -1;
    }
}

// A host sets and clears the HOB bit for every 48-bit command; that and the
// reset edges are out of line so that such a write needs no stack frame. A
// reset edge works the register view out anew, the HOB bit's change with it.
void IdeChannel::WriteControl(uint8_t value)
{
    Charge(kPortAccessMicros);
    const uint8_t changed = m_devCtl ^ value;
    m_devCtl = value;
    if ((changed & ata::kDevCtlSrst) != 0) [[unlikely]] {
        ChangeReset((value & ata::kDevCtlSrst) != 0);
        return;
    }
    if ((changed & ata::kDevCtlHob) != 0) {
        ShowHob((value & ata::kDevCtlHob) != 0);
    }
}

void IdeChannel::ChangeReset(bool held)
{
    if (held) {
        EnterReset();
    } else {
        LeaveReset();
    }
    RefreshRegisterView();
}

void IdeChannel::EnterReset()
{
    for (int position = 0; position < 2; ++position) {
        Position& pos = m_positions[position];
        if (pos.device != nullptr) {
            pos.status = 0;
            pos.data.clear();
            pos.dataPos = 0;
            SetPhase(position, Phase::kResetHeld);
        }
    }
}

void IdeChannel::LeaveReset()
{
    Select(0);
    for (int position = 0; position < 2; ++position) {
        if (m_positions[position].device != nullptr) {
            PostReset(position, m_positions[position].device->Reset());
        }
    }
}

void IdeChannel::LoadRegisters(Position& pos, const AtaRetRegs& regs)
{
    std::memcpy(&pos.taskFile[HobByte(ata::kRegCount)], &regs, kCompletionPairBytes);
    pos.taskFile[CurrentByte(ata::kRegDevice)] = regs.device;
    pos.error = regs.error;
    pos.status = regs.status & kPostedBits;
}

// ---- commands -------------------------------------------------------------

void IdeChannel::IssueCommand(int position, uint8_t opcode)
{
    Position& pos = m_positions[position];
    AtaCmdRegs& regs = pos.command.regs;
    std::memcpy(static_cast<void*>(&regs), &pos.taskFile[HobByte(ata::kRegFeatureError)], kCommandPairBytes);
    regs.device = pos.taskFile[CurrentByte(ata::kRegDevice)];
    regs.command = opcode;
    regs.devCtl = m_devCtl;
    DecodeCommand(pos.command);
    pos.status &= kReadyBits;
    pos.dataPos = 0;
    const AtaTransfer& transfer = pos.command.transfer;
    // A data-in device sizes the block itself; handed the last command's
    // block at its size, a run of reads of one length is laid out without
    // clearing the block first.
    if (transfer.direction != AtaDirection::kIn) {
        pos.data.clear();
    }

    if (std::optional<AtaCompletion> ended = pos.device->Start(pos.command)) {
        pos.data.clear();
        pos.completion = *ended;
        PostCompletion(position);
        return;
    }
    if (transfer.direction == AtaDirection::kOut) {
        StartDataOut(position);
        return;
    }
    pos.completion = pos.device->Complete(pos.command, pos.data);
    const bool dataIn = transfer.direction == AtaDirection::kIn && TakeDataIn(pos, pos.completion);
    PostCompletion(position, dataIn ? AfterBusy::kStartDataIn : AfterBusy::kFinish);
}

void IdeChannel::PostCompletion(int position, AfterBusy next)
{
    Position& pos = m_positions[position];
    const AtaCompletion& completion = pos.completion;
    if (completion.hangs) {
        SetPhase(position, Phase::kHung);
        Report(position, true);
        return;
    }
    BeginBusy(position, completion.busyMicros, next);
}

void IdeChannel::PostReset(int position, const AtaCompletion& completion)
{
    Position& pos = m_positions[position];
    pos.completion = completion;
    if (completion.hangs) {
        SetPhase(position, Phase::kHung);
        return;
    }
    BeginBusy(position, completion.busyMicros, AfterBusy::kResetDone);
}

void IdeChannel::BeginBusy(int position, uint64_t micros, AfterBusy next)
{
    Position& pos = m_positions[position];
    SetPhase(position, Phase::kBusy);
    pos.afterBusy = next;
    pos.busyUntil = m_clock.NowMicros() + micros;
    SetWake(std::min(m_wake.dueMicros, pos.busyUntil));
    // Every other busy time that has run out was ended by the access that
    // issued this command, so only a command without busy time ends here.
    if (micros == 0) {
        SettleDue();
    }
}

void IdeChannel::Finish(int position)
{
    Position& pos = m_positions[position];
    LoadRegisters(pos, pos.completion.regs);
    // Apart, so that each works out the status of a phase it knows.
    if (pos.completion.drqAfterLastBlock) [[unlikely]] {
        SetPhase(position, Phase::kDrqStuck);
    } else {
        SetPhase(position, Phase::kIdle);
    }
    Report(position, false);
}

// The status as the host reads it now: BSY alone for a hung device. Worked
// out only for an observer.
void IdeChannel::Report(int position, bool hung)
{
    ++*m_commandsEnded;
    if (m_observer) {
        const Position& pos = m_positions[position];
        m_observer(IdeCommandEvent{position, pos.command.regs, StatusOf(position), pos.error,
                                   m_clock.NowMicros(), hung});
    }
}

// ---- data phase -----------------------------------------------------------

void IdeChannel::StartDataOut(int position)
{
    Position& pos = m_positions[position];
    pos.dataEnd = pos.command.transfer.sectors * ata::kSectorBytes;
    pos.data.resize(pos.dataEnd);
    TransferStart(position, Phase::kDataOut);
}

// The blocks a data-in command delivers, at most those it asked for;
// false when there is none. Only a data-in phase reads them.
bool IdeChannel::TakeDataIn(Position& pos, const AtaCompletion& completion)
{
    const uint32_t asked = pos.command.transfer.sectors;
    pos.source = completion.blockSource;
    const std::size_t delivered =
        pos.source != nullptr ? completion.sourceBlocks : pos.data.size() / ata::kSectorBytes;
    pos.dataEnd = static_cast<uint32_t>(std::min<std::size_t>(delivered, asked)) * ata::kSectorBytes;
    return pos.dataEnd != 0;
}

void IdeChannel::TransferStart(int position, Phase phase)
{
    Position& pos = m_positions[position];
    pos.blockEnd = pos.dataPos + ata::kSectorBytes;
    SetPhase(position, phase);
}

void IdeChannel::DataInBlockDone(int position)
{
    Position& pos = m_positions[position];
    if (pos.dataPos < pos.dataEnd) {
        pos.blockEnd += ata::kSectorBytes;
        return;
    }
    pos.dataPos = 0;
    Finish(position);
}

void IdeChannel::DataOutBlockDone(int position)
{
    Position& pos = m_positions[position];
    if (pos.dataPos < pos.dataEnd) {
        pos.blockEnd += ata::kSectorBytes;
        return;
    }
    pos.dataPos = 0;
    pos.completion = pos.device->Complete(pos.command, pos.data);
    PostCompletion(position);
}

void IdeChannel::StepData(int position)
{
    Position& pos = m_positions[position];
    if (pos.dataPos != pos.blockEnd) {
        return;
    }
    if (pos.phase == Phase::kDataIn) {
        DataInBlockDone(position);
    } else {
        DataOutBlockDone(position);
    }
}

// The data-in bytes from dataPos to the end of its block. A source makes
// the block when the host begins it.
const uint8_t* IdeChannel::DataInPart(Position& pos)
{
    if (pos.source == nullptr) {
        return pos.data.data() + pos.dataPos;
    }
    const uint32_t offset = pos.dataPos % ata::kSectorBytes;
    if (offset == 0) {
        pos.source->FillBlock(pos.dataPos / ata::kSectorBytes, pos.staged.data());
    }
    return pos.staged.data() + offset;
}

// The whole data-in block at dataPos, which the host reads from its start.
inline void IdeChannel::DeliverBlock(Position& pos, uint8_t* dst)
{
    if (pos.source != nullptr) {
        pos.source->FillBlock(pos.dataPos / ata::kSectorBytes, dst);
    } else {
        std::memcpy(dst, pos.data.data() + pos.dataPos, ata::kSectorBytes);
    }
    pos.dataPos += ata::kSectorBytes;
}

uint16_t IdeChannel::ReadData16()
{
    Charge(kPortAccessMicros);
    return NextDataInWord();
}

uint16_t IdeChannel::NextDataInWord()
{
    const int responder = m_responder;
    if (responder < 0 || m_positions[responder].phase != Phase::kDataIn) {
        return kDataAllOnes;
    }
    Position& pos = m_positions[responder];
    const uint8_t* bytes = DataInPart(pos);
    pos.dataPos += 2;
    const uint16_t value = static_cast<uint16_t>(bytes[1] << 8 | bytes[0]);
    StepData(responder);
    return value;
}

void IdeChannel::WriteData16(uint16_t value)
{
    Charge(kPortAccessMicros);
    PutDataOutWord(value);
}

void IdeChannel::PutDataOutWord(uint16_t value)
{
    const int responder = m_responder;
    if (responder < 0 || m_positions[responder].phase != Phase::kDataOut) {
        return;
    }
    Position& pos = m_positions[responder];
    pos.data[pos.dataPos++] = static_cast<uint8_t>(value);
    pos.data[pos.dataPos++] = static_cast<uint8_t>(value >> 8);
    StepData(responder);
}

uint32_t IdeChannel::ReadData32()
{
    const uint32_t low = ReadData16();
    return static_cast<uint32_t>(ReadData16()) << 16 | low;
}

void IdeChannel::WriteData32(uint32_t value)
{
    WriteData16(static_cast<uint16_t>(value));
    WriteData16(static_cast<uint16_t>(value >> 16));
}

// A whole block that the host reads from its start goes straight into its
// buffer; the rest of a block, in dwords, is copied; a dword across the
// block's end (after a 16-bit read) takes two 16-bit reads. What the data
// phase does not hold reads all ones. Only a register write selects another
// responder, so the one found first answers the whole string.
void IdeChannel::ReadDataDwords(uint32_t* dst, uint32_t count)
{
    Charge(std::max<uint64_t>(kPortAccessMicros, uint64_t{count} * 4 / kPioBytesPerMicro));
    const int responder = m_responder;
    if (responder < 0) {
        std::fill_n(dst, count, 0xFFFFFFFFu);
        return;
    }
    Position& pos = m_positions[responder];
    while (count > 0 && pos.phase == Phase::kDataIn) {
        const uint32_t dwords = std::min(count, (pos.blockEnd - pos.dataPos) / 4);
        if (dwords == 0) {
            *dst++ = ReadData32();
            --count;
            continue;
        }
        if (dwords == ata::kSectorBytes / 4) {
            DeliverBlock(pos, reinterpret_cast<uint8_t*>(dst));
        } else {
            std::memcpy(dst, DataInPart(pos), dwords * 4);
            pos.dataPos += dwords * 4;
        }
        dst += dwords;
        count -= dwords;
        if (pos.dataPos == pos.blockEnd) {
            DataInBlockDone(responder);
        }
    }
    std::fill_n(dst, count, 0xFFFFFFFFu);
}

void IdeChannel::WriteDataDwords(const uint32_t* src, uint32_t count)
{
    Charge(std::max<uint64_t>(kPortAccessMicros, uint64_t{count} * 4 / kPioBytesPerMicro));
    const int responder = m_responder;
    if (responder < 0) {
        return;
    }
    Position& pos = m_positions[responder];
    while (count > 0 && pos.phase == Phase::kDataOut) {
        const uint32_t dwords = std::min(count, (pos.blockEnd - pos.dataPos) / 4);
        if (dwords == 0) {
            WriteData32(*src++);
            --count;
            continue;
        }
        std::memcpy(pos.data.data() + pos.dataPos, src, dwords * 4);
        pos.dataPos += dwords * 4;
        src += dwords;
        count -= dwords;
        if (pos.dataPos == pos.blockEnd) {
            DataOutBlockDone(responder);
        }
    }
}

}  // namespace sim
