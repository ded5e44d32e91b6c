#include "machines/sim/ide_channel.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "machines/sim/ide_command_protocol.h"

namespace sim {
namespace {

constexpr uint8_t kPostedBits = ata::kStatusDrdy | ata::kStatusDf | ata::kStatusDsc | ata::kStatusErr;
constexpr uint16_t kDataAllOnes = 0xFFFF;

}  // namespace

IdeChannel::IdeChannel(VirtualClock& clock) : m_clock(clock) { m_clock.HoldAlarm(m_wake); }

IdeChannel::~IdeChannel() { m_clock.DropAlarm(m_wake); }

void IdeChannel::Attach(int position, AtaDevice* device)
{
    Position& pos = m_positions[position];
    pos = Position{};
    pos.device = device;
    Select(m_selected);
    if (device != nullptr) {
        PostReset(position, device->Reset());
    }
}

bool IdeChannel::HasDevice(int position) const { return m_positions[position].device != nullptr; }

void IdeChannel::SetCommandObserver(std::function<void(const IdeCommandEvent&)> observer)
{
    m_observer = std::move(observer);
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
        TransferStart(position, ata::kSectorBytes, &IdeChannel::DataInBlockDone);
        break;
    case AfterBusy::kFinish:
        Finish(position);
        break;
    case AfterBusy::kResetDone:
        LoadRegisters(pos, pos.completion.regs);
        pos.phase = Phase::kIdle;
        break;
    }
}

void IdeChannel::LetBusyTimeRun(int position)
{
    const Position& pos = m_positions[position];
    if (pos.phase == Phase::kBusy) {
        Charge(std::min(pos.busyUntil - std::min(pos.busyUntil, m_clock.NowMicros()), kBusyPollMicros));
    } else if (pos.phase == Phase::kHung || pos.phase == Phase::kResetHeld) {
        m_clock.Advance(kBusyPollMicros);
    }
}

// ---- registers (the host's accesses are in the header) ----------------------

uint8_t IdeChannel::ReadBusyStatus(int position)
{
    LetBusyTimeRun(position);
    return StatusOf(position);
}

uint8_t IdeChannel::ReadRegisterAtMark(uint16_t offset)
{
    ReachMark();
    return ReadRegister(offset);
}

void IdeChannel::WriteRegisterAtMark(uint16_t offset, uint8_t value)
{
    ReachMark();
    WriteRegister(offset, value);
}

void IdeChannel::WriteControl(uint8_t value)
{
    Charge(kPortAccessMicros);
    const bool wasReset = (m_devCtl & ata::kDevCtlSrst) != 0;
    const bool isReset = (value & ata::kDevCtlSrst) != 0;
    m_devCtl = value;
    if (isReset && !wasReset) {
        EnterReset();
    } else if (!isReset && wasReset) {
        LeaveReset();
    }
}

void IdeChannel::EnterReset()
{
    for (Position& pos : m_positions) {
        if (pos.device != nullptr) {
            pos.phase = Phase::kResetHeld;
            pos.status = 0;
            pos.data.clear();
            pos.dataPos = 0;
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
    pos.current[ata::kRegCount] = regs.count;
    pos.previous[ata::kRegCount] = regs.countHob;
    pos.current[ata::kRegLbaLow] = regs.lbaLow;
    pos.previous[ata::kRegLbaLow] = regs.lbaLowHob;
    pos.current[ata::kRegLbaMid] = regs.lbaMid;
    pos.previous[ata::kRegLbaMid] = regs.lbaMidHob;
    pos.current[ata::kRegLbaHigh] = regs.lbaHigh;
    pos.previous[ata::kRegLbaHigh] = regs.lbaHighHob;
    pos.current[ata::kRegDevice] = regs.device;
    pos.error = regs.error;
    pos.status = regs.status & kPostedBits;
}

// ---- commands -------------------------------------------------------------

void IdeChannel::IssueCommand(int position, uint8_t opcode)
{
    Position& pos = m_positions[position];
    AtaCmdRegs& regs = pos.command.regs;
    regs.featureHob = pos.previous[ata::kRegFeatureError];
    regs.feature = pos.current[ata::kRegFeatureError];
    regs.countHob = pos.previous[ata::kRegCount];
    regs.count = pos.current[ata::kRegCount];
    regs.lbaLowHob = pos.previous[ata::kRegLbaLow];
    regs.lbaLow = pos.current[ata::kRegLbaLow];
    regs.lbaMidHob = pos.previous[ata::kRegLbaMid];
    regs.lbaMid = pos.current[ata::kRegLbaMid];
    regs.lbaHighHob = pos.previous[ata::kRegLbaHigh];
    regs.lbaHigh = pos.current[ata::kRegLbaHigh];
    regs.device = pos.current[ata::kRegDevice];
    regs.command = opcode;
    regs.devCtl = m_devCtl;
    pos.command.transfer = CommandTransfer(regs);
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
        PostCompletion(position, *ended);
        return;
    }
    if (transfer.direction == AtaDirection::kOut) {
        pos.data.resize(static_cast<std::size_t>(transfer.sectors) * ata::kSectorBytes);
        TransferStart(position, ata::kSectorBytes, &IdeChannel::DataOutBlockDone);
        return;
    }
    const AtaCompletion completion = pos.device->Complete(pos.command, pos.data);
    const std::size_t expected = transfer.direction == AtaDirection::kIn
                                     ? static_cast<std::size_t>(transfer.sectors) * ata::kSectorBytes
                                     : 0;
    pos.data.resize(std::min(pos.data.size() / ata::kSectorBytes * ata::kSectorBytes, expected));
    PostCompletion(position, completion,
                   pos.data.empty() ? AfterBusy::kFinish : AfterBusy::kStartDataIn);
}

void IdeChannel::PostCompletion(int position, const AtaCompletion& completion, AfterBusy next)
{
    Position& pos = m_positions[position];
    pos.completion = completion;
    if (completion.hangs) {
        pos.phase = Phase::kHung;
        Report(position, ata::kStatusBsy, pos.error, true);
        return;
    }
    BeginBusy(position, completion.busyMicros, next);
}

void IdeChannel::PostReset(int position, const AtaCompletion& completion)
{
    Position& pos = m_positions[position];
    pos.completion = completion;
    if (completion.hangs) {
        pos.phase = Phase::kHung;
        return;
    }
    BeginBusy(position, completion.busyMicros, AfterBusy::kResetDone);
}

void IdeChannel::BeginBusy(int position, uint64_t micros, AfterBusy next)
{
    Position& pos = m_positions[position];
    pos.phase = Phase::kBusy;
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
    pos.phase = pos.completion.drqAfterLastBlock ? Phase::kDrqStuck : Phase::kIdle;
    Report(position, StatusOf(position), pos.error, false);
}

void IdeChannel::Report(int position, uint8_t status, uint8_t error, bool hung)
{
    ++m_commandCount;
    if (m_observer) {
        m_observer(IdeCommandEvent{position, m_positions[position].command.regs, status, error,
                                   m_clock.NowMicros(), hung});
    }
}

// ---- data phase -----------------------------------------------------------

void IdeChannel::TransferStart(int position, uint32_t size, EndFunction end)
{
    Position& pos = m_positions[position];
    pos.blockEnd = pos.dataPos + size;
    pos.endFunction = end;
    pos.phase = end == &IdeChannel::DataInBlockDone ? Phase::kDataIn : Phase::kDataOut;
}

void IdeChannel::DataInBlockDone(int position)
{
    Position& pos = m_positions[position];
    if (pos.dataPos < pos.data.size()) {
        TransferStart(position, ata::kSectorBytes, &IdeChannel::DataInBlockDone);
        return;
    }
    pos.dataPos = 0;
    Finish(position);
}

void IdeChannel::DataOutBlockDone(int position)
{
    Position& pos = m_positions[position];
    if (pos.dataPos < pos.data.size()) {
        TransferStart(position, ata::kSectorBytes, &IdeChannel::DataOutBlockDone);
        return;
    }
    pos.dataPos = 0;
    PostCompletion(position, pos.device->Complete(pos.command, pos.data));
}

void IdeChannel::StepData(int position)
{
    Position& pos = m_positions[position];
    if (pos.dataPos == pos.blockEnd) {
        (this->*pos.endFunction)(position);
    }
}

uint8_t IdeChannel::ReadDataByte(Position& pos) { return pos.data[pos.dataPos++]; }

void IdeChannel::WriteDataByte(Position& pos, uint8_t value) { pos.data[pos.dataPos++] = value; }

uint16_t IdeChannel::ReadData16()
{
    Charge(kPortAccessMicros);
    const int responder = m_responder;
    if (responder < 0 || m_positions[responder].phase != Phase::kDataIn) {
        return kDataAllOnes;
    }
    Position& pos = m_positions[responder];
    const uint8_t low = ReadDataByte(pos);
    const uint8_t high = ReadDataByte(pos);
    StepData(responder);
    return static_cast<uint16_t>(high << 8 | low);
}

void IdeChannel::WriteData16(uint16_t value)
{
    Charge(kPortAccessMicros);
    const int responder = m_responder;
    if (responder < 0 || m_positions[responder].phase != Phase::kDataOut) {
        return;
    }
    Position& pos = m_positions[responder];
    WriteDataByte(pos, static_cast<uint8_t>(value));
    WriteDataByte(pos, static_cast<uint8_t>(value >> 8));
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

void IdeChannel::ReadDataDwords(uint32_t* dst, uint32_t count)
{
    Charge(std::max<uint64_t>(kPortAccessMicros, uint64_t{count} * 4 / kPioBytesPerMicro));
    while (count > 0) {
        const int responder = m_responder;
        if (responder < 0 || m_positions[responder].phase != Phase::kDataIn) {
            std::fill_n(dst, count, 0xFFFFFFFFu);
            return;
        }
        Position& pos = m_positions[responder];
        const uint32_t dwords = std::min(count, (pos.blockEnd - pos.dataPos) / 4);
        if (dwords == 0) {
            *dst++ = ReadData32();
            --count;
            continue;
        }
        std::memcpy(dst, pos.data.data() + pos.dataPos, dwords * 4);
        pos.dataPos += dwords * 4;
        dst += dwords;
        count -= dwords;
        StepData(responder);
    }
}

void IdeChannel::WriteDataDwords(const uint32_t* src, uint32_t count)
{
    Charge(std::max<uint64_t>(kPortAccessMicros, uint64_t{count} * 4 / kPioBytesPerMicro));
    while (count > 0) {
        const int responder = m_responder;
        if (responder < 0 || m_positions[responder].phase != Phase::kDataOut) {
            return;
        }
        Position& pos = m_positions[responder];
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
        StepData(responder);
    }
}

}  // namespace sim
