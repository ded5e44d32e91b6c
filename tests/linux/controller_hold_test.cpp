// Kernel drivers kept off the controllers for the length of a run, on a
// sysfs tree made for each case: which controllers are held, what is written
// back, and that a signal ending the process writes it back too.
#include "machines/linux/controller_hold.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// What driver_override reads while a controller is held, line break included. The kernel binds a
// PCI device that has an override only to the driver it names.
const std::string kHeld = std::string(linuxpc::kHoldingOverride) + "\n";

// The four devices differ in what decides a hold: a free IDE controller (class 0x0101), an AHCI
// controller bound to a driver, a network card, and a free RAID controller (0x0104) whose override
// already names a driver.
class ControllerHoldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep runs side by side apart; remove_all clears what
        // an earlier process with the same id may have left.
        m_root = fs::temp_directory_path() /
                 ("hdvx_hold_" + std::to_string(getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        m_paths.pciDevices = (m_root / "devices").string();
        AddDevice("0000:00:01.1", "0x010180", "", "(null)\n");
        AddDevice("0000:00:02.0", "0x010601", "ahci", "(null)\n");
        AddDevice("0000:00:03.0", "0x020000", "", "(null)\n");
        AddDevice("0000:00:04.0", "0x010400", "", "vfio-pci\n");
    }

    void TearDown() override
    {
        // ReleaseControllers takes no paths, so the hold outlives the fixture unless it is given
        // up here, while the files it writes to still exist.
        linuxpc::ReleaseControllers();
        fs::remove_all(m_root);
    }

    void AddDevice(const std::string& address, const std::string& classCode, const std::string& driver,
                   const std::string& override)
    {
        const fs::path dir = m_root / "devices" / address;
        fs::create_directories(dir);
        std::ofstream(dir / "class") << classCode << "\n";
        // An empty override makes no driver_override file at all, unlike "(null)", which is how
        // the kernel shows that none is set.
        if (!override.empty()) {
            std::ofstream(dir / "driver_override") << override;
        }
        if (!driver.empty()) {
            // The link dangles, as no driver folder is made in this tree; its target still carries
            // the driver's name.
            fs::create_directory_symlink("../../../bus/pci/drivers/" + driver, dir / "driver");
        }
    }

    std::string Override(const std::string& address) const
    {
        std::ifstream file(m_root / "devices" / address / "driver_override");
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    fs::path m_root;
    linuxpc::GuardPaths m_paths;
};

// Controllers a driver drives already are the port check's to refuse; other
// devices are none of hdvx's business. A lone line break clears an override.
TEST_F(ControllerHoldTest, FreeStorageControllersAreHeldAndGivenBackAsTheyWere)
{
    ASSERT_EQ(linuxpc::HoldControllers(m_paths), "");
    EXPECT_EQ(Override("0000:00:01.1"), kHeld);
    EXPECT_EQ(Override("0000:00:04.0"), kHeld);
    EXPECT_EQ(Override("0000:00:02.0"), "(null)\n") << "bound to ahci";
    EXPECT_EQ(Override("0000:00:03.0"), "(null)\n") << "not a storage controller";

    linuxpc::ReleaseControllers();
    EXPECT_EQ(Override("0000:00:01.1"), "\n");
    EXPECT_EQ(Override("0000:00:04.0"), "vfio-pci\n");
    linuxpc::ReleaseControllers();
    EXPECT_EQ(Override("0000:00:04.0"), "vfio-pci\n") << "a second release writes nothing";
}

TEST_F(ControllerHoldTest, AControllerThatCannotBeHeldRefusesTheRunAndReleasesTheRest)
{
    // Without a driver_override file this controller cannot be held.
    AddDevice("0000:00:05.0", "0x010180", "", "");
    const std::string refusal = linuxpc::HoldControllers(m_paths);
    EXPECT_NE(refusal.find("cannot keep kernel drivers off the controller 0000:00:05.0"),
              std::string::npos)
        << refusal;
    // A bare line break where "(null)" stood shows that this controller was written back after the
    // refusal.
    EXPECT_EQ(Override("0000:00:01.1"), "\n");
    EXPECT_EQ(Override("0000:00:04.0"), "vfio-pci\n");
}

TEST_F(ControllerHoldTest, ASignalThatEndsTheRunGivesTheControllersBack)
{
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        // The statement runs in a child process, but the tree is on disk, so the parent can read
        // what the child wrote back while dying. KilledBySignal also requires the signal itself to
        // end the child: a handler that called exit would fail, and so does the _exit(0) reached
        // when the hold did not work.
        EXPECT_EXIT(
            {
                if (linuxpc::HoldControllers(m_paths).empty() && Override("0000:00:01.1") == kHeld) {
                    raise(signalNumber);
                }
                _exit(0);
            },
            ::testing::KilledBySignal(signalNumber), "")
            << "signal " << signalNumber;
        EXPECT_EQ(Override("0000:00:01.1"), "\n") << "signal " << signalNumber;
        EXPECT_EQ(Override("0000:00:04.0"), "vfio-pci\n") << "signal " << signalNumber;
        // Restores the starting text, so that the next signal's check for a bare line break cannot
        // pass on this round's result.
        std::ofstream(m_root / "devices/0000:00:01.1/driver_override") << "(null)\n";
    }
}

}  // namespace
