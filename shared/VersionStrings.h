#pragma once
// The version strings of the running program: each program compiles in a
// version block of its own, and each main window reads it into FileDescriptor
// with its own word for "version".

#include <array>
#include <string>

// The version-resource key names in TFileDescriptor order.
extern const std::array<const char *, 10> VersionKeys;

// Compiles in the version block of a program: its description (the first word
// of its window caption) and its file name; the rest is the product's.
void RegisterProgramVersion(const std::string &description, const std::string &fileName);

// Fills FileDescriptor from the running program's version block
// (string-file-info 041604E4); FileVersion is versionWord, a blank and the file
// version. A program without a version block leaves FileDescriptor as it is.
void ReadVersionStrings(const std::string &versionWord);
