/*
 * Finds program fixtures through the MURALTO_FIXTURES variable and copies them into a test folder.
 * It also plants stale temporaries beside look-alike user files. What PlantLeftovers returns is
 * what ExpectOnlyTemporariesRemoved checks later.
 */
#include "tests/support/ProgramFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testing_support {

std::string ProgramFixture(const std::string &name) {
    // Throws when the variable is unset rather than building a path relative to the working
    // folder.
    const char *fixtures = std::getenv("MURALTO_FIXTURES");
    if (!fixtures)
        throw std::runtime_error("MURALTO_FIXTURES is not set");
    return std::string(fixtures) + "/program/" + name;
}

void PrepareProgramFolder(const std::string &folder) {
    // Names are appended directly, so folder must end with a separator; overwriting lets repeated
    // calls succeed.
    for (const char *name : {"muralto.xml", "banner.gif"})
        std::filesystem::copy_file(ProgramFixture(name), folder + name,
                                   std::filesystem::copy_options::overwrite_existing);
}

TLeftovers PlantLeftovers(const std::string &folder, const std::vector<std::string> &ours) {
    TLeftovers files{
        ours, {"notes.txt.~muralto-Ab12Cd", "muralto.xml.backup", "wallpaper.bmp.backup", "wallpaper.bmp.123456"}};
    const auto write = [&](const std::string &name, const std::string &bytes) {
        std::ofstream(folder + name, std::ios::binary) << bytes;
    };
    // The files in ours are backdated one hour, while the user look-alikes keep the current time.
    const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const std::string &name : files.ours) {
        write(name, std::string(4096, 'x'));
        std::filesystem::last_write_time(folder + name, anHourAgo);
    }
    for (const std::string &name : files.users)
        write(name, "not a file the program left");
    return files;
}

void ExpectOnlyTemporariesRemoved(const std::string &folder, const TLeftovers &files) {
    // EXPECT rather than ASSERT, so every wrong name is reported, not just the first.
    for (const std::string &name : files.ours)
        EXPECT_FALSE(std::filesystem::exists(folder + name)) << name;
    for (const std::string &name : files.users)
        EXPECT_TRUE(std::filesystem::exists(folder + name)) << name;
}

} // namespace testing_support
