#pragma once
// The plain files of a folder that match a file mask: regular files that are
// neither hidden (a name starting with ".") nor read-only for their owner.
// Folders and other kinds of entries are left out.

#include <string>
#include <vector>

namespace platform {

// mask: a folder (with its trailing "/") and a TFileMask pattern, or a
// pattern alone for the current folder. The names, without folder, sorted;
// none when the folder cannot be read.
std::vector<std::string> ListPlainFiles(const std::string &mask);

} // namespace platform
