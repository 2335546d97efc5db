#include "tests/support/TempDir.h"

#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"
#include "platform/LastError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace platform;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

std::string Read(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Names(const TempDir &dir) {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(dir.Path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Makes a file look as if it was last written an hour ago.
void MakeOld(const std::string &path) {
    const timespec times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

} // namespace

TEST(AtomicFile, SaveThroughALinkWritesItsTargetAndKeepsTheLink) {
    TempDir dir;
    fs::create_directory(dir.Path() / "real");
    dir.Write("real/set.mrl", "old");
    struct Case {
        const char *link;
        std::string target;
    };
    const Case cases[] = {
        {"absolute.mrl", dir.File("real/set.mrl")},
        {"relative.mrl", "real/set.mrl"},
        {"chain.mrl", "absolute.mrl"},
    };
    for (const Case &k : cases) {
        fs::create_symlink(k.target, dir.Path() / k.link);
        const std::string content = std::string("saved through ") + k.link;
        WriteFileAtomically(dir.File(k.link), content);
        EXPECT_TRUE(fs::is_symlink(dir.Path() / k.link)) << k.link;
        EXPECT_EQ(Read(dir.File("real/set.mrl")), content) << k.link;
    }
    // Nothing is left beside the link or the target.
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"absolute.mrl", "chain.mrl", "real", "relative.mrl"}));
    EXPECT_EQ(fs::directory_iterator(dir.Path() / "real")->path().filename(), "set.mrl");

    // A link to a file not there yet creates that file.
    fs::create_symlink("real/new.mrl", dir.Path() / "dangling.mrl");
    WriteFileAtomically(dir.File("dangling.mrl"), "new");
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "dangling.mrl"));
    EXPECT_EQ(Read(dir.File("real/new.mrl")), "new");
}

TEST(AtomicFile, AReadOnlyFileIsNeverReplaced) {
    TempDir dir;
    dir.Write("wallpaper.bmp", "kept");
    ::chmod(dir.File("wallpaper.bmp").c_str(), 0444);
    fs::create_symlink("wallpaper.bmp", dir.Path() / "link.bmp");
    for (const char *name : {"wallpaper.bmp", "link.bmp"}) {
        try {
            WriteFileAtomically(dir.File(name), "new");
            ADD_FAILURE() << name << " was replaced";
        } catch (const EFCreateError &e) {
            EXPECT_EQ(e.ErrorCode(), ERROR_ACCESS_DENIED_CODE);
        }
        EXPECT_THROW(TAtomicFileWriter writer(dir.File(name)), EFCreateError);
    }
    EXPECT_EQ(Read(dir.File("wallpaper.bmp")), "kept");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"link.bmp", "wallpaper.bmp"}));
}

// The temporary file a save of path leaves behind when its program is killed
// in the middle of it: a child process starts the save and is killed.
std::string KilledSaveLeftover(const TempDir &dir, const std::string &path) {
    const std::vector<std::string> before = Names(dir);
    int ready[2];
    if (::pipe(ready) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        TAtomicFileWriter writer(path);
        writer.Write("half a picture", 14);
        (void)!::write(ready[1], "r", 1);
        for (;;)
            ::pause();
    }
    char c = 0;
    const bool started = ::read(ready[0], &c, 1) == 1;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    if (!started)
        return {};
    for (const std::string &name : Names(dir))
        if (std::find(before.begin(), before.end(), name) == before.end())
            return name;
    return {};
}

TEST(AtomicFile, OnlyTheLeftoversOfKilledSavesAreRemovedNeverTheUsersCopies) {
    TempDir dir;
    dir.Write("wallpaper.bmp", "picture");
    dir.Write("muralto.xml", "settings");
    const std::string leftover = KilledSaveLeftover(dir, dir.File("wallpaper.bmp"));
    ASSERT_FALSE(leftover.empty());
    const std::string xmlLeftover = KilledSaveLeftover(dir, dir.File("muralto.xml"));
    ASSERT_FALSE(xmlLeftover.empty());

    struct Case {
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {leftover, true},
        {xmlLeftover, true},
        {"wallpaper.bmp.backup", false},
        {"muralto.xml.backup", false},
        {"wallpaper.bmp.bak", false},
        {"muralto.xml.old", false},
        {"wallpaper.bmp.orig", false},
        {"muralto.xml.123456", false},
        {"wallpaper.bmp.a1B2c3", false},
        {"other.bmp.~muralto-a1B2c3", false}, // the temporary of a file not asked for
        {"wallpaper.bmp.~muralto-ab-cd", false},
        {"wallpaper.bmp.~muralto-a1B2c3d", false},
    };
    for (const Case &k : cases) {
        if (!fs::exists(dir.Path() / k.name))
            dir.Write(k.name, "a file of its own");
        MakeOld(dir.File(k.name));
    }
    const int removed = RemoveLeftoverTemporaries({dir.File("wallpaper.bmp"), dir.File("muralto.xml"), ""});
    for (const Case &k : cases)
        EXPECT_EQ(fs::exists(dir.Path() / k.name), !k.removed) << k.name;
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(Read(dir.File("wallpaper.bmp")), "picture");
    EXPECT_EQ(Read(dir.File("muralto.xml.backup")), "a file of its own");
}

TEST(AtomicFile, ALeftoverYoungOrOldIsRemovedButARunningSaveKeepsItsTemporary) {
    TempDir dir;
    dir.Write("wallpaper.bmp", "picture");
    const std::string leftover = KilledSaveLeftover(dir, dir.File("wallpaper.bmp"));
    ASSERT_FALSE(leftover.empty());

    // A save under way in another program holds its temporary file, old or young.
    const std::vector<std::string> before = Names(dir);
    TAtomicFileWriter running(dir.File("wallpaper.bmp"));
    running.Write("x", 1);
    TAtomicFileWriter young(dir.File("muralto.xml"));
    young.Write("y", 1);
    std::vector<std::string> runningTemps;
    for (const std::string &name : Names(dir))
        if (std::find(before.begin(), before.end(), name) == before.end())
            runningTemps.push_back(name);
    ASSERT_EQ(runningTemps.size(), 2u);
    MakeOld(dir.File(runningTemps[1]));

    EXPECT_EQ(RemoveLeftoverTemporaries({dir.File("wallpaper.bmp"), dir.File("muralto.xml")}), 1);
    std::vector<std::string> expected = {"wallpaper.bmp"};
    expected.insert(expected.end(), runningTemps.begin(), runningTemps.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir), expected);
    running.Commit();
    young.Commit();
    EXPECT_EQ(Read(dir.File("wallpaper.bmp")), "x");
    EXPECT_EQ(Read(dir.File("muralto.xml")), "y");
}

TEST(AtomicFile, SavesGoThroughWhileAnotherProgramsStartCleansUp) {
    // The clean-up runs at any moment, also right between a save's creation of
    // its temporary file and its lock on it.
    TempDir dir;
    const std::string file = dir.File("wallpaper.bmp");
    std::atomic<bool> done{false};
    std::thread cleaner([&] {
        while (!done)
            RemoveLeftoverTemporaries({file});
    });
    int failures = 0;
    for (int i = 0; i < 500; ++i) {
        try {
            WriteFileAtomically(file, std::to_string(i));
        } catch (const EFCreateError &) {
            ++failures;
        }
    }
    done = true;
    cleaner.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(Read(file), "499");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"wallpaper.bmp"});
}
