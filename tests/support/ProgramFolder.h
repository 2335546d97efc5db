#pragma once
// Puts what an installed console finds in its program folder into a test's
// folder: the settings file "muralto.xml" (site www.muralto.example, never
// contacted) and the banner picture it names, "banner.gif". A console started
// there loads its settings at start-up without a message box.

#include <string>
#include <vector>

namespace testing_support {

// folder ends with a separator.
void PrepareProgramFolder(const std::string &folder);
// The fixture file of that name (tests/fixtures/program/<name>).
std::string ProgramFixture(const std::string &name);

// What a program's start-up clean-up meets in its folder: temporaries that
// killed saves left an hour ago (ours), and the user's own files whose names
// look like them (users).
struct TLeftovers {
    std::vector<std::string> ours;
    std::vector<std::string> users;
};
// Writes the temporaries named and the user's look-alike files into folder.
TLeftovers PlantLeftovers(const std::string &folder, const std::vector<std::string> &ours);
// Fails the test for a temporary still there or a user's file gone.
void ExpectOnlyTemporariesRemoved(const std::string &folder, const TLeftovers &files);

} // namespace testing_support
