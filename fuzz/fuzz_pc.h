// The application object on a simulated PC of one drive at the primary
// master, for the fuzz targets that drive an operation of HDVX against what
// a drive returns: no keys, virtual time, the transfer buffers held.
#pragma once

#include <memory>

#include "app/chdvx.h"
#include "consoles/headless_console.h"
#include "machines/sim/drive_config.h"
#include "machines/sim/sim_machine.h"

namespace fuzz {

// Input bytes taken from the front, zeros once they run out.
class ByteFeed {
public:
    ByteFeed(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // What is left, as it is.
    const uint8_t* Rest() const { return m_data + m_at; }
    std::size_t RestSize() const { return m_size - m_at; }

private:
    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

class FuzzPc {
public:
    explicit FuzzPc(const sim::DriveConfig& drive);
    ~FuzzPc();
    FuzzPc(const FuzzPc&) = delete;
    FuzzPc& operator=(const FuzzPc&) = delete;

    sim::SimDrive& Drive() const;

    sim::SimMachine machine;
    consoles::HeadlessConsole console;
    std::unique_ptr<CHdvx> app;
};

// A KORVANE drive of a model in no family that needs refinement.
sim::DriveConfig KorvaneDrive();

}  // namespace fuzz
