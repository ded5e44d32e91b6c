/*
 * Notes each port access and then hands it to the target machine, so the record keeps the order of
 * the calls while the caller gets the target's own results.
 */
#include "bench/port_recorder.h"

namespace bench {

uint8_t RecordingMachine::InByte(uint16_t port)
{
    // The value of a read is noted as 0, since a replay needs only its kind and port.
    Note(PortAccess::kIn8, port, 0);
    return Target().InByte(port);
}

uint16_t RecordingMachine::InWord(uint16_t port)
{
    Note(PortAccess::kIn16, port, 0);
    return Target().InWord(port);
}

uint32_t RecordingMachine::InDword(uint16_t port)
{
    Note(PortAccess::kIn32, port, 0);
    return Target().InDword(port);
}

void RecordingMachine::OutByte(uint16_t port, uint8_t value)
{
    Note(PortAccess::kOut8, port, value);
    Target().OutByte(port, value);
}

void RecordingMachine::OutWord(uint16_t port, uint16_t value)
{
    Note(PortAccess::kOut16, port, value);
    Target().OutWord(port, value);
}

void RecordingMachine::OutDword(uint16_t port, uint32_t value)
{
    Note(PortAccess::kOut32, port, value);
    Target().OutDword(port, value);
}

void RecordingMachine::InsDwords(uint16_t port, uint32_t* dest, uint32_t count)
{
    // The count is noted and not the data, which lets a replay move as many doublewords.
    Note(PortAccess::kIns, port, count);
    Target().InsDwords(port, dest, count);
}

void RecordingMachine::OutsDwords(uint16_t port, const uint32_t* src, uint32_t count)
{
    Note(PortAccess::kOuts, port, count);
    Target().OutsDwords(port, src, count);
}

}  // namespace bench
