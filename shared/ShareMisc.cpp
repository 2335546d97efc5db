#include "ShareMisc.h"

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
