/*
 * Checks that ListPlainFiles takes a mask made of a folder and a wildcard name and returns the
 * bare names of the matching regular files that are not read-only. Names match without regard to
 * letter case and come back in byte order.
 */
#include "platform/PlainFiles.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

using namespace platform;

TEST(PlainFiles, ListsMatchingPlainFilesOnly) {
    testing_support::TempDir dir;
    const std::string folder = dir.Folder();
    for (const char *name : {"lang_en.xml", "LANG_ES.XML", "langpt.xml", "lang_ro.xml", ".lang_hidden.xml",
                             "lang_en.xml.bak", "other.xml", "lang_fr.txt"})
        dir.Write(name, "<applang/>");
    ::chmod((folder + "lang_ro.xml").c_str(), 0444);
    // Both the directory and the dangling link match the mask, so they show that only regular
    // files are listed.
    std::filesystem::create_directory(folder + "lang_dir.xml");
    ::symlink("/nonexistent", (folder + "lang_dangling.xml").c_str());

    // lang_ro.xml is left out by its read-only mode, and LANG_ES.XML comes first because
    // upper-case letters precede lower-case ones in byte order.
    EXPECT_EQ(ListPlainFiles(folder + "lang*.xml"),
              (std::vector<std::string>{"LANG_ES.XML", "lang_en.xml", "langpt.xml"}));
    EXPECT_TRUE(ListPlainFiles(folder + "none*.xml").empty());
    EXPECT_TRUE(ListPlainFiles(folder + "missing/lang*.xml").empty());

    // A mask without a folder looks in the current folder.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    EXPECT_EQ(ListPlainFiles("lang_en*.xml"), (std::vector<std::string>{"lang_en.xml"}));
    std::filesystem::current_path(previous);
}
