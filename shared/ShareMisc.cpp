/*
 * Defines the process-wide variables and two text helpers that both programs use.
 */
#include "shared/ShareMisc.h"

std::string WallpaperFile;
std::atomic<bool> Connected{false};
TFileDescriptor FileDescriptor;
std::string BannerFile;
std::string MiniBannerFile;
std::string DownloadPicFile;
std::string DefaultImage;

std::string ExtractUrlFileName(const std::string &url) {
    const auto slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

std::vector<std::string> SplitExtensions(const std::string &text) {
    std::vector<std::string> items;
    std::string::size_type start = 0;
    for (;;) {
        const auto semicolon = text.find(';', start);
        // When no ';' remains, semicolon is npos and substr takes the rest of the text; "jpg;;bmp"
        // keeps its empty middle item.
        items.push_back(text.substr(start, semicolon - start));
        if (semicolon == std::string::npos)
            break;
        start = semicolon + 1;
    }
    // A trailing ";" (or an empty text) gives no empty last item.
    if (!items.empty() && items.back().empty())
        items.pop_back();
    return items;
}
