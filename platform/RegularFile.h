#pragma once
// Reading of the files the programs take from outside (pictures, image sets,
// settings and language documents): only regular files are read, also through
// a symbolic link. A FIFO, a device, a socket or a folder fails at once, so no
// read ever blocks the window on one; its error says that it is not a regular
// file and carries the number of a missing file.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class EFOpenError;

// The errno value of a path that exists but names no regular file. It lies
// outside the system's numbers; FileErrorText names it.
inline constexpr int ENOTREGULAR = 0x4000;

// Opens the file for reading. Returns the descriptor (the caller closes it),
// or -1 with errno set: ENOTREGULAR for anything that is not a regular file.
int OpenRegularFile(const std::string &path) noexcept;

// Reads the whole regular file into bytes. Returns false with errno set when it
// cannot be opened or read (EFBIG when it holds more than maxSize bytes).
bool ReadRegularFile(const std::string &path, std::string &bytes, std::size_t maxSize = SIZE_MAX);

// The text of an errno value of these reads: the system's text, or "Not a
// regular file" for ENOTREGULAR.
std::string FileErrorText(int err);

// The error of a file that cannot be opened for reading, with its text and
// its number in the programs' numbering.
EFOpenError FileOpenError(const std::string &path, int err);

} // namespace platform
