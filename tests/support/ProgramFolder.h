#pragma once
// Puts what an installed console finds in its program folder into a test's
// folder: the settings file "muralto.xml" (site www.muralto.example, never
// contacted) and the banner picture it names, "banner.gif". A console started
// there loads its settings at start-up without a message box.

#include <string>

namespace testing_support {

// folder ends with a separator.
void PrepareProgramFolder(const std::string &folder);
// The fixture file of that name (tests/fixtures/program/<name>).
std::string ProgramFixture(const std::string &name);

} // namespace testing_support
