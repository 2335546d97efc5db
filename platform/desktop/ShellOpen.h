#pragma once
// The shell's "open" of an address: only http, https and mailto addresses are
// handed to the desktop's opener (xdg-open, as one argument, never through a
// shell); a bare host name gets "http://" in front. Anything else (a local
// file, a program, another scheme) is refused.

#include <optional>
#include <string>

namespace platform {

// The address as it would be opened, or nothing when it is refused.
std::optional<std::string> ShellOpenAddress(const std::string &address);

// Opens the address; false when it was refused or the opener could not start.
bool ShellOpen(const std::string &address);

} // namespace platform
