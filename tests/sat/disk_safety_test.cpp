// What a DEVICE is and whether the system uses it, read from a /proc and
// /sys built for the test: a SCSI disk with two partitions and its sg node.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "machines/sat/device_opening.h"
#include "machines/sat/disk_safety.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The constructor builds a fresh tree for each test and points the paths at it, so no test reads
// the machine's own /sys, mounts or swaps. Tests then add holders or rewrite the tables to create
// the use they need.
class FakeSystem : public ::testing::Test {
protected:
    FakeSystem()
    {
        // A directory of its own, so that runs side by side (two builds, two
        // checkouts) never build their trees in the same place.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::string pattern =
            (fs::path(::testing::TempDir()) / ("sat_sys_" + test + "_XXXXXX")).string();
        // mkdtemp replaces the six X in place, so the string must be writable and holds the real
        // name afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            // An exception is used because GoogleTest's ASSERT macros cannot be used in a
            // constructor.
            throw std::runtime_error("cannot make a directory from " + pattern);
        }
        root = pattern;
        const fs::path scsi = root / "sys/devices/pci0000:00/host0/target0:0:0/0:0:0:0";
        disk = scsi / "block/sdzz";
        fs::create_directories(disk / "holders");
        for (const char* part : {"sdzz1", "sdzz2"}) {
            fs::create_directories(disk / part / "holders");
            // The file named "partition" sets these directories apart from others below the disk,
            // such as holders. Both files hold 1; the tests compare names, not partition numbers.
            Write(disk / part / "partition", "1\n");
        }
        fs::create_directories(root / "sys/bus/scsi");
        fs::create_directory_symlink(root / "sys/bus/scsi", scsi / "subsystem");
        fs::create_directory_symlink(scsi, disk / "device");
        fs::create_directories(scsi / "scsi_generic/sg9");
        // The way from an sg node to its disk runs through this link: sg9 leads to the SCSI
        // device, and the block directory there names sdzz.
        fs::create_directory_symlink(scsi, scsi / "scsi_generic/sg9/device");
        // This SCSI device has no block directory, so sg8 is a valid generic node without a disk
        // name.
        const fs::path lonely = root / "sys/devices/pci0000:00/host1/target1:0:0/1:0:0:0";
        fs::create_directories(lonely / "scsi_generic/sg8");
        fs::create_directory_symlink(lonely, lonely / "scsi_generic/sg8/device");
        // A character device with no SCSI device behind it, which must be refused although its
        // number is listed.
        fs::create_directories(root / "sys/devices/virtual/misc/hdvxtest");
        fs::create_directories(root / "sys/dev/block");
        fs::create_directories(root / "sys/dev/char");
        fs::create_directories(root / "sys/block");
        // Nodes are found by type and number, so each device that a test identifies needs a link
        // here; leaving out 65:0 is what makes /dev/sdq unknown.
        fs::create_directory_symlink(disk, root / "sys/dev/block/8:0");
        fs::create_directory_symlink(disk / "sdzz1", root / "sys/dev/block/8:1");
        fs::create_directory_symlink(scsi / "scsi_generic/sg9", root / "sys/dev/char/21:9");
        fs::create_directory_symlink(lonely / "scsi_generic/sg8", root / "sys/dev/char/21:8");
        fs::create_directory_symlink(root / "sys/devices/virtual/misc/hdvxtest",
                                     root / "sys/dev/char/10:1");
        fs::create_directory_symlink(disk, root / "sys/block/sdzz");
        // Device mapper over a partition of the disk, and over that; a loop disk.
        const fs::path virtualBlock = root / "sys/devices/virtual/block";
        fs::create_directories(virtualBlock / "dm-0/slaves");
        // The chain dm-1, dm-0, sdzz2 tests that stacking is followed through more than one layer
        // and from the partition up to its whole disk, sdzz.
        fs::create_directory_symlink(disk / "sdzz2", virtualBlock / "dm-0/slaves/sdzz2");
        fs::create_directories(virtualBlock / "dm-1/slaves");
        fs::create_directory_symlink(virtualBlock / "dm-0", virtualBlock / "dm-1/slaves/dm-0");
        // An empty slaves directory: the loop disk stands on nothing, so its refusal must not name
        // a disk below.
        fs::create_directories(virtualBlock / "loop3/slaves");
        fs::create_directory_symlink(virtualBlock / "dm-0", root / "sys/dev/block/254:0");
        fs::create_directory_symlink(virtualBlock / "dm-1", root / "sys/dev/block/254:1");
        fs::create_directory_symlink(virtualBlock / "loop3", root / "sys/dev/block/7:3");
        paths.sysRoot = (root / "sys").string();
        paths.mounts = (root / "mounts").string();
        paths.swaps = (root / "swaps").string();
        // The tables start with near misses: sdzy1 belongs to another disk, and sdzz10 begins like
        // sdzz1 but is no partition in this tree. A search by prefix would wrongly report it.
        Write(paths.mounts,
              "proc /proc proc rw 0 0\n/dev/sdzy1 / ext4 rw 0 0\n/dev/sdzz10 /other ext4 rw 0 0\n");
        Write(paths.swaps, "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n");
    }

    // Symbolic links are removed as links and not followed, so the many links in the tree cannot
    // lead the deletion elsewhere.
    ~FakeSystem() override { fs::remove_all(root); }

    // Each call replaces the whole file. The temporary stream closes at the end of the statement,
    // so the text is complete before the next call reads it.
    static void Write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

    static sat::DeviceNode Node(const char* path, sat::NodeKind kind, unsigned major, unsigned minor)
    {
        return sat::DeviceNode{path, kind, major, minor};
    }

    fs::path root;
    fs::path disk;
    sat::SystemPaths paths;
};

TEST_F(FakeSystem, WholeDisksAndTheirGenericNodesAreAccepted)
{
    const struct {
        const char* name;
        sat::DeviceNode node;
        const char* disk;
    } cases[] = {
        {"whole disk", Node("/dev/sdzz", sat::NodeKind::kBlock, 8, 0), "sdzz"},
        {"its sg node", Node("/dev/sg9", sat::NodeKind::kCharacter, 21, 9), "sdzz"},
        {"sg node with no disk driver", Node("/dev/sg8", sat::NodeKind::kCharacter, 21, 8), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const sat::DiskIdentity identity = sat::IdentifyDisk(c.node, paths);
        // An empty error means accepted. The disk name can still be empty, as for sg8, so callers
        // must not take an empty name for a refusal.
        EXPECT_EQ(identity.error, "");
        EXPECT_EQ(identity.disk, c.disk);
    }
}

TEST_F(FakeSystem, OtherNodesAreRefusedWithTheReason)
{
    // Some cases give the full message, others only the part that matters. For both device-mapper
    // cases the message must name /dev/sdzz and not the partition or dm-0 in between.
    const struct {
        const char* name;
        sat::DeviceNode node;
        const char* says;
    } cases[] = {
        {"partition", Node("/dev/sdzz1", sat::NodeKind::kBlock, 8, 1),
         "/dev/sdzz1: is a partition, not a whole disk; give the disk itself (/dev/sdzz)"},
        {"other character device", Node("/dev/hdvxtest", sat::NodeKind::kCharacter, 10, 1),
         "/dev/hdvxtest: is neither a disk's block device nor a SCSI generic (sg) node; give a whole "
         "disk (/dev/sda, /dev/disk/by-id/...) or its sg node (/dev/sg0)"},
        {"regular file", Node("/tmp/disk.img", sat::NodeKind::kOther, 0, 0), "is not a device"},
        {"unknown block device", Node("/dev/sdq", sat::NodeKind::kBlock, 65, 0), "does not list"},
        {"device mapper on a partition", Node("/dev/dm-0", sat::NodeKind::kBlock, 254, 0),
         "/dev/dm-0: is not a disk with a SCSI device behind it but a device stacked on /dev/sdzz; give "
         "a whole disk"},
        {"device mapper on device mapper", Node("/dev/dm-1", sat::NodeKind::kBlock, 254, 1),
         "/dev/dm-1: is not a disk with a SCSI device behind it but a device stacked on /dev/sdzz;"},
        {"loop disk", Node("/dev/loop3", sat::NodeKind::kBlock, 7, 3),
         "/dev/loop3: is not a disk with a SCSI device behind it (SATA and USB disks have one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const sat::DiskIdentity identity = sat::IdentifyDisk(c.node, paths);
        EXPECT_NE(identity.error.find(c.says), std::string::npos) << identity.error;
        // A refusal leaves no disk name behind, so a partition's parent appears only in the
        // message and cannot be used by mistake.
        EXPECT_EQ(identity.disk, "");
    }
}

TEST_F(FakeSystem, MountsAndSwapOnTheDiskOrItsPartitionsAreFound)
{
    // The disk comes first and its partitions follow; the holders directory inside the disk is not
    // taken for a partition.
    EXPECT_EQ(sat::DiskAndPartitions("sdzz", paths),
              (std::vector<std::string>{"sdzz", "sdzz1", "sdzz2"}));
    EXPECT_TRUE(sat::FindMountedUses("sdzz", paths).empty());

    // The doubled backslash puts \040 into the file, which is how the kernel writes a space in a
    // mount path; the result must show "my data" with a real space.
    Write(paths.mounts, "/dev/sdzy1 / ext4 rw 0 0\n/dev/sdzz1 /mnt/my\\040data ext4 rw 0 0\n");
    Write(paths.swaps, "Filename Type Size Used Priority\n/dev/sdzz2 partition 1024 0 -2\n");
    // Mounts are listed before swap, and the comparison of whole vectors fixes that order.
    EXPECT_EQ(sat::FindMountedUses("sdzz", paths),
              (std::vector<std::string>{"/dev/sdzz1 on /mnt/my data", "/dev/sdzz2 as swap"}));

    // A file system directly on the disk, without a partition, counts as well. The swap table is
    // reset to its heading so that the earlier entry does not carry over.
    Write(paths.mounts, "/dev/sdzz /media/whole vfat rw 0 0\n");
    Write(paths.swaps, "Filename Type Size Used Priority\n");
    EXPECT_EQ(sat::FindMountedUses("sdzz", paths),
              (std::vector<std::string>{"/dev/sdzz on /media/whole"}));
}

TEST_F(FakeSystem, HoldersOfTheDiskOrItsPartitionsAreFound)
{
    EXPECT_TRUE(sat::FindHolders("sdzz", paths).empty());
    // The partition's holder is made first, yet the disk's own holder is expected first: the order
    // follows the disk and its partitions, not the time of creation.
    fs::create_directories(disk / "sdzz2/holders/dm-7");
    fs::create_directories(disk / "holders/md127");
    EXPECT_EQ(sat::FindHolders("sdzz", paths),
              (std::vector<std::string>{"sdzz in md127", "sdzz2 in dm-7"}));
}

TEST_F(FakeSystem, UseBySystemIsRefusedUnlessTheRiskIsAccepted)
{
    // Two kinds of use exist at once, so that lifting the first refusal must bring the second one
    // to light.
    Write(paths.mounts, "/dev/sdzz1 /data ext4 rw 0 0\n");
    fs::create_directories(disk / "sdzz2/holders/md0");
    sat::SatOptions options;
    // The message names the node the user gave, sg9, while the uses are looked up by the disk name
    // sdzz.
    std::string refusal = sat::SafetyRefusal("/dev/sg9", "sdzz", options, paths);
    EXPECT_NE(refusal.find("/dev/sg9: in use by this system (/dev/sdzz1 on /data)"), std::string::npos)
        << refusal;
    EXPECT_NE(refusal.find("--allow-writes-to-mounted-disk"), std::string::npos);

    // This option covers mounts only; the RAID member sdzz2 still leads to a refusal, which names
    // the other option.
    options.allowMounted = true;
    refusal = sat::SafetyRefusal("/dev/sg9", "sdzz", options, paths);
    EXPECT_NE(refusal.find("part of a RAID or LVM set (sdzz2 in md0)"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("--allow-writes-to-raid-or-lvm-member"), std::string::npos);

    options.allowMember = true;
    // An empty text means no refusal, which here takes both options together.
    EXPECT_EQ(sat::SafetyRefusal("/dev/sg9", "sdzz", options, paths), "");
}

// The kernel would not let the disk be held, and nothing here says why: a
// mount in another mount namespace, or a program that holds the disk.
TEST_F(FakeSystem, ADiskHeldElsewhereIsRefusedUnlessTheRiskIsAccepted)
{
    sat::SatOptions options;
    // The last argument is left out, so the disk counts as not held, and with the starting tables
    // nothing else speaks against it.
    EXPECT_EQ(sat::SafetyRefusal("/dev/sdzz", "sdzz", options, paths), "");
    const std::string refusal = sat::SafetyRefusal("/dev/sdzz", "sdzz", options, paths, true);
    EXPECT_NE(refusal.find("/dev/sdzz: in use: the kernel reports the disk held"), std::string::npos)
        << refusal;
    EXPECT_NE(refusal.find("--allow-writes-to-mounted-disk"), std::string::npos) << refusal;

    // Accepting a RAID or LVM member does not cover a disk that the kernel reports as held; only
    // the option for mounted disks, set below, lifts this refusal.
    options.allowMember = true;
    EXPECT_NE(sat::SafetyRefusal("/dev/sdzz", "sdzz", options, paths, true), "");
    options.allowMounted = true;
    EXPECT_EQ(sat::SafetyRefusal("/dev/sdzz", "sdzz", options, paths, true), "");
}

// The descriptor the pass-through goes through must be the node that was
// checked, not whatever the path names by the time it is opened.
TEST(OpenedNode, OnlyTheCheckedKindAndNumberCount)
{
    // /dev/null serves as a character device that is present without root or special hardware, and
    // it is only opened for reading.
    const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat info {};
    ASSERT_EQ(fstat(fd, &info), 0);
    const unsigned nullMajor = major(info.st_rdev);
    const unsigned nullMinor = minor(info.st_rdev);
    EXPECT_TRUE(sat::IsCheckedNode(fd, {"/dev/null", sat::NodeKind::kCharacter, nullMajor, nullMinor}));
    // Each refused call differs from the accepted one in a single point, first the kind and then
    // the minor number, so both have to be compared.
    EXPECT_FALSE(sat::IsCheckedNode(fd, {"/dev/null", sat::NodeKind::kBlock, nullMajor, nullMinor}));
    EXPECT_FALSE(
        sat::IsCheckedNode(fd, {"/dev/null", sat::NodeKind::kCharacter, nullMajor, nullMinor + 1}));
    close(fd);

    const support::TempDir dir("hdvx-opened-node");
    // An empty path means the directory could not be made, and the file below would then land in
    // the wrong place.
    ASSERT_FALSE(dir.Path().empty());
    const std::string file = dir.Path("not-a-device");
    std::ofstream(file) << "not a device";
    const int fileFd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fileFd, 0);
    // A regular file stays refused even when the expected node is also of the kind kOther with
    // numbers 0, so agreement between the two is not enough: the descriptor must belong to a
    // device.
    EXPECT_FALSE(sat::IsCheckedNode(fileFd, {file, sat::NodeKind::kOther, 0, 0}));
    close(fileFd);
}

}  // namespace
