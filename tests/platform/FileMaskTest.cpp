/*
 * Checks how TFileMask matches file names and how SelectDriveRoots picks drive roots from a mount
 * list. A mask holds semicolon-separated patterns with blanks trimmed, ignores letter case, and
 * supports * and ?. An empty mask matches nothing. The drive list keeps the root and home, then
 * the user's volumes, and drops system mounts and duplicates.
 */
#include "platform/FileMask.h"
#include "platform/Drives.h"

#include <gtest/gtest.h>

using namespace platform;

// ".jpg" matches because * may be empty, but "jpg" has no dot and fails; "lake.jpgx" fails because
// the pattern must reach the end.
TEST(FileMask, PicturesMaskIgnoresLetterCase) {
    const TFileMask mask("*.bmp;*.jpg;*.jpeg");
    struct Case {
        const char *name;
        bool matches;
    };
    const Case cases[] = {
        {"lake.jpg", true},      {"PHOTO.JPG", true}, {"Sky.Jpeg", true},  {"a.b.bmp", true},    {"Ôlho.JPEG", true},
        {"lake.jpg.txt", false}, {"jpg", false},      {"lake.png", false}, {"lake.jpgx", false}, {".jpg", true},
    };
    for (const Case &k : cases)
        EXPECT_EQ(mask.Matches(k.name), k.matches) << k.name;
}

TEST(FileMask, WildcardsAndBlanks) {
    EXPECT_TRUE(TFileMask("*.*").Matches("README"));
    EXPECT_TRUE(TFileMask("img??.jpg").Matches("IMG01.jpg"));
    // Each ? needs exactly one character, so "img1" is one short.
    EXPECT_FALSE(TFileMask("img??.jpg").Matches("img1.jpg"));
    EXPECT_TRUE(TFileMask(" *.png ; *.gif ").Matches("a.GIF"));
    EXPECT_TRUE(TFileMask("a*b*c").Matches("aXXbYYc"));
    EXPECT_FALSE(TFileMask("a*b*c").Matches("aXXbYY"));
    EXPECT_FALSE(TFileMask("").Matches("a.jpg"));
}

// proc, tmpfs, squashfs, /boot/efi and /var are dropped, and the doubled /data appears once. After
// "/" and the home folder, the rest come in name order. An empty list still gives "/".
TEST(Drives, RootHomeAndTheUsersVolumes) {
    const std::vector<TMountPoint> mounts = {
        {"/dev/sda2", "/", "ext4"},
        {"proc", "/proc", "proc"},
        {"/dev/sda1", "/boot/efi", "vfat"},
        {"/dev/sda3", "/home", "ext4"},
        {"tmpfs", "/run/user/1000", "tmpfs"},
        {"/dev/loop3", "/snap/core/1", "squashfs"},
        {"/dev/sdb1", "/media/u/PEN DRIVE", "vfat"},
        {"/dev/sdc1", "/run/media/u/Fotos", "exfat"},
        {"//nas/fotos", "/mnt/nas", "cifs"},
        {"nas:/export", "/srv/nfs", "nfs4"},
        {"/dev/sdd1", "/data", "ext4"},
        {"/dev/sdd1", "/data", "ext4"},
        {"/dev/sda4", "/var", "ext4"},
    };
    const std::vector<std::string> expected = {"/",        "/home/u",           "/data", "/media/u/PEN DRIVE",
                                               "/mnt/nas", "/run/media/u/Fotos"};
    EXPECT_EQ(SelectDriveRoots(mounts, "/home/u"), expected);
    EXPECT_EQ(SelectDriveRoots({}, "/"), std::vector<std::string>{"/"});
}

TEST(Drives, ThisMachineOffersTheRootFirst) {
    const std::vector<std::string> roots = DriveRoots();
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(roots.front(), "/");
}
