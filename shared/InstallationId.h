#pragma once
// The installation identifier sent as `id` in the site's download-counter
// requests: one per user, the same for both programs and across starts. It is
// made (32 random hexadecimal digits) the first time it is asked for and kept
// in ${XDG_CONFIG_HOME:-$HOME/.config}/muralto/installation-id. When that
// file cannot be written, the process keeps the one it made for its lifetime.

#include <string>

std::string InstallationId();
// Tests: forget the identifier this process read or made.
void ResetInstallationIdForTesting();
