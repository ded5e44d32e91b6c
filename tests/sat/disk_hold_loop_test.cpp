// The hold on a real disk: a loop device over an image file (never a host
// disk), described to hdvx-sat by a /sys built for the test as a disk with a
// SCSI device behind it, so that the kernel's own rules for exclusive opens,
// mounts and mount namespaces are what the test exercises.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "machines/sat/device_opening.h"
#include "machines/sat/disk_hold.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// An upper limit for the wait on the child's mount, so that a hanging command cannot block the
// test run for good.
constexpr auto kNamespaceWait = std::chrono::seconds(30);

// Gives the command's exit code, or -1 when it did not exit normally, so a comparison with 0
// covers both kinds of failure.
int Shell(const std::string& command)
{
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The exit code is dropped, so callers must judge by the text; a pipe that cannot be opened gives
// an empty string. Trailing newlines go, because the result is pasted into further commands.
std::string ShellOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
        pclose(pipe);
    }
    while (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
}

// Each test gets its own image, loop device and /sys tree. GoogleTest calls TearDown even after a
// skip in SetUp, so the members must show at any point how far the setup came.
class LoopDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0) {
            GTEST_SKIP() << "loop devices need root";
        }
        m_dir = std::make_unique<support::TempDir>("hdvx_loop_disk");
        const std::string image = m_dir->Path("disk.img");
        std::ofstream(image).close();
        // The image needs its size, 8 MiB, before losetup runs, because the loop device takes its
        // size from the file.
        fs::resize_file(image, 8 << 20);
        m_loop = ShellOutput("losetup --find --show " + image);
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test; empty output fails it too.
        if (m_loop.rfind("/dev/loop", 0) != 0) {
            GTEST_SKIP() << "no loop device can be set up here (losetup --find --show failed)";
        }
        if (Shell("mkfs.ext2 -q " + m_loop) != 0) {
            GTEST_SKIP() << "mkfs.ext2 (e2fsprogs) cannot make a file system on " << m_loop;
        }
        m_name = fs::path(m_loop).filename().string();
        fs::create_directory(m_dir->Path("mnt"));
        DescribeAsScsiDisk();
    }

    void TearDown() override
    {
        // The process goes first, because its mount keeps the loop device in use. The namespace
        // and its mount end with its last process, and waitpid makes sure that process is gone.
        if (m_namespacePid > 0) {
            kill(m_namespacePid, SIGKILL);
            waitpid(m_namespacePid, nullptr, 0);
        }
        // A loop name is only set after the temporary directory was made, so the directory pointer
        // is valid inside this block.
        if (!m_loop.empty()) {
            // The unmount has to come before the detach; when nothing is mounted it fails without
            // effect, and the result is ignored.
            Shell("umount " + m_dir->Path("mnt"));
            Shell("losetup -d " + m_loop);
        }
    }

    // /sys/block/NAME/dev with the real number, and the disk's directory
    // with a SCSI device behind it.
    void DescribeAsScsiDisk()
    {
        struct stat info {};
        ASSERT_EQ(stat(m_loop.c_str(), &info), 0);
        // The real major and minor numbers are needed, because the disk is looked up in the built
        // /sys by the number of the opened node.
        const std::string number =
            std::to_string(major(info.st_rdev)) + ":" + std::to_string(minor(info.st_rdev));
        const fs::path sys = m_dir->Path("sys");
        const fs::path scsi = sys / "devices/host0/target0:0:0/0:0:0:0";
        const fs::path disk = scsi / "block" / m_name;
        // The holders directory stays empty, so a refusal in these tests cannot come from a listed
        // holder.
        fs::create_directories(disk / "holders");
        fs::create_directories(sys / "bus/scsi");
        // This link and the next give the disk a device whose subsystem is SCSI, which a real loop
        // device does not have.
        fs::create_directory_symlink(sys / "bus/scsi", scsi / "subsystem");
        fs::create_directory_symlink(scsi, disk / "device");
        std::ofstream(disk / "dev") << number << "\n";
        fs::create_directories(sys / "dev/block");
        fs::create_directories(sys / "block");
        fs::create_directory_symlink(disk, sys / "dev/block" / number);
        fs::create_directory_symlink(disk, sys / "block" / m_name);
        // Only the /sys root is replaced; the other paths keep their defaults.
        m_paths.sysRoot = sys.string();
    }

    bool Mount() { return Shell("mount " + m_loop + " " + m_dir->Path("mnt")) == 0; }

    // A mount that only another mount namespace sees, alive until TearDown.
    bool MountInAnotherNamespace()
    {
        const std::string ready = m_dir->Path("ready");
        m_namespacePid = fork();
        if (m_namespacePid == 0) {
            // The ready file is touched only after the mount succeeded, so its presence proves the
            // mount. Through the exec calls, sleep keeps the process id that fork returned, and
            // killing that id ends the namespace.
            const std::string script = "mount " + m_loop + " " + m_dir->Path("mnt") + " && touch " +
                                       ready + " && exec sleep 600";
            // Private propagation keeps the mount from spreading back to the namespace of the
            // test.
            execlp("unshare", "unshare", "--mount", "--propagation", "private", "sh", "-c",
                   script.c_str(), static_cast<char*>(nullptr));
            // Reached only when unshare could not be started. _exit leaves the child without
            // running the exit handlers it copied from the test program.
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + kNamespaceWait;
        while (!fs::exists(ready) && std::chrono::steady_clock::now() < deadline) {
            // A child that ends before the file appears has failed. It has been reaped by this
            // call, so the id is cleared lest TearDown signal a process that has since been given
            // the same number.
            if (waitpid(m_namespacePid, nullptr, WNOHANG) == m_namespacePid) {
                m_namespacePid = 0;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // One last look covers a file that appeared just as the time ran out. On false, the child
        // still runs and is left to TearDown.
        return fs::exists(ready);
    }

    std::unique_ptr<support::TempDir> m_dir;
    std::string m_loop;
    std::string m_name;
    // 0 means no child to end; the test for a positive value in TearDown also matters because kill
    // with -1 would signal far more than one process.
    pid_t m_namespacePid = 0;
    sat::SystemPaths m_paths;
};

TEST_F(LoopDisk, AHeldDiskCannotBeMountedUntilItIsReleased)
{
    sat::HoldAttempt attempt = sat::HoldDisk(m_name, m_paths);
    ASSERT_TRUE(attempt.hold.Holds()) << attempt.error;
    EXPECT_FALSE(Mount()) << "mounted while held";

    // Assigning an empty hold gives up the old one; without this step the mount below would be
    // refused like the one above.
    attempt.hold = sat::DiskHold();
    EXPECT_TRUE(Mount());
    EXPECT_TRUE(sat::HoldDisk(m_name, m_paths).busy) << "a mounted disk cannot be held";
}

TEST_F(LoopDisk, AMountInAnotherNamespaceIsRefused)
{
    if (!MountInAnotherNamespace()) {
        GTEST_SKIP() << "unshare --mount cannot make a mount namespace here";
    }
    // The precondition is that this namespace's table does not show the mount. Otherwise the
    // refusal could come from reading the table and would prove nothing about the kernel's answer.
    std::ifstream mounts(m_paths.mounts);
    const std::string ours((std::istreambuf_iterator<char>(mounts)), std::istreambuf_iterator<char>());
    ASSERT_EQ(ours.find(m_loop), std::string::npos) << "the mount shows in this namespace too";

    sat::SatOptions options;
    const sat::OpenedDevice refused = sat::OpenDevice(m_loop, options, m_paths);
    EXPECT_NE(refused.error.find(m_loop + ": in use: the kernel reports the disk held"),
              std::string::npos)
        << refused.error;

    // Accepting the risk lifts the refusal but cannot win the hold, since the other mount still
    // has the disk. Only the words "in use" are ruled out, because opening a loop device may fail
    // for other reasons.
    options.allowMounted = true;
    const sat::OpenedDevice accepted = sat::OpenDevice(m_loop, options, m_paths);
    EXPECT_EQ(accepted.error.find("in use"), std::string::npos) << accepted.error;
    EXPECT_FALSE(accepted.hold.Holds());
}

TEST_F(LoopDisk, AStackedDeviceIsRefusedNamingTheDiskBelow)
{
    if (!fs::exists("/dev/mapper/control") || Shell("command -v dmsetup") != 0) {
        GTEST_SKIP() << "the kernel has no device-mapper driver here (no /dev/mapper/control) or "
                        "dmsetup is missing";
    }
    // The process id keeps the names of test runs side by side apart.
    const std::string name = "hdvx-test-" + std::to_string(getpid());
    // The size is in 512-byte sectors, the unit of device-mapper tables: 8 MiB gives 16384, so the
    // table maps the whole loop device from sector 0.
    const std::string sectors = ShellOutput("blockdev --getsz " + m_loop);
    ASSERT_EQ(Shell("dmsetup create " + name + " --table '0 " + sectors + " linear " + m_loop + " 0'"),
              0);
    struct stat info {};
    const std::string node = "/dev/mapper/" + name;
    const bool found = stat(node.c_str(), &info) == 0;
    // The mapped device is looked up in the real /sys, where the kernel lists what it is stacked
    // on; the hold below uses the built one, which describes the loop device as a disk.
    const sat::DiskIdentity identity = sat::IdentifyDisk(
        sat::DeviceNode{node, sat::NodeKind::kBlock, major(info.st_rdev), minor(info.st_rdev)},
        sat::SystemPaths{});
    const bool busy = sat::HoldDisk(m_name, m_paths).busy;
    // All answers are collected before the mapping is removed, and the checks come after it. A
    // check that stopped the test earlier would leave the mapping behind and keep the loop device
    // busy in TearDown.
    Shell("dmsetup remove " + name);
    ASSERT_TRUE(found);
    EXPECT_NE(identity.error.find("a device stacked on " + m_loop), std::string::npos) << identity.error;
    EXPECT_TRUE(busy) << "a disk under a device-mapper device cannot be held";
}

}  // namespace
