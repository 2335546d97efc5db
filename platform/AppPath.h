#pragma once
#include <string>

namespace platform {

// The folder of the running program file, with a trailing separator.
std::string ProgramFolder();
// Full path of the running program file.
std::string ProgramFile();
// Tests point the program folder at a folder of their own.
void SetProgramFolderForTesting(const std::string &folder);

} // namespace platform
