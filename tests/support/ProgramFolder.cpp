#include "tests/support/ProgramFolder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testing_support {

std::string ProgramFixture(const std::string &name) {
    const char *fixtures = std::getenv("MURALTO_FIXTURES");
    if (!fixtures)
        throw std::runtime_error("MURALTO_FIXTURES is not set");
    return std::string(fixtures) + "/program/" + name;
}

void PrepareProgramFolder(const std::string &folder) {
    for (const char *name : {"muralto.xml", "banner.gif"})
        std::filesystem::copy_file(ProgramFixture(name), folder + name,
                                   std::filesystem::copy_options::overwrite_existing);
}

} // namespace testing_support
