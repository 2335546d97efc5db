#include "agent/PictureChoice.h"

#include "platform/Random.h"
#include "shared/LocalEntrySearch.h"

#include <cstdio>

namespace {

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

std::string ThemeServiceAddress(const std::string &host, const std::string &theme) {
    std::string address = LowerAscii(host + "/scantheme.php?tmh=");
    for (const unsigned char c : LowerAscii(theme)) {
        if (Unreserved(c)) {
            address += static_cast<char>(c);
        } else {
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
    if (!themeUrlTried && !m_cfg.Theme.empty() && online) {
        themeUrlTried = true;
        m_cfg.CurrentIMG = ThemeServiceAddress(siteHost, m_cfg.Theme);
        return ThemeService;
    }
    if (m_images.empty())
        return Nothing;
    ChooseFromList();
    // Offline, a web entry cannot be loaded: go on, one choice per entry at most.
    for (int choices = 1; !online && IsOfflineWebEntry(m_cfg.CurrentIMG) && choices < Count(); ++choices)
        ChooseFromList();
    return ListEntry;
}

void TPictureChoice::ChooseFromList() {
    int pos = IndexOf(m_cfg.CurrentIMG);
    if (pos < 0) {
        // Not in the list (a theme picture, a requested picture, a stale
        // stored one): resume where the list order stopped. A resume position
        // outside the list counts as its start.
        pos = m_cfg.LastImageError;
        if (pos < 0 || pos >= Count())
            pos = 0;
        m_cfg.CurrentIMG = m_images[static_cast<std::size_t>(pos)];
    }
    // With duplicates this is the first of them.
    pos = IndexOf(m_cfg.CurrentIMG);
    m_cfg.CurrentImgPos = pos;
    int next = pos == Count() - 1 ? 0 : pos + 1;
    if (m_cfg.Order == 1) {
        // Up to three draws to move away from the current position; the third stands.
        next = platform::RandomInt(Count());
        if (next == pos)
            next = platform::RandomInt(Count());
        if (next == pos)
            next = platform::RandomInt(Count());
    }
    m_cfg.CurrentImgPos = next;
    m_cfg.LastImageError = next;
    m_cfg.CurrentIMG = m_images[static_cast<std::size_t>(next)];
}
