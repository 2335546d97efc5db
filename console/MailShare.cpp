/*
 * Holds the string and file checks behind picture sharing by e-mail, with no shared state.
 * FallbackMailHost and CheckPictureFile both trim their inputs through TrimMailText.
 */
#include "console/MailShare.h"

#include "platform/TextCase.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

using platform::LowerCase;

namespace {} // namespace

TMailServer MailServerOf(const std::string &address) {
    const auto at = address.find('@');
    if (at == std::string::npos)
        return {"smtp." + address, address};
    return {"smtp." + address.substr(at + 1), address.substr(0, at)};
}

std::string FallbackMailHost(const std::string &siteHost, const std::string &mailprot) {
    std::string host = TrimMailText(siteHost);
    // The site's web port is not its mail port.
    const auto colon = host.find(':');
    if (colon != std::string::npos)
        host.erase(colon);
    if (host.empty())
        return {};
    if (!platform::StartsText("www.", host))
        return host;
    const std::string rest = host.substr(4);
    const std::string word = TrimMailText(mailprot);
    return word.empty() ? rest : word + "." + rest;
}

TPictureFileCheck CheckPictureFile(const std::string &path, const std::vector<std::string> &extensions,
                                   std::int64_t maxBytes) {
    std::error_code error;
    // The error_code overload keeps a missing path or an unreadable one from throwing.
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return TPictureFileCheck::pfMissing;
    const std::string name = std::filesystem::path(path).filename().string();
    const auto dot = name.rfind('.');
    // rfind takes the last dot, so "a.tar.JPG" gives "jpg". A name with no dot, or one that ends
    // in a dot, gives an empty extension, which is refused.
    const std::string extension = dot == std::string::npos ? "" : LowerCase(name.substr(dot + 1));
    const bool allowed = !extension.empty() &&
                         std::any_of(extensions.begin(), extensions.end(),
                                     [&](const std::string &e) { return LowerCase(TrimMailText(e)) == extension; });
    if (!allowed)
        return TPictureFileCheck::pfNotPicture;
    const auto size = std::filesystem::file_size(path, error);
    // A file whose size cannot be read also counts as missing.
    if (error)
        return TPictureFileCheck::pfMissing;
    if (static_cast<std::int64_t>(size) > maxBytes)
        return TPictureFileCheck::pfTooLarge;
    return TPictureFileCheck::pfOk;
}

std::vector<std::string> SplitMailLines(const std::string &text) {
    // The list starts with one empty line. Empty text therefore gives {""}, and a trailing break
    // adds a final empty line; for example, "a\r\nb\n" gives {"a","b",""}.
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.emplace_back();
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

std::string TrimMailText(const std::string &text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text made only of blanks and breaks, or empty text, gives an empty string.
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}
