#pragma once
// Saves that never leave a half file: the bytes go to a temporary file in the
// same folder, are flushed, and the file is renamed over the old one.

#include <string>
#include <string_view>

namespace platform {

// Raises EFCreateError (with the last error set) when the file cannot be written;
// the old file is then left as it was.
void WriteFileAtomically(const std::string &path, std::string_view bytes);

} // namespace platform
