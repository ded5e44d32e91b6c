// The find-class service over a fake configuration space: the order of a
// PCI BIOS walk, multi-function devices and single-function aliases.
#include "machines/linux/pci_class_finder.h"

#include <map>
#include <tuple>

#include <gtest/gtest.h>

namespace {

// The class code has 24 bits: base class, subclass and programming interface.
struct FakeFunction {
    uint32_t classCode;
    bool multiFunction;
};

using Address = std::tuple<uint8_t, uint8_t, uint8_t>;

// A single-function device answers at every function number with the data
// of function 0, as many real ones do.
class FakeConfigSpace {
public:
    void Add(uint8_t bus, uint8_t device, uint8_t function, FakeFunction data)
    {
        m_functions[{bus, device, function}] = data;
    }

    void AddAliased(uint8_t bus, uint8_t device, FakeFunction data)
    {
        for (uint8_t function = 0; function < 8; ++function) {
            Add(bus, device, function, data);
        }
    }

    // Answers by register offset as configuration space does. An absent function reads as all
    // ones, which a walk sees as the vendor id 0xFFFF.
    uint32_t Read(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg)
    {
        // Counts reads of absent functions too, so that any second walk would show in the total.
        ++reads;
        const auto found = m_functions.find({bus, device, function});
        if (found == m_functions.end()) {
            return 0xFFFFFFFF;
        }
        switch (reg) {
        case 0x00:
            return 0x70108086;
        case 0x08:
            // The class code fills the upper three bytes above the revision: 0x010180 reads as
            // 0x01018001.
            return found->second.classCode << 8 | 0x01;
        case 0x0C:
            // The header type is the third byte of this register, and its top bit marks a
            // multi-function device.
            return found->second.multiFunction ? 0x00800000 : 0x00000000;
        default:
            return 0;
        }
    }

    int reads = 0;

private:
    std::map<Address, FakeFunction> m_functions;
};

class PciClassFinderTest : public ::testing::Test {
protected:
    // The callback captures this and reads m_space, so the fixture must stay in place while the
    // finder is used.
    PciClassFinderTest()
        : m_finder(
              [this](uint8_t b, uint8_t d, uint8_t f, uint8_t r) { return m_space.Read(b, d, f, r); })
    {
        m_space.Add(0, 1, 0, {0x060100, true});
        m_space.Add(0, 1, 1, {0x010180, true});
        m_space.Add(0, 1, 3, {0x068000, true});
        m_space.AddAliased(0, 5, {0x01018A, false});
        // Bus 1 has no devices, so finding this function shows that the walk does not stop at an
        // empty bus.
        m_space.Add(2, 0, 0, {0x010180, false});
        m_space.Add(0, 31, 2, {0x010180, true});
        m_space.Add(0, 31, 0, {0x060100, true});
    }

    FakeConfigSpace m_space;
    linuxpc::PciClassFinder m_finder;
};

// The index counts from 0 among the functions of one class. busDevFn holds the bus in its high
// byte, the device in bits 7 to 3 and the function in bits 2 to 0: device 31, function 2 on bus 0
// is 31 * 8 + 2 = 0xFA.
struct FindCase {
    uint32_t classCode;
    uint16_t index;
    uint8_t status;
    uint16_t busDevFn;
};

TEST_F(PciClassFinderTest, FindsFunctionsInBusDeviceFunctionOrder)
{
    // All 24 bits of the class must match: device 5, with 0x01018A, lies between the first two
    // matches for 0x010180 but is not counted among them.
    const FindCase cases[] = {
        {0x010180, 0, linuxpc::kPciSuccessful, 0x0009},
        {0x010180, 1, linuxpc::kPciSuccessful, 0x00FA},
        {0x010180, 2, linuxpc::kPciSuccessful, 0x0200},
        {0x010180, 3, linuxpc::kPciDeviceNotFound, 0},
        // The aliases of a single-function device are not functions.
        {0x01018A, 0, linuxpc::kPciSuccessful, 0x0028},
        {0x01018A, 1, linuxpc::kPciDeviceNotFound, 0},
        {0x060100, 1, linuxpc::kPciSuccessful, 0x00F8},
        {0x010601, 0, linuxpc::kPciDeviceNotFound, 0},
    };
    for (const FindCase& c : cases) {
        const platform::PciFindResult result = m_finder.Find(c.classCode, c.index);
        EXPECT_EQ(result.status, c.status) << std::hex << c.classCode << " index " << c.index;
        EXPECT_EQ(result.busDevFn, c.busDevFn) << std::hex << c.classCode << " index " << c.index;
    }
}

TEST_F(PciClassFinderTest, WalksConfigurationSpaceOnce)
{
    m_finder.Find(0x010180, 0);
    // The first lookup pays for the walk. A class that is not there and a later index must then
    // both be answered without another read.
    const int afterFirst = m_space.reads;
    m_finder.Find(0x018000, 0);
    m_finder.Find(0x010180, 2);
    EXPECT_EQ(m_space.reads, afterFirst);
}

TEST(EnumerateFunctionsTest, AbsentFunctionZeroHidesTheDevice)
{
    FakeConfigSpace space;
    // Function 1 would answer if asked, but with nothing at function 0 the device counts as
    // absent.
    space.Add(0, 4, 1, {0x010180, true});
    const auto found = linuxpc::EnumerateFunctions(
        [&space](uint8_t b, uint8_t d, uint8_t f, uint8_t r) { return space.Read(b, d, f, r); });
    EXPECT_TRUE(found.empty());
}

}  // namespace
