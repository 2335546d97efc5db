#pragma once
// The image-set file (".mrl"): one line per list entry, in list order, each
// "1|" (checked) or "0|" (unchecked) followed by a local path or a picture URL,
// every line ended by CR LF; an empty set is a file of 0 bytes. The console
// reads and writes it; the tray agent reads its checked lines.
//
// Files written on Windows hold windows-1252 text; a file that is not valid
// UTF-8 is read as such. Files are written as UTF-8.

#include <string>
#include <string_view>
#include <vector>

struct TImageSetEntry {
    std::string Text;
    bool Checked = false;

    bool operator==(const TImageSetEntry &) const = default;
};

// The lines of the file as text. A CR, an LF or a CR LF ends a line; a line
// break at the end of the file adds no empty line. A file that cannot be read
// raises EFOpenError (with the last error set).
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

// The agent's reading: every line that holds "1|" anywhere, without its first
// two characters. Line is the number of the line in the file, counted from 0
// over all lines.
struct TCheckedImageLine {
    int Line = 0;
    std::string Entry;

    bool operator==(const TCheckedImageLine &) const = default;
};
std::vector<TCheckedImageLine> CheckedImageLines(const std::vector<std::string> &lines);

// An entry that the file can hold: not empty, no "|", no line break.
bool IsValidImageSetEntry(std::string_view text);

// The bytes of the file for these entries.
std::string FormatImageSet(const std::vector<TImageSetEntry> &entries);

// Writes the file: the bytes go to a temporary file in the same folder, which
// is then renamed over the old one, so a failed save leaves the old set as it
// was. A missing folder, a read-only file or an entry the file cannot hold
// raises EFCreateError before anything is replaced.
void SaveImageSet(const std::string &path, const std::vector<TImageSetEntry> &entries);
