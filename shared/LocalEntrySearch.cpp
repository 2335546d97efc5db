#include "shared/LocalEntrySearch.h"

#include <algorithm>
#include <cctype>

bool IsOfflineWebEntry(const std::string &entry) { return entry.find("www.") != std::string::npos; }

int FindLocalEntry(const std::vector<std::string> &images, int from) {
    const int count = static_cast<int>(images.size());
    if (from < 0 || from >= count)
        from = count - 1; // the walk then begins at position 0
    for (int step = 1; step <= count; ++step) {
        // Example: count 4, from 2 visits 3, 0, 1, 2; step runs up to count, so no position is
        // seen twice.
        const int position = (from + step) % count;
        if (!IsOfflineWebEntry(images[static_cast<std::size_t>(position)]))
            return position;
    }
    return -1;
}

int PositionOf(const std::vector<std::string> &images, const std::string &text) {
    const auto same = [&text](const std::string &entry) {
        // The sizes are compared first, so std::equal never reads past the end of text.
        return entry.size() == text.size() &&
               std::equal(entry.begin(), entry.end(), text.begin(),
                          [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
    };
    const auto found = std::find_if(images.begin(), images.end(), same);
    return found == images.end() ? -1 : static_cast<int>(found - images.begin());
}
