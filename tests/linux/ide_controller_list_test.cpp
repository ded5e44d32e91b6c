// The IDE controllers a report names, from a sysfs tree built here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "machines/linux/ide_controller_list.h"
#include "tests/support/temp_dir.h"

namespace {

// Makes one PCI function's folder with the three sysfs files, each ending in a line break as the
// kernel's do.
void AddFunction(const std::string& devices, const std::string& address, const std::string& pciClass,
                 const std::string& vendor, const std::string& device)
{
    const std::filesystem::path dir = std::filesystem::path(devices) / address;
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "class") << pciClass << "\n";
    std::ofstream(dir / "vendor") << vendor << "\n";
    std::ofstream(dir / "device") << device << "\n";
}

TEST(ListIdeControllers, TheIdeFunctionsInAddressOrder)
{
    support::TempDir dir("hdvx-sysfs");
    const std::string devices = dir.Path("devices");
    // Created out of address order, so the expected order is not that of creation. Class 0x0101 is
    // IDE whatever the last byte holds, 0x8f or 0x80 here; 0x0300 is a display and 0x0106 a SATA
    // controller.
    AddFunction(devices, "0000:00:1f.2", "0x01018f", "0x8086", "0x2820");
    AddFunction(devices, "0000:00:01.1", "0x010180", "0x8086", "0x7010");
    AddFunction(devices, "0000:00:02.0", "0x030000", "0x1234", "0x1111");
    AddFunction(devices, "0000:00:03.0", "0x010601", "0x8086", "0x2922");

    const std::vector<linuxpc::IdeController> found = linuxpc::ListIdeControllers(devices);
    ASSERT_EQ(found.size(), 2u) << "the display and the AHCI controller are no IDE controllers";
    EXPECT_EQ(found[0].address, "0000:00:01.1");
    // The ids stay text, with their 0x prefix but without the file's line break.
    EXPECT_EQ(found[0].vendorId, "0x8086");
    EXPECT_EQ(found[0].deviceId, "0x7010");
    EXPECT_EQ(found[1].address, "0000:00:1f.2");
    // A folder that does not exist gives an empty list.
    EXPECT_TRUE(linuxpc::ListIdeControllers(dir.Path("missing")).empty());
}

}  // namespace
