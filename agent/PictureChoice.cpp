/*
 * Writes the next picture into the configuration record. Choose serves an ordinary job: the theme
 * service comes first when allowed; otherwise it steps from CurrentPosition and, while offline,
 * passes over web entries. ChooseAfterFailure serves a chain of retries and uses a TUntriedEntries
 * so that each position is taken at most once per chain. Step chooses list or random order by
 * Cfg.Order, and Take writes the three record fields together.
 */
#include "agent/PictureChoice.h"

#include "platform/Random.h"
#include "shared/LocalEntrySearch.h"

#include <cstdio>

namespace {

// Only A..Z are folded; every other byte, non-ASCII ones included, stays as it is.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string text) {
    for (char &c : text)
        c = LowerAscii(c);
    return text;
}

bool Unreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

} // namespace

// The host and the fixed path are lowered as well, and the theme is lowered before it is encoded,
// so "Blue Sky" ends in "tmh=blue%20sky".
std::string ThemeServiceAddress(const std::string &host, const std::string &theme) {
    std::string address = LowerAscii(host + "/scantheme.php?tmh=");
    for (const unsigned char c : LowerAscii(theme)) {
        if (Unreserved(c)) {
            address += static_cast<char>(c);
        } else {
            // Four bytes: "%", two hex digits and the terminating zero.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            address += escaped;
        }
    }
    return address;
}

TPictureChoice::TPictureChoice(const std::vector<std::string> &images, TConfig &cfg) : m_images(images), m_cfg(cfg) {}

int TPictureChoice::IndexOf(const std::string &text) const { return PositionOf(m_images, text); }

TPictureChoice::TResult TPictureChoice::Choose(bool online, const std::string &siteHost, bool &themeUrlTried) {
    // The flag is set before returning, so a second Choose in the same job falls through to the
    // list.
    if (!themeUrlTried && !m_cfg.Theme.empty() && online) {
        themeUrlTried = true;
        m_cfg.CurrentIMG = ThemeServiceAddress(siteHost, m_cfg.Theme);
        return ThemeService;
    }
    if (m_images.empty())
        return Nothing;
    int position = Step(CurrentPosition());
    Take(position);
    // Offline, a web entry cannot be loaded: go on from it, one choice per
    // entry at most.
    for (int choices = 1; !online && IsOfflineWebEntry(m_cfg.CurrentIMG) && choices < Count(); ++choices) {
        position = Step(position);
        Take(position);
    }
    return ListEntry;
}

bool TPictureChoice::ChooseAfterFailure(int failed, bool online, TUntriedEntries &untried) {
    // A tracker sized for another list is refused.
    if (m_images.empty() || untried.Count() != Count())
        return false;
    int from = failed;
    if (failed >= 0 && failed < Count())
        untried.MarkTried(failed);
    else
        from = CurrentPosition();
    for (;;) {
        if (untried.Remaining() == 0)
            return false;
        int position = Step(from);
        // Remaining() is above zero here, so Draw and NextFrom both give an untried position. Each
        // pass marks a new one, so the loop ends within Count() passes.
        if (untried.Tried(position))
            position = m_cfg.Order == 1 ? untried.Draw() : untried.NextFrom(position);
        untried.MarkTried(position);
        if (online || !IsOfflineWebEntry(m_images[static_cast<std::size_t>(position)])) {
            Take(position);
            return true;
        }
        from = position;
    }
}

// The list must not be empty; both callers check this first.
int TPictureChoice::CurrentPosition() {
    int position = IndexOf(m_cfg.CurrentIMG);
    if (position < 0) {
        // Not in the list (a theme picture, a requested picture, a stale
        // stored one): resume where the list order stopped. A resume position
        // outside the list counts as its start. With duplicates, the first of
        // them.
        position = m_cfg.LastImageError;
        if (position < 0 || position >= Count())
            position = 0;
        m_cfg.CurrentIMG = m_images[static_cast<std::size_t>(position)];
        // For example, with the list a, b, a and resume position 2, CurrentIMG becomes a and the
        // lookup yields 0.
        position = IndexOf(m_cfg.CurrentIMG);
    }
    m_cfg.CurrentImgPos = position;
    return position;
}

int TPictureChoice::Step(int position) const {
    // List order wraps: with five entries, 4 is followed by 0.
    if (m_cfg.Order != 1)
        return position == Count() - 1 ? 0 : position + 1;
    // Up to three draws to move away from the position; the third stands.
    int next = platform::RandomInt(Count());
    if (next == position)
        next = platform::RandomInt(Count());
    if (next == position)
        next = platform::RandomInt(Count());
    return next;
}

void TPictureChoice::Take(int position) {
    m_cfg.CurrentImgPos = position;
    m_cfg.LastImageError = position;
    m_cfg.CurrentIMG = m_images[static_cast<std::size_t>(position)];
}
