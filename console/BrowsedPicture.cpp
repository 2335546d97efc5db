/*
 * Decides whether a browsed address names a picture of an allowed type by cutting the address down
 * to its path and matching the lowercased path's ending against each extension.
 */
#include "console/BrowsedPicture.h"

#include "platform/TextCase.h"

#include <algorithm>
#include <cctype>

using platform::LowerCase;

namespace {} // namespace

std::string UrlPath(const std::string &url) {
    const std::string text = url.substr(0, std::min(url.find_first_of("?#"), url.size()));
    std::size_t start = 0;
    const std::size_t scheme = text.find("://");
    if (scheme != std::string::npos)
        start = scheme + 3;
    else if (!text.empty() && text[0] == '/')
        return text;
    // A bare "host/p.png" is searched from 0 and gives "/p.png"; "host" alone has no "/" and gives
    // an empty path, which no extension matches.
    const std::size_t slash = text.find('/', start);
    return slash == std::string::npos ? std::string() : text.substr(slash);
}

bool HasAllowedExtension(const std::string &url, const std::vector<std::string> &extensions) {
    const std::string path = LowerCase(UrlPath(url));
    for (const std::string &extension : extensions) {
        if (extension.empty())
            continue;
        std::string ending = ".";
        ending += LowerCase(extension);
        if (path.size() >= ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0)
            return true;
    }
    return false;
}

std::string ExtensionList(const std::vector<std::string> &extensions) {
    std::string list;
    for (const std::string &extension : extensions) {
        if (!extension.empty())
            list += extension + ", ";
    }
    return list;
}
