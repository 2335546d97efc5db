// Fuzz target: the bytes of an image-set file read the way both programs
// read it (text decoding, lines, the console's entries, the agent's checked
// lines), and an accepted set written back and read again unchanged.
#include "platform/AnsiText.h"
#include "platform/Exceptions.h"
#include "shared/ImageSetFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string text = platform::AnsiTextToUtf8(std::string_view(reinterpret_cast<const char *>(data), size));
    const std::vector<std::string> lines = SplitImageSetLines(text);
    (void)CheckedImageLines(lines);
    std::vector<TImageSetEntry> entries;
    try {
        for (const std::string &line : lines)
            entries.push_back(ParseImageSetLine(line));
    } catch (const platform::Exception &) {
        return 0;
    }
    for (const TImageSetEntry &e : entries)
        if (!IsValidImageSetEntry(e.Text))
            return 0;
    // A set the console accepted and may save reads back as the same entries.
    const std::vector<std::string> again = SplitImageSetLines(FormatImageSet(entries));
    if (again.size() != entries.size())
        std::abort();
    for (std::size_t i = 0; i < again.size(); ++i) {
        const TImageSetEntry e = ParseImageSetLine(again[i]);
        if (e.Text != entries[i].Text || e.Checked != entries[i].Checked)
            std::abort();
    }
    return 0;
}
