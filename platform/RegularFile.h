#pragma once
// Reading of the files the programs take from outside (pictures, image sets,
// settings and language documents): only regular files are read, also through
// a symbolic link. A FIFO, a device, a socket or a folder fails at once like a
// missing file, so no read ever blocks the window on one.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Opens the file for reading. Returns the descriptor (the caller closes it),
// or -1 with errno set: ENOENT for anything that is not a regular file.
int OpenRegularFile(const std::string &path) noexcept;

// Reads the whole regular file into bytes. Returns false with errno set when it
// cannot be opened or read (EFBIG when it holds more than maxSize bytes).
bool ReadRegularFile(const std::string &path, std::string &bytes, std::size_t maxSize = SIZE_MAX);

} // namespace platform
