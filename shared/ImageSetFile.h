#pragma once
// The image-set file (".mrl"): one line per list entry, in list order, each
// "1|" (checked) or "0|" (unchecked) followed by a local path or a picture URL,
// every line ended by CR LF; an empty set is a file of 0 bytes. The console
// reads and writes it; the tray agent reads its checked lines.
//
// Files written on Windows hold windows-1252 text; a file that is not valid
// UTF-8 is read as such. Files are written as UTF-8.

#include "platform/Exceptions.h"

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

// The limits of an image set, the same for the console and the agent, so that
// a set that one of them opens the other opens too:
// - the file holds at most 32 MB: half a million entries of ordinary paths
//   or addresses (about 60 bytes a line), well beyond the sets of a few
//   hundred thousand pictures that users keep, and still a list that both
//   programs show within seconds;
// - a line holds at most 8192 characters, its flag and "|" included: every
//   local path (4095 bytes at most) and every web address that servers take
//   (commonly up to 8 KB).
// A larger file is a file that is no image set (a picture or a log chosen by
// mistake): it is refused before it is read.
inline constexpr std::size_t MaxImageSetFileSize = 32u * 1024u * 1024u;
inline constexpr std::size_t MaxImageSetLineLength = 8192;

// A set beyond those limits. Its message says, in the user's language, which
// file it is and what is too large.
MURALTO_EXCEPTION(EImageSetTooLarge, platform::EFOpenError, platform::ERROR_INVALID_DATA_CODE)

struct TImageSetEntry {
    std::string Text;
    bool Checked = false;

    bool operator==(const TImageSetEntry &) const = default;
};

// The lines of the file as text. A CR, an LF or a CR LF ends a line; a line
// break at the end of the file adds no empty line. A file that cannot be read
// raises EFOpenError (with the last error set); a file larger than
// MaxImageSetFileSize, or one with a line longer than MaxImageSetLineLength
// characters, raises EImageSetTooLarge, and no line is taken from it.
std::vector<std::string> ReadImageSetLines(const std::string &path);

// Splits decoded text into lines as above.
std::vector<std::string> SplitImageSetLines(std::string_view text);

// The console's reading of one line: the flag is the text before the first
// "|", the entry the text between the first and the second "|" (or to the end
// of the line); the entry is checked exactly when the flag is "1". An empty
// line, a line without "|" or an empty entry raises EListError.
TImageSetEntry ParseImageSetLine(std::string_view line);

// Every entry of the file; raises at the first bad line.
std::vector<TImageSetEntry> LoadImageSet(const std::string &path);

// The entries of the file up to its first bad line, and the error of that
// line (empty when every line is good): what the console's list takes before
// the load stops. Raises as ReadImageSetLines.
struct TImageSetEntries {
    std::vector<TImageSetEntry> entries;
    std::exception_ptr badLine;
};
TImageSetEntries ReadImageSetEntries(const std::string &path);

// The agent's reading: every line that holds "1|" anywhere, without its first
// two characters. Line is the number of the line in the file, counted from 0
// over all lines.
struct TCheckedImageLine {
    int Line = 0;
    std::string Entry;

    bool operator==(const TCheckedImageLine &) const = default;
};
std::vector<TCheckedImageLine> CheckedImageLines(const std::vector<std::string> &lines);

// An entry that the file can hold: not empty, no "|", no line break, and
// short enough for a line of MaxImageSetLineLength characters with its flag.
bool IsValidImageSetEntry(std::string_view text);

// The bytes of the file for these entries.
std::string FormatImageSet(const std::vector<TImageSetEntry> &entries);

// Writes the file: the bytes go to a temporary file in the same folder, which
// is then renamed over the old one, so a failed save leaves the old set as it
// was. A missing folder, a read-only file, an entry the file cannot hold or a
// set larger than MaxImageSetFileSize (which no program would open again)
// raises EFCreateError before anything is replaced.
void SaveImageSet(const std::string &path, const std::vector<TImageSetEntry> &entries);
