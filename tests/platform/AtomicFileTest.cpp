#include "tests/support/TempDir.h"

#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"
#include "platform/LastError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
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

TEST(AtomicFile, LeftoverTemporariesOfTheWrittenFilesAreRemovedWhateverTheirAge) {
    TempDir dir;
    dir.Write("wallpaper.bmp", "picture");
    dir.Write("wallpaper.bmp.a1B2c3", "leftover of a killed save");
    dir.Write("muralto.xml.Zz9Yy8", "leftover");
    dir.Write("wallpaper.bmp.young1", "leftover of a save killed a moment ago");
    dir.Write("wallpaper.bmp.bak", "not ours: wrong length");
    dir.Write("wallpaper.bmp.ab-cd1", "not ours: not from the alphabet");
    dir.Write("other.bmp.a1B2c3", "the temporary of a file not asked for");
    for (const char *old : {"wallpaper.bmp.a1B2c3", "muralto.xml.Zz9Yy8", "wallpaper.bmp.bak", "wallpaper.bmp.ab-cd1",
                            "other.bmp.a1B2c3"})
        MakeOld(dir.File(old));

    // A save under way in another program holds its temporary file, old or young.
    TAtomicFileWriter running(dir.File("wallpaper.bmp"));
    running.Write("x", 1);
    TAtomicFileWriter young(dir.File("muralto.xml"));
    young.Write("y", 1);
    std::vector<std::string> runningTemps;
    for (const std::string &name : Names(dir))
        if ((name.rfind("wallpaper.bmp.", 0) == 0 && name.size() == 20 && name != "wallpaper.bmp.a1B2c3" &&
             name != "wallpaper.bmp.young1" && name != "wallpaper.bmp.ab-cd1") ||
            (name.rfind("muralto.xml.", 0) == 0 && name != "muralto.xml.Zz9Yy8"))
            runningTemps.push_back(name);
    ASSERT_EQ(runningTemps.size(), 2u);
    MakeOld(dir.File(runningTemps[1]));

    EXPECT_EQ(RemoveLeftoverTemporaries({dir.File("wallpaper.bmp"), dir.File("muralto.xml"), ""}), 3);
    std::vector<std::string> expected = {"other.bmp.a1B2c3", "wallpaper.bmp", "wallpaper.bmp.ab-cd1",
                                         "wallpaper.bmp.bak"};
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
