#pragma once
// Texts that may come from a Windows machine: files written there hold 8-bit
// text in windows-1252, files written here hold UTF-8.

#include <string>
#include <string_view>

namespace platform {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);

// Each byte taken as a windows-1252 character, written as UTF-8. The five
// bytes that code page leaves undefined map to the control characters of the
// same number, as Windows itself maps them.
std::string Windows1252ToUtf8(std::string_view bytes);

// UTF-8 text as it is; anything else taken as windows-1252.
std::string AnsiTextToUtf8(std::string_view bytes);

} // namespace platform
