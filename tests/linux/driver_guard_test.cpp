// The refusal to drive ports that a kernel driver drives, on /proc/ioports
// tables read in a QEMU guest and a sysfs tree made for each case.
#include "machines/linux/driver_guard.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

#ifndef HDVX_LINUX_FIXTURES
#define HDVX_LINUX_FIXTURES ""
#endif

namespace fs = std::filesystem;

struct SysfsDevice {
    std::string address;
    std::string classCode;
    // Empty: no driver bound.
    std::string driver;
};

class DriverGuardTest : public ::testing::Test {
protected:
    // A folder of its own per test, whatever the test's name holds ("/" in
    // a parameterised one), removed whole at its end.
    void SetUp() override
    {
        m_dir = std::make_unique<support::TempDir>("hdvx-guard");
        ASSERT_FALSE(m_dir->Path().empty());
        m_root = m_dir->Path();
        fs::create_directories(m_root / "devices");
        m_paths.pciDevices = (m_root / "devices").string();
    }

    void TearDown() override { m_dir.reset(); }

    void UseFixture(const std::string& name)
    {
        m_paths.ioports = std::string(HDVX_LINUX_FIXTURES) + "/" + name;
    }

    void UseTable(const std::string& text)
    {
        m_paths.ioports = (m_root / "ioports").string();
        std::ofstream(m_paths.ioports) << text;
    }

    void AddDevices(const std::vector<SysfsDevice>& devices)
    {
        for (const SysfsDevice& device : devices) {
            const fs::path dir = m_root / "devices" / device.address;
            fs::create_directories(dir);
            std::ofstream(dir / "class") << device.classCode << "\n";
            if (!device.driver.empty()) {
                fs::create_directory_symlink("../../../bus/pci/drivers/" + device.driver,
                                             dir / "driver");
            }
        }
    }

    std::unique_ptr<support::TempDir> m_dir;
    fs::path m_root;
    linuxpc::GuardPaths m_paths;
};

const std::vector<SysfsDevice> kQemuFree = {
    {"0000:00:01.1", "0x010180", ""},
    {"0000:00:01.3", "0x068000", "piix4_smbus"},
};

const std::vector<SysfsDevice> kQemuAtaPiix = {
    {"0000:00:01.1", "0x010180", "ata_piix"},
    {"0000:00:01.3", "0x068000", "piix4_smbus"},
};

TEST_F(DriverGuardTest, LegacyRangesOwnedByTheControllerAloneAreFree)
{
    UseFixture("ioports_qemu_no_driver.txt");
    AddDevices(kQemuFree);
    const linuxpc::GuardVerdict verdict = linuxpc::CheckPortsFree(m_paths);
    EXPECT_FALSE(verdict.claim.has_value());
    EXPECT_TRUE(verdict.unreadable.empty());
    EXPECT_EQ(linuxpc::RefusalText(verdict), "");
}

TEST_F(DriverGuardTest, BoundAtaPiixIsNamedWithItsControllerAndPorts)
{
    UseFixture("ioports_qemu_ata_piix.txt");
    AddDevices(kQemuAtaPiix);
    const linuxpc::GuardVerdict verdict = linuxpc::CheckPortsFree(m_paths);
    ASSERT_TRUE(verdict.claim.has_value());
    EXPECT_EQ(verdict.claim->driver, "ata_piix");
    EXPECT_EQ(verdict.claim->device, "0000:00:01.1");
    EXPECT_EQ(verdict.claim->first, 0x170u);
    EXPECT_EQ(verdict.claim->last, 0x177u);
    const std::string text = linuxpc::RefusalText(verdict);
    EXPECT_NE(text.find("the kernel driver ata_piix is bound to the ATA controller 0000:00:01.1"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("echo 0000:00:01.1 > /sys/bus/pci/drivers/ata_piix/unbind"), std::string::npos)
        << text;
}

// The driver link names the driver when the table's name differs from it.
TEST_F(DriverGuardTest, DriverLinkGivesTheDriverName)
{
    UseTable(
        "0000-0cf7 : PCI Bus 0000:00\n"
        "  01f0-01f7 : 0000:00:1f.1\n"
        "    01f0-01f7 : libata-legacy\n");
    AddDevices({{"0000:00:1f.1", "0x01018a", "pata_via"}});
    const linuxpc::GuardVerdict verdict = linuxpc::CheckPortsFree(m_paths);
    ASSERT_TRUE(verdict.claim.has_value());
    EXPECT_EQ(verdict.claim->driver, "pata_via");
    EXPECT_EQ(verdict.claim->device, "0000:00:1f.1");
}

struct TableCase {
    const char* name;
    const char* table;
    std::vector<SysfsDevice> devices;
    // Empty: the ports are free.
    const char* driver;
    const char* device;
};

class DriverGuardTableTest : public DriverGuardTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(DriverGuardTableTest, DecidesByWhoDrivesTheRange)
{
    const TableCase& c = GetParam();
    UseTable(c.table);
    AddDevices(c.devices);
    const linuxpc::GuardVerdict verdict = linuxpc::CheckPortsFree(m_paths);
    if (std::string(c.driver).empty()) {
        EXPECT_FALSE(verdict.claim.has_value()) << verdict.claim->driver;
        return;
    }
    ASSERT_TRUE(verdict.claim.has_value());
    EXPECT_EQ(verdict.claim->driver, c.driver);
    EXPECT_EQ(verdict.claim->device, c.device);
    EXPECT_NE(linuxpc::RefusalText(verdict).find(c.driver), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, DriverGuardTableTest,
    ::testing::Values(
        // A legacy driver takes the primary channel without a PCI device.
        TableCase{"LegacyDriverWithoutDevice",
                  "0000-0cf7 : PCI Bus 0000:00\n  01f0-01f7 : pata_legacy\n  03f6-03f6 : pata_legacy\n",
                  {},
                  "pata_legacy",
                  ""},
        // Only the secondary control port is taken.
        TableCase{"SecondaryControlPortOnly",
                  "0000-0cf7 : PCI Bus 0000:00\n  0376-0376 : ide1\n",
                  {},
                  "ide1",
                  ""},
        // A native-mode controller's command block in its BAR.
        TableCase{
            "NativeModeBar",
            "0d00-ffff : PCI Bus 0000:00\n  d000-d007 : 0000:00:0d.0\n    d000-d007 : pata_sil680\n",
            {{"0000:00:0d.0", "0x01018f", "pata_sil680"}},
            "pata_sil680",
            "0000:00:0d.0"},
        // A network card's I/O BAR under its driver is none of HDVX's business.
        TableCase{"OtherDeviceClass",
                  "0d00-ffff : PCI Bus 0000:00\n  c000-c03f : 0000:00:03.0\n    c000-c03f : e1000\n",
                  {{"0000:00:03.0", "0x020000", "e1000"}},
                  "",
                  ""},
        // A bound controller that did not take the ranges HDVX uses (the
        // kernel lists no nested line) is not refused.
        TableCase{"LinkWithoutClaim",
                  "0000-0cf7 : PCI Bus 0000:00\n  01f0-01f7 : 0000:00:01.1\n",
                  {{"0000:00:01.1", "0x010180", "ata_piix"}},
                  "",
                  ""},
        // Reservations of the system board are no driver.
        TableCase{"Reservations",
                  "0000-0cf7 : PCI Bus 0000:00\n  0170-0177 : pnp 00:05\n  01f0-01f7 : reserved\n",
                  {},
                  "",
                  ""}),
    [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

TEST_F(DriverGuardTest, UnreadableTableRefusesToStart)
{
    m_paths.ioports = (m_root / "missing").string();
    const linuxpc::GuardVerdict verdict = linuxpc::CheckPortsFree(m_paths);
    EXPECT_EQ(verdict.unreadable, m_paths.ioports);
    EXPECT_NE(linuxpc::RefusalText(verdict).find("cannot read " + m_paths.ioports), std::string::npos);
}

}  // namespace
