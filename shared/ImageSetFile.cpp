/*
 * Reads, checks, parses and writes image-set files. ReadAll loads the bytes under the size cap,
 * and ReadImageSetLines decodes them and splits them with ForEachLine, checking each line's length
 * as it goes. ReadImageSetEntries and LoadImageSet then parse those lines with ParseImageSetLine,
 * while CheckedImageLines gives the agent's looser reading of the same lines. SaveImageSet checks
 * every entry and the total size before FormatImageSet's bytes are written, so a saved set stays
 * within the limits that both readers enforce.
 */
#include "shared/ImageSetFile.h"

#include "platform/AnsiText.h"
#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"
#include "platform/LastError.h"
#include "platform/RegularFile.h"

#include <cerrno>
#include <cstring>

using namespace platform;

namespace {

[[noreturn]] void FailOpen(const std::string &path, int err) { throw FileOpenError(path, err); }

// With the header's limits these are "32" and "8192", built once for the messages.
const std::string MegaBytes = std::to_string(MaxImageSetFileSize / (1024 * 1024));
const std::string LineChars = std::to_string(MaxImageSetLineLength);

[[noreturn]] void SetTooLarge(const std::string &path) {
    throw EImageSetTooLarge("O arquivo de imagens \"" + path + "\" não pode ser carregado: ele tem mais de " +
                            MegaBytes + " MB.");
}

[[noreturn]] void LineTooLong(const std::string &path, std::size_t line) {
    // Line is counted from 0, and the message counts from 1.
    throw EImageSetTooLarge("O arquivo de imagens \"" + path + "\" não pode ser carregado: a linha " +
                            std::to_string(line + 1) + " tem mais de " + LineChars + " caracteres.");
}

std::string ReadAll(const std::string &path) {
    std::string bytes;
    if (!ReadRegularFile(path, bytes, MaxImageSetFileSize)) {
        // EFBIG is how the read reports a file over the cap. Any other failure is reported as a
        // failure to open, with the same errno.
        if (errno == EFBIG)
            SetTooLarge(path);
        FailOpen(path, errno);
    }
    return bytes;
}

// The number of characters of UTF-8 text.
std::size_t Characters(std::string_view text) {
    std::size_t n = 0;
    // A byte counts unless it is a UTF-8 continuation byte (10xxxxxx). For example, "é" is C3 A9,
    // and A9 & 0xC0 is 0x80, so it counts once.
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

bool TooLong(std::string_view line) {
    // The byte test comes first because a line never has more characters than bytes. Only lines
    // over 8192 bytes pay for the count.
    return line.size() > MaxImageSetLineLength && Characters(line) > MaxImageSetLineLength;
}

// Calls take(line) for each line of the text, as SplitImageSetLines splits it.
template <class Take>
void ForEachLine(std::string_view text, Take &&take) {
    // Example: "a\r\nb\n" gives "a" and "b"; "a\n\nb" gives "a", "" and "b". A text ending in a
    // break gives no empty last line, and an empty text gives no line.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        take(text.substr(start, i - start));
        // A CR directly followed by an LF is one break, not two.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        take(text.substr(start));
}

[[noreturn]] void ListIndexError() { throw EListError("List index out of bounds (1)"); }

} // namespace

std::vector<std::string> SplitImageSetLines(std::string_view text) {
    std::vector<std::string> lines;
    ForEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::vector<std::string> ReadImageSetLines(const std::string &path) {
    std::string text = AnsiTextToUtf8(ReadAll(path));
    // A byte-order mark that an editor put in front of a UTF-8 file is no
    // part of the first flag.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    std::vector<std::string> lines;
    ForEachLine(text, [&](std::string_view line) {
        if (TooLong(line))
            LineTooLong(path, lines.size());
        lines.emplace_back(line);
    });
    return lines;
}

TImageSetEntry ParseImageSetLine(std::string_view line) {
    const std::size_t bar = line.find('|');
    if (bar == std::string_view::npos)
        ListIndexError();
    const std::size_t next = line.find('|', bar + 1);
    // Example: "1|C:/a.jpg|x" gives the entry "C:/a.jpg", checked. "01|b" gives "b", unchecked,
    // because only a flag of exactly "1" checks.
    const std::string_view entry =
        line.substr(bar + 1, next == std::string_view::npos ? std::string_view::npos : next - bar - 1);
    if (entry.empty())
        ListIndexError();
    return {std::string(entry), line.substr(0, bar) == "1"};
}

std::vector<TImageSetEntry> LoadImageSet(const std::string &path) {
    TImageSetEntries read = ReadImageSetEntries(path);
    if (read.badLine)
        std::rethrow_exception(read.badLine);
    return std::move(read.entries);
}

TImageSetEntries ReadImageSetEntries(const std::string &path) {
    TImageSetEntries read;
    const std::vector<std::string> lines = ReadImageSetLines(path);
    read.entries.reserve(lines.size());
    // Only a parse error is caught. Read errors from ReadImageSetLines propagate, and the entries
    // before a bad line stay in read.entries.
    try {
        for (const std::string &line : lines)
            read.entries.push_back(ParseImageSetLine(line));
    } catch (const EListError &) {
        read.badLine = std::current_exception();
    }
    return read;
}

std::vector<TCheckedImageLine> CheckedImageLines(const std::vector<std::string> &lines) {
    std::vector<TCheckedImageLine> checked;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        // The test looks anywhere in the line, so "0|a1|b" counts too and yields "a1|b". Line
        // keeps the index among all lines, skipped ones included.
        if (line.find("1|") == std::string::npos)
            continue;
        // Two characters, not two bytes: a flag may be any character.
        std::size_t cut = 0;
        for (int chars = 0; chars < 2 && cut < line.size(); ++chars) {
            ++cut;
            while (cut < line.size() && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
                ++cut;
        }
        checked.push_back({static_cast<int>(i), line.substr(cut)});
    }
    return checked;
}

bool IsValidImageSetEntry(std::string_view text) {
    // The entry with its flag and "|" must fit in a line.
    return !text.empty() && text.find_first_of("|\r\n") == std::string_view::npos &&
           Characters(text) + 2 <= MaxImageSetLineLength;
}

std::string FormatImageSet(const std::vector<TImageSetEntry> &entries) {
    std::string bytes;
    // Every line, the last included, ends with CR LF, and no entries give an empty string.
    for (const TImageSetEntry &e : entries) {
        bytes += e.Checked ? "1|" : "0|";
        bytes += e.Text;
        bytes += "\r\n";
    }
    return bytes;
}

void SaveImageSet(const std::string &path, const std::vector<TImageSetEntry> &entries) {
    // Every entry is checked before anything is written, so one bad entry leaves the old file
    // untouched.
    for (const TImageSetEntry &e : entries) {
        if (!IsValidImageSetEntry(e.Text)) {
            throw EFCreateError("Cannot create file \"" + path + "\". The entry \"" + e.Text +
                                    "\" cannot be stored in an image set.",
                                ERROR_INVALID_DATA_CODE);
        }
    }
    const std::string bytes = FormatImageSet(entries);
    // The limit is tested on the formatted bytes, line breaks and flags included, since that is
    // what a reader will load.
    if (bytes.size() > MaxImageSetFileSize) {
        throw EFCreateError("Cannot create file \"" + path + "\". The image set is larger than " + MegaBytes + " MB.",
                            ERROR_INVALID_DATA_CODE);
    }
    // The atomic save refuses a file that its owner made read-only.
    WriteFileAtomically(path, bytes);
}
